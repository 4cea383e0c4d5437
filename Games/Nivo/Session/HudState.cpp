// Where the in-run HUD's pieces go this frame: the status and people panels, the objective and
// goal chip stack, the banner, the notice slot, the slots the world labels keep clear of and the
// pause, beacon and workers buttons (nothing of these is drawn here); and the rescue game's foot
// buttons, laid out and drawn.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Screens/RescueButtons.h"
#include "Games/Nivo/Session/HudState.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// Blends each channel, alpha included, along a straight line from a to b. The share is clamped
// first, so a t outside 0 to 1 gives one of the two end colours: a red of 0.2 against 0.6 at t
// 0.25 gives 0.3.
CRgba Mix(const CRgba& a, const CRgba& b, double t) {
    const float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return CRgba::Floats(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k);
}

double Toward(double value, double target, double step) {
    return target > value ? std::min(target, value + step) : std::max(target, value - step);
}

// The loaded set's HUD spacing.
const HudLayout& Metrics() {
    // The scripts have to be loaded before the newest set is read. Each layout step asks again and
    // holds the reference only while it runs.
    Lua::EnsureScripts();
    return NewestScripts().ui.hud;
}

}  // namespace

// The HUD's sizes are UI units already scaled by the UI zoom, which carries the player's UI scale.
double HudState::HudScale() const { return 1.0; }

// Gives the left edge of a box centred on the view. When wide, the box is pushed into the gap
// between leftBound and rightBound, and the left bound wins if it is too broad. With a view of
// 1000, a box of 300 and bounds 320 to 600, x starts at 350, the right bound pulls it to 300 and
// the left one puts it back at 320. The bounds and h.wide must be settled before the call.
double HudState::CentreHudBox(double width) const {
    const Menus::HudLayout& h = hudLayout;
    const double x = session.uiW() / 2 - width / 2;
    if (!h.wide) return x;
    return std::max(h.leftBound, std::min(x, h.rightBound - width));
}

// Tries the objective on one line, then on two, and returns false if text is still cut. The
// results go into hudLayout even then, so the caller may try again with another width and simply
// overwrite them. h.objectiveStyle must be filled beforehand; its size is set afresh here because
// a two-line attempt leaves 14 * s in it.
bool HudState::FitObjective(double width) {
    Vorn::Canvas2D::Context& canvas = session.kit.canvas;
    Menus::HudLayout& h = hudLayout;
    const double s = HudScale();
    // Width taken by everything beside the text: 55 at scale 1, so a box of 300 leaves 245 for
    // words. LayOutObjectiveAndChip adds the same sum back to get the box's width, so the two must
    // change together.
    const double side = 28 * s + 4 + 16 * s + 7;
    CssText style = h.objectiveStyle;
    style.size = 15 * s;
    const double startLine = Ui::LineHeight(canvas, style);
    h.objective.h = startLine + 7 * s + 2 + 8 * s + 2;
    const Ui::FittedText one = Ui::FitText(canvas, {session.objectiveText}, style, width - side, 13 * s);
    h.objective1 = one.text;
    h.objective2.clear();
    h.objectiveStyle = one.style;
    if (!one.cut) return true;
    style.size = 14 * s;
    const std::vector<std::string> lines = Ui::WrapBalanced(canvas, session.objectiveText, style, width - side, true);
    // Wrapping may give more than two lines. The first is kept and the rest are joined with spaces
    // and fitted as the second, so the box never grows past two lines.
    h.objective1 = lines.empty() ? std::string() : lines[0];
    std::string rest;
    for (size_t i = 1; i < lines.size(); ++i) rest += (rest.empty() ? "" : " ") + lines[i];
    const Ui::FittedText two = Ui::FitText(canvas, {rest}, style, width - side, 13 * s);
    h.objective2 = two.text;
    h.objectiveStyle = style;
    // Swaps the single large line in the height for two smaller ones and leaves the padding alone.
    // With lines of 18 and 17 at scale 1, the height goes from 18 + 19 = 37 to 53.
    h.objective.h += 2 * Ui::LineHeight(canvas, style) - startLine;
    return !two.cut;
}

