// The gate every question to the UI scripts passes, the texts and banners built on it, and the
// press of a button.
#include "Games/Nivo/Script/Gate.h"

#include <iostream>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

namespace {
// Runs questions to the UI scripts through CallUiScript, which walks the script sets from the last
// loaded to the first and hands the module table's stack index to a callback. UiTextV, BannerKey
// and Press each supply such a callback, report trouble by throwing, and bring their answer out
// through captured locals. actionCounter ties the failure path together: if it moved while a
// script ran, that script had reached for g, and no older set repeats the call. A failed call is
// remembered in its set's failedCalls, and a reported message in the gate's reportedUiErrors.
constexpr int kUiBudget = 4000000;

// The error value on top as a tidied message.
std::string ErrorText(lua_State* L) {
    // Tests the type first because a script may raise a table or nil, for which lua_tostring gives
    // a null pointer that std::string must not be built from. A raised number also reads as "an
    // error".
    std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "an error";
    return Vorn::Scripts::TidyLuaError(std::move(text));
}
}  // namespace

std::string UiTextArgs(UiGate& s, const std::string& module, const std::string& key, const std::vector<UiArg>& args) {
    return s.UiTextV(module.c_str(), key, false, args.data(), static_cast<int>(args.size()));
}

void Lua::CallUiTable(Tables& set, int moduleIndex, const std::string& entry, const std::string& label, const char* file,
                      const std::function<int(lua_State*)>& pushArgs, const std::function<void(const Ui::ScriptResult&)>& reader) {
    lua_State* L = set.lua.lua_state();
    const int top = lua_gettop(L);
    // Puts the stack back on the normal path and on every throw below, including one from reader.
    // It is declared before result, so result is destroyed first, while the table it reads is
    // still on the stack.
    struct Restore {
        lua_State* L;
        int top;
        ~Restore() { lua_settop(L, top); }
    } restore{L, top};
    sol::reference module(L, moduleIndex);
    Ui::GetPath(L, module, entry);
    if (lua_type(L, -1) != LUA_TFUNCTION) throw Error("no function \"" + entry + "\"");
    lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
    // The view is always the first argument, so a pushArgs that answers 2 gives n = 3, and an
    // empty pushArgs gives n = 1. The answer must equal the number of values pushed, or lua_pcall
    // takes the wrong slot for the function.
    const int n = 1 + (pushArgs ? pushArgs(L) : 0);
    if (lua_pcall(L, n, 1, 0) != 0) throw Error(ErrorText(L));
    if (!lua_istable(L, -1)) throw Error(std::string(file) + ": " + label + ": expected a table, got " + Ui::Describe(L, -1));
    Ui::ScriptResult result(L, file, &label);
    reader(result);
}

bool UiGate::CallUiScript(const char* module, const std::string& label, const std::function<void(Lua::Tables&, int)>& body) {
    // The failed-call key is made only when some set has failed a call.
    std::string key;
    auto keyText = [&]() -> const std::string& {
        if (key.empty()) key = std::string(module) + ":" + label;
        return key;
    };
    auto& sets = Lua::ScriptSets();
    // Counting down inside the condition keeps the unsigned index from wrapping: three sets are
    // tried as 2, 1, 0, and with no sets the loop body never runs.
    for (size_t k = sets.size(); k-- > 0;) {
        Lua::Tables* set = sets[k].get();
        if (!set || !set->uiBound || (!set->failedCalls.empty() && set->failedCalls.count(keyText()))) continue;
        auto it = set->ui.modules.find(module);
        // A set that lacks the module is passed over without a failure being recorded or reported.
        if (it == set->ui.modules.end() || !it->second.valid()) continue;
        lua_State* L = set->lua.lua_state();
        const int top = lua_gettop(L);
        const int32_t counter = actionCounter;
        try {
            // The budget belongs to the try block, so a fallback to an older set starts with a
            // full one, and it is gone before the handler below runs.
            Vorn::Scripts::InstructionBudget budget(L, kUiBudget);
            it->second.push(L);
            // An absolute index, so it still points at the module table after the body has pushed
            // values of its own.
            body(*set, lua_gettop(L));
            lua_settop(L, top);
            return true;
        } catch (const std::exception& e) {
            lua_settop(L, top);
            // The key joins module and label, so a failure of "texts:a" leaves "texts:b" open in
            // the same set. It is recorded whether or not the script had acted.
            set->failedCalls.insert(keyText());
            const std::string text = e.what();
            // Text that already begins with "ui/" names its own file and gets just the label in
            // front. Otherwise module "menus", label "back" and text "no entry" give
            // "ui/menus.lua: back: no entry".
            const std::string message = text.rfind("ui/", 0) == 0 ? label + ": " + text
                                                                : "ui/" + std::string(module) + ".lua: " + label + ": " + text;
            // An unchanged counter means no member of g was looked up, so running an older set
            // cannot double an action. Otherwise true is returned for a call that failed, and
            // callers must cope with outputs that were never filled in.
            if (actionCounter == counter) {
                ReportUiError(message, true);
                continue;
            }
            ReportUiError(message, false);
            return true;
        }
    }
    return false;
}

