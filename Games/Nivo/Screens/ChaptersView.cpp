// The chapters screen's painter: one chapter card at a time in a sliding carousel, the main and
// bonus tabs, the card's chips, arrows or a pager, and the hearth and trophies buttons, drawn
// from the view the session fills.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/ChaptersView.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

constexpr int32_t kBonusChapter = 8, kEndlessChapter = 9, kStormChapter = 10;

// Channels run 0 to 255 but alpha runs 0 to 1, so Rgb(30, 24, 52, 0.62) is a 62% wash.
CRgba Rgb(int r, int g, int b, double a) { return CRgba::Floats(r / 255.0f, g / 255.0f, b / 255.0f, static_cast<float>(a)); }
// The stroke straddles the radius: width 2 at radius 9 covers 8 to 10, which keeps the pager's
// ring clear of its 5.5 dot.
void RingAt(Vorn::Canvas2D::Context& c, double x, double y, double r, double width, const CRgba& colour) {
    c.SetStrokeStyle(Paint::Solid(colour));
    c.SetLineWidth(width);
    c.BeginPath();
    c.Arc(x, y, r, 0, 6.283185307179586);
    c.Stroke();
}

// Draws an open line through the points in order. There is no Save here, so the cap and join are
// put back to 0 at the end; otherwise later strokes on the same context would inherit them. Colour
// and width stay changed, and the other strokes in these painters set their own.
void Polyline(Vorn::Canvas2D::Context& c, std::initializer_list<std::pair<double, double>> points, double width,
              const CRgba& colour) {
    c.SetStrokeStyle(Paint::Solid(colour));
    c.SetLineWidth(width);
    c.SetLineCap(1);
    c.SetLineJoin(1);
    c.BeginPath();
    bool first = true;
    for (auto [x, y] : points) {
        if (first) c.MoveTo(x, y);
        else c.LineTo(x, y);
        first = false;
    }
    c.Stroke();
    c.SetLineCap(0);
    c.SetLineJoin(0);
}

// Text drawn with its line box centred on cy.
void TextMiddle(Vorn::Canvas2D::Context& c, const std::string& text, const CssText& style, double x, double cy, double w,
                int align) {
    Ui::DrawText(c, text, style, x, cy - Ui::LineHeight(c, style) / 2, w, align, 1);
}

// The first of the sayings that fits, drawn with its line box from y.
void FittedAt(Vorn::Canvas2D::Context& c, const std::vector<std::string>& sayings, const CssText& style, double x, double y,
              double w, double floor) {
    const Ui::FittedText fit = Ui::FitText(c, sayings, style, w, floor);
    Ui::DrawFitted(c, fit, style, x, y, w, 0, 1);
}

// Families other than 1 and 2, the default 0 among them, share glyph 33.
int32_t PadGlyph(int32_t family) { return family == 2 ? 24 : family == 1 ? 15 : 33; }

// Where a card and its art stand this frame.
struct CardPlace {
    // The x already includes the carousel's offset. PaintChapterCard gives side art a width of
    // 1.15 times the card's height and the full height (a 200 px high card gets 230 x 200);
    // otherwise the art spans the card's width at the layout's artH.
    double x = 0, y = 0, w = 0, h = 0, artW = 0, artH = 0;
};

// Answers the first button with this id, or null when the frame holds none, which callers read as
// "that chip is not on screen". The pointer goes into f.buttons, so it must not be kept past a
// change to that vector.
const Menus::Button* FindButton(const Menus::Frame& f, const char* id) {
    for (const Menus::Button& b : f.buttons)
        if (b.id == id) return &b;
    return nullptr;
}

