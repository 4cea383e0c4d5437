/*
 * Copies a script's returned table into plain strings and vectors, so nothing in the result refers
 * to Lua once the sandbox is gone. ReadCredits walks the sections, leaves the name lists to
 * ReadCreditNames and then takes the dedication. A wrong shape found here goes to Fail, whose
 * exception leaves before the partly filled Credits can be returned.
 */
#include "Games/Tamsek/Story/Credits.h"

#include <stdexcept>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Story/CinematicScene.h"

namespace Tamsek {

namespace {
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }
}  // namespace

std::vector<std::string> ReadCreditNames(const sol::table& section, const char* field, bool required) {
    std::vector<std::string> out;
    const sol::object v = section.raw_get<sol::object>(field);
    if (v.get_type() == sol::type::lua_nil && !required) return out;
    if (v.get_type() != sol::type::table) Fail("Credit names must be an array");
    const sol::table t = v.as<sol::table>();
    // Twenty names pass and twenty-one throw.
    if (t.size() > 20) Fail("Too many names in a credit section");
    // Lua arrays start at 1, so the last index is t.size() itself.
    for (size_t i = 1; i <= t.size(); ++i) {
        const sol::object n = t.raw_get<sol::object>(i);
        // The type must match exactly, so a bare number such as 7 throws instead of turning into
        // text.
        if (n.get_type() != sol::type::string) Fail("Credit names must be text");
        out.push_back(n.as<std::string>());
    }
    return out;
}

Credits ReadCredits(const Vorn::Games::GameSpec& spec) {
    // Declared first so that it outlives the result and tables below, which refer into it.
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    sol::protected_function_result result =
        Vorn::Scripts::RunFile(lua, Vorn::Scripts::ScriptFolder::Resolve(spec, "credits.lua"));
    if (!result.valid()) {
        const sol::error error = result;
        Fail(Vorn::Scripts::TidyLuaError(error.what()));
    }
    const sol::object root = result.get<sol::object>();
    if (root.get_type() != sol::type::table) Fail("Credits must return a table");
    const sol::table table = root.as<sol::table>();
    Credits credits;
    for (const sol::table& e : Cinematic::ReadArray(table, "sections", 40, true)) {
        CreditSection s;
        s.role = Cinematic::ReadText(e, "role", "");
        // The role just read is the fallback here, so it has to be read first; namesAr has no such
        // fallback and stays empty.
        s.roleAr = Cinematic::ReadText(e, "ar", s.role);
        s.names = ReadCreditNames(e, "names", true);
        s.namesAr = ReadCreditNames(e, "names_ar", false);
        s.note = Cinematic::ReadText(e, "note", "");
        s.noteAr = Cinematic::ReadText(e, "note_ar", s.note);
        credits.sections.push_back(std::move(s));
    }
    if (credits.sections.empty()) Fail("Credits need at least one section");
    const sol::object dedication = table.raw_get<sol::object>("dedication");
    // The table is required even where its texts are left out.
    if (dedication.get_type() != sol::type::table) Fail("Credit dedication must be a table");
    credits.dedication.en = Cinematic::ReadText(dedication.as<sol::table>(), "en", "");
    credits.dedication.ar = Cinematic::ReadText(dedication.as<sol::table>(), "ar", credits.dedication.en);
    return credits;
}

}  // namespace Tamsek
