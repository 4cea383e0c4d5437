// The Lua API of the Ossel game: one string and eighteen functions, bound into every fresh
// script state before its scripts run. Every function but `trace` acts on this session.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/Device.h"
#include "Games/Ossel/Session/Session.h"

namespace Ossel {

namespace fs = std::filesystem;

namespace {

// Colours arrive as whole numbers from 0 to 4294967295 (or their signed 32-bit reading) and keep
// their bit pattern: red in the lowest byte, alpha in the highest.
struct Colour {
    uint32_t value = 0;
};

// The step through int64_t keeps negative input defined and wraps it: -16777216 becomes
// 4278190080, which is 0xFF000000.
uint32_t ColourOf(double n) { return static_cast<uint32_t>(static_cast<int64_t>(n)); }

// Looks at the real Lua type, so the string "255" is refused. NaN fails the comparison with its
// own floor, and infinities fail the range.
bool ValidColour(lua_State* L, int at) {
    if (lua_type(L, at) != LUA_TNUMBER) return false;
    const double n = lua_tonumber(L, at);
    return n == std::floor(n) && n >= -2147483648.0 && n <= 4294967295.0;
}

}  // namespace

}  // namespace Ossel

namespace sol::stack {
// Lets bound functions take a Colour parameter, as `label`, `bar` and `ring` do. It must stand
// before bind, which uses it, and get relies on check having accepted the value, as ColourOf has
// no range test.
template <>
struct traits<Ossel::Colour> {
    static constexpr const char* label = "integer";
    static bool check(lua_State* L, int i) { return Ossel::ValidColour(L, i); }
    static Ossel::Colour get(lua_State* L, int i) { return {Ossel::ColourOf(lua_tonumber(L, i))}; }
};
}  // namespace sol::stack

