// The Lua tables of the launcher scripts. Each function checks its arguments (texts must be
// strings, numbers numbers) and calls the session; the drawing functions act only while the
// scripts' `ui` hook runs. `poly` and `text` are raw functions reading their arguments as Lua
// converts them, for speed in the hub's busiest calls.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"
#include "Games/Launcher/Library/BuildFileList.h"
#include "Games/Launcher/Session/Session.h"

namespace Launcher {

// Results of mixed kinds and number, pushed in order: nil alone, false alone, or several values.
struct Values {
    using Item = std::variant<sol::lua_nil_t, bool, double, int64_t, std::string>;
    // The order here is the order of the Lua results. An empty list would give the script no value
    // at all, so a function with nothing to tell adds an explicit nil.
    std::vector<Item> items;
    // Returns the list itself so that a function can add its results and return them in one
    // statement.
    Values& operator<<(Item item) {
        items.push_back(std::move(item));
        return *this;
    }
};

}  // namespace Launcher

namespace sol::stack {
template <>
struct traits<Launcher::Values> {
    static constexpr const char* label = "values";
    // The visit picks the push that fits the type each item holds. The returned count tells Lua
    // how many stack values are results, so it must equal the number pushed: state, session and
    // name give 3.
    static int push(lua_State* L, const Launcher::Values& v) {
        for (const auto& item : v.items) std::visit([L](const auto& x) { stack::push(L, x); }, item);
        return static_cast<int>(v.items.size());
    }
};
}  // namespace sol::stack

