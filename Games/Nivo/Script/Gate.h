#pragma once
// The one way the game asks its UI scripts anything: the newest script set that has the module
// and has not failed the call answers under its own instruction budget; on failure an older set
// answers unless the failing script had already reached for g. Texts, banners and button presses
// are built on it.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Script/Host.h"
#include "Games/Nivo/Simulation/UiArg.h"
#include "Games/Nivo/UI/MetaResults.h"
#include "Games/Nivo/UI/ScreenItems.h"

struct lua_State;

namespace Nivo {

namespace Lua {
struct Tables;
}

// A feat's chip on the trophies screen.
struct UiChip {
    std::string chip;
    int32_t icon = 0;
    Vorn::Canvas2D::Rgba fill = MetaColour::Black(), ink = MetaColour::Black();
};

class UiGate {
public:
    UiGate(ScriptHosts hosts, ScriptState shown) : hosts(hosts), shown(shown) {}
    UiGate(const UiGate&) = delete;
    UiGate& operator=(const UiGate&) = delete;

    const ScriptHosts hosts;
    const ScriptState shown;
    int32_t actionCounter = 0;  // raised by every look-up of a member of g
    std::set<std::string> reportedUiErrors;
    std::string lastUiError;

    // v and g in set's state, globals view and game (Binding.cpp).
    void BindUi(Lua::Tables& set);
    // body(set, moduleIndex) in the newest set that answers for module; false when none did.
    bool CallUiScript(const char* module, const std::string& label, const std::function<void(Lua::Tables&, int)>& body);
    void ReportUiError(const std::string& message, bool fellBack);
    std::string UiTextV(const char* module, const std::string& key, bool passView, const UiArg* args = nullptr,
                        int count = 0, std::string* shorter = nullptr);
    std::string Text(const std::string& key, const std::vector<UiArg>& args = {});
    std::string UiText(const char* module, const std::string& key, bool passView, const std::vector<UiArg>& args = {});
    std::string BackLabel();
    std::string ToastEyebrow(int kind);
    void BannerKey(const std::string& key, const std::vector<UiArg>& args = {});
    // actions.press(g, v, id): the script's answer to a pressed button.
    void Press(const std::string& id);
    // entry(v, args...) of a UI module, its results read from first on (MenuSeam.cpp).
    bool MetaCall(const char* module, const std::string& entry, const std::string& label,
                  const std::function<int(lua_State*)>& pushArgs, int results,
                  const std::function<void(lua_State*, int first)>& read);
    // The scripts' chapter card, feat chip and hearth answers, with stand-by answers (MetaCalls.cpp).
    UiChapterCard ChapterCardUi(int32_t chapter);
    UiChip FeatChipUi(int32_t feat);
    std::vector<HItem> HearthItems(int32_t tab);
    HInfo HearthInfo(const HItem& item);
    HCardUi HearthCardUi(const HItem& item, const HInfo& info);
    HSheetUi HearthSheetUi(const HItem& item, const HInfo& info);
};

// The text of an entry of a UI module (a string, or a function of the arguments); "[key]" when no
// set answers.
std::string UiTextArgs(UiGate& gate, const std::string& module, const std::string& key, const std::vector<UiArg>& args);

// The boat pick of a script's word: "logs" 0, "survivor" 1, anything else 2 (tools).
int BoatPick(const std::string& word);

// The next number in [0, 1) of a Mulberry32 stream.
double Mulberry32(uint32_t& state);

namespace Ui {
class ScriptResult;
}

// How many looks of a kind there are (0 for a kind with none).
int32_t LookCount(int32_t kind);

namespace Lua {
// The protected table call: entry(v, args...) of the module table at moduleIndex must return a
// table, which reader reads as file at path label. pushArgs pushes the call's own arguments and
// answers how many. Failures throw Lua::Error; the stack is put back either way.
void CallUiTable(Tables& set, int moduleIndex, const std::string& entry, const std::string& label, const char* file,
                 const std::function<int(lua_State*)>& pushArgs, const std::function<void(const Ui::ScriptResult&)>& reader);
// Fills the real action table of g.
void RegisterActions(sol::table& actions, UiGate& gate, Tables& set);
}  // namespace Lua
}  // namespace Nivo
