// The `host` table: values fixed at bind time, and entries that read time, screen and input.
// Each entry only reads its arguments, asks the session and returns; the rules live in the
// session's files.
#include <chrono>
#include <optional>
#include <string>
#include <tuple>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/OnlineTable.h"
#include "Engine/Platform/Input.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

// Reads VERSION.txt from the game's own directory on each call. A file that cannot be read and one
// that holds nothing but line ends, blanks and tabs both give kFallbackGameVersion. Only the tail
// is trimmed, so "1.4\r\n" becomes "1.4" while leading blanks stay.
std::string GameVersion(const Session& s) {
    std::string text;
    if (!Vorn::Package::ReadFile(s.spec.dir / "VERSION.txt", text)) return kFallbackGameVersion;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text.empty() ? kFallbackGameVersion : text;
}

// A missing or non-string argument of the editor entries reads as "".
std::string TextOr(const sol::object& value) { return value.is<std::string>() ? value.as<std::string>() : ""; }

}  // namespace

// Entries stored with set are copied once, at bind time; those stored with set_function read the
// session at each call. The lambdas keep a bare Session pointer, so the session must outlive the
// Lua state that can call them.
void BindHost(Session& s, sol::table host) {
    Session* session = &s;
    host.set("demo", s.demo);
    host.set_function("arg", [session](const std::string& key) -> std::optional<std::string> {
        // A key that was not given reaches the script as nil, which differs from a key given with
        // an empty value.
        const auto it = session->spec.gameArgs.find(key);
        if (it == session->spec.gameArgs.end()) return std::nullopt;
        return it->second;
    });
    host.set_function("screen", [session] {
        // The tuple arrives in Lua as seven separate results, so their order is part of the script
        // interface.
        return std::make_tuple(session->width, session->height, session->uiScale, session->safe[0], session->safe[1],
                               session->safe[2], session->safe[3]);
    });
    host.set_function("touch", [] { return Vorn::Input::State().touchMode; });
    host.set_function("clock", [session] { return session->clock; });
    host.set_function("date", [] {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        // DateFromTicks is handed ticks of 100 ns, hence the division: one second is 1,000,000,000
        // ns, or 10,000,000 ticks, counted from the system clock's epoch.
        const DayAndLeft d = DateFromTicks(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
        return std::make_tuple(double(d.day), double(d.left));
    });
    host.set("live", s.editor);
    host.set("loads", s.loadCount + 1);
    host.set_function("held", [session](const std::string& name) { return session->KeyHeld(name); });
    host.set_function("pad", [session] { return session->activePad >= 0 && session->padInUse; });
    host.set_function("pad_style", [session] { return session->padStyle; });
    host.set_function("axis", [session](const std::string& name) -> double {
        // The position of a name here is its index in session->axes, so the two orders must stay
        // in step. An unknown name reads as a centred stick and raises no error.
        const char* names[] = {"lx", "ly", "rx", "ry"};
        for (int i = 0; i < 4; ++i)
            if (name == names[i]) return session->axes[i];
        return 0.0;
    });
    // No pad here can rumble; the arguments are still checked.
    host.set_function("rumble", [](double, double, double) {});
    host.set_function("can_fullscreen", [] { return true; });
    host.set_function("can_quit", [] { return true; });
}

void Session::BindEditor(sol::table hostTable) {
    Session* session = this;
    // Both answer a refusal with nil or false and its reason, which the editor shows.
    hostTable.set_function("read_level", [session](sol::this_state L, sol::object name) {
        std::string refusal;
        const std::optional<std::filesystem::path> path = session->LevelPath(TextOr(name), &refusal);
        std::string text;
        // The script can tell three outcomes apart: a refused name gives nil and a reason, a file
        // that cannot be read gives nil twice, and success gives the text and nil.
        if (!path) return std::make_tuple(sol::make_object(L, sol::lua_nil), sol::make_object(L, refusal));
        if (!Vorn::Package::ReadFile(*path, text)) return std::make_tuple(sol::make_object(L, sol::lua_nil), sol::make_object(L, sol::lua_nil));
        return std::make_tuple(sol::make_object(L, text), sol::make_object(L, sol::lua_nil));
    });
    hostTable.set_function("write_level", [session](sol::object name, sol::object text) {
        std::string refusal;
        const bool ok = session->WriteLevel(TextOr(name), TextOr(text), &refusal);
        // An empty optional becomes nil, so a successful write returns true and nil.
        return std::make_tuple(ok, ok ? std::optional<std::string>() : std::optional<std::string>(refusal));
    });
}

// Both values are fixed when this runs; a later change to VERSION.txt shows only after the next
// bind.
void BindHostTail(Session& s, sol::table host) {
    host.set("platform", Vorn::Online::kPlatformName);
    host.set("game_version", GameVersion(s));
}

}  // namespace Ferrant
