// The hearth's detail sheet's painter and measures: a panel over the dimmed hearth with the
// item's preview (now and after side by side for upgrades), its title, level, stats, contents,
// text, the notice and one or two action buttons, plus round close, previous and next buttons.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Screens/HearthView.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Works byte by byte on a to z only, so the length never changes and accented letters keep their
// case.
std::string Upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// A missing or empty colour becomes opaque black. One leading # is skipped, so both notations of a
// look's colour are accepted.
CRgba LookColour(const char* text) {
    if (!text || !*text) return CRgba::Floats(0, 0, 0, 1);
    if (*text == '#') ++text;
    return CRgba::FromHex(text, 1);
}

// Holds an index to the list: with 4 entries, 9 becomes 3 and -2 becomes 0. An empty list gives
// -1, which callers must test before they index.
template <typename List>
int32_t Held(const List& list, int32_t i) {
    if (list.empty()) return -1;
    return std::clamp<int32_t>(i, 0, static_cast<int32_t>(list.size()) - 1);
}

// The measuring functions below and the painter share these styles. Changing one shifts both
// together, which keeps the row heights in step with the text drawn in them.
const CssText kStatLabel{600, 13, 0, 0, Ui::Ink};
const CssText kStatValue{800, 13.5, 0, 0, Ui::Ice};
const CssText kStatBefore{600, 13, 0, 0, Ui::Muted};
const CssText kInsideLine{600, 12.5, 0, 0, Ui::Muted};
const CssText kInsideWrapped{600, 11.5, 0, 0, Ui::Muted};

// Every family other than 1 and 2 falls to the last number, so a hint always has a glyph to show.
int32_t PadGlyph(int32_t family) { return family == 2 ? 24 : family == 1 ? 15 : 33; }