// The art, clipped to its corner of the card, under the storm's sleet and flashes, the deep
// winter's frost or the lock.
void PaintCardArt(Vorn::Canvas2D::Context& c, const ChaptersView& view, const UiChapterCard& card, const CardPlace& p) {
    const ChaptersLayout& l = view.layout;
    const double t = view.clock;
    const double x = p.x, y = p.y, h = p.h;
    const double artW = p.artW, artH = p.artH;
    // The art, clipped to its corner of the card.
    c.Save();
    // The 1.5 inset keeps the card's border visible, and 16.5 is the card's 18 radius less that
    // inset. Only the corners on the card's outer edge are rounded; the side that meets the text
    // stays square.
    if (l.sideArt) Draw::RoundRectPathRadii(c, x + 1.5, y + 1.5, artW - 1.5, h - 3, 16.5, 0, 0, 16.5);
    else Draw::RoundRectPathRadii(c, x + 1.5, y + 1.5, artW - 3, artH - 1.5, 16.5, 16.5, 0, 0);
    c.Clip();
    view.art(card.art, x, y, artW, artH, t);
    // The washes stack in this order: storm, deep winter, lock. The lock comes last so that it
    // pales whatever lies below it.
    if (card.storm) {
        Gradient g = Gradient::Linear(0, y, 0, y + artH);
        g.AddColorStop(0, Rgb(30, 24, 52, 0.62));
        g.AddColorStop(1, Rgb(30, 24, 52, 0.25));
        c.SetFillStyle(Paint::FromGradient(g));
        c.FillRect(x, y, artW, artH);
        for (int j = 0; j < 40; ++j) {
            c.Save();
            // Each streak's place comes from its index and the clock alone, so nothing is stored
            // between frames. The range is 40 px wider than the art and starts 20 px to its left,
            // so the wrap happens near the clipped edges. With artW 300, streak 1 stands at x +
            // 33.7 at t = 0 and at x + 253.7 a second later.
            c.Translate(x - 20 + std::fmod(j * 53.7 + 220 * t, artW + 40), y - 10 + std::fmod(j * 29.3 + 90 * t, artH + 20));
            c.Rotate(0.5);
            // The index also varies the look: opacity alternates between 0.45 and 0.75, and the
            // length below steps through 10, 14, 18 and 22.
            c.SetFillStyle(Paint::Solid(Rgb(255, 255, 255, 0.45 + 0.3 * (j % 2))));
            c.FillRect(0, -0.8, 10 + 4 * (j % 4), 1.6);
            c.Restore();
        }
        const double flash = StormCardFlash(t);
        if (flash > 0) {
            c.SetFillStyle(Paint::Solid(Rgb(255, 255, 255, flash)));
            c.FillRect(x, y, artW, artH);
        }
    }
    if (card.deep) {
        c.SetFillStyle(Paint::Solid(Rgb(170, 214, 236, 0.28)));
        c.FillRect(x, y, artW, artH);
        const double cx = x + artW / 2, cy = y + artH / 2;
        // The middle stays clear and the frost thickens outwards. For 300 x 200 art it starts 60
        // px from the centre and would reach 0.7 at 225 px; the corners, about 180 px out, get
        // roughly 0.51.
        Gradient g = Gradient::Radial(cx, cy, 0.3 * std::min(artW, artH), cx, cy, 0.75 * std::max(artW, artH));
        g.AddColorStop(0, Rgb(232, 248, 255, 0));
        g.AddColorStop(1, Rgb(232, 248, 255, 0.7));
        c.SetFillStyle(Paint::FromGradient(g));
        c.FillRect(x, y, artW, artH);
    }
    if (card.locked) {
        c.SetFillStyle(Paint::Solid(Rgb(236, 243, 245, 0.7)));
        c.FillRect(x, y, artW, artH);
        const double cx = x + artW / 2, cy = y + artH / 2;
        Draw::FillCircle(c, cx, cy, 24, Ui::Paper);
        Ui::DrawIcon(c, Ui::IconLock, cx - 14, cy - 15, 28, Ui::Muted, Ui::Paper);
    }
    // Dropping the clip here lets the chip and the text be drawn outside the art's shape.
    c.Restore();
}