namespace Launcher {

namespace {

using Vorn::Canvas2D::Paint;
using Opt = std::optional<double>;

// The scripts' settings text is a few lines; one this large is a script gone wrong.
constexpr size_t kMaxSettingsText = size_t(16) << 20;

// ui.poly(colour, alpha, x1, y1, x2, y2, x3, y3, ...)
int RawPoly(lua_State* L) {
    // A plain C function carries no captured session, so it finds the live one through the global,
    // which may be null.
    Session* s = CurrentSession;
    if (!s || !s->Drawing()) return 0;
    const int n = lua_gettop(L);
    // Colour, alpha and three points make 8 arguments; with fewer there is no triangle and nothing
    // is drawn.
    if (n < 8) return 0;
    auto& c = s->Canvas();
    // lua_tonumber gives 0 for a value that is no number, so a nil alpha draws a fully transparent
    // shape here, while ui.rect takes a missing alpha as 1.
    c.SetFillStyle(Paint::Solid(RgbaFromNumber(lua_tonumber(L, 1), lua_tonumber(L, 2))));
    c.BeginPath();
    c.MoveTo(lua_tonumber(L, 3), lua_tonumber(L, 4));
    // The index stands on the y of each pair, and the first point is already used as arguments 3
    // and 4. With 9 arguments the loop takes 5,6 and 7,8 and ignores the lone ninth.
    for (int i = 6; i <= n; i += 2) c.LineTo(lua_tonumber(L, i - 1), lua_tonumber(L, i));
    c.ClosePath();
    c.Fill();
    return 0;
}

// An optional number of a raw function: nil or absent gives the default.
double RawOptional(lua_State* L, int index, double fallback) {
    // Anything else that is no number raises a Lua error, which leaves the calling function at
    // once, so RawText calls this before it creates C++ objects.
    if (lua_isnoneornil(L, index)) return fallback;
    return luaL_checknumber(L, index);
}

// ui.text(text, x, y, size, font, align, colour, alpha, spacing)
int RawText(lua_State* L) {
    Session* s = CurrentSession;
    // Outside the ui hook, or before a font is loaded, the call returns without looking at its
    // arguments, so a wrong one raises no error then.
    if (!s || !s->Drawing() || s->Fonts().empty()) return 0;
    size_t length = 0;
    // The length is taken along because a Lua string may contain zero bytes. The pointer stays
    // valid while the string is on the Lua stack, which is until this function returns.
    const char* bytes = luaL_checklstring(L, 1, &length);
    const double x = lua_tonumber(L, 2), y = lua_tonumber(L, 3);
    const double given = lua_tonumber(L, 4);
    // Zero, negative and NaN sizes all fail the comparison and become 12.
    const double size = given > 0 ? given : 12;
    const double font = lua_tonumber(L, 5);
    // The fraction is dropped before the comparison: 1.9 centres the text, 2 aligns its end, and
    // any other number, NaN included, aligns its start.
    const double align = std::trunc(lua_tonumber(L, 6));
    // The default is 0xFFFFFF, white.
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
    // An infinite or NaN spacing counts as none.
    c.letterSpacing = std::isfinite(spacing) ? spacing : 0;
    const Paint paint = Paint::Solid(RgbaFromNumber(colour, alpha));
    c.SetFillStyle(paint);
    c.DrawText(std::string(bytes, length), x, y, paint, 0);
    // The spacing belongs to this call only; left on the canvas, it would carry over to text drawn
    // later by other code.
    c.letterSpacing = 0;
    return 0;
}

// Either key of a pair counts, and the super keys count as ctrl. Any other name gives false, not
// an error.
bool Held(const std::string& name) {
    const auto& keys = Vorn::Input::State().keyDown;
    if (name == "shift") return keys[GLFW_KEY_LEFT_SHIFT] || keys[GLFW_KEY_RIGHT_SHIFT];
    if (name == "ctrl")
        return keys[GLFW_KEY_LEFT_CONTROL] || keys[GLFW_KEY_RIGHT_CONTROL] || keys[GLFW_KEY_LEFT_SUPER] ||
               keys[GLFW_KEY_RIGHT_SUPER];
    return false;
}

// GLFW returns null when the clipboard is empty or holds no text, and a std::string must not be
// built from null. The text belongs to GLFW, so a copy is returned.
std::string Clipboard() {
    GLFWwindow* window = glfwGetCurrentContext();
    if (!window) return "";
    const char* text = glfwGetClipboardString(window);
    return text ? text : "";
}

// False means that there was no window to set it through; true says only that the text was passed
// to GLFW.
bool SetClipboard(const std::string& text) {
    GLFWwindow* window = glfwGetCurrentContext();
    if (!window) return false;
    glfwSetClipboardString(window, text.c_str());
    return true;
}

// The functions keep a plain pointer to the session. That holds because the session owns the Lua
// state and destroys it before its other members.
void BindHost(sol::table host, Session* s) {
    host.set("vorn", kEngineVersion);
    // Read once while binding, so the scripts see the same version until they are loaded again.
    host.set("version", s->ReadVersion());
    host.set("platform", kPlatform);
    host.set("live", true);
    host.set_function("hide_to_tray", [s] { s->Tray().Hide(glfwGetCurrentContext(), s->Spec().title); });
    host.set_function("restore_from_tray", [s] { s->Tray().Restore(false); });
    // An argument that was not given reaches the script as nil.
    host.set_function("arg", [s](const std::string& key) { return s->Arg(key); });
    host.set_function("screen", [s] {
        return std::make_tuple(s->CanvasWidth(), s->CanvasHeight(), s->ContentScale());
    });
    host.set_function("clock", [s] { return s->Clock(); });
    host.set_function("log", [](const std::string& message) { Session::Log(message); });
    host.set_function("capture", [s](const std::string& path) { s->SetCapture(path); });
    host.set_function("load", [s] {
        // A file past the cap is not the scripts' own: it reads as none rather than as 16 MiB of text.
        std::string text;
        // A missing or unreadable file also gives an empty text, and whatever was read before a
        // failure is dropped, so a script never gets half its settings.
        if (Vorn::Util::ReadWholeFileCapped(s->SettingsText(), kMaxSettingsText, text) != Vorn::Util::CappedRead::Read)
            text.clear();
        return text;
    });
    // A full or read-only data folder is said once per failing stretch; the hub goes on with
    // the choices it holds.
    auto saveFailing = std::make_shared<bool>(false);
    host.set_function("save", [s, saveFailing](const std::string& text) {
        // Refused before the file is touched, so the settings saved earlier stay. The limit is the
        // one load reads with: a text of exactly 16777216 bytes passes, one byte more could be
        // written but not read back.
        if (text.size() > kMaxSettingsText) {
            std::fprintf(stderr, "LAUNCHER: settings not saved: %zu bytes is larger than %zu MiB\n", text.size(),
                         kMaxSettingsText >> 20);
            std::fflush(stderr);
            return std::make_tuple(false, std::optional<std::string>("the settings are larger than 16 MiB"));
        }
        std::string error;
        const bool written = Vorn::Util::WriteFileAtomic(s->SettingsText(), text, &error);
        // Two failures, a success and another failure print two lines: the first failure and the
        // one after the success.
        if (!written && !*saveFailing) {
            std::fprintf(stderr, "LAUNCHER: settings not saved to %s: %s\n", s->SettingsText().string().c_str(),
                         error.c_str());
            std::fflush(stderr);
        }
        *saveFailing = !written;
        // The script gets true and nil, or false and the reason.
        return std::make_tuple(written, written ? std::optional<std::string>() : std::optional<std::string>(error));
    });
    host.set_function("report", [s](const std::string& text) { return s->Report(text); });
    host.set_function("clipboard", [] { return Clipboard(); });
    host.set_function("set_clipboard", [](const std::string& text) { return SetClipboard(text); });
    host.set_function("held", [](const std::string& name) { return Held(name); });
    host.set_function("open_url", [s](const std::string& address) {
        std::string refusal;
        const bool ok = s->LinkOpener().Open(address, &refusal);
        return std::make_tuple(ok, ok ? std::optional<std::string>() : std::optional<std::string>(refusal));
    });
    // Only sets a flag, so the script runs on after the call.
    host.set_function("quit", [s] { s->RequestQuit(); });
}

// The drawing functions do nothing outside the ui hook, since there is no frame to draw into then.
// Loading a font and measuring text have no such check and also work while main.lua loads.
void BindUi(sol::table ui, Session* s) {
    ui.set_function("font", [s](const std::string& name) { return s->LoadFont(name); });
    // The scripts have to pair push with pop themselves; nothing here counts them.
    ui.set_function("push", [s] {
        if (s->Drawing()) s->Canvas().Save();
    });
    ui.set_function("pop", [s] {
        if (s->Drawing()) s->Canvas().Restore();
    });
    ui.set_function("translate", [s](double x, double y) {
        // The first four numbers are the identity, so only the origin moves. The shift adds to the
        // transform already in force.
        if (s->Drawing()) s->Canvas().Transform(1, 0, 0, 1, x, y);
    });
    ui.set_function("scale", [s](double sx, double sy) {
        if (s->Drawing()) s->Canvas().Transform(sx, 0, 0, sy, 0, 0);
    });
    ui.set_function("rotate", [s](double angle) {
        if (s->Drawing()) s->Canvas().Rotate(angle);
    });
    ui.set_function("alpha", [s](double a) {
        // NaN is skipped because clamp would let it through. The value replaces the alpha in force
        // and is not multiplied with it: 0.5 set twice is 0.5, not 0.25.
        if (s->Drawing() && !std::isnan(a)) s->Canvas().globalAlpha = std::clamp(a, 0.0, 1.0);
    });
    // A missing alpha means opaque. Numbers out of range are clamped by RgbaFromNumber, so colour
    // 0x1000000 is drawn as 0xFFFFFF and alpha 2 as 1.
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
        // Starts an empty path; without it the shapes filled before would still be in the path and
        // be filled again in this colour.
        c.BeginPath();
        c.RoundRectRadius(x, y, w, h, radius);
        c.Fill();
    });
    ui.set_function("circle", [s](double x, double y, double radius, double colour, Opt alpha) {
        if (!s->Drawing()) return;
        auto& c = s->Canvas();
        c.SetFillStyle(Paint::Solid(RgbaFromNumber(colour, alpha.value_or(1))));
        c.BeginPath();
        // A circle is an ellipse with two equal radii, drawn through the full turn.
        c.Ellipse(x, y, radius, radius, 0, 0, 2 * M_PI);
        c.Fill();
    });
    // The dash is passed on as an optional, so that the session can tell a missing dash from a
    // number.
    ui.set_function("line", [s](double x1, double y1, double x2, double y2, double width, double colour, Opt alpha,
                                Opt dash) {
        if (s->Drawing()) s->Line(x1, y1, x2, y2, width, colour, alpha.value_or(1), dash);
    });
    ui.set_function("frame", [s](double x, double y, double w, double h, double width, double colour, Opt alpha) {
        if (s->Drawing()) s->Frame(x, y, w, h, width, colour, alpha.value_or(1));
    });
    // Set as plain C functions, these two get the Lua stack directly, without the argument checks
    // and conversions of the others.
    ui.set("poly", static_cast<lua_CFunction>(&RawPoly));
    ui.set("text", static_cast<lua_CFunction>(&RawText));
    // Font and spacing default to 0 as in ui.text. The width fits the drawn text only when both
    // calls are given the same size, font and spacing.
    ui.set_function("text_w", [s](const std::string& text, double size, Opt font, Opt spacing) {
        return s->TextWidth(text, size, font.value_or(0), spacing.value_or(0));
    });
    ui.set_function("wall", [s](double base, double dot, double tileSize, double dotRadius) {
        if (s->Drawing()) s->Wall(base, dot, tileSize, dotRadius);
    });
}