// Asks the rules for the goal chip and turns their key into text. True means text is not empty;
// shorter may still be empty, so the caller checks it. Both strings are cleared first, but icon
// and done are not, so the caller has to give them starting values.
bool HudState::AskChipText(std::string& text, std::string& shorter, int32_t& icon, bool& done) {
    text.clear();
    shorter.clear();
    if (!session.simLive || session.rulesFailed) return false;
    std::string key;
    std::vector<UiArg> args;
    try {
        if (!session.sim.AskChips(icon, done, key, args) || key.empty()) return false;
    } catch (const Lua::Error& e) {
        // A script error is handed to the session and the frame goes on without a chip, so the
        // rest of the HUD is still laid out.
        session.rulesFailedWith(e.what());
        return false;
    }
    const std::vector<UiArg> ui = UiArgsOf(args);
    text = session.kit.gate.UiTextV("texts", "chip." + key, false, ui.data(), static_cast<int>(ui.size()), &shorter);
    return !text.empty();
}

// Wraps the banner's words and works out its size, using the styles and star size already in
// hudLayout. It sets each of its results anew, so LayOutBanner can call it a second time after
// dropping the stars.
void HudState::MeasureBanner(double textWidth, double s) {
    Vorn::Canvas2D::Context& canvas = session.kit.canvas;
    RunBanner& runBanner = session.runBanner;
    Menus::HudLayout& h = hudLayout;
    h.bannerTitle = Ui::WrapBalanced(canvas, runBanner.title, h.bannerTitleStyle, textWidth, true);
    h.bannerText = runBanner.sub.empty() ? std::vector<std::string>{}
                                         : Ui::WrapWords(canvas, runBanner.sub, h.bannerTextStyle, textWidth);
    h.starsRow = 0;
    h.starsOverlong = false;
    double row = 0;
    // The row exists only for exactly three labels; with any other number its height stays 0. The
    // columns are equally wide, set by the widest label: one of 60 at scale 1 gives 3 * 74 = 222,
    // capped at textWidth.
    if (runBanner.stars.size() == 3) {
        double widest = 0;
        for (const std::string& label : runBanner.stars) {
            widest = std::max(widest, Ui::MeasureText(canvas, label, h.starsStyle) + 14 * s);
            // Each label has a third of the text width less 4, so 96 out of 300. If even one is
            // cut there, the whole row gets the height of a second line.
            if (Ui::FitText(canvas, {label}, h.starsStyle, textWidth / 3 - 4, 9.5 * s).cut) h.starsOverlong = true;
        }
        row = std::min(textWidth, 3 * widest);
        const double line = Ui::LineHeight(canvas, h.starsStyle);
        h.starsRow = 10 * s + h.starSize + 5 + line + (h.starsOverlong ? line : 0);
    }
    double widest = row;
    for (const std::string& l : h.bannerTitle) widest = std::max(widest, Ui::MeasureText(canvas, l, h.bannerTitleStyle));
    for (const std::string& l : h.bannerText) widest = std::max(widest, Ui::MeasureText(canvas, l, h.bannerTextStyle));
    h.bannerTextW = std::min(textWidth, widest);
    // These 48 units are the ones LayOutBanner took off when it chose textWidth, so the finished
    // banner stays within the width it started from.
    h.bannerW = h.bannerTextW + 48;
    h.bannerH = static_cast<double>(h.bannerTitle.size()) * Ui::LineHeight(canvas, h.bannerTitleStyle) + 24 +
                (h.bannerText.empty() ? 0 : static_cast<double>(h.bannerText.size()) * Ui::LineHeight(canvas, h.bannerTextStyle) + 4) +
                h.starsRow + 15 + 2;
}

// Finds the banner's top edge. It would like to be centred on banner_y, raised if its foot would
// pass banner_max, but never closer than banner_gap to the stack or notice above. With a height of
// 1000, banner_y 0.4, banner_max 0.6 and a banner of 100, the choice is min(500, 350) = 350,
// unless the things above reach further down. It reads bannerH, bannerShown and the notice's size,
// so those must be set first.
double HudState::PlaceBanner(double stackTop, double stackBottom, double top, double room, bool& collides) {
    Menus::HudLayout& h = hudLayout;
    const HudLayout& m = Metrics();
    const double H = session.uiH();
    const double noticeBottom = h.noticeShows ? h.noticeH + stackBottom + m.toast_gap : 0;
    double y = std::max(std::max(noticeBottom, stackBottom) + m.banner_gap,
                        std::min(H * m.banner_max - h.bannerH, H * m.banner_y - h.bannerH / 2));
    const bool showing = session.runBanner.shown || h.bannerShown > 0;
    // The pieces collide when the notice, or a banner that is showing, would reach below the
    // banner_max line if stacked under the objective and chip.
    collides = (h.noticeShows && H * m.banner_max < h.noticeH + stackBottom + m.toast_gap) ||
               (showing && H * m.banner_max < y + h.bannerH);
    if (collides) {
        // On a collision the banner takes the stack's place. A notice then sits at stackTop, so
        // the banner goes under it; without one it goes beside the top row if there is room, else
        // to stackTop.
        if (h.noticeShows) y = h.noticeH + stackTop + m.banner_gap;
        else y = h.wide && room >= h.bannerW ? top : stackTop;
    }
    return y;
}