// The chip on the art, short of the deep winter or board chip beside it.
void PaintCardChip(Vorn::Canvas2D::Context& c, const ChaptersView& view, const UiChapterCard& card, const CardPlace& p) {
    const ChaptersLayout& l = view.layout;
    const double x = p.x, y = p.y;
    const double artW = p.artW;
    // Both chips are looked up in the frame, so the buttons must be laid out before the cards are
    // painted.
    const Menus::Button* deepChip = FindButton(view.frame, "chDeep");
    const Menus::Button* boardChip = FindButton(view.frame, "chBoard");
    const CssText style{800, 12, 0.96, 0, Ui::Paper};
    const Menus::Button* right = deepChip ? deepChip : boardChip;
    // The pill starts 12 px into the card, so taking 20 off leaves 8 px before the neighbouring
    // chip; without one, 24 leaves 12 px on each side. Both l.cardX and the button's x are resting
    // places, so the room does not change while the carousel slides.
    const double room = right ? right->x - l.cardX - 20 : artW - 24;
    const double tick = card.chipTick ? 16 : 0;
    const Ui::FittedText fit = Ui::FitText(c, {card.chip}, style, room - 22 - tick, 10.5);
    // A ticked chip whose words do not fit shrinks to a 28 px pill with the tick alone. Its text
    // is then not drawn and not counted as cut.
    const bool tickOnly = card.chipTick && fit.cut;
    // 22 is 11 px of padding on each side and 16 is the tick's share. Text 60 px wide with a tick
    // gives a 98 px pill with the words starting at x + 39.
    const double pillW = tickOnly ? 28 : Ui::MeasureText(c, fit.text, fit.style) + 22 + tick;
    Draw::FillRoundRect(c, x + 12, y + 14, pillW, 24, 12, Draw::Faded(Ui::ShadowInk, 0.18));
    Draw::FillRoundRect(c, x + 12, y + 12, pillW, 24, 12, card.chipColor);
    if (card.chipTick) Polyline(c, {{x + 22, y + 24}, {x + 26, y + 28}, {x + 33, y + 20}}, 2.2, Ui::Paper);
    if (!tickOnly) {
        // Only words that are really drawn short are recorded, in the same list the top bar uses
        // for its title.
        if (fit.cut) Ui::CutTexts.push_back(card.chip);
        const double lh = Ui::LineHeight(c, fit.style);
        Ui::DrawText(c, fit.text, fit.style, x + 23 + tick, y + 12 + (24 - lh) / 2, pillW - 22 - tick + 1, 0, 1);
    }
}

