/*
 * Folds game ids to lower case and picks the loading style from the folded id.
 */
#include "Engine/App/GameFactoryStyle.h"

#include "Engine/App/GameFactory.h"

namespace Vorn::Games {

std::string LowerId(const std::string& id) {
    std::string s = id;
    // Compares byte ranges directly, so the result does not depend on the locale and UTF-8 bytes
    // above 0x7F stay whole.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

LoadingStyleKind LoadingStyleKindFor(const GameSpec& spec) {
    return LowerId(spec.id) == "tamsek" ? LoadingStyleKind::Kitchen : LoadingStyleKind::Default;
}

Vorn::Loading::LoadingStyle LoadingStyleFor(const GameSpec& spec) {
    return LoadingStyleKindFor(spec) == LoadingStyleKind::Kitchen ? Vorn::Loading::KitchenStyle()
                                                                  : Vorn::Loading::DefaultStyle();
}

}  // namespace Vorn::Games