// Previews a fire, cabin or banner look by putting its colours into the shared Draw::Palette,
// painting a small camp and putting the old palette back. Nothing may return between these steps,
// or the rest of the game would go on drawing in the previewed look.
void PaintBackdrop(Vorn::Canvas2D::Context& c, const HItem& item, double x, double y, double w, double h, double clock) {
    const GameData& d = CurrentData();
    // This must be a copy, not a reference, because the branches below overwrite the palette
    // itself.
    const Draw::ArtPalette kept = Draw::Palette;
    // The style is held to its list, so any index shows a look that exists.
    if (item.kind == 2) {
        const int32_t k = Held(d.fires, item.i);
        if (k >= 0) {
            const FireLook& look = d.fires[static_cast<size_t>(k)];
            Draw::Palette.fireCore = LookColour(look.core);
            Draw::Palette.fireMid = LookColour(look.mid);
            Draw::Palette.fireTip = LookColour(look.tip);
        }
    } else if (item.kind == 3) {
        const int32_t k = Held(d.cabins, item.i);
        if (k >= 0) {
            const CabinLook& look = d.cabins[static_cast<size_t>(k)];
            Draw::Palette.cabinWall = LookColour(look.wall);
            Draw::Palette.cabinPlank = LookColour(look.plank);
            Draw::Palette.cabinPost = LookColour(look.post);
            Draw::Palette.cabinDoor = LookColour(look.door);
        }
    } else if (item.kind == 4) {
        const int32_t k = Held(d.banners, item.i);
        // Unlike fires and cabins, entry 0 is left out here, so the first banner is painted with
        // the colours the palette already holds.
        if (k > 0) {
            const BannerLook& look = d.banners[static_cast<size_t>(k)];
            Draw::Palette.bannerIndex = k;
            Draw::Palette.bannerCloth = LookColour(look.cloth);
            Draw::Palette.bannerTrim = LookColour(look.trim);
        }
    }
    const double t = clock;
    c.Save();
    Draw::RoundRectPath(c, x, y, w, h, 14);
    c.Clip();
    Gradient sky = Gradient::Linear(0, y, 0, y + h);
    sky.AddColorStop(0, Ui::HexColour("2B4A55"));
    // The stops at 0.55 and 0.56 lie so close together that the blend looks like an edge, which
    // makes the horizon.
    sky.AddColorStop(0.55, Ui::HexColour("4E7480"));
    sky.AddColorStop(0.56, Ui::HexColour("DCE8E9"));
    sky.AddColorStop(1, Ui::HexColour("F4F8F7"));
    c.SetFillStyle(Paint::FromGradient(sky));
    c.FillRect(x, y, w, h);
    c.SetFillStyle(Paint::Solid(Draw::Faded(Ui::Paper, 179.0 / 255)));
    // Eighteen drifting flakes whose positions come from the clock alone, so nothing is stored
    // between frames. They fall at four speeds, 14, 19, 24 and 29 per clock unit, and wrap at the
    // right edge and at 55% of the height, so they stay above the horizon.
    for (int n = 0; n < 18; ++n)
        Draw::FillCircle(c, x + std::fmod(n * 53.7 + 6 * t, w), y + std::fmod(((n % 4) * 5 + 14) * t + n * 31.3, h * 0.55),
                         (n % 3) * 0.5 + 1.2);
    // Fits a scene of 360 by 190 into the given area and puts its origin on the ground, at the
    // middle and 88% down. An area of 300 by 200 gives min(0.83, 1.05) = 0.83. All coordinates
    // from here to the last Restore are scene units.
    const double s = std::min(w / 360, h / 190);
    c.Translate(x + w / 2, y + h * 0.88);
    c.Transform(s, 0, 0, s, 0, 0);
    Gradient glow = Gradient::Radial(0, -40, 0, 0, -40, 170);
    glow.AddColorStop(0, Draw::Faded(Draw::Palette.fireMid, 0.28));
    // Fades to the same colour at zero opacity, so the glow keeps its hue as it thins out. The
    // square filled below is centred on the gradient and just encloses its radius of 170.
    glow.AddColorStop(1, Draw::Faded(Draw::Palette.fireMid, 0));
    c.SetFillStyle(Paint::FromGradient(glow));
    c.FillRect(-170, -210, 340, 340);
    c.Save();
    c.Translate(-112, -6);
    Building hut;
    hut.kind = BuildKind::hut;
    hut.residents = 1;
    Draw::Cabin(c, hut, false);
    c.Restore();
    c.Save();
    c.Translate(24, -10);
    // One Sim is kept for all calls to save building it each time. The level has to be set before
    // the fuel, because the capacity is looked up from it; the fire is thus shown with full fuel.
    static Sim fire;
    fire.furnace_level = 2;
    fire.fuel = Draw::FurnaceCapacity(Draw::FurnaceOf(fire).level);
    Draw::CampFire(c, fire, t);
    c.Restore();
    Draw::Banner(c, 106, 4, t);
    c.Restore();
    Draw::Palette = kept;
}

}  // namespace

// A stat that changes carries its old and new value with a tab between them: "12\t15" gives "12"
// and "15". Without a tab the second part is empty, and callers take that as a single value. Only
// the first tab splits.
std::pair<std::string, std::string> SplitSheetStat(const std::string& value) {
    const size_t tab = value.find('\t');
    if (tab == std::string::npos) return {value, std::string()};
    return {value.substr(0, tab), value.substr(tab + 1)};
}

// Width of the value as the painter sets it out: old value, 16 for the arrow, 4 of space, new
// value. Parts measuring 20 and 24 make 64 in all.
double SheetStatWidth(Vorn::Canvas2D::Context& canvas, const std::string& value) {
    const auto [before, after] = SplitSheetStat(value);
    if (after.empty()) return Ui::MeasureText(canvas, before, kStatValue);
    return Ui::MeasureText(canvas, after, kStatValue) + 16 + 4 + Ui::MeasureText(canvas, before, kStatBefore);
}

// Tells whether the label fails to fit beside its value even at size 11. The 28 stands for 10 of
// padding at each end and 8 between the two. With a text width of 300 and a value of 64, the label
// has 208. The painter makes a row 16 taller when this is true.
bool SheetStatLabelTooLong(Vorn::Canvas2D::Context& canvas, const std::string& label, const std::string& value, double textW) {
    return Ui::FitText(canvas, {label}, kStatLabel, textW - SheetStatWidth(canvas, value) - 28, 11).cut;
}