// The text block: eyebrow, name, line, status and embers, the stars or note, and the card's own
// play button when it is not the selected one.
void PaintCardText(Vorn::Canvas2D::Context& c, const ChaptersView& view, const UiChapterCard& card, int32_t chapter,
                   const CardPlace& p) {
    const ChaptersLayout& l = view.layout;
    const double x = p.x, y = p.y, w = p.w, h = p.h;
    const double artW = p.artW, artH = p.artH;
    // The block has 16 px margins and sits right of side art or below top art. From here Y is a
    // running cursor that each row moves down by its own height. A 600 px wide card with 230 px of
    // side art leaves TW at 338.
    const double X = (l.sideArt ? x + artW : x) + 16;
    double Y = (l.sideArt ? y : y + artH) + 14;
    const double TW = (l.sideArt ? w - artW : w) - 32;
    const CssText eyebrow{700, 12, 0.96, 0, card.eyebrowColor};
    Ui::DrawText(c, card.eyebrow, eyebrow, X, Y, TW, 0, 1);
    Y += Ui::LineHeight(c, eyebrow) + 2;
    const double nameSize = l.shortView ? 22 : 26;
    const CssText name{800, nameSize, 0, 0, Ui::Ink};
    const Ui::FittedText nameFit = Ui::FitText(c, {card.name}, name, TW, nameSize - 6);
    Ui::DrawFitted(c, nameFit, name, X, Y, TW, 0, 1);
    // The step uses the fitted style, so a name that had to shrink pulls the rows below it up.
    Y += Ui::LineHeight(c, nameFit.style) + 2;
    const CssText lineStyle{400, 14.5, 0, 20.3, Ui::Muted};
    // The number of lines depends on the text and the width, so everything below has to be placed
    // from Y and not from fixed offsets.
    for (const std::string& line : Ui::WrapBalanced(c, card.line, lineStyle, TW, true)) {
        Ui::DrawText(c, line, lineStyle, X, Y, TW, 0, 1);
        Y += 20.3;
    }
    Y += 6;
    const CssText status{700, 14, 0, 0, card.statusColor};
    const double statusH = Ui::LineHeight(c, status);
    Ui::DrawIcon(c, card.statusIcon, X, Y + (statusH - 18) / 2, 18, card.statusColor, Ui::Paper);
    // FitText gets the long wording first and the short one second. A missing short form is
    // replaced by the long one, so an empty string is never offered as a choice.
    const Ui::FittedText statusFit = Ui::FitText(c, {card.status, card.statusShort.empty() ? card.status : card.statusShort},
                                                 status, TW - 24, 12);
    Ui::DrawFitted(c, statusFit, status, X + 24, Y, TW - 24, 0, 1);
    if (!card.embers.empty()) {
        const CssText ember{700, 13, 0, 0, Ui::Muted};
        const double ew = Ui::MeasureText(c, card.embers, ember);
        const double sw = Ui::MeasureText(c, statusFit.text, statusFit.style);
        // The embers share the status row only when they clear it. The status text starts 24 px in
        // and the ember icon takes 18 px left of its number, so this test leaves more than 18 px
        // between the two. With TW 300 and a status 120 px wide, the number must be under 120 px.
        // Otherwise the embers are left out.
        if (ew + 30 < TW - sw - 30) {
            Ui::DrawText(c, card.embers, ember, X + TW - ew, Y + 1, ew + 1, 0, 1);
            Ui::DrawIcon(c, Ui::IconEmber, X + TW - ew - 18, Y + (statusH - 15) / 2 + 1, 15, Ui::Gold, Ui::Paper);
        }
    }
    Y += statusH + 6;
    // Beside side art the rows and the play button share one column. The button starts 68 px above
    // the card's bottom, so this row is dropped unless the 20 px below the cursor end before the
    // 72 px mark. With the art on top there is no such check.
    if (!l.sideArt || l.cardY + l.cardH - 72 > Y + 20) {
        const CssText note{600, 12.5, 0, 0, Ui::Muted};
        // A negative star count means the card has no stars, and its note takes their place if it
        // has one.
        if (card.stars < 0 && !card.note.empty()) {
            Ui::DrawIcon(c, Ui::IconStar, X, Y, 18, Ui::Gold, Ui::Paper);
            FittedAt(c, {card.note, card.noteShort.empty() ? card.note : card.noteShort}, note, X + 24,
                     Y + (18 - Ui::LineHeight(c, note)) / 2, TW - 26, 10.5);
        } else if (card.stars >= 0) {
            for (int k = 0; k < 3; ++k) {
                // The stars are a bit mask, not a count: bit k lights star k. A value of 5 lights
                // the first and third and leaves the second pale.
                c.SetFillStyle(Paint::Solid((card.stars >> k) & 1 ? Ui::Gold : Ui::Line));
                Draw::FillStar(c, X + 8 + 19 * k, Y + 9, 8, 0);
            }
            // The third star is centred at X + 46 with radius 8, so the note starts at X + 60, 6
            // px after it. The frost icon ends at X + 70 and moves the note to X + 78.
            double noteX = X + 8 + 19 * 2 + 8 + 6;
            if (card.frost) {
                Ui::DrawIcon(c, Ui::IconSnow, X + 52, Y, 18, Ui::HexColour("3F8FBF"), Ui::Paper);
                noteX += 18;
            }
            const CssText starNote{600, 12.5, 0, 0, card.starNoteColor};
            FittedAt(c, {card.starNote, card.starNoteShort.empty() ? card.starNote : card.starNoteShort}, starNote, noteX,
                     Y + (18 - Ui::LineHeight(c, starNote)) / 2, X + TW - noteX - 6, 10.5);
        }
    }
    // The selected chapter's button is the frame's chPlay, drawn by PaintChapterButtons, so
    // drawing one here as well would double it. The buttons on the other cards are paint only;
    // nothing is added to the frame for them.
    if (chapter != l.selected) {
        Ui::ButtonLook look;
        look.primary = true;
        look.radius = 12;
        // A locked chapter keeps a live-looking button when an ad can unlock it.
        look.disabled = card.locked && !view.adUnlock(chapter);
        look.icon = look.disabled ? Ui::IconLock : card.playIcon;
        Ui::Button(c, X, y + h - 68, TW, 52, card.play, look);
    }
}