void BindNet(sol::table net, Session* s) {
    net.set_function("server", [s] { return s->Library().ServerBase(); });
    net.set_function("get", [s](const std::string& path) { return s->StartRequest(path); });
    net.set_function("post", [s](const std::string& path, const std::string& body) {
        return s->StartAccountRequest(path, body);
    });
    // Gives a single nil while the request runs or when the id is unknown, otherwise ok, status,
    // reply and error text. A result comes only once, so the script has to keep it, and it must
    // compare ok with nil because false is a finished request too.
    net.set_function("poll", [s](int64_t id) {
        Values out;
        // An id no request can have is simply unknown.
        std::shared_ptr<Request> r = id >= 1 && id <= INT32_MAX ? s->PollRequest(static_cast<int32_t>(id)) : nullptr;
        if (!r) return out << sol::lua_nil;
        return out << r->ok << int64_t(r->status) << r->reply << r->error;
    });
}

void BindSignIn(sol::table signin, Session* s) {
    signin.set_function("start", [s] { s->StartSignIn(); });
    signin.set_function("cancel", [s] { s->SignInState().Cancel(); });
    signin.set_function("address", [s] { return s->SignInState().Address(); });
    signin.set_function("state", [s] {
        const SignIn& sign = s->SignInState();
        // Read once, so that the name and the values added after it belong to the same state. Done
        // adds the session and the name, failed adds the error text, and the other states give
        // their name alone.
        const int32_t state = sign.GetState();
        Values out;
        out << std::string(SignIn::StateName(state));
        if (state == SignIn::kDone) {
            const SignIn::Signed result = sign.Result();
            out << result.session << result.name;
        } else if (state == SignIn::kFailed) {
            out << sign.Error();
        }
        return out;
    });
}

