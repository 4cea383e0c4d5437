// What the script entries ask of the session beyond drawing: held inputs, fonts, colours, the date.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Input.h"
#include "Games/Ferrant/Session/Input.h"
#include "Games/Ferrant/Session/Session.h"

namespace Ferrant {

namespace {

bool AssetNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// name.ext with an asset name before the one dot and letters and digits after it, so the file
// stays inside Fonts whatever the scripts pass.
bool IsFontFileName(const std::string& file) {
    const size_t dot = file.find('.');
    // One to 63 characters must stand before the first dot and at least one after it. A second dot
    // fails the ending's test: in "a.b.ttf" the part after the first dot is "b.ttf".
    if (dot == std::string::npos || dot == 0 || dot > 63 || dot + 1 == file.size()) return false;
    if (!std::all_of(file.begin(), file.begin() + dot, AssetNameChar)) return false;
    return std::all_of(file.begin() + dot + 1, file.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

bool Session::KeyHeld(const std::string& name) const {
    // Pad names are settled here and never reach the keyboard lookup.
    if (name.rfind("pad_", 0) == 0) return heldPads.count(name) > 0;
    const Vorn::Input::InputState& in = Vorn::Input::State();
    if (name == "mouse_l") return in.mouseDown[0];
    if (name == "mouse_r") return in.mouseDown[1];
    if (name == "mouse_m") return in.mouseDown[2];
    const struct {
        const char* name;
        int left, right;
    } modifiers[] = {{"shift", 340, 344}, {"ctrl", 341, 345}, {"alt", 342, 346}, {"super", 343, 347}};
    // A modifier counts as held with either its left or its right key down.
    for (const auto& m : modifiers)
        if (name == m.name) return in.keyDown[m.left] || in.keyDown[m.right];
    const int key = KeyCodeForName(name);
    // A negative code means the name is no known key, so it is tested before it is used as an
    // index.
    return key >= 0 && in.keyDown[key];
}

// The id returned is the new entry's index in fonts. Loading the same file again adds another
// entry with its own id.
int Session::LoadFont(const std::string& file) {
    if (!IsFontFileName(file)) throw std::runtime_error("'" + file + "' is not a font file name");
    const std::filesystem::path path = Vorn::Package::AssetPath(spec.dir / "Fonts" / file);
    fonts.push_back(canvas.LoadFont(path.string()));
    return int(fonts.size()) - 1;
}

void Session::WarmPictures(sol::table list, bool urgent) {
    std::vector<std::string> names;
    const size_t n = list.size();
    // Lua lists count from 1. Items that are not strings are skipped without an error.
    for (size_t i = 1; i <= n; ++i) {
        sol::object item = list.get<sol::object>(i);
        if (item.get_type() == sol::type::string) names.push_back(item.as<std::string>());
    }
    renderer.QueuePictures(names, urgent);
}

sol::table Session::PictureNames(lua_State* L, const std::string& prefix) {
    sol::state_view lua(L);
    sol::table out = lua.create_table();
    int i = 0;
    for (const std::string& name : renderer.ListPictures(prefix)) out.set(++i, name);
    return out;
}

const UiImageEntry* Session::FindUiImage(const std::string& name) {
    // Failed lookups are remembered too, with a negative image, so a missing picture asked for
    // each frame is not looked for on disk again.
    if (const auto it = uiPictures.find(name); it != uiPictures.end())
        return it->second.image >= 0 ? &it->second : nullptr;
    UiImageEntry entry;
    if (IsAssetName(name)) {
        Renderer::DecodedPicture picture = Renderer::DecodePicture(renderer.PicturePath(name));
        if (!picture.pixels.empty()) {
            for (size_t i = 0; i < picture.pixels.size(); i += 4) {
                // Multiplies each colour by its alpha, adding 127 to round to the nearest value:
                // 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
                const unsigned a = picture.pixels[i + 3];
                for (int c = 0; c < 3; ++c) picture.pixels[i + c] = uint8_t((picture.pixels[i + c] * a + 127) / 255);
            }
            entry.image = canvas.UploadImage(picture.width, picture.height, picture.pixels.data());
            entry.width = picture.width;
            entry.height = picture.height;
        }
    }
    // Scripts choose the names, so remembered misses are capped. Past the cap all of them are
    // dropped, pictures that loaded stay, and the count restarts at 1 for the miss stored just
    // below.
    if (entry.image < 0 && ++uiPictureMisses > kMaxUiPictureMisses) {
        std::erase_if(uiPictures, [](const auto& kept) { return kept.second.image < 0; });
        uiPictureMisses = 1;
    }
    UiImageEntry& stored = uiPictures[name] = entry;
    return stored.image >= 0 ? &stored : nullptr;
}

Vorn::Canvas2D::Rgba UiColour(double colour, std::optional<double> alpha) {
    // Clamped before the cast, because converting a double outside the range of unsigned is
    // undefined. 16744448 is 0xFF8000 and gives 255, 128, 0.
    const double c = colour > 0 ? std::min(colour, 16777215.0) : 0.0;  // NaN reads as black
    const auto rgb = static_cast<unsigned>(c);
    double a = alpha ? *alpha : 1.0;
    a = a > 0 ? std::min(a, 1.0) : 0.0;
    return Vorn::Canvas2D::Rgba(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), a);
}

// Splits ticks of a ten-millionth of a second into the day number and the seconds left in that
// day. 1296000000000 ticks are a day and a half: day 1, with 86400 * 2 - 129600 = 43200 seconds
// left. Exactly at midnight the whole 86400 are left, never 0.
DayAndLeft DateFromTicks(long long ticks) {
    const long long day = ticks / 864000000000LL;
    return {day, 86400 * (day + 1) - ticks / 10000000LL};
}

}  // namespace Ferrant