// One chapter's card in the carousel, faded by its distance from the selected place.
void PaintChapterCard(Vorn::Canvas2D::Context& c, const ChaptersView& view, int32_t i) {
    const ChaptersLayout& l = view.layout;
    const double W = view.frame.W;
    const std::vector<int32_t>& list = view.list;
    const double chapterPos = view.position;
    // The position may fall between places while the carousel slides. At position 1.25 with a
    // slide of 300, card 1 stands 75 px left of the resting place and card 2 stands 225 px right
    // of it.
    const double offset = (i - chapterPos) * l.slide;
    // Cards more than a screen's width away are skipped before view.card builds their texts.
    if (std::fabs(offset) > W) return;
    const int32_t chapter = list[static_cast<size_t>(i)];
    const UiChapterCard card = view.card(chapter);
    const double x = l.cardX + offset, y = l.cardY, w = l.cardW, h = l.cardH;
    const CardPlace place{x, y, w, h, l.sideArt ? 1.15 * l.cardH : l.cardW, l.sideArt ? l.cardH : l.artH};
    // The weight is 1 at the selected place and 0 from one whole place away. At position 1.25 card
    // 1 gets 0.75 and card 2 gets 0.25, so the wash below has alpha 0.105 and 0.315.
    const double weight = 1 - std::clamp(std::fabs(i - chapterPos), 0.0, 1.0);
    Ui::Card(c, x, y, w, h, 18, Ui::Line, 1.5);
    if (card.ring) {
        c.SetStrokeStyle(Paint::Solid(card.ringColor));
        c.SetLineWidth(3);
        // With the path 1.5 px outside the card, the 3 px stroke begins at the card's edge and
        // covers none of it; the radius grows by the same 1.5.
        Draw::RoundRectPath(c, x - 1.5, y - 1.5, w + 3, h + 3, 19.5);
        c.Stroke();
    }
    PaintCardArt(c, view, card, place);
    if (!card.chip.empty()) PaintCardChip(c, view, card, place);
    PaintCardText(c, view, card, chapter, place);
    // Drawn last so that the art, chip and text dim together, and skipped once the card has
    // practically settled.
    if (weight < 0.999) Draw::FillRoundRect(c, x - 2, y - 2, w + 4, h + 4, 20, Rgb(25, 44, 39, (1 - weight) * 0.42));
}

// The pager: a dot a chapter, the storm's and the next one's in their colours.
void PaintPager(Vorn::Canvas2D::Context& c, const ChaptersView& view) {
    const ChaptersLayout& l = view.layout;
    const double W = view.frame.W;
    const std::vector<int32_t>& list = view.list;
    const int32_t n = static_cast<int32_t>(view.list.size());
    const int32_t nextUp = view.nextUp;
    const bool stormNew = view.stormNew;
    const double t = view.clock;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t chapter = list[static_cast<size_t>(i)];
        // Centres the row on the screen: five dots at a step of 20 on a 640 px screen run from 280
        // to 360.
        const double px = W / 2 - (n - 1) * l.pagerStep / 2 + i * l.pagerStep;
        const bool selected = chapter == l.selected;
        // The first match wins: the storm keeps its colour even when it is next up, and the next
        // chapter keeps its own even though it is open. Chapters that are not open get the faint
        // dot.
        const CRgba colour = chapter == kStormChapter ? Ui::HexColour("B3A4E6")
                             : chapter == nextUp      ? Ui::Terra
                             : view.open(chapter)   ? Ui::Paper
                                                      : Rgb(255, 252, 240, 0.35);
        Draw::FillCircle(c, px, l.pagerY, selected ? 5.5 : 4.5, colour);
        // The ring's opacity swings between 0 and 0.8 about every 1.6 seconds. A selected storm
        // dot has the plain selection ring instead.
        if (chapter == kStormChapter && !selected && stormNew)
            RingAt(c, px, l.pagerY, 8, 2, Draw::Faded(Ui::HexColour("B3A4E6"), 0.4 + 0.4 * std::sin(4 * t)));
        if (selected) RingAt(c, px, l.pagerY, 9, 2, Ui::Paper);
    }
}