// The top row: the phase and temperature status (with the tool beside it) on the left, the people
// and pause on the right, in the roomiest of seven presets that fits; where the tool ends and the
// people start.
HudState::TopRow HudState::LayOutTopRow() {
    Vorn::Canvas2D::Context& canvas = session.kit.canvas;
    Sim& sim = session.sim;
    UiGate& gate = session.kit.gate;
    Menus::HudLayout& h = hudLayout;
    const HudLayout& m = Metrics();
    const double s = HudScale();
    const double W = session.uiW();
    const double inTop = session.insets[0], inRight = session.insets[1];
    const double inLeft = session.insets[3];
    h.left = m.edge + inLeft;
    const double rightEnd = W - m.edge - inRight;
    h.top = m.edge + inTop;
    h.phaseText = gate.Text("phase", {Flag(sim.params.no_day), Num(sim.night), Flag(sim.phase == 1), Num(sim.day)});
    const double temperature = sim.Temperature();
    const std::string tempFull = gate.Text("temp", {Num(temperature), Flag(false)});
    const std::string tempShort = gate.Text("temp", {Num(temperature), Flag(true)});
    h.peopleText = std::to_string(sim.counters.rescued) + "/" + std::to_string(sim.SurvivorsShown());
    // The tool needs this and a roomy preset as well; toolShown holds the combined answer.
    const bool toolPossible = sim.config.tool >= 0 && !session.captureOn;
    double toolW = 0, peopleX = 0, peopleW = 0;
    // Each preset keeps the losses of the one before: 1 drops the status panel's minimum width, 2
    // the tool, 3 the temperature icon, 4 the long temperature text, 5 the large sizes and 6 the
    // temperature itself. The first that fits ends the loop and its values stay in hudLayout. The
    // last is used even if it does not fit.
    for (int preset = 0; preset <= 6; ++preset) {
        const bool minWidth = preset == 0, tool = preset <= 1, icon = preset <= 2, full = preset <= 3, large = preset <= 4,
                   withTemp = preset <= 5;
        h.preset = preset;
        h.phaseStyle = TextStyle(700, (large ? 17 : 15) * s, Ui::Ink);
        h.phaseStyle.spacing = 0.01 * h.phaseStyle.size;
        h.tempStyle = TextStyle(600, (large ? 14 : 12.5) * s, Ui::Muted);
        h.peopleStyle = TextStyle(700, (large ? 17 : 15.5) * s, Ui::Ink);
        h.tempIconShown = icon && withTemp;
        h.toolShown = tool && toolPossible;
        h.phaseIcon = (large ? 20 : 18) * s;
        h.tempIcon = 14 * s;
        h.toolRadius = 13 * s;
        h.pauseSize = (large ? 38 : 34) * s;
        h.peopleIcon = large ? 20 : 18;
        h.tempText = withTemp ? (full ? tempFull : tempShort) : std::string();
        h.statusContent = h.phaseIcon + 6 + Ui::MeasureText(canvas, h.phaseText, h.phaseStyle);
        if (withTemp)
            h.statusContent += (large ? 12 : 9) + (h.tempIconShown ? h.tempIcon + 3 : 0) +
                               Ui::MeasureText(canvas, h.tempText, h.tempStyle);
        h.status.w = 24 * s + std::max(h.statusContent, minWidth ? 128 * s : 0.0) + 4;
        // Includes the gap of 6 before the tool, which ListHudSlots adds again when it places the
        // tool's slot.
        toolW = h.toolShown ? 2 * 13 * s + 6 : 0;
        // Added up from left to right: edge, icon, count, pause button, edge. AddRunButtons
        // repeats the first part of this sum to find the pause button, so a change here is needed
        // there too.
        peopleW = (large ? 13 : 10) + h.peopleIcon - 2 + 8 + Ui::MeasureText(canvas, h.peopleText, h.peopleStyle) + 8 +
                  h.pauseSize + 5 + 2;
        peopleX = rightEnd - peopleW;
        // At scale 1, a left edge of 10, a status of 156, a tool of 32 and a row_gap of 8 need
        // peopleX to be at least 206.
        if (peopleX >= h.status.w + h.left + toolW + m.row_gap) break;
    }
    // Ascent and descent are taken separately, each the larger of the two fonts, so phase and
    // temperature can share a baseline although their sizes differ.
    h.ascent = std::max(Ui::TextAscent(canvas, h.phaseStyle.size), Ui::TextAscent(canvas, h.tempStyle.size));
    h.textBlock = h.ascent + std::max(Ui::TextDescent(canvas, h.phaseStyle.size), Ui::TextDescent(canvas, h.tempStyle.size));
    h.status.x = h.left;
    h.status.y = h.top;
    h.status.h = 8 * s + 2 + h.textBlock + 7 + 4 + 10 * s + 2;
    h.peopleRow = std::max({20.0, Ui::LineHeight(canvas, h.peopleStyle), h.pauseSize});
    h.people = {peopleX, h.top, peopleW, h.peopleRow + 14};
    // The lower edge of whichever panel is taller; what goes under the top row starts from here.
    h.topBottom = std::max(h.status.y + h.status.h, h.people.y + h.people.h);
    return {toolW, peopleX};
}

