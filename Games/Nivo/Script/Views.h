#pragma once
// The read-only views UI scripts read the game through (v.screen, v.run, ... and v itself), the
// __index of the g proxy, and the binding that builds v and g in every script set.
//
//   UiGate::BindUi(set)               v and g in set's state, globals view and game
//   Lua::UnbindUi(set)                the globals nil, the set's references released
//   Lua::InstallUiHook(gate)          binds each set made later; ReleaseUi(gate) undoes it all
//
// A view is an empty table (save for the helper functions stored in it) whose metatable's
// __index runs the getter of the named field; values are computed at every read.
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"

namespace Nivo {
struct BoardRow;
struct ScriptState;
class UiGate;
namespace Lua {
struct Tables;

using ViewGetter = void (*)(lua_State* L, const ScriptState& s);
struct ViewField {
    const char* name;
    ViewGetter get;
};
using ViewFields = std::vector<ViewField>;

// Sets on the table at index a metatable of the named view over its field list; the stack is
// left as it was.
void MakeView(lua_State* L, int index, const ScriptState* state, const char* name, const ViewFields& fields);
int ViewIndex(lua_State* L);
int ViewNewIndex(lua_State* L);
int ActionsIndex(lua_State* L);

const ViewFields& ScreenViewFields();
const ViewFields& RunViewFields();
const ViewFields& ResultViewFields();
const ViewFields& BonusViewFields();
const ViewFields& SaveViewFields();
const ViewFields& AdViewFields();
const ViewFields& StoreViewFields();
const ViewFields& RemindViewFields();
const ViewFields& SocialViewFields();
const ViewFields& BoardViewFields();
const ViewFields& PrefsViewFields();
const ViewFields& DraftViewFields();
const ViewFields& VideoViewFields();
const ViewFields& SettingsViewFields();
const ViewFields& HearthViewFields();
const ViewFields& ChaptersViewFields();
const ViewFields& TrophiesViewFields();
const ViewFields& VersionViewFields();

struct ViewEntry {
    const char* name;
    const ViewFields& (*fields)();
};
// The 17 views of v in their order.
const std::vector<ViewEntry>& ViewList();

// A board row as the scripts read it: rank, nights, people, you and name.
void PushRow(lua_State* L, const BoardRow& row, bool you);
// The names of g's primitives, as the binding registers them.
std::vector<std::string> ActionNames(lua_State* L, Tables& set);

// Width of text in a style (a style name of the set, or {weight, px, spacing}).
double ReadWidthStyle(UiGate& gate, Tables& set, const std::string& text, lua_State* L, int styleIndex);

void UnbindUi(Tables& set);
void InstallUiHook(UiGate& gate);
// Empties the hook and unbinds every set, unless a later gate bound them since.
void ReleaseUi(UiGate& gate);

}  // namespace Lua
}  // namespace Nivo