// Why the deep winter is locked, in a bubble under its chip where there is room between the
// arrows; the bubble's place, empty for none.
ScreenRect PaintDeepReason(Vorn::Canvas2D::Context& c, const ChaptersView& view, const Menus::Button& b, double bx,
                           double ride) {
    Menus::Frame& f = view.frame;
    const ChaptersLayout& l = view.layout;
    const double by = b.y, bw = b.w, bh = b.h;
    const UiChapterCard selectedCard = view.card(view.layout.selected);
    const std::string& reason = selectedCard.deepReason;
    if (reason.empty()) return {};
    // The caller's bx already includes the ride, so the ride is added only to the card's left
    // edge.
    double rx0 = l.cardX + ride + 10, rx1 = bx + bw;
    const double ry = by + bh + 6;
    // The arrows do not ride with the card, so the bubble is trimmed to stay 6 px from whichever
    // of them it would meet. Its height is not known yet, because that depends on the width found
    // here, so 40 px is assumed.
    for (const Menus::Button& a : f.buttons) {
        const bool overlapsY = a.y < ry + 40 && a.y + a.h > ry;
        if (a.id == "chNext" && overlapsY && a.x < rx1 + 6 && a.x > rx0) rx1 = a.x - 6;
        if (a.id == "chPrev" && overlapsY && a.x + a.w + 6 > rx0 && a.x < rx1) rx0 = a.x + a.w + 6;
    }
    const double rw = rx1 - rx0;
    CssText style1{700, 11.5, 0, 0, Ui::Paper};
    const Ui::FittedText fit =
        Ui::FitText(c, {reason, selectedCard.deepReasonShort.empty() ? reason : selectedCard.deepReasonShort}, style1,
                    rw - 16, 10);
    std::vector<std::string> lines{fit.text};
    CssText used = fit.style;
    // When neither wording fits on one line, the full reason is wrapped at size 11 and the bubble
    // grows by a line height for each line.
    if (fit.cut) {
        used = CssText{700, 11, 0, 0, Ui::Paper};
        lines = Ui::WrapBalanced(c, reason, used, rw - 16, true);
    }
    const double lh = Ui::LineHeight(c, used);
    const double rh = static_cast<double>(lines.size()) * lh + 8;
    double limit = l.cardY + l.artH - 4;
    // The bubble must end above the kit chip as well as inside the art.
    if (const Menus::Button* kitChip = FindButton(f, "chKit")) limit = std::min(limit, kitChip->y - 4);
    // The text loses 8 px on each side, so a width of 16 or less would leave it no room. When the
    // bubble does not fit, nothing is drawn and the empty rectangle tells the caller so.
    if (rw > 16 && ry + rh < limit) {
        Draw::FillRoundRect(c, rx0, ry, rw, rh, 11, Draw::Faded(Ui::ShadowInk, 0.62));
        for (size_t j = 0; j < lines.size(); ++j)
            Ui::DrawText(c, lines[j], used, rx0 + 8, ry + 4 + static_cast<double>(j) * lh, rw - 16, 0, 1);
        return {rx0, ry, rw, rh};
    }
    return {};
}