void UiGate::ReportUiError(const std::string& message, bool fellBack) {
    // A message seen before changes nothing, not even lastUiError, so a text that fails on each
    // frame does not flood the screen with banners.
    if (!reportedUiErrors.insert(message).second) return;
    std::cerr << "NIVO ui: " << message
              << (fellBack ? " (using the scripts loaded before, where there are any)"
                           : " (it had already acted, so the scripts loaded before do not run it again)")
              << std::endl;
    lastUiError = message;
    hosts.screens.PushBanner("SCRIPT ERROR", "A UI script failed", message, true);
}

std::string UiGate::UiTextV(const char* module, const std::string& key, bool passView, const UiArg* args, int count,
                             std::string* shorter) {
    std::string result;
    if (shorter) shorter->clear();
    const bool answered = CallUiScript(module, key, [&](Lua::Tables& set, int table) {
        lua_State* L = set.lua.lua_state();
        const int top = lua_gettop(L);
        Ui::GetPath(L, table, key);
        // With two results asked for, lua_pcall fills a missing second one with nil, so a function
        // that returns one string is still accepted.
        const int results = shorter ? 2 : 1;
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            int n = 0;
            if (passView) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
                n = 1;
            }
            n += Ui::PushArgs(L, args, count);
            if (lua_pcall(L, n, results, 0) != 0) {
                const std::string text = ErrorText(L);
                lua_settop(L, top);
                throw Lua::Error(text);
            }
        } else if (lua_isnil(L, -1)) {
            // A missing entry counts as a failure, which lets an older set that has the key answer
            // instead.
            lua_settop(L, top);
            throw Lua::Error("no entry \"" + key + "\"");
        } else if (shorter) {
            // Gives a plain string the same layout as a two-result function: the text at -2 and an
            // absent shorter saying at -1.
            lua_pushnil(L);
        }
        const int first = shorter ? -2 : -1;
        // The exact type is tested because Lua would convert a number to a string; here a number
        // is refused. A nil result passes and gives an empty text, not "[key]".
        if (lua_type(L, first) == LUA_TSTRING) {
            size_t n = 0;
            const char* t = lua_tolstring(L, first, &n);
            result.assign(t, n);
        } else if (!lua_isnil(L, first)) {
            const std::string got = Ui::Describe(L, first);
            lua_settop(L, top);
            throw Lua::Error("expected a string, got " + got);
        }
        if (shorter) {
            if (lua_type(L, -1) == LUA_TSTRING) *shorter = lua_tostring(L, -1);
            else if (!lua_isnil(L, -1)) {
                const std::string got = Ui::Describe(L, -1);
                lua_settop(L, top);
                throw Lua::Error("expected a string for the shorter saying, got " + got);
            }
        }
        lua_settop(L, top);
    });
    if (!answered) return "[" + key + "]";
    return result;
}

std::string UiGate::Text(const std::string& key, const std::vector<UiArg>& args) {
    return UiTextV("texts", key, false, args.data(), static_cast<int>(args.size()));
}

std::string UiGate::UiText(const char* module, const std::string& key, bool passView, const std::vector<UiArg>& args) {
    return UiTextV(module, key, passView, args.data(), static_cast<int>(args.size()));
}

std::string UiGate::BackLabel() { return UiTextV("menus", "back", false); }

std::string UiGate::ToastEyebrow(int kind) {
    // UiTextV takes a bare pointer to its arguments, so this local must live until the call
    // returns.
    const UiArg arg(kind);
    return UiTextV("menus", "toasts.eyebrow", true, &arg, 1);
}