// The objective (beside the top row when wide, else under it) and the goal chip under it; the
// bottom of the stack they make.
double HudState::LayOutObjectiveAndChip(double dt, const TopRow& row) {
    Vorn::Canvas2D::Context& canvas = session.kit.canvas;
    Sim& sim = session.sim;
    Menus::HudLayout& h = hudLayout;
    const HudLayout& m = Metrics();
    const double s = HudScale();
    const double W = session.uiW(), H = session.uiH();
    const double inRight = session.insets[1];
    const double inLeft = session.insets[3];
    const double toolW = row.toolW, peopleX = row.peopleX;
    // The age restarts only when an earlier text is replaced or removed. Text that appears where
    // there was none does not reset it.
    if (session.objectiveText != objectiveShown) {
        if (!objectiveShown.empty()) objectiveAge = 0;
        objectiveShown = session.objectiveText;
    }
    objectiveAge = std::min(objectiveAge + dt, 1.0);
    // A full change takes 0.2 seconds: a frame of 0.05 moves it by a quarter. The eased copy in
    // hudLayout sets the text colour.
    objectiveAlert = Toward(objectiveAlert, objectiveAlertOn ? 1 : 0, dt / 0.2);
    h.objectiveAlert = EaseBezier(objectiveAlert);
    h.objectiveStyle = TextStyle(600, 15 * s, Mix(Ui::Ink, Ui::Terra, h.objectiveAlert));
    h.objectiveIcon = 16 * s;
    const double side = 28 * s + 4 + 16 * s + 7;
    h.leftBound = h.status.x + h.status.w + toolW + m.row_gap;
    h.rightBound = peopleX - m.row_gap;
    h.room = h.rightBound - h.leftBound;
    // Beside the top row needs a view at least as wide as it is tall and 200 * s of free room.
    h.wide = W >= H && h.room >= 200 * s;
    h.objective = {};
    h.objective1.clear();
    h.objective2.clear();
    double fitWidth = 0;
    if (!session.objectiveText.empty()) {
        if (h.wide) {
            fitWidth = std::min(h.room, W - 380 * s);
            // If two lines are not enough beside the row, wide is switched off for the whole
            // layout, so the objective is fitted again under the row and the chip and banner
            // follow the same choice.
            if (!FitObjective(fitWidth)) h.wide = false;
        }
        if (!h.wide) {
            fitWidth = W - 24 - inLeft - inRight;
            // Text that is cut even at the full width is put on the CutTexts list.
            if (!FitObjective(fitWidth)) Ui::CutTexts.push_back(session.objectiveText);
        }
        const double longer = std::max(Ui::MeasureText(canvas, h.objective1, h.objectiveStyle),
                                       Ui::MeasureText(canvas, h.objective2, h.objectiveStyle));
        h.objective.w = std::min(longer + side, fitWidth);
        h.objective.x = CentreHudBox(h.objective.w);
        h.objective.y = h.wide ? h.top : h.topBottom + m.stack_gap;
    }
    h.stackTop = h.topBottom + m.stack_gap;
    // With no objective its height is 0, and the stack ends where the top row does.
    double stackBottom = h.objective.h > 0 ? h.objective.y + h.objective.h : h.topBottom;
    h.chip = {};
    h.chipText.clear();
    std::string chipFull, chipShort;
    int32_t chipIcon = 0;
    bool chipDone = false;
    if (sim.tut_done && AskChipText(chipFull, chipShort, chipIcon, chipDone)) {
        h.chipIcon = chipIcon;
        h.chipDone = chipDone;
        h.chipStyle = TextStyle(700, 13 * s, chipDone ? Ui::Ice : Ui::Ink);
        const double chipSide = 30 * s + 18 * s;
        const double limit = h.wide ? h.room : W - 24 - inLeft - inRight;
        // The full wording is offered first and the shorter one only if there is one, so an empty
        // string is never a candidate.
        std::vector<std::string> sayings{chipFull};
        if (!chipShort.empty()) sayings.push_back(chipShort);
        const Ui::FittedText fit = Ui::FitText(canvas, sayings, h.chipStyle, limit - chipSide, 11 * s);
        if (fit.cut) Ui::CutTexts.push_back(chipFull);
        h.chipText = fit.text;
        h.chipStyle = fit.style;
        h.chip.w = std::min(Ui::MeasureText(canvas, fit.text, fit.style) + chipSide, limit);
        h.chip.h = 26 * s;
        h.chip.y = stackBottom + m.chip_gap * s;
        h.chip.x = CentreHudBox(h.chip.w);
        h.chipIconSize = 18 * s;
        stackBottom = h.chip.y + h.chip.h;
    }
    // Beside the top row the objective and chip may end higher than the panels, so the bottom is
    // lowered to the panels' edge. This waits until the chip is placed; done sooner, it would push
    // the chip down from the objective.
    if (h.wide) stackBottom = std::max(stackBottom, h.topBottom);
    h.stackBottom = stackBottom;
    return stackBottom;
}