// The buttons, the chips and arrows riding with the selected card; the deep winter's reason
// bubble, if shown.
ScreenRect PaintChapterButtons(Vorn::Canvas2D::Context& c, const ChaptersView& view) {
    Menus::Frame& f = view.frame;
    const ChaptersLayout& l = view.layout;
    const int32_t slot = view.slot;
    const double chapterPos = view.position;
    // This is the same offset PaintChapterCard gives the card at this slot, so chips and card move
    // as one: slot 2 at position 1.75 with a slide of 300 rides 75 px to the right. Only the
    // drawing moves; each button's own x stays at its resting place.
    const double ride = (slot - chapterPos) * l.slide;
    const UiChapterCard selectedCard = view.card(l.selected);
    const bool padHints = view.padInUse && f.focusShown;
    ScreenRect bubble;
    for (size_t k = 0; k < f.buttons.size(); ++k) {
        const Menus::Button& b = f.buttons[k];
        // DrawTopBar has already drawn the back button.
        if (b.id == "chBack") continue;
        const int idx = static_cast<int>(k);
        // Hovering does not light a disabled button, but focus does, so a player without a pointer
        // can still see where they are.
        const bool lit = (idx == f.hovered && !b.disabled) || (idx == f.focused && f.focusShown);
        const bool rides = b.id == "chPlay" || b.id == "chDeep" || b.id == "chKit" || b.id == "chBoard";
        const double bx = b.x + (rides ? ride : 0), by = b.y, bw = b.w, bh = b.h, mid = by + bh / 2;
        if (b.id == "chTabMain" || b.id == "chTabBonus") {
            // True for the main tab when tab is 0 and for the bonus tab otherwise, so exactly one
            // of the two is current.
            const bool current = (b.id == "chTabMain") == (l.tab == 0);
            Draw::FillRoundRect(c, bx, by, bw, bh, bh / 2, current ? Ui::Paper : Rgb(255, 252, 240, lit ? 0.3 : 0.16));
            if (lit) {
                c.SetStrokeStyle(Paint::Solid(Ui::Gold));
                c.SetLineWidth(2.5);
                Draw::RoundRectPath(c, bx - 2, by - 2, bw + 4, bh + 4, bh / 2 + 2);
                c.Stroke();
            }
            const CssText style{800, 13.5, 0, 0, current ? Ui::Ink : Ui::Paper};
            const Ui::FittedText fit = Ui::FitText(c, {b.label}, style, bw - 16, 11);
            Ui::DrawFitted(c, fit, style, bx + 8, mid - Ui::LineHeight(c, style) / 2, bw - 16, 1, 1);
        } else if (b.id == "chBoard" || b.id == "chKit") {
            // Only the kit chip has an off state; the board chip is drawn as on.
            const bool kit = b.id == "chKit", on = !kit || selectedCard.kitOn;
            Draw::FillRoundRect(c, bx, by + 2, bw, bh, bh / 2, Draw::Faded(Ui::ShadowInk, 0.22));
            Draw::FillRoundRect(c, bx, by, bw, bh, bh / 2, lit ? Ui::Sand : Ui::Paper);
            if (lit) {
                c.SetStrokeStyle(Paint::Solid(Ui::Gold));
                c.SetLineWidth(2.5);
                Draw::RoundRectPath(c, bx - 2, by - 2, bw + 4, bh + 4, bh / 2 + 2);
                c.Stroke();
            }
            Ui::DrawIcon(c, b.icon, bx + 8, mid - 10, 20, on ? Ui::HexColour("9C6E22") : Ui::Muted, Ui::Paper);
            const CssText style{800, 12.5, 0, 0, on ? Ui::Ink : Ui::Muted};
            TextMiddle(c, Ui::Ellipsize(c, b.label, style, bw - 58), style, bx + 32, mid, bw - 58, 0);
            c.Save();
            // The origin moves to the chevron's centre so that the kit's quarter turn spins it in
            // place.
            c.Translate(bx + bw - 20, mid);
            if (kit) c.Rotate(1.5707963267948966);
            Ui::DrawIcon(c, Ui::IconChevron, -7, -7, 14, Ui::Ink, Ui::Paper);
            c.Restore();
        } else if (b.id == "chDeep" && b.disabled) {
            // The locked chip is tested before the plain chDeep branch, which would otherwise
            // catch it and draw a switch.
            Draw::FillRoundRect(c, bx, by + 2, bw, bh, bh / 2, Draw::Faded(Ui::ShadowInk, 0.22));
            Draw::FillRoundRect(c, bx, by, bw, bh, bh / 2, Rgb(236, 243, 245, 0.94));
            Ui::DrawIcon(c, Ui::IconLock, bx + 9, mid - 8, 16, Ui::Muted, Ui::Paper);
            const CssText style{800, 12.5, 0, 0, Ui::Muted};
            TextMiddle(c, Ui::Ellipsize(c, b.label, style, bw - 38), style, bx + 30, mid, bw - 38, 0);
            const ScreenRect shown = PaintDeepReason(c, view, b, bx, ride);
            if (shown.w > 0) bubble = shown;
        } else if (b.id == "chDeep") {
            const bool on = view.deepOn;
            Draw::FillRoundRect(c, bx, by + 2, bw, bh, bh / 2, Draw::Faded(Ui::ShadowInk, 0.22));
            Draw::FillRoundRect(c, bx, by, bw, bh, bh / 2, lit ? Ui::Sand : on ? Ui::HexColour("E2F2FA") : Ui::Paper);
            if (lit) {
                c.SetStrokeStyle(Paint::Solid(Ui::Gold));
                c.SetLineWidth(2.5);
                Draw::RoundRectPath(c, bx - 2, by - 2, bw + 4, bh + 4, bh / 2 + 2);
                c.Stroke();
            }
            Ui::DrawIcon(c, Ui::IconSnow, bx + 8, mid - 9, 18, on ? Ui::HexColour("2F7FB8") : Ui::Muted, Ui::Paper);
            const CssText style{800, 12.5, 0, 0, Ui::Ink};
            TextMiddle(c, Ui::Ellipsize(c, b.label, style, bw - 70), style, bx + 30, mid, bw - 70, 0);
            Draw::FillRoundRect(c, bx + bw - 38, mid - 9, 30, 18, 9, on ? Ui::HexColour("2F7FB8") : Ui::Line);
            // The knob's centre stays 9 px from either end of the 30 px track: at 9 when off and
            // at 21 when on.
            Draw::FillCircle(c, bx + bw - 38 + (on ? 21 : 9), mid, 6.5, Ui::Paper);
        } else if (b.id == "chPrev" || b.id == "chNext") {
            // One set of points serves both arrows: s mirrors it, so the tip lies left of centre
            // for chPrev and right of it for chNext.
            const double cx = bx + bw / 2, cy = mid, s = b.id == "chPrev" ? 1 : -1;
            // The ring covers 1.5 to 4.5 px outside the disc, so the disc drawn after it leaves it
            // whole.
            if (lit) RingAt(c, cx, cy, bw / 2 + 3, 3, Ui::Gold);
            Draw::FillCircle(c, cx, cy + 3, bw / 2, Draw::Faded(Ui::ShadowInk, 0.2));
            Draw::FillCircle(c, cx, cy, bw / 2, lit ? Ui::Sand : Ui::Paper);
            Polyline(c, {{cx + 3 * s, cy - 7}, {cx - 4 * s, cy}, {cx + 3 * s, cy + 7}}, 2.8, Ui::Ink);
        } else {
            Ui::ButtonLook look;
            look.primary = b.primary;
            look.focused = lit;
            // The button looks pressed only while the pointer is still over it; sliding off lifts
            // it again.
            look.pressed = idx == f.pressed && idx == f.hovered;
            look.disabled = b.disabled;
            look.accent = b.accent;
            look.icon = b.disabled ? (b.id == "chPlay" ? Ui::IconLock : b.iconOff) : b.icon;
            look.radius = 12;
            if (b.id == "chHearth" || b.id == "chTrophies") look.size = 15.5;
            Ui::Button(c, bx, by, bw, bh, b.label, look);
            // The pad hint is handed to the session's queue instead of being drawn on this canvas.
            // It appears on the focused button alone, and only while a pad is in use.
            if (idx == f.focused && f.focusShown && padHints)
                view.queueGlyph(PadGlyph(view.padFamily), bx + bw - 14 - 18, by + (bh - 18) / 2, 18,
                           b.primary ? 0xFFF0FCFFu : 0xFF363927u);
        }
    }
    return bubble;
}

}  // namespace

// The frame's buttons and the view must be filled before this call. The buttons come last so that
// the arrows and the riding chips lie over the cards and over the dimming of the neighbours.
ScreenRect PaintChapters(Vorn::Canvas2D::Context& c, const ChaptersView& view) {
    view.frame.DrawTopBar();
    for (int32_t i = 0; i < static_cast<int32_t>(view.list.size()); ++i) PaintChapterCard(c, view, i);
    PaintPager(c, view);
    return PaintChapterButtons(c, view);
}

double StormCardFlash(double t) {
    const double p = std::fmod(0.3 * t, 1.0);
    if (p >= 0.06) return 0;
    return p >= 0.02 && p <= 0.04 ? 0.1 : 0.35;
}

}  // namespace Nivo