// The text beside the round icon starts 46 in, and 2 more stay free at the right, hence the 48.
// The painter asks the same question to choose between a fitted line and a wrapped one.
bool SheetInsideTooLong(Vorn::Canvas2D::Context& canvas, const std::string& line, double textW) {
    return Ui::FitText(canvas, {line}, kInsideLine, textW - 48, 10.5).cut;
}

// The painter adds this same height to a row whose line had to be wrapped.
double SheetInsideWrappedLine(Vorn::Canvas2D::Context& canvas) { return Ui::LineHeight(canvas, kInsideWrapped); }

// Paints the finished layout from the view and measures only what it needs for placing text. D is
// the running top edge: each section starts where the one before it ended, so a change to one
// row's height moves everything below it.
void PaintHearthSheet(Vorn::Canvas2D::Context& c, const HearthView& view) {
    const Menus::Frame& f = view.frame;
    const HearthSheetLayout& s = view.sheet;
    const double W = f.W, H = f.H;
    c.SetFillStyle(Paint::Solid(Draw::Faded(Ui::HexColour("0E1A1E"), 140.0 / 255)));
    c.FillRect(0, 0, W, H);
    // Painted again after the dimming, so the ember count stays bright while the rest of the
    // hearth is darkened.
    if (f.bar.embers) Ui::EmberPill(c, f.bar.x + f.bar.w, f.bar.y + f.bar.h / 2, view.embers, f.bar.h - 8);

    const double nt = view.noticeTime;
    // A short swell when a notice starts: the scale rises from 1 to 1.03 at time 0.2 and is back
    // at 1 by 0.4, so there is no jump at either end. A negative time leaves it at 1.
    const double scale = nt >= 0 && nt < 0.4 ? 1 + 0.03 * std::sin(kPi * nt / 0.4) : 1;
    c.Save();
    const double px = W / 2, py = s.sheet.y + s.sheet.h / 2;
    // Moving to the centre and back around the scaling makes the sheet grow from its middle
    // instead of from the corner of the canvas.
    c.Translate(px, py);
    c.Transform(scale, 0, 0, scale, 0, 0);
    c.Translate(-px, -py);

    Draw::FillRoundRect(c, s.sheet.x, s.sheet.y + 6, s.sheet.w, s.sheet.h, 24, Draw::Faded(Ui::ShadowInk, 77.0 / 255));
    Draw::FillRoundRect(c, s.sheet.x, s.sheet.y, s.sheet.w, s.sheet.h, 24, Ui::Paper);

    const HItem item{view.sheetItem.kind, view.sheetItem.i, ""};
    const HInfo& info = s.info;
    const HSheetUi& ui = s.ui;
    const ScreenRect& art = s.art;
    // Tells the items shown with a level bar from those with a plain status line. A locked item of
    // kind 1 counts among the latter.
    const bool levelled = item.kind == 0 || (item.kind == 1 && !info.locked);
    c.Save();
    c.BeginPath();
    c.RoundRectRadius(art.x, art.y, art.w, art.h, 0);
    c.Clip();
    if (levelled && !info.max) {
        // Two equal pictures with 8 between them. Art 328 wide gives halves of 160, the second
        // starting at 168, with caption centres at 80 and 248 and the arrow at 164. An item at its
        // maximum has no next level and gets a single picture below.
        const double half = (art.w - 8) / 2;
        view.campScene(item, art.x, art.y, half, art.h, false);
        view.campScene(item, art.x + half + 8, art.y, half, art.h, true);
        const CssText caption{800, 11.5, 0.92, 0, Ui::Paper};
        for (int side = 0; side < 2; ++side) {
            const std::string& text = side ? ui.after : ui.now;
            const double tw = Ui::MeasureText(c, text, caption) + 18;
            const double cx = art.x + (side ? half + 8 + half / 2 : half / 2);
            Draw::FillRoundRect(c, cx - tw / 2, art.y + 8, tw, 22, 11, side ? Ui::Ice : Ui::Muted);
            Ui::DrawText(c, text, caption, cx - tw / 2, art.y + 8 + (22 - Ui::LineHeight(c, caption)) / 2, tw, 1, 1);
        }
        Draw::FillCircle(c, art.x + half + 4, art.y + art.h / 2, 15, Ui::Paper);
        Ui::DrawIcon(c, Ui::IconChevron, art.x + half + 4 - 9, art.y + art.h / 2 - 9, 18, Ui::Ice, Ui::Paper);
    } else if (item.kind >= 2 && item.kind <= 4) {
        PaintBackdrop(c, item, art.x, art.y, art.w, art.h, view.clock);
    } else if (item.kind == 7) {
        // Kind 7 borrows the scene of kind 0, item 0.
        view.campScene(HItem{0, 0, ""}, art.x, art.y, art.w, art.h, false);
    } else {
        view.campScene(item, art.x, art.y, art.w, art.h, false);
    }
    // Ends the clip to the art, which would otherwise cut off all the text that follows.
    c.Restore();

    if (!ui.trying.empty()) {
        const CssText style{800, 11.5, 0.92, 0, Ui::Ink};
        const double tw = Ui::MeasureText(c, ui.trying, style) + 20;
        Draw::FillRoundRect(c, art.x + 10, art.y + art.h - 32, tw, 22, 11, Draw::Faded(Ui::Paper, 235.0 / 255));
        Ui::DrawText(c, ui.trying, style, art.x + 10, art.y + art.h - 32 + (22 - Ui::LineHeight(c, style)) / 2, tw, 1, 1);
    }

    const double tx = s.textX, tw = s.textW;
    Ui::DrawText(c, Upper(info.eyebrow), CssText{800, 12, 0.96, 0, Ui::Ice}, tx, s.textY, tw, 0, 1);
    CssText title{800, 24, 0, 0, Ui::Ink};
    while (Ui::MeasureText(c, info.name, title) > tw && title.size > 16) title.size -= 1;
    Ui::DrawText(c, info.name, title, tx, s.textY + 16, tw, 0, 1);
    double D = s.textY + 48;
    const CssText status{600, 14, 0, 0, Ui::Ink};
    if (levelled) {
        // The level bar takes at most 180, and the status text gets what is left after 10 of
        // space: 110 at a text width of 300.
        const double m = std::min(tw, 180.0);
        Ui::Segments(c, tx + m / 2, D + 8, m, info.lv, info.maxLv);
        Ui::DrawText(c, info.status, status, tx + m + 10, D, tw - m - 10, 0, 1);
    } else {
        Ui::DrawText(c, ui.status, status, tx, D, tw, 0, 1);
    }
    D += 30;
    for (const auto& [label, value] : info.stats) {
        // Uses the shared test, so a row is 28 high, or 44 when the label needs a line of its own.
        const bool tooLong = SheetStatLabelTooLong(c, label, value, tw);
        const double rowH = 28 + (tooLong ? 16 : 0);
        Draw::FillRoundRect(c, tx, D, tw, rowH, 10, Ui::Cream);
        const auto [before, after] = SplitSheetStat(value);
        const double width = SheetStatWidth(c, value);
        const double valueX = tx + tw - 10 - width;
        // In a tall row the label stays on top and the value moves down by 19, still aligned to
        // the right.
        const double lineY = tooLong ? D + 19 : D;
        if (after.empty()) {
            Ui::DrawText(c, before, kStatValue, valueX, lineY + (28 - Ui::LineHeight(c, kStatValue)) / 2, width + 1, 0, 1);
        } else {
            const double vw = Ui::MeasureText(c, before, kStatBefore);
            Ui::DrawText(c, before, kStatBefore, valueX, lineY + (28 - Ui::LineHeight(c, kStatBefore)) / 2, vw + 1, 0, 1);
            Ui::DrawIcon(c, Ui::IconChevron, valueX + vw + 2, lineY + 7, 14, Ui::Ice, Ui::Cream);
            Ui::DrawText(c, after, kStatValue, valueX + vw + 16 + 4, lineY + (28 - Ui::LineHeight(c, kStatValue)) / 2,
                         Ui::MeasureText(c, after, kStatValue) + 1, 0, 1);
        }
        // A label on its own line may use the whole row less 10 of padding at each end; otherwise
        // it gets the room left beside the value, the same figure as in the test above.
        const double room = tooLong ? tw - 20 : tw - width - 28;
        const Ui::FittedText fit = Ui::FitText(c, {label}, kStatLabel, room, 11);
        Ui::DrawFitted(c, fit, kStatLabel, tx + 10, D + (28 - Ui::LineHeight(c, kStatLabel)) / 2 - (tooLong ? 1 : 0), room, 0, 1);
        D += rowH + 6;
    }
    for (const InsideRow& row : info.inside) {
        const CRgba circle = info.owned ? Ui::HexColour("E2EFF9") : Ui::HexColour("FFF2D6");
        Draw::FillCircle(c, tx + 18, D + 20, 18, circle);
        Ui::DrawIcon(c, row.icon, tx + 18 - 11, D + 20 - 11, 22,
                     row.icon == Ui::IconCoat ? Ui::HexColour("6E1F22") : Ui::HexColour("B9852E"), circle);
        if (info.owned) {
            Draw::FillCircle(c, tx + 31, D + 32, 7, Ui::Ice);
            Ui::DrawIcon(c, Ui::IconCheck, tx + 31 - 5, D + 32 - 5, 10, Ui::Paper, Ui::Ice);
        }
        const CssText rowTitle{700, 15, 0, 0, Ui::Ink};
        const Ui::FittedText tf = Ui::FitText(c, {row.title}, rowTitle, tw - 48, 12.5);
        // Placed by its bottom edge at D + 22, so a title of any line height ends just above the
        // line that starts at D + 23.
        Ui::DrawFitted(c, tf, rowTitle, tx + 46, D + 22 - Ui::LineHeight(c, rowTitle), tw - 48, 0, 1);
        double extra = 0;
        if (SheetInsideTooLong(c, row.line, tw)) {
            const double lh = Ui::LineHeight(c, kInsideWrapped);
            double ly = D + 23;
            for (const std::string& line : Ui::WrapBalanced(c, row.line, kInsideWrapped, tw - 48, true)) {
                Ui::DrawText(c, line, kInsideWrapped, tx + 46, ly, tw - 48, 0, 1);
                ly += lh;
            }
            extra = lh;
        } else {
            Ui::DrawFitted(c, Ui::FitText(c, {row.line}, kInsideLine, tw - 48, 10.5), kInsideLine, tx + 46, D + 23, tw - 48, 0, 1);
        }
        D += 46 + extra;
    }
    const CssText body{400, 14, 0, 19.88, Ui::Muted};
    for (const std::string& line : s.bodyLines) {
        Ui::DrawText(c, line, body, tx, D, tw, 0, 1);
        D += 19.88;
    }
    D += 6;
    const CssText notice{600, 14, 0, 19.6, Ui::Ice};
    for (const std::string& line : s.noticeLines) {
        Ui::DrawText(c, line, notice, tx, D, tw, 0, 1);
        D += 19.6;
    }
    // The script's buttons lead the frame's list, so the first entry is an action only if the
    // script gave at least one. Without this test the text below could be placed against a round
    // button.
    const Menus::Button* firstAction = !s.ui.buttons.empty() && !f.buttons.empty() ? &f.buttons[0] : nullptr;
    if (!s.need.empty() && firstAction) {
        const CssText need{700, 14, 0, 0, Ui::Terra};
        // Measured upward from the button and not from D, so it stays next to the action however
        // long the text above is.
        Ui::DrawText(c, s.need, need, tx, firstAction->y - 8 - Ui::LineHeight(c, need), tw, 0, 1);
    }
    // Ends the swell here, so the buttons are painted unscaled and keep matching the rectangles
    // used for hit testing.
    c.Restore();

    const bool padHints = view.padInUse && f.focusShown;
    for (size_t k = 0; k < f.buttons.size(); ++k) {
        const Menus::Button& b = f.buttons[k];
        const int idx = static_cast<int>(k);
        // The pointer does not light up a disabled button, but keyboard or pad focus does, so the
        // player can see where the focus is.
        const bool focus = (idx == f.hovered && !b.disabled) || (idx == f.focused && f.focusShown);
        // The script's buttons come first; the round close, previous and next buttons follow.
        if (k < s.ui.buttons.size()) {
            const bool buy = b.id == "sheetBuy";
            Ui::ButtonLook look;
            look.primary = buy || b.primary;
            look.accent = b.accent;
            look.gold = b.gold;
            look.focused = focus;
            // A button held down looks pressed only while it is also hovered or focused, so
            // sliding off it lets it spring back.
            look.pressed = idx == f.pressed && focus;
            // The button sheetAd is painted as enabled whatever its flag says; all others follow
            // their flag.
            look.disabled = buy ? b.disabled : b.id == "sheetAd" ? false : b.disabled;
            look.radius = 12;
            look.size = buy ? 18 : b.w < 200 ? 16 : 18;
            look.icon = buy && b.disabled ? b.iconOff : b.icon;
            Ui::Button(c, b.x, b.y, b.w, b.h, b.label, look);
            // The shine is kept for gold buttons and is left off a buy button that cannot be used.
            if (b.gold && !(buy && b.disabled)) Ui::Shine(c, b.x, b.y, b.w, b.h - 3, 12, view.clock, 3.4, 0.4, 0.32);
            if (focus && idx == f.focused && padHints) {
                const double size = buy ? 18 : 16;
                // A one-letter glyph name: max(0.43 + 0.48, 1.18) glyph widths.
                const double gx = buy ? b.x + 14 : b.x + b.w - 12 - 1.18 * 16;
                const uint32_t ink = b.gold && !(buy && b.disabled) ? 0xFF0C233Au : buy ? 0xFFF0FCFFu : 0xFF363927u;
                view.queueGlyph(PadGlyph(view.padFamily), gx, b.y + (b.h - (buy ? 20.88 : 18.56)) / 2, size, ink);
            }
            continue;
        }
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        // The width serves as the diameter, so these buttons have to be laid out as squares for
        // the circle to match the area that reacts.
        Draw::FillCircle(c, cx, cy + 2, b.w / 2, Draw::Faded(Ui::ShadowInk, 51.0 / 255));
        Draw::FillCircle(c, cx, cy, b.w / 2, focus ? Ui::Sand : Ui::Paper);
        c.SetStrokeStyle(Paint::Solid(focus ? Ui::Gold : Ui::Line));
        c.SetLineWidth(focus ? 3 : 1.5);
        c.BeginPath();
        c.Arc(cx, cy, b.w / 2, 0, 2 * kPi);
        c.Stroke();
        if (b.id == "sheetClose") {
            Ui::DrawIcon(c, Ui::IconClose, cx - 9, cy - 9, 18, Ui::Ink, Ui::Paper);
        } else if (b.id == "sheetPrev") {
            c.Save();
            c.Translate(cx, cy);
            // Mirrors the arrow about the button's centre to point left. The icon spans -9 to 9
            // there, so it stays centred after the flip.
            c.Transform(-1, 0, 0, 1, 0, 0);
            Ui::DrawIcon(c, Ui::IconChevron, -9, -9, 18, Ui::Ink, Ui::Paper);
            c.Restore();
        } else {
            // Any id other than close and previous ends up here with the next arrow, so a further
            // round button would need a branch of its own.
            Ui::DrawIcon(c, Ui::IconChevron, cx - 9, cy - 9, 18, Ui::Ink, Ui::Paper);
        }
    }
}

}  // namespace Nivo