// The banner, the notices and where they meet the stack: the banner's place, the stack hidden
// under it, the HUD's bottom; whether they collide.
bool HudState::LayOutBanner(double dt, double stackBottom) {
    Vorn::Canvas2D::Context& canvas = session.kit.canvas;
    RunBanner& runBanner = session.runBanner;
    Menus::Frame& menus = session.kit.menus;
    Menus::HudLayout& h = hudLayout;
    const HudLayout& m = Metrics();
    const double s = HudScale();
    const double W = session.uiW(), H = session.uiH();
    const double inRight = session.insets[1];
    const double inBottom = session.insets[2], inLeft = session.insets[3];
    const bool playing = session.mode == 1 && session.screen.empty();
    const bool active = runBanner.shown && session.screen.empty();
    // The fade takes a quarter of a second each way, and an open screen fades the banner out even
    // while it is still marked as shown.
    runBanner.fade = Toward(runBanner.fade, active ? 1 : 0, 4 * dt);
    h.bannerShown = EaseBezier(runBanner.fade);
    h.bannerPop = 0.96 + 0.04 * h.bannerShown;
    const bool shortView = H < 560;
    const CRgba tone = runBanner.tone == 1 ? Ui::Ice : runBanner.tone == 2 ? Ui::Terra : Ui::Ink;
    h.bannerTitleStyle = TextStyle(800, (shortView ? 21 : 26) * s, tone);
    h.bannerTitleStyle.spacing = 0.01 * h.bannerTitleStyle.size;
    h.bannerTextStyle = TextStyle(600, (shortView ? 13.5 : 15) * s, Ui::Muted);
    h.starsStyle = TextStyle(700, (shortView ? 11 : 12) * s, Ui::Muted);
    h.starSize = (shortView ? 16 : 18) * s;
    // Half the view, or up to 400 on narrow ones, within the margins and insets, less the banner's
    // padding. Without insets a view of 390 gives 342 - 48 = 294, and one of 1200 gives 600 - 48 =
    // 552.
    const double textWidth =
        std::min(W - 32 - inLeft - inRight, std::max(W / 2, std::min(W - 48 - inLeft - inRight, 400.0))) - 48;
    // Shrinks the title one unit at a time while it needs three lines or more. It stops at about
    // 20 * s, so a very long title can still take three.
    while (h.bannerTitleStyle.size > 20 * s &&
           Ui::WrapWords(canvas, runBanner.title, h.bannerTitleStyle, textWidth).size() >= 3) {
        h.bannerTitleStyle.spacing = 0.01 * h.bannerTitleStyle.size;
        h.bannerTitleStyle.size -= 1;
    }
    MeasureBanner(textWidth, s);
    h.noticeH = 0;
    h.noticeW = 0;
    if (playing && !menus.notices.empty()) {
        const auto [nw, nh] = menus.LayoutNotices(1);
        h.noticeW = nw;
        h.noticeH = nh;
    }
    h.noticeShows = h.noticeH > 0;
    bool collides = false;
    double y = PlaceBanner(h.stackTop, stackBottom, h.top, h.room, collides);
    const bool showing = runBanner.shown || h.bannerShown > 0;
    // A banner that would run off the foot of the view gives up its stars, then is measured and
    // placed again. The list is cleared in the session's banner itself, so the row does not return
    // on the next frame unless something fills it again.
    if (showing && h.starsRow > 0 && y + h.bannerH > H - inBottom - m.banner_gap) {
        runBanner.stars.clear();
        MeasureBanner(textWidth, s);
        y = PlaceBanner(h.stackTop, stackBottom, h.top, h.room, collides);
    }
    h.collides = collides;
    // Must agree with PlaceBanner: on a collision the notice moves up to stackTop, and the banner
    // was placed below it on that basis. Outside mode 1 the value is -1.
    h.noticeY = session.mode == 1 ? (collides ? h.stackTop : stackBottom + m.toast_gap) : -1;
    h.bannerX = W / 2;
    // Keeps the banner inside the gap while staying as near the middle as it can. The test that
    // bannerW fits the room keeps the lower limit of the clamp from passing the upper one, which
    // std::clamp requires.
    if (collides && !h.noticeShows && h.wide && h.bannerW <= h.room)
        h.bannerX = std::clamp(W / 2, h.leftBound + h.bannerW / 2, std::max(h.leftBound, h.rightBound - h.bannerW / 2));
    h.bannerY = y + h.bannerH / 2;
    const bool hide = !session.screen.empty() || (collides && (h.noticeShows || active));
    h.stackHidden = Toward(h.stackHidden, hide ? 1 : 0, dt / 0.2);
    const double noticeBottom = h.noticeShows ? h.noticeH + stackBottom + m.toast_gap : 0;
    // Past the halfway point of the stack's fade, the HUD's bottom follows what covers the stack
    // instead of the stack itself.
    if (h.stackHidden > 0.5)
        h.bottom = std::max({showing ? y + h.bannerH : 0.0, noticeBottom, h.wide ? h.topBottom : h.objective.y});
    else
        h.bottom = stackBottom;
    // Turned from UI units into pixels by the zoom.
    hudBottomPx = h.bottom * session.uiZoom();
    menus.hudLaidOut = true;
    menus.hudSlotY = h.noticeY;
    return collides;
}

