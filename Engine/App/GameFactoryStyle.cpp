#include "Engine/App/GameFactoryStyle.h"

#include "Engine/App/GameFactory.h"

namespace Vorn::Games {

Vorn::Loading::LoadingStyle LoadingStyleFor(const GameSpec& spec) {
    return LoadingStyleKindFor(spec) == LoadingStyleKind::Kitchen ? Vorn::Loading::KitchenStyle()
                                                                  : Vorn::Loading::DefaultStyle();
}

}  // namespace Vorn::Games