void UiGate::BannerKey(const std::string& key, const std::vector<UiArg>& args) {
    bool found = false;
    std::string title, sub;
    int32_t tone = 0, earned = 0;
    double ms = 0;
    std::vector<std::string> stars;
    const std::string path = "banner." + key;
    const std::vector<UiArg>& list = args;
    const bool answered = CallUiScript("texts", path, [&](Lua::Tables& set, int table) {
        lua_State* L = set.lua.lua_state();
        sol::reference root(L, table);
        sol::object value = Ui::FindEntry(root, path);
        if (value.get_type() == sol::type::function) value = Ui::CallFunction(value, Ui::ArgObjects(L, list));
        value.push(L);
        const std::string rootText = path;
        Ui::ScriptResult r(L, "ui/texts.lua", &rootText);
        // An entry or function that yields nil asks for no banner. Returning here leaves found
        // false while the call still counts as answered.
        if (lua_isnil(L, -1)) return;
        if (!lua_istable(L, -1)) r.Fail("expected a table, got " + Ui::Describe(L, -1));
        r.Fields({"title", "sub", "tone", "ms", "stars", "earned"});
        r.String(title, "title");
        r.String(sub, "sub", "");
        ms = r.NumberIn("ms", 0, 60000);
        lua_getfield(L, r.Index(), "stars");
        const bool hasStars = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (hasStars) {
            std::vector<std::pair<std::string, std::string>> texts;
            r.CardStars(texts);
            for (auto& t : texts) stars.push_back(t.first);
        }
        earned = r.WholeIn("earned", 7, 0);
        std::string word;
        r.String(word, "tone", "none");
        if (word == "cold") tone = 1;
        else if (word == "warn") tone = 2;
        else if (word == "none") tone = 0;
        else r.Fail("expected cold, warn or none", "tone");
        found = true;
    });
    // Reached when the script chose nil, or when it failed after touching g. Neither shows a run
    // banner, while a call that no set answered gets the bracketed key for 2 seconds.
    if (answered && !found) return;
    if (!answered) {
        title = "[banner." + key + "]";
        tone = 0;
        ms = 2000;
    }
    hosts.screens.ShowRunBanner(BannerWords{title, sub, tone, ms / 1000, stars, earned});
}

void UiGate::Press(const std::string& id) {
    const int32_t counter = actionCounter;
    bool handled = false;
    const bool answered = CallUiScript("actions", "press(" + id + ")", [&](Lua::Tables& set, int table) {
        lua_State* L = set.lua.lua_state();
        lua_pushstring(L, "press");
        lua_rawget(L, table);
        sol::reference press(L, -1);
        // The reference keeps the function alive in the registry, so it may leave the stack. The
        // same holds for g, v and name, popped together below.
        lua_pop(L, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.actionRef);
        sol::object g(L, -1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
        sol::object v(L, -1);
        lua_pushlstring(L, id.data(), id.size());
        sol::object name(L, -1);
        lua_pop(L, 3);
        sol::object result = Ui::CallFunction(press, {g, v, name});
        // Requires a real boolean, so a press that forgets its return value is reported as an
        // error and not read as false.
        if (result.get_type() != sol::type::boolean)
            throw Lua::Error("expected true or false, got " + std::string(sol::type_name(result.get_type())));
        handled = result.as<bool>();
    });
    // With no actions script to answer, the error card's button still leads back to the title.
    if (!answered && id == "scriptError") hosts.runs.QuitRun();
    // A press that returned false but looked up a member of g moved the counter, so it is not
    // called idle. The same test keeps a script that failed after acting from raising a second
    // banner.
    if (answered && !handled && actionCounter == counter) {
        std::cerr << "NIVO ui: nothing handles the button \"" << id << "\" (ui/actions.lua's press returned false)" << std::endl;
        hosts.screens.PushBanner("SCRIPT ERROR", "A button does nothing", "No action for \"" + id + "\" in ui/actions.lua", true);
    }
}

double Mulberry32(uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32, which the mixing relies on. The step is odd, so the
    // state takes all 2^32 values before it repeats.
    state += 0x6D2B79F5u;
    uint32_t t = state;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    // The divisor is 2^32 and the largest numerator is 2^32 - 1, so the result stays below 1.
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

}  // namespace Nivo