// The panels as slots the world labels keep clear of.
void HudState::ListHudSlots(bool collides) {
    Menus::HudLayout& h = hudLayout;
    const double W = session.uiW(), H = session.uiH();
    const double inTop = session.insets[0], inRight = session.insets[1];
    const double inBottom = session.insets[2], inLeft = session.insets[3];
    // Starts the list afresh each frame. AddRunButtons appends to it, so it has to run after this.
    hudSlots.clear();
    auto slot = [&](const char* name, double x, double y0, double w, double hh) { hudSlots.push_back({name, x, y0, w, hh}); };
    slot("status", h.status.x, h.status.y, h.status.w, h.status.h);
    slot("people", h.people.x, h.people.y, h.people.w, h.people.h);
    // The stack holds its slots until it is almost gone, but gives them up at once when a notice
    // or a visible banner has taken its place; otherwise labels would avoid two things in one
    // spot.
    if (h.stackHidden < 0.98 && (!collides || (!h.noticeShows && h.bannerShown <= 0.02))) {
        if (h.objective.h > 0) slot("objective", h.objective.x, h.objective.y, h.objective.w, h.objective.h);
        if (!h.chipText.empty()) slot("chip", h.chip.x, h.chip.y, h.chip.w, h.chip.h);
    }
    if (h.toolShown)
        slot("tool", h.status.x + h.status.w + 6, h.status.y + h.status.h / 2 - h.toolRadius, 2 * h.toolRadius,
             2 * h.toolRadius);
    if (h.noticeShows) slot("toast", (W - h.noticeW) / 2, h.noticeY, h.noticeW, h.noticeH);
    // bannerX and bannerY are the banner's centre, while a slot wants its top left corner.
    if (h.bannerShown > 0.02) slot("banner", h.bannerX - h.bannerW / 2, h.bannerY - h.bannerH / 2, h.bannerW, h.bannerH);
    if (inTop > 1) slot("inset-top", 0, 0, W, inTop);
    if (inBottom > 1) slot("inset-bottom", 0, H - inBottom, W, inBottom);
    // The side strips run only between the top and bottom ones, so the inset slots do not overlap.
    if (inLeft > 1) slot("inset-left", 0, inTop, inLeft, H - inTop - inBottom);
    if (inRight > 1) slot("inset-right", W - inRight, inTop, inRight, H - inTop - inBottom);
}

