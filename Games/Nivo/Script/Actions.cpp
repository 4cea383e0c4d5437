// The game's action primitives, the members of g: thin checks of the script's arguments in front
// of the session's own operations.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "Engine/Online/Hooks.h"
#include "Engine/Platform/Input.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Script/Gate.h"

namespace Nivo {

namespace {

// The kinds of look that have one worn.
bool WornKind(int32_t kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 10; }

}  // namespace

// Size of the data table behind a kind, capped at kLookSlots; 0 for a kind outside the list. The
// "use" action takes it as the exclusive upper bound of an index, so a count of 12 admits 0 to 11
// and a count of 0 refuses them all.
int32_t LookCount(int32_t kind) {
    const GameData& d = CurrentData();
    size_t n = 0;
    switch (kind) {
        case 2: n = d.fires.size(); break;
        case 3: n = d.cabins.size(); break;
        case 4: n = d.banners.size(); break;
        case 5: n = d.coats.size(); break;
        case 6: n = d.hats.size(); break;
        case 10: n = d.auras.size(); break;
        default: return 0;
    }
    // The cap is applied while the count is still a size_t, so the narrowing cast sees the smaller
    // number.
    return static_cast<int32_t>(std::min<size_t>(n, kLookSlots));
}

// The last case has no word of its own: anything other than the two known words, the empty string
// included, gives 2. The match is exact, so "Logs" is 2 as well.
int BoatPick(const std::string& word) { return word == "logs" ? 0 : word == "survivor" ? 1 : 2; }

namespace Lua {

namespace {

// A number argument where anything else counts as 0.
double NumberOr0(const sol::object& o) { return o.get_type() == sol::type::number ? o.as<double>() : 0.0; }

// A setting's value: a boolean as 1 or 0, else a number ("not a numeric type" for anything else).
double SettingValue(const sol::object& o) {
    // A missing value and an explicit nil are refused alike. The text says #2 because set_pref,
    // set_draft and set_video take the value as their second argument, after the name.
    if (!o.valid() || o.get_type() == sol::type::nil || o.get_type() == sol::type::none) throw std::runtime_error("bad argument #2 (expected a value, got nil)");
    // Booleans are turned into numbers here, so a script may write true or 1 for a switch and both
    // end as v != 0 being true.
    if (o.get_type() == sol::type::boolean) return o.as<bool>() ? 1 : 0;
    return o.as<double>();
}

// A script's number as a 32-bit integer: truncated after clamping into the range, NaN as 0.
int32_t WholeOf(double v) {
    // The test has to come before the clamp: NaN compares false with both bounds, so std::clamp
    // would return it unchanged, and casting NaN to an integer is undefined. For the rest, 3.9
    // gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Narrows to float without leaving the finite range: 1e300 or infinity becomes the largest finite
// float, since converting a finite double beyond that range is undefined. NaN stays NaN here,
// where WholeOf turns it into 0.
float FloatOf(double v) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::clamp(v, -static_cast<double>(std::numeric_limits<float>::max()),
                                         static_cast<double>(std::numeric_limits<float>::max())));
}

// Writes one field of u, chosen by the script's name for it. The names here and in PrefName must
// agree: one that is missing there is refused by set_pref before this runs, and one that is
// missing here ends in the throw.
void SetPref(Vorn::Settings::UserSettings& u, const std::string& name, double v) {
    const auto flt = [&](float& f) { f = FloatOf(v); };
    // Three conversions are in use: FloatOf for the levels and sizes, WholeOf for "stick", and v
    // != 0 for the switches. A switch is therefore turned on by any value but zero, 0.2 and NaN
    // among them.
    if (name == "volume") flt(u.volume);
    else if (name == "effects") flt(u.effectsVolume);
    else if (name == "ambience") flt(u.ambienceVolume);
    else if (name == "music") flt(u.musicVolume);
    else if (name == "zoom") flt(u.viewZoom);
    else if (name == "ui_scale") flt(u.uiScale);
    else if (name == "shake") flt(u.screenShake);
    else if (name == "stick_size") flt(u.touchStickSize);
    else if (name == "stick") u.touchStick = WholeOf(v);
    else if (name == "reduced") u.reducedEffects = v != 0;
    else if (name == "guides") u.guides = v != 0;
    else if (name == "vibration") u.vibration = v != 0;
    else if (name == "stick_right") u.touchStickRight = v != 0;
    else throw Lua::Error("set_pref: no setting is called \"" + name + "\"");
}

// Shared by set_draft and set_video; action serves only to name the caller in the error. Both pass
// a copy of the current settings, so the throw for an unknown name leaves the originals as they
// were.
void SetDisplay(Vorn::Settings::DisplaySettings& d, const char* action, const std::string& name, double v) {
    if (name == "window_mode") d.mode = WholeOf(v);
    else if (name == "window_w") d.width = WholeOf(v);
    else if (name == "window_h") d.height = WholeOf(v);
    else if (name == "vsync") d.vsync = v != 0;
    else if (name == "frame_limit") d.frameLimit = WholeOf(v);
    else if (name == "brightness") d.brightness = FloatOf(v);
    else throw Lua::Error(std::string(action) + ": no display setting is called \"" + name + "\"");
}

// The names are known before the value is read, so a wrong name writes nothing either way.
bool PrefName(const std::string& name) {
    for (const char* n : {"volume", "effects", "ambience", "music", "zoom", "ui_scale", "shake", "stick_size", "stick",
                          "reduced", "guides", "vibration", "stick_right"})
        if (name == n) return true;
    return false;
}

// Bounds the table that one call can build, so a tiny step over wide bounds ends in an error
// instead of a huge table. The error text in Range spells the number out, so the two change
// together.
constexpr size_t kRangeMost = 10000;

// Builds a Lua list from one bound to the other, both included where the step lands on them: 0 to
// 1 by 0.25 gives 0, 0.25, 0.5, 0.75, 1. A start above the end gives an empty table.
sol::table Range(sol::this_state ts, double from, double to, double step) {
    // A step of 0 or less would keep x from ever passing the upper bound. The comparison alone
    // would let NaN through, hence isfinite.
    if (!std::isfinite(step) || step <= 0) throw std::runtime_error("range: the step must be a finite number above 0");
    if (!std::isfinite(from) || !std::isfinite(to)) throw std::runtime_error("range: the bounds must be finite numbers");
    sol::state_view lua(ts);
    sol::table out = lua.create_table();
    size_t n = 0;
    // Adding the step over and over gathers rounding error. From 0 to 0.3 by 0.1 the last x is
    // 0.30000000000000004, which is above 0.3; the slack of 1e-9 keeps that entry in the list.
    for (double x = from; x <= to + 1e-9; x += step) {
        // Tested before the entry is stored, so exactly 10000 entries pass and the next one raises
        // the error.
        if (n == kRangeMost) throw std::runtime_error("range: more than 10000 entries");
        // Entries are rounded to two decimals, which turns 0.30000000000000004 back into 0.3. x
        // itself keeps its full precision, so the rounding does not feed into later steps; with a
        // step finer than 0.01, neighbouring entries can be equal.
        out.raw_set(static_cast<int>(++n), std::round(x * 100) / 100);
    }
    return out;
}

// Moves the draft's window size along the script's list of {width, height} pairs: first the entry
// nearest in area is found, then delta is applied from there. The list is expected in ascending
// order of area, because the next index is taken as the larger size. The whole list is read before
// the draft is written, so an error in an entry changes nothing.
void StepWindowSize(Vorn::Settings::DisplaySettings& draft, const sol::table& sizes, int32_t delta) {
    std::vector<std::pair<int32_t, int32_t>> list;
    const size_t n = sizes.size();
    for (size_t k = 1; k <= n; ++k) {
        const sol::object entry = sizes.raw_get<sol::object>(static_cast<int>(k));
        if (entry.get_type() != sol::type::table) throw std::runtime_error("step_window_size: size " + std::to_string(k) + " is not a table");
        const sol::table t = entry.as<sol::table>();
        list.emplace_back(t.raw_get<sol::object>(1).as<int32_t>(), t.raw_get<sol::object>(2).as<int32_t>());
    }
    // With no entries there would be nothing for nearest to point at, and the modulo below would
    // divide by zero. The draft keeps its size.
    if (list.empty()) return;
    // The product is taken in double, as two int32 sides can exceed the integer range: 65536 by
    // 65536 is already 2^32.
    const double area = static_cast<double>(draft.width) * draft.height;
    size_t nearest = 0;
    double best = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const double d = std::fabs(static_cast<double>(list[i].first) * list[i].second - area);
        // The first entry seeds best, and the strict comparison keeps the earlier of two entries
        // that are equally near.
        if (i == 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    const int64_t count = static_cast<int64_t>(list.size()), at = static_cast<int64_t>(nearest);
    // Both sides must match, not just the area. A draft of 960x960 has the area of 1280x720 and
    // finds it as nearest at distance 0, yet it is not exact, so a step in either direction lands
    // on 1280x720 itself.
    const bool exact = list[nearest].first == draft.width && list[nearest].second == draft.height;
    const double nearestArea = static_cast<double>(list[nearest].first) * list[nearest].second;
    int64_t pick = at;
    // A delta of 0 means "next, wrapping round": with three entries, index 2 goes to 0. The other
    // branches stop at the ends of the list.
    if (delta == 0) pick = (at + 1) % count;
    else if (exact) pick = std::clamp<int64_t>(at + delta, 0, count - 1);
    else if (delta > 0) pick = area > nearestArea ? std::min(at + 1, count - 1) : at;
    else pick = area < nearestArea ? std::max<int64_t>(at - 1, 0) : at;
    draft.width = list[static_cast<size_t>(pick)].first;
    draft.height = list[static_cast<size_t>(pick)].second;
}

// The closures capture the host as a plain pointer, here and in the other Register functions, so
// the host has to outlive every call made through the table.
void RegisterRuns(sol::table& a, RunHost* s) {
    // Runs and the title.
    a.set_function("play_new", [s] { s->NewRun(); });
    a.set_function("new_run", [s] { s->NewEndlessRun(); });
    a.set_function("continue_run", [s] { s->ContinueRun(-1); });
    a.set_function("kept_back", [s] { s->KeptBack(); });
    a.set_function("play_from_title", [s] { s->PlayFromTitle(); });
    a.set_function("play_chapter", [s](int32_t chapter) {
        // A chapter outside 0 to 10 is ignored without an error, whereas chapter_card moves it to
        // the nearest one allowed.
        if (chapter < 0 || chapter > 10) return;
        s->PlayChapter(chapter);
    });
    a.set_function("pause", [s] { s->Pause(); });
    a.set_function("resume", [s] { s->Resume(); });
    a.set_function("to_title", [s] { s->QuitRun(); });
    a.set_function("show_end", [s] { s->EndRun(); });

    // In-run play.
    a.set_function("act", [s] { s->Act(); });
    // Workers move between the camp and the selected spot once the simulation has them.
    a.set_function("send_worker", [](int32_t) {});
    a.set_function("choose_boon", [s](int32_t n) {
        // Scripts count the boons from 1 and the host from 0, so 1 to 3 arrive as 0 to 2. Any
        // other number does nothing.
        if (n >= 1 && n <= 3) s->ChooseBoon(n - 1);
    });
    a.set_function("choose_boat", [s](const std::string& pick) { s->ChooseBoat(BoatPick(pick)); });
    a.set_function("close_intro", [s] { s->CloseIntro(); });
    a.set_function("close_coach", [s] { s->CloseCoach(); });
    a.set_function("relight", [s] { s->Relight(); });
}

void RegisterScreens(sol::table& a, ScreenHost* s) {
    // Screens, focus and feedback.
    a.set_function("show", [s](const std::string& name) { s->ShowScreen(name); });
    a.set_function("focus", [s](int32_t index) { s->Focus(index); });
    a.set_function("focus_id", [s](const std::string& id) { s->FocusId(id); });
    a.set_function("cue", [s](const std::string& name) { s->Cue(name); });
    // The arguments are taken as plain objects so that a missing or non-numeric strength counts as
    // 0 instead of raising an error. A third argument is accepted and ignored.
    a.set_function("rumble", [s](sol::object low, sol::object high, sol::object) { s->Rumble(NumberOr0(low), NumberOr0(high)); });
    a.set_function("notice", [s](const std::string& key, const std::string& title, const std::string& text) {
        s->PushBanner(key, title, text, false);
    });

    // Reminders, social service and ratings.
    a.set_function("remind_then", [s](const std::string& id) { s->RemindThen(id); });
    a.set_function("answer_remind", [s](bool yes) { s->AnswerRemind(yes); });
    // The leading plus turns the lambda, which captures nothing, into a plain function pointer.
    // The line is logged whether or not a hook is set; the hook is tested first because an unset
    // one cannot be called.
    a.set_function("rate", +[] {
        std::cout << "NIVO: opened the store's rating page" << std::endl;
        if (Vorn::Store::Instance().openRatingPage) Vorn::Store::Instance().openRatingPage();
    });
    a.set_function("game_center", +[] {
        if (Vorn::Online::Social::Instance().show) Vorn::Online::Social::Instance().show();
    });
    a.set_function("ask_review", +[] {
        std::cout << "NIVO: asked for a rating" << std::endl;
        if (Vorn::Store::Instance().requestReview) Vorn::Store::Instance().requestReview();
    });
}

void RegisterChapters(sol::table& a, ChapterHost* s, const ScriptState* v) {
    // Chapters screen.
    a.set_function("show_chapters", [s] { s->ShowChapters(); });
    // The highest card depends on the save at the moment of the call: 10 once the story chapters
    // won reach DeepWinterCount, 9 before that. A request for 10 that comes too early therefore
    // selects 9, and -1 selects 0.
    a.set_function("chapter_card", [s, v](int32_t chapter) {
        const int32_t most = v->save.StoryChaptersWon() >= DeepWinterCount() ? 10 : 9;
        s->SelectChapter(std::clamp(chapter, 0, most));
    });
    a.set_function("chapter_tab", [s](int32_t tab) { s->ChapterTab(std::clamp(tab, 0, 1)); });
    a.set_function("chapter_move", [s](int32_t step) { s->MoveChapter(step); });
    a.set_function("set_deep", [s](bool on) { s->SetDeep(on); });
    // Tools are shifted up by one on the way to the host, which leaves 0 for a negative tool: -1
    // goes in as 0, 0 as 1, 4 as 5, and 9 is held to 5. The kit_pick helper in v.save takes the 1
    // off again, so the two must change together.
    a.set_function("set_kit", [s](int32_t slot, int32_t tool) {
        s->SetKit(std::clamp(slot, 0, 10), tool < 0 ? 0 : std::min(tool + 1, 5));
    });
}

void RegisterSettings(sol::table& a, SettingsHost* s, const ScriptState* v) {
    // Settings, display and the settings screen's switches.
    a.set_function("open_settings", [s] { s->OpenSettings(); });
    // The pattern of set_pref, set_draft and set_video: copy the whole struct from the state,
    // change one field of the copy, hand the copy to the host. The state is const here, so the
    // change goes through the host, and an error on the way leaves the current values alone.
    a.set_function("set_pref", [s, v](const std::string& name, sol::object value) {
        // The value is converted before the name is looked at, so when both are wrong the error is
        // about the value.
        const double x = SettingValue(value);
        if (!PrefName(name)) throw Lua::Error("set_pref: no setting is called \"" + name + "\"");
        Vorn::Settings::UserSettings u = v->user;
        SetPref(u, name, x);
        s->SetPrefs(u);
    });
    a.set_function("apply_prefs", [s] { s->ApplyAudioSettings(); });
    a.set_function("reset_settings", [s] { s->ResetSettings(); });
    a.set_function("set_draft", [s, v](const std::string& name, sol::object value) {
        const double x = SettingValue(value);
        Vorn::Settings::DisplaySettings d = v->draft;
        SetDisplay(d, "set_draft", name, x);
        s->SetDraft(d);
    });
    a.set_function("set_video", [s, v](const std::string& name, sol::object value) {
        const double x = SettingValue(value);
        // Starts from display where set_draft starts from draft; the names and conversions are the
        // same.
        Vorn::Settings::DisplaySettings d = v->display;
        SetDisplay(d, "set_video", name, x);
        s->SetVideo(d);
    });
    a.set_function("apply_video", [s] { s->ApplyDisplay(); });
    a.set_function("keep_video", [s] { s->KeepDisplay(); });
    a.set_function("revert_video", [s] { s->RevertDisplay(); });
    // Works on a copy of the draft, so an error raised for a bad entry skips SetDraft. An empty
    // list raises none and sends the draft back unchanged.
    a.set_function("step_window_size", [s, v](sol::table sizes, int32_t delta) {
        Vorn::Settings::DisplaySettings d = v->draft;
        StepWindowSize(d, sizes, delta);
        s->SetDraft(d);
    });
    // Changes no setting here: the list is copied in order, Lua's element 1 becoming entries[0],
    // and the result of NearestIndex is returned to the script.
    a.set_function("step", [s](sol::table list, double value, int32_t delta) {
        std::vector<double> entries;
        const size_t n = list.size();
        for (size_t k = 1; k <= n; ++k) entries.push_back(list.raw_get<sol::object>(static_cast<int>(k)).as<double>());
        return s->NearestIndex(entries, value, delta);
    });
    // The binding library supplies Range's this_state argument, so the script passes only from, to
    // and step.
    a.set_function("range", &Range);
    a.set_function("settings_focus", [s](int32_t i) { s->SettingsFocus(i); });
    a.set_function("back_from_credits", [s] { s->LeaveCredits(); });
    a.set_function("privacy_options", [](sol::variadic_args) { Vorn::Ads::ShowPrivacyOptions(); });
    a.set_function("set_stats_off", [s](bool off) { s->SetStatsOff(off); });
    a.set_function("remind_switch", [s](bool on) { s->RemindSwitch(on); });
}

void RegisterMenus(sol::table& a, MenuHost* s, const ScriptState* v) {
    // Menus, trophies and the board.
    a.set_function("open_hearth", [s] { s->OpenHearth(); });
    a.set_function("open_trophies", [s] { s->OpenTrophies(); });
    a.set_function("open_board", [s] { s->OpenBoard(); });
    a.set_function("close_board", [s] { s->CloseBoard(); });
    a.set_function("board_scope", [s, v](int32_t scope) {
        // Clamped before the comparison, so a scope of 5 while tab 1 is shown counts as 1 and
        // returns early. Choosing the tab already shown thus makes no call to the host.
        scope = std::clamp(scope, 0, 1);
        if (scope == v->boardTab) return;
        s->BoardScope(scope);
    });
    a.set_function("board_refresh", [s] { s->BoardRefresh(); });
    a.set_function("set_board_off", [s](bool off) { s->SetBoardOff(off); });
    // The board goes back to where it was opened from; every other menu to the title.
    a.set_function("close_menu", [s, v] {
        if (v->screen == "board") s->CloseBoard();
        else s->CloseMenu();
    });
    a.set_function("claim", [s](const std::string& id) { s->Claim(id); });
    a.set_function("check_meta_feats", [s] { s->CheckMetaFeats(); });
    a.set_function("count_stat", [s](const std::string& name, const std::string& detail) { s->CountStat(name, detail); });
}

// owner and ownerSet are there for request_ad alone, whose reward may run after the script's call
// has returned and then needs the set's Lua state and a place to report errors.
void RegisterStore(sol::table& a, StoreHost* s, UiGate* owner, Tables* ownerSet) {
    // Hearth.
    a.set_function("hearth_tab", [s](int32_t tab) { s->HearthTab(std::clamp(tab, 0, 4)); });
    a.set_function("open_sheet", [s](int32_t kind, int32_t index) { s->OpenSheet(kind, index); });
    a.set_function("close_sheet", [s] { s->LeaveSheet(); });
    a.set_function("hearth_browse", [s](int32_t step) { s->HearthBrowse(step); });
    a.set_function("hearth_notice", [s](const std::string& text) { s->HearthNotice(text); });
    a.set_function("hearth_bought", [s] { s->HearthBought(); });
    a.set_function("set_head_off", [s](bool off) { s->SetHeadOff(off); });
    a.set_function("use", [s](int32_t kind, int32_t index) {
        // A kind that has no worn look is treated as 6, so use(9, 2) acts as use(6, 2). The kind
        // is settled first because the index must be checked against the table of the kind that is
        // finally worn.
        const int32_t k = WornKind(kind) ? kind : 6;
        if (index < 0 || index >= LookCount(k)) return;
        s->Wear(k, index);
    });
    a.set_function("purchase", [s](int32_t kind, int32_t index, int32_t cost) { s->BuyItem(kind, index, cost); });
    // The kind may be left out, which reaches the host as an empty optional. The host's answer is
    // returned to the script.
    a.set_function("ad_toward", [s](int32_t index, std::optional<int32_t> kind) { return s->AdToward(index, kind); });
    a.set_function("take_free_embers", [s] { s->TakeFreeEmbers(); });

    // Ads and rewards.
    a.set_function("request_ad", [s, owner, ownerSet](const std::string& placement, sol::protected_function reward) {
        lua_State* L = reward.lua_state();
        // The callback keeps the function through a registry reference, which stops Lua from
        // collecting it while the ad is pending. The function is pushed, the reference is taken
        // from the top of the stack, and the pop restores the height. As the reference frees its
        // slot on destruction, the callback must be gone before the Lua state closes.
        sol::reference fn(L, sol::lua_nil);
        reward.push();
        fn = sol::reference(L, -1);
        lua_pop(L, 1);
        s->RequestAd(placement, [owner, ownerSet, fn] {
            // The request's own call may be long over, so the reward runs on the set's state.
            // owner and ownerSet are plain pointers and must still be alive at this point.
            lua_State* S = ownerSet->lua.lua_state();
            const int top = lua_gettop(S);
            try {
                // The budget object lives until the end of the try block, so it covers the whole
                // protected call.
                Vorn::Scripts::InstructionBudget budget(S, 2000000);
                fn.push(S);
                if (lua_pcall(S, 0, 0, 0) != 0) {
                    // The text is copied into a std::string before the stack is cut back, because
                    // Lua's pointer is good only while the value is on the stack. An error value
                    // that is not a string, such as a table, is reported as "an error".
                    const std::string text = lua_type(S, -1) == LUA_TSTRING ? lua_tostring(S, -1) : "an error";
                    lua_settop(S, top);
                    owner->ReportUiError("an ad's reward: " + Vorn::Scripts::TidyLuaError(text), true);
                }
            } catch (const std::exception& e) {
                // The host makes this call, not Lua, so a C++ exception is turned into a report
                // here instead of reaching the host.
                owner->ReportUiError(std::string("an ad's reward: ") + e.what(), true);
            }
            // Reached after success, a Lua error and a caught exception alike, so the stack leaves
            // at the height it had on entry.
            lua_settop(S, top);
        });
    });
    a.set_function("finish_ad", [s](bool rewarded) { s->FinishAd(rewarded); });
    a.set_function("double_embers", [s] { s->DoubleEmbers(); });
    a.set_function("double_daily", [s] { s->DoubleDaily(); });
}

void RegisterBonus(sol::table& a, BonusHost* s) {
    // Rescue and daily games.
    a.set_function("close_bonus", [s](bool claim) { s->CloseBonus(claim); });
    a.set_function("retry_rescue", [s] { s->RetryRescue(); });
    a.set_function("leave_rescue", [s] { s->LeaveRescue(); });
    a.set_function("insta_nivo", [s] { s->InstantRescue(); });
    a.set_function("bonus_lost", [](const std::string&, const std::string&) {});
    a.set_function("show_bonus_end", [s] { s->ShowBonusEnd(); });
    a.set_function("start_daily", [s] { s->StartDaily(); });
    a.set_function("replay_bonus", [s] { s->ReplayBonus(); });
    a.set_function("daily_to_title", [s] { s->DailyToTitle(); });
}

}  // namespace

// g in registration order, each part given only the host interface it calls.
void RegisterActions(sol::table& a, UiGate& gate, Tables& set) {
    // The closures keep pointers to the hosts and to gate.shown, so the gate must stay alive while
    // the actions can be called. Because shown is read through its pointer, checks such as the one
    // in board_scope see the state at the time of the call, not at binding.
    const ScriptHosts& h = gate.hosts;
    const ScriptState* v = &gate.shown;
    RegisterRuns(a, &h.runs);
    RegisterScreens(a, &h.screens);
    RegisterChapters(a, &h.chapters, v);
    RegisterSettings(a, &h.settings, v);
    RegisterMenus(a, &h.menus, v);
    RegisterStore(a, &h.store, &gate, &set);
    RegisterBonus(a, &h.bonus);
}

}  // namespace Lua
}  // namespace Nivo
