// The Lua tables of the launcher scripts. Each function checks its arguments (texts must be
// strings, numbers numbers) and calls the session; the drawing functions act only while the
// scripts' `ui` hook runs. `poly` and `text` are raw functions reading their arguments as Lua
// converts them, for speed in the hub's busiest calls.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"
#include "Games/Launcher/Library/BuildFileList.h"
#include "Games/Launcher/Session/Session.h"

namespace Launcher {

namespace {

using Vorn::Canvas2D::Paint;
using Opt = std::optional<double>;

// ui.poly(colour, alpha, x1, y1, x2, y2, x3, y3, ...)
int RawPoly(lua_State* L) {
    Session* s = CurrentSession;
    if (!s || !s->Drawing()) return 0;
    const int n = lua_gettop(L);
    if (n < 8) return 0;
    auto& c = s->Canvas();
    c.SetFillStyle(Paint::Solid(RgbaFromNumber(lua_tonumber(L, 1), lua_tonumber(L, 2))));
    c.BeginPath();
    c.MoveTo(lua_tonumber(L, 3), lua_tonumber(L, 4));
    for (int i = 6; i <= n; i += 2) c.LineTo(lua_tonumber(L, i - 1), lua_tonumber(L, i));
    c.ClosePath();
    c.Fill();
    return 0;
}

// An optional number of a raw function: nil or absent gives the default.
double RawOptional(lua_State* L, int index, double fallback) {
    if (lua_isnoneornil(L, index)) return fallback;
    return luaL_checknumber(L, index);
}

// ui.text(text, x, y, size, font, align, colour, alpha, spacing)
int RawText(lua_State* L) {
    Session* s = CurrentSession;
    if (!s || !s->Drawing() || s->Fonts().empty()) return 0;
    size_t length = 0;
    const char* bytes = luaL_checklstring(L, 1, &length);
    const double x = lua_tonumber(L, 2), y = lua_tonumber(L, 3);
    const double given = lua_tonumber(L, 4);
    const double size = given > 0 ? given : 12;
    const double font = lua_tonumber(L, 5);
    const double align = std::trunc(lua_tonumber(L, 6));
    const double colour = RawOptional(L, 7, 16777215);
    const double alpha = RawOptional(L, 8, 1);
    const double spacing = RawOptional(L, 9, 0);
    // Every Lua error is raised above; from here on nothing unwinds through C++ objects.
    auto& c = s->Canvas();
    c.font = s->FontEntry(font);
    c.fontSize = size;
    c.textAlign = align == 1 ? Vorn::Canvas2D::kAlignCenter : align == 2 ? Vorn::Canvas2D::kAlignEnd
                                                                           : Vorn::Canvas2D::kAlignStart;
    c.textBaseline = Vorn::Canvas2D::kBaselineAlphabetic;
    c.letterSpacing = std::isfinite(spacing) ? spacing : 0;
    const Paint paint = Paint::Solid(RgbaFromNumber(colour, alpha));
    c.SetFillStyle(paint);
    c.DrawText(std::string(bytes, length), x, y, paint, 0);
    c.letterSpacing = 0;
    return 0;
}

bool Held(const std::string& name) {
    const auto& keys = Vorn::Input::State().keyDown;
    if (name == "shift") return keys[GLFW_KEY_LEFT_SHIFT] || keys[GLFW_KEY_RIGHT_SHIFT];
    if (name == "ctrl")
        return keys[GLFW_KEY_LEFT_CONTROL] || keys[GLFW_KEY_RIGHT_CONTROL] || keys[GLFW_KEY_LEFT_SUPER] ||
               keys[GLFW_KEY_RIGHT_SUPER];
    return false;
}

std::string Clipboard() {
    GLFWwindow* window = glfwGetCurrentContext();
    if (!window) return "";
    const char* text = glfwGetClipboardString(window);
    return text ? text : "";
}

void BindHost(sol::table host, Session* s) {
    host.set("vorn", kEngineVersion);
    host.set("version", s->ReadVersion());
    host.set("platform", kPlatform);
    host.set("live", true);
    host.set_function("hide_to_tray", [s] { s->Tray().Hide(glfwGetCurrentContext(), s->Spec().title); });
    host.set_function("restore_from_tray", [s] { s->Tray().Restore(false); });
    host.set_function("arg", [s](const std::string& key) { return s->Arg(key); });
    host.set_function("screen", [s] {
        return std::make_tuple(s->CanvasWidth(), s->CanvasHeight(), s->ContentScale());
    });
    host.set_function("clock", [s] { return s->Clock(); });
    host.set_function("log", [](const std::string& message) { Session::Log(message); });
    host.set_function("capture", [s](const std::string& path) { s->SetCapture(path); });
    host.set_function("load", [s] { return ReadFileText(s->SettingsText()); });
    host.set_function("save", [s](const std::string& text) { return Vorn::Util::WriteFileAtomic(s->SettingsText(), text); });
    host.set_function("report", [s](const std::string& text) { return s->Report(text); });
    host.set_function("clipboard", [] { return Clipboard(); });
    host.set_function("held", [](const std::string& name) { return Held(name); });
    host.set_function("open_url", [](const std::string& address) { return Vorn::Util::OpenUrl(address); });
    host.set_function("quit", [s] { s->RequestQuit(); });
}

void BindUi(sol::table ui, Session* s) {
    ui.set_function("font", [s](const std::string& name) { return s->LoadFont(name); });
    ui.set_function("push", [s] {
        if (s->Drawing()) s->Canvas().Save();
    });
    ui.set_function("pop", [s] {
        if (s->Drawing()) s->Canvas().Restore();
    });
    ui.set_function("translate", [s](double x, double y) {
        if (s->Drawing()) s->Canvas().Transform(1, 0, 0, 1, x, y);
    });
    ui.set_function("scale", [s](double sx, double sy) {
        if (s->Drawing()) s->Canvas().Transform(sx, 0, 0, sy, 0, 0);
    });
    ui.set_function("rotate", [s](double angle) {
        if (s->Drawing()) s->Canvas().Rotate(angle);
    });
    ui.set_function("alpha", [s](double a) {
        if (s->Drawing() && !std::isnan(a)) s->Canvas().globalAlpha = std::clamp(a, 0.0, 1.0);
    });
    ui.set_function("rect", [s](double x, double y, double w, double h, double colour, Opt alpha) {
        if (!s->Drawing()) return;
        auto& c = s->Canvas();
        c.SetFillStyle(Paint::Solid(RgbaFromNumber(colour, alpha.value_or(1))));
        c.FillRect(x, y, w, h);
    });
    ui.set_function("rrect", [s](double x, double y, double w, double h, double radius, double colour, Opt alpha) {
        if (!s->Drawing()) return;
        auto& c = s->Canvas();
        c.SetFillStyle(Paint::Solid(RgbaFromNumber(colour, alpha.value_or(1))));
        c.BeginPath();
        c.RoundRectRadius(x, y, w, h, radius);
        c.Fill();
    });
    ui.set_function("circle", [s](double x, double y, double radius, double colour, Opt alpha) {
        if (!s->Drawing()) return;
        auto& c = s->Canvas();
        c.SetFillStyle(Paint::Solid(RgbaFromNumber(colour, alpha.value_or(1))));
        c.BeginPath();
        c.Ellipse(x, y, radius, radius, 0, 0, 2 * M_PI);
        c.Fill();
    });
    ui.set_function("line", [s](double x1, double y1, double x2, double y2, double width, double colour, Opt alpha,
                                Opt dash) {
        if (s->Drawing()) s->Line(x1, y1, x2, y2, width, colour, alpha.value_or(1), dash);
    });
    ui.set_function("frame", [s](double x, double y, double w, double h, double width, double colour, Opt alpha) {
        if (s->Drawing()) s->Frame(x, y, w, h, width, colour, alpha.value_or(1));
    });
    ui.set("poly", static_cast<lua_CFunction>(&RawPoly));
    ui.set("text", static_cast<lua_CFunction>(&RawText));
    ui.set_function("text_w", [s](const std::string& text, double size, Opt font, Opt spacing) {
        return s->TextWidth(text, size, font.value_or(0), spacing.value_or(0));
    });
    ui.set_function("wall", [s](double base, double dot, double tileSize, double dotRadius) {
        if (s->Drawing()) s->Wall(base, dot, tileSize, dotRadius);
    });
}

}  // namespace

void Session::Bind(sol::state& lua) {
    sol::table host = lua.create_named_table("host");
    sol::table ui = lua.create_named_table("ui");
    // The web requests, the sign-in and the game library fill these three.
    lua.create_named_table("net");
    lua.create_named_table("signin");
    lua.create_named_table("lib");
    BindHost(host, this);
    BindUi(ui, this);
}

}  // namespace Launcher