namespace Ossel {

void Session::bind(sol::state& lua) {
    std::string version;
    if (!Vorn::Package::ReadFile(fs::path(spec.dir) / "VERSION.txt", version))
        throw std::runtime_error("Missing OSSEL version");
    while (!version.empty() && (version.back() == ' ' || version.back() == '\t' || version.back() == '\r' ||
                                version.back() == '\n'))
        version.pop_back();
    lua["edition"] = version;

    lua.set_function("view", &Session::View, this);
    // A joint table, or a userdata that indexes like one.
    lua.set_function("pose", [this](sol::object joints, float x, float y, float scale, float facing, float distance) {
        const sol::type t = joints.get_type();
        if (t != sol::type::table && t != sol::type::userdata)
            throw std::runtime_error("bad argument #1 (expected table, got " + std::string(sol::type_name(t)) + ")");
        Pose(sol::table(joints), x, y, scale, facing, distance);
    });
    lua.set_function("landmark", [this](const std::string& joint, float x, float y, float z) {
        auto it = figure.nodeIndex.find(joint);
        if (it == figure.nodeIndex.end()) throw std::runtime_error("Unknown joint " + joint);
        // Takes a point in the joint's own space to 0 to 1 across the view, with y downwards: clip
        // (0.5, 0.5) with w 1 gives (0.75, 0.25).
        const glm::vec4 clip = figureMatrix * jointMatrices.at(size_t(it->second)) * glm::vec4(x, y, z, 1.0f);
        return std::make_tuple(0.5f + 0.5f * clip.x / clip.w, 0.5f - 0.5f * clip.y / clip.w);
    });
    lua.set_function("place", &Session::Place, this);
    lua.set_function("sprite", &Session::Sprite, this);
    lua.set_function("project", [this](float x, float y, float z) {
        const glm::vec4 clip = camera * glm::vec4(x, y, z, 1.0f);
        // Held above zero so a point at or behind the camera does not divide by zero or flip sign.
        // The script gets the raw w as third result and can tell such points by it.
        const float w = std::max(clip.w, 0.001f);
        return std::make_tuple(0.5f + 0.5f * clip.x / w, 0.5f - 0.5f * clip.y / w, clip.w);
    });
    lua.set_function("label", [this](const std::string& text, float x, float y, float size, Colour colour,
                                     float align) {
        if (!overlayList || !font) return;
        const float s = uiScale;
        // Text is kept to at least 14 real pixels: with uiScale 0.5, size 20 would be 10 pixels
        // and is raised to 28 units, so 14.
        const float pixels = s * std::max(size, 14.0f / s);
        const char* end = text.c_str() + std::char_traits<char>::length(text.c_str());
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text.c_str(), end).x;
        if ((colour.value >> 24) == 0 || text.empty()) return;
        // align shifts by a share of the text width: 0 starts at x, 0.5 centres on it, 1 ends
        // there.
        overlayList->AddText(font, pixels, ImVec2(s * x - align * width, s * y), colour.value, text.c_str(), end);
    });
    lua.set_function("bar", [this](float x, float y, float width, float height, float slant, Colour colour) {
        if (!overlayList || (colour.value >> 24) == 0) return;
        const float s = uiScale;
        // Only the top edge is shifted by slant: x 10, width 100, slant 5 runs 15 to 115 above and
        // 10 to 110 below. The corners go clockwise, as ImGui's anti-aliased fill expects.
        const ImVec2 corners[4] = {ImVec2(s * (x + slant), s * y), ImVec2(s * (x + width + slant), s * y),
                                   ImVec2(s * (x + width), s * (y + height)), ImVec2(s * x, s * (y + height))};
        overlayList->AddConvexPolyFilled(corners, 4, colour.value);
    });
    lua.set_function("ring", [this](float x, float y, float radius, float thickness, Colour colour) {
        const float s = uiScale;
        if (!overlayList || (colour.value >> 24) == 0 || s * radius < 0.5f) return;
        // The 31 steps stop a 32nd of a turn short of the full circle, and the closed stroke draws
        // the last side without a doubled point.
        overlayList->PathArcTo(ImVec2(s * x, s * y), s * radius - 0.5f, 0.0f, 6.0868359f, 31);
        overlayList->PathStroke(colour.value, ImDrawFlags_Closed, s * thickness);
    });
    lua.set_function("play", [this](int sound, float gain, float rate, float pan) {
        if (!audio) return;
        Vorn::Audio::PlayRequest request;
        request.sound = sound;
        request.variant = -1;
        // The nearer side stays at full gain and the other fades: pan 0.25 gives left 0.75 and
        // right 1 times gain, pan -1 gives 1 and 0.
        request.left = (1.0f - std::max(0.0f, pan)) * gain;
        request.right = (1.0f + std::min(0.0f, pan)) * gain;
        request.pitch = rate;
        request.group = sound;
        request.groupLimit = 4;
        request.stealFade = 0.02f;
        audio->Play(request);
    });
    lua.set_function("loop", [this](int sound, float level) {
        if (audio) audio->SetBusVolume(sound, level);
    });
    lua.set_function("status", [this](bool inAir, bool a, bool b, int count) {
        // These hold until the next call; IsAirborne, TourFlagA, TourFlagB and ShotCount return
        // them.
        airborne = inAir;
        probeA = a;
        probeB = b;
        shots = count;
    });
    lua.set_function("resume", [this]() { SetPaused(window, false); });
    lua.set_function("quit", [this]() {
        if (window) glfwSetWindowShouldClose(window, GLFW_TRUE);
    });
    lua.set_function("sensitivity", [this](float delta) {
        settings.sensitivity += delta;
        settings.Clamp();
    });
    lua.set_function("capture", [this](const std::string& name) {
        if (captureDir.empty() || tourFrame < 0) return;
        // Only small letters, digits and '-' pass, so a name cannot leave captureDir; Shot_1 is
        // ignored without an error. One path is held, so a second capture before it is taken
        // replaces the first.
        for (unsigned char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return;
        shotPath = (fs::path(captureDir) / (name + ".ppm")).string();
    });
    lua.set_function("trace", [](const std::string& text) {
        std::printf("[ossel] %s\n", text.c_str());
        std::fflush(stdout);
    });
    lua.set_function("record", [this](double score) { return SaveBest(score); });
}

}  // namespace Ossel
