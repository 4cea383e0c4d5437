#pragma once
// The one way the game asks its UI scripts anything: the newest script set that has the module
// and has not failed the call answers under its own instruction budget; on failure an older set
// answers unless the failing script had already reached for g. Texts, banners and button presses
// are built on it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {
class Session;

// The text of an entry of a UI module (a string, or a function of the arguments); "[key]" when no
// set answers.
std::string UiTextArgs(Session& s, const std::string& module, const std::string& key, const std::vector<UiArg>& args);

// The boat pick of a script's word: "logs" 0, "survivor" 1, anything else 2 (tools).
int BoatPick(const std::string& word);

// The next number in [0, 1) of a Mulberry32 stream.
double Mulberry32(uint32_t& state);

namespace Ui {
class ScriptResult;
}

namespace Lua {
struct Tables;
// The protected table call: entry(v, args...) of the module table at moduleIndex must return a
// table, which reader reads as file at path label. pushArgs pushes the call's own arguments and
// answers how many. Failures throw Lua::Error; the stack is put back either way.
void CallUiTable(Tables& set, int moduleIndex, const std::string& entry, const std::string& label, const char* file,
                 const std::function<int(lua_State*)>& pushArgs, const std::function<void(const Ui::ScriptResult&)>& reader);
// Fills the real action table of g.
void RegisterActions(sol::table& actions, Session& s, Tables& set);
}  // namespace Lua
}  // namespace Nivo