// The run's buttons: pause, and the beacon and the hearth's workers where they apply.
void HudState::AddRunButtons() {
    Vorn::Canvas2D::Context& canvas = session.kit.canvas;
    Sim& sim = session.sim;
    UiGate& gate = session.kit.gate;
    Menus::Frame& menus = session.kit.menus;
    Menus::HudLayout& h = hudLayout;
    const double W = session.uiW(), H = session.uiH();
    const double inRight = session.insets[1];
    const double inBottom = session.insets[2], inLeft = session.insets[3];
    auto slot = [&](const char* name, double x, double y0, double w, double hh) { hudSlots.push_back({name, x, y0, w, hh}); };
    // Puts a button into the menu's list and a matching entry into the session's layout at the
    // same index, limited to each list's length. Both must be changed together, with disabled
    // carried over as inert.
    auto add = [&](size_t at, Menus::Button b) {
        UiButton u;
        u.id = b.id;
        u.x = b.x;
        u.y = b.y;
        u.w = b.w;
        u.h = b.h;
        u.inert = b.disabled;
        menus.buttons.insert(menus.buttons.begin() + static_cast<std::ptrdiff_t>(std::min(at, menus.buttons.size())), b);
        std::vector<UiButton>& layout = session.layout;
        layout.insert(layout.begin() + static_cast<std::ptrdiff_t>(std::min(at, layout.size())), u);
    };
    Menus::Button pause;
    pause.id = "pause";
    pause.label = gate.Text("pause");
    // Walks across the people panel as its width was added up in LayOutTopRow. An icon above 19
    // means the large preset, whose icon is 20 against 18.
    pause.x = h.people.x + (h.peopleIcon > 19 ? 11 : 8) + 2 + h.peopleIcon - 2 + 8 +
              Ui::MeasureText(canvas, h.peopleText, h.peopleStyle) + 8;
    pause.y = h.people.y + 2 + 5 + h.peopleRow / 2 - h.pauseSize / 2;
    pause.w = pause.h = h.pauseSize;
    add(0, pause);
    const bool warming = sim.player.respawn > 0;
    // With the touch stick on the right, the beacon and workers buttons move to the left side.
    const bool leftHand = session.user.touchStickRight;
    const Tuning& t = LiveTuning();
    bool beacon = false;
    Menus::Button b;
    // Offered from 60 units inside the minimum distance from the origin: with a minimum of 300,
    // from just beyond 240. The count limit, a pending respawn and an unfinished tutorial each
    // rule it out.
    if (sim.params.fog && sim.BeaconCount() < t.fog_beacon_max && !warming &&
        std::hypot(sim.player.x, sim.player.y) > t.fog_beacon_min_r - 60 && sim.tut_done) {
        const std::string state = sim.BeaconState();
        b.id = "beacon";
        b.label = gate.Text("beacon_button", {Str(state), Num(sim.BeaconCount())});
        b.w = 196;
        b.h = 56;
        b.x = leftHand ? inLeft + 16 : W - inRight - 16 - 196;
        b.y = H - inBottom - 16 - 56;
        // An empty state means the beacon can be used; any other state disables the button and is
        // passed to its label.
        b.primary = state.empty();
        b.disabled = !state.empty();
        add(menus.buttons.size(), b);
        slot("beacon", b.x, b.y, b.w, b.h);
        beacon = true;
    }
    if (sim.params.infinite && sim.tut_done && !warming) {
        h.building = sim.NearestHearthInReach(sim.player.x, sim.player.y);
        if (h.building >= 0) {
            h.workersHere = sim.WorkersAt(h.building);
            h.workersFree = sim.WorkersAt(-1);
            // 252 is the width of the pair: 56 for the first button, a gap of 6 and 190 for the
            // second.
            const double x = leftHand ? inLeft + 16 : W - inRight - 16 - 252;
            // With a beacon button below, the pair sits 66 higher, its own height of 56 and a gap
            // of 10; otherwise it takes that bottom row itself.
            const double y0 = beacon ? b.y - 66 : H - inBottom - 16 - 56;
            Menus::Button less;
            less.id = "hearthLess";
            less.label = gate.Text("hearth_less");
            less.x = x;
            less.y = y0;
            less.w = less.h = 56;
            less.disabled = h.workersHere <= 0;
            add(menus.buttons.size(), less);
            Menus::Button more;
            more.id = "hearthMore";
            more.label = gate.Text("hearth_more", {Num(h.workersHere), Num(h.workersFree)});
            more.x = x + 62;
            more.y = y0;
            more.w = 190;
            more.h = 56;
            more.primary = h.workersFree > 0;
            more.disabled = h.workersFree <= 0;
            add(menus.buttons.size(), more);
            slot("workers", x, y0, 252, 56);
        }
    }
}