// A script's build number as a library build; 0 when it is out of range.
int32_t BuildNumber(int64_t build) { return build >= 1 && build <= INT32_MAX ? static_cast<int32_t>(build) : 0; }

void BindLib(sol::table lib, Session* s) {
    // Taken once while binding: the library must exist before the tables are made and must not be
    // replaced while these scripts are loaded.
    GameLibrary* l = &s->Library();
    lib.set_function("set_code", [l](const std::string& code) { l->SetInviteCode(code); });
    lib.set_function("set_session", [l](const std::string& token) { l->SetSessionToken(token); });
    lib.set_function("set_player", [l](const std::string& via, const std::string& name, const std::string& ticket) {
        l->SetPlayer(via, name, ticket);
    });
    lib.set_function("installed", [l](const std::string& game) {
        Values out;
        BuildFileList list;
        if (!l->ReadInstalled(game, list)) return out << sol::lua_nil;
        // The fields do not follow their numbers, and scripts read them by position, so the order
        // must stay. For the test's alpha game they are 1, notes, Alpha Game and channel.
        return out << int64_t(list.build) << list.field4 << list.field7 << list.field6;
    });
    // The state parameter is filled in by the binding and is no argument of the script; the table
    // has to be made in the state that called.
    lib.set_function("installed_games", [l](sol::this_state state) {
        sol::table games = sol::state_view(state).create_table();
        // Lua lists start at 1; starting at 0 would hide the first game from ipairs and from the #
        // operator.
        int i = 1;
        for (const std::string& id : l->ScanInstalled()) games.set(i++, id);
        return games;
    });
    lib.set_function("install", [l](const std::string& game, int64_t build) {
        // Build 3000000000 does not fit an int32_t and becomes 0, which the next check refuses,
        // instead of wrapping round to another build.
        const int32_t b = BuildNumber(build);
        if (!IsGameId(game) || b < 1) return false;
        l->Install(game, b);
        // True means that the install was asked for, not that it worked; the script follows it
        // through lib.job.
        return true;
    });
    lib.set_function("job", [l](const std::string& game) {
        Values out;
        // The shared pointer keeps the job alive while its values are read.
        std::shared_ptr<Job> job = l->FindJob(game);
        if (!job) return out << sol::lua_nil;
        // Keeps the number within the states 0 to 6 before it is turned into a name.
        const int32_t state = std::clamp(job->state.load(), 0, 6);
        return out << std::string(JobStateName(state)) << double(job->BytesSoFar()) << double(job->bytesTotal.load())
                   << int64_t(job->filesDone.load()) << int64_t(job->filesTotal.load()) << job->Error()
                   << int64_t(job->build);
    });
    lib.set_function("cancel", [l](const std::string& game) { l->Cancel(game); });
    // Three kinds of answer: false alone for a bad id or build, nil alone while the plan is being
    // made, then ok, bytes and files. The script repeats the same call until the answer is not
    // nil.
    lib.set_function("plan", [l](const std::string& game, int64_t build) {
        Values out;
        const int32_t b = BuildNumber(build);
        if (!IsGameId(game) || b < 1) return out << false;
        std::shared_ptr<Plan> plan = l->MakePlan(game, b);
        // Checked before the other values are read, since they are the plan's results only once it
        // is done.
        if (!plan->done.load()) return out << sol::lua_nil;
        return out << plan->ok.load() << double(plan->bytes.load()) << int64_t(plan->files.load());
    });
    lib.set_function("play", [l](const std::string& game) {
        std::string error;
        const bool ok = l->Play(game, error);
        // On success the second value is an empty text, not nil as in host.save, so a script must
        // test the first value.
        return std::make_tuple(ok, ok ? std::string() : error);
    });
    lib.set_function("running", [l](const std::string& game) { return l->IsRunning(game); });
    lib.set_function("any_running", [l] { return l->AnyRunning(); });
    // Each call takes one crash away, so a script calls it until it gets nil and keeps what it was
    // given.
    lib.set_function("take_crash", [l] {
        Values out;
        std::optional<GameCrash> crash = l->TakeCrash();
        if (!crash) return out << sol::lua_nil;
        return out << crash->gameId << crash->shownName << int64_t(crash->exitCode) << crash->reportId
                   << crash->reported;
    });
    lib.set_function("remove", [l](const std::string& game) {
        std::string error;
        const bool ok = l->Remove(game, error);
        return std::make_tuple(ok, ok ? std::string() : error);
    });
    lib.set_function("open_folder", [l](const std::string& game) {
        const std::filesystem::path folder = l->InstalledBuildDir(game);
        // A game without an installed build has an empty folder path, which gives false without
        // trying to open anything.
        return !folder.empty() && OpenFolder(folder);
    });
    lib.set_function("packaged", [] { return Session::IsPackaged(); });
    lib.set_function("self_newer", [s] { return s->SelfNewer(); });
    lib.set_function("restart", [s] { return s->Restart(); });
}

}  // namespace

// Has to run before main.lua, which may use the tables while it loads, and again for each new Lua
// state, since globals belong to one state. The library must exist by then because BindLib takes
// its address.
void Session::Bind(sol::state& lua) {
    sol::table host = lua.create_named_table("host");
    sol::table ui = lua.create_named_table("ui");
    sol::table net = lua.create_named_table("net");
    sol::table signin = lua.create_named_table("signin");
    sol::table lib = lua.create_named_table("lib");
    BindHost(host, this);
    BindUi(ui, this);
    BindNet(net, this);
    BindSignIn(signin, this);
    BindLib(lib, this);
}

}  // namespace Launcher