// Runs the steps in the order they depend on each other: the top row gives the free room, the
// stack gives its bottom edge, the banner settles the collision, and only then can the slots be
// listed. dt moves the fades, so it should be called once per frame.
void HudState::LayoutHud(double dt) {
    Menus::HudLayout& h = hudLayout;
    h.laidOut = true;
    const bool playing = session.mode == 1 && session.screen.empty();
    const TopRow row = LayOutTopRow();
    const double stackBottom = LayOutObjectiveAndChip(dt, row);
    const bool collides = LayOutBanner(dt, stackBottom);
    ListHudSlots(collides);
    // Cleared before the early return, so a hearth from an earlier frame is not kept when no run
    // is being played.
    h.building = -1;
    h.workersHere = h.workersFree = 0;
    if (!playing) return;
    AddRunButtons();
}

// The rescue game's foot buttons: the screen lays them out and draws them from what it is told;
// the session keeps them in its button lists.
void HudState::DrawInstaCard() {
    // The buttons need a live round with no screen, attract mode or pending ad over it.
    const bool running = session.mode == 4 && session.rescue.roundActive && !session.rescue.round.ended &&
                         session.screen.empty() && !session.attract && !session.adPending();
    const BonusRounds::Round& round = session.rescue.round;
    // Restart exists only for the bath kind, and only once something has been dug.
    const bool restartAllowed = round.kind == BonusRounds::kBath && round.bath.dug;
    RescueFoot foot;
    foot.insta = running && round.plan.survivor >= 0;
    foot.restart = running && restartAllowed;
    // Leaves before the button lists are touched, so whatever they hold stays as it is.
    if (!foot.insta && !foot.restart) return;
    const bool stuck = round.bath.flowing && round.still_time > 1.5;
    // The pulse starts when the flow has been still for more than 1.5 seconds, and not in the
    // round's first 1.5 seconds.
    foot.pulse = restartAllowed && stuck && !round.ended && round.t > 1.5;
    foot.W = session.uiW();
    foot.H = session.uiH();
    std::copy(std::begin(session.insets), std::end(session.insets), foot.insets);
    foot.ratio = session.ratio;
    foot.clock = session.kit.clock;
    foot.focusNav = session.kit.keysInUse || session.kit.padInUse;
    foot.padInUse = session.kit.padInUse;
    foot.padFamily = session.kit.padFamily;
    foot.hover = session.hover;
    foot.focusIndex = session.focusIndex;
    foot.pressed = session.pressed;
    foot.text = [this](const char* key) { return session.kit.gate.UiTextV("texts", key, false); };
    foot.queueGlyph = session.kit.glyphs;
    // Replaces the menu's buttons outright, then rebuilds the session's layout from them. Drawing
    // uses the same list, so what is seen and what can be pressed match.
    session.kit.menus.buttons = RescueFootButtons(foot);
    session.layoutFromButtons();
    DrawRescueFoot(session.kit.canvas, foot, session.kit.menus.buttons);
}

}  // namespace Nivo
