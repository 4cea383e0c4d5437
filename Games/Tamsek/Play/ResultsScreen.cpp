// The end-of-shift receipt: it drops onto the darkened kitchen, pops its stars, counts its
// figures up, explains the stars and offers the next step.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/MenuNav.h"
#include "Games/Tamsek/Play/ResultsScreen.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Measures at the pixel size the canvas draws at, then divides by its scale, so the result is in
// canvas units and can be added to layout coordinates.
float Width(const UI::Canvas& c, const std::string& text, float size, bool title) {
    return UI::TextSize(text, size * c.scale, 0, title).x / c.scale;
}

// Multiplies the colour's own alpha instead of replacing it, so a translucent colour stays
// translucent. The clamp comes before the rounding half: alpha 255 at 0.5 gives 128, and a factor
// above 1 stops at 255.
uint32_t Faded(uint32_t colour, float a) {
    const float base = float((colour >> 24) & 0xFF);
    return UI::Alpha(colour, uint32_t(std::clamp(base * a, 0.0f, 255.0f) + 0.5f));
}

std::string MoneyTextOf(int32_t amount) { return MoneyText(amount); }

}  // namespace

std::string MoneyText(int32_t amount) {
    std::string egp = "EGP";
    if (UI::Language == 1) egp = UI::Localize(egp);
    return std::to_string(amount) + " " + egp;
}

namespace {

// `t` counts from the start of the goals, and each row waits for its own appearance value. Rows
// sit 38 units apart and rise the last 6 units as they fade in.
void DrawStarGoals(const ResultsView& view, const UI::Canvas& canvas, float top, float cx, float t, float delay) {
    const auto rows = StarGoalRows(view.goalCounts, &MoneyTextOf);
    const int32_t earned = std::clamp(view.sim.result.stars, 0, 3);
    for (int i = 0; i < 3; ++i) {
        std::vector<GoalTag> tags = rows[size_t(i)];
        // Translated before measuring, since the row is centred by the width of the text actually
        // drawn.
        for (GoalTag& tag : tags) tag.text = UI::Localize(tag.text);
        float w = 24 + 34;
        for (const GoalTag& tag : tags) w += Width(canvas, tag.text, 18, true);
        const float a = GoalRowAppearance(i, t, delay);
        if (a <= 0) continue;
        const float x = cx - w / 2, y = top + float(i) * 38 + (1 - a) * 6;
        canvas.Star(x + 10, y + 15, 11, Faded(i < earned ? UI::Theme.Highlight : UI::Theme.Muted, a));
        float tx = x + 34;
        for (const GoalTag& tag : tags) tx += canvas.Tag(tx, y, tag.text, tag.met, a) + 10;
    }
}

// Two effects share the clock `after`, in seconds: a growing flash over the first 0.16 s and
// square sparks until 0.48 s, or 0.62 s for the third star. At 0.08 s the flash has 1.192 times
// the radius and alpha 95.
void DrawStarBurst(const DataSet& data, const UI::Canvas& canvas, float x, float y, float r, float after, bool third,
                   int index) {
    if (after < 0) return;
    if (after < 0.16f)
        canvas.Star(x, y, r * (1 + 2.4f * after),
                    UI::Alpha(IM_COL32(0xFF, 0xF6, 0xD0, 0), uint32_t(255 * std::clamp(0.75f * (1 - after / 0.16f), 0.0f, 1.0f))));
    const float duration = third ? 0.62f : 0.48f;
    if (after <= 0 || after >= duration) return;
    const int n = data.feel.sparks * (third ? 2 : 1);
    const float p = after / duration, m = 1 - p;
    for (int j = 0; j < n; ++j) {
        // Sparks are spread evenly round the circle, and the star's index turns the whole ring by
        // 0.9 radians so neighbouring bursts differ.
        const float angle = float(j) * 6.2831853f / float(std::max(n, 1)) + 0.9f * float(index);
        // Sparks leave from just inside the star's edge and slow down as they travel. Halfway
        // through, an even spark of the third star has covered 72 of its 96 units, which with
        // radius 32 puts it 100.8 from the centre.
        const float dist = (third ? 96.0f : 60.0f) * (j % 2 ? 0.78f : 1.0f) * (1 - m * m) + 0.9f * r;
        const float side = m * (j % 3 ? 6.0f : 9.0f) + 1;
        const float sx = x + dist * std::cos(angle), sy = y + dist * std::sin(angle) + 14 * p * p;
        canvas.FillRect(sx - side / 2, sy - side / 2, side, side,
                        Faded(j % 2 ? UI::Theme.Highlight : UI::Theme.PanelFill, 1 - p * p));
    }
}

}  // namespace

void ResultsScreen::Draw(const ResultsView& view) {
    const DataSet& data = view.data;
    const Sim* sim = &view.sim;
    const KitchenFeedback& feel = view.feel;
    UI::BeginScreenWindow("##tamsek_results", false);
    const UI::ThemeSlots& th = UI::Theme;
    const bool arabic = UI::Language == 1;
    const bool tutorial = data.shift.tutorial;
    const ShiftResult& r = sim->result;
    const ResultsTimeline tl = view.timeline;
    const int32_t n = tl.stars, L = tl.lines;
    const bool fixed = view.fixed;
    // Not const: a skip further down moves the clock, and T is read again there.
    float T = view.time();
    const bool goals = !tutorial && !data.shift.endless;
    const bool failed = !tutorial && !r.passed;
    view.startFeel(tl, T, goals, failed, tutorial);
    const Feel& f = data.feel;

    UI::Canvas plain(true);
    plain.FillScreen(UI::WithAlpha(uint32_t(175 * std::clamp(T / 0.18f, 0.0f, 1.0f))));
    // The receipt is centred, and in the compact layout grows only a little: it is tall already.
    UI::Canvas c = [] {
        // The shared view record is changed only while this canvas is built. The return value is
        // constructed before `keep` is destroyed, so the canvas sees the centred view and later
        // code gets the previous one back.
        UI::Restore<UI::ViewRecord> keep(UI::View);
        UI::View = UI::ViewRecord{};
        UI::View.enabled = 1;
        UI::View.anchorX = UI::View.anchorY = 0.5f;
        UI::View.zoom = UI::Compact ? std::min(1.0211267f, UI::CompactZoom) : 1.0f;
        return UI::Canvas(true);
    }();

    const float p = f.drop > 0 ? std::clamp(T / f.drop, 0.0f, 1.0f) : 1.0f;
    const float q = p - 1;
    // Eases from 0 to 1 with an overshoot: it peaks near 1.1 at p = 0.58, so the receipt starts 54
    // units high, dips about 5 below its resting place and settles back.
    const float e = 1 + 2.70158f * q * q * q + 1.70158f * q * q;

    // u is the time since the third star landed and v fades from 1 to 0 after it. With fewer than
    // three stars v stays 0, which turns off the shake, the flash and the tagline's swell
    // together.
    float u = -1, v = 0;
    if (n == 3) {
        u = T - (2 * f.starGap + f.firstStar) - f.starLand;
        v = u >= 0 && f.threeTime > 0 && u < f.threeTime ? 1 - u / f.threeTime : 0;
    }
    // Quiet stops only the shake, not the flash, and is ignored for a fixed view.
    const bool quiet = !fixed && view.quiet;
    const float s = v * v * f.threeShake * (quiet ? 0.0f : view.screenShake);
    const float dx = std::sin(61 * u) * s, dy = 0.7f * std::cos(47 * u) * s;
    shownShake = {dx, dy};
    if (v > 0 && f.threeFlash > 0)
        plain.FillScreen(UI::Alpha(IM_COL32(0xFF, 0xD6, 0x78, 0), uint32_t(255 * std::clamp(f.threeFlash * v * v, 0.0f, 1.0f))));

    // Drop and shake enter through x and y, so everything placed from them moves with the paper.
    // The buttons use absolute positions and stay still.
    const float x = 232 + dx, y = 34 - 54 * (1 - e) + dy, W = 580;
    // Must agree with the spacing used below: 38 per figure line, plus a foot that is taller when
    // star goals follow. Four lines with goals give 152 + 280 + 156 = 588.
    const float H = 38 * float(L) + 280 + (tutorial || data.shift.endless ? 24.0f : 156.0f);
    const float cx = x + 290;
    receiptRect = {x, y, W, H};
    c.MarkTarget("receipt", x, y, W, H);

    // A click counts only on the receipt, whose corners are mapped to screen pixels for the test;
    // the pad may skip from anywhere. Rereading T lets the stars and figures below use the new
    // time in this same frame.
    if (T < tl.done && !fixed) {
        const ImVec2 a = c.Map(x, y), b = c.Map(x + W, y + H);
        const bool click = ImGui::IsMouseClicked(0) && ImGui::IsMouseHoveringRect(a, b, false);
        if (click || view.padSkip) {
            view.skip();
            T = view.time();
        }
    }

    c.FillRect(x + 6, y + 8, W, H, UI::WithAlpha(90), 3);
    c.FillRect(x, y, W, H, th.PanelFill, 3);
    // Torn lower edge: 29 teeth of 20 units fill the width of 580. The bound of 579 keeps float
    // rounding from adding a thirtieth.
    for (float a = x; a < x + 579; a += 20) {
        const ImVec2 pts[3] = {c.Map(a, y + H), c.Map(a + 10, y + H + 10), c.Map(a + 20, y + H)};
        c.list->AddTriangleFilled(pts[0], pts[1], pts[2], th.PanelFill);
    }
    c.Badge(cx, y + 18, th.Alert);
    c.CenteredText(x, y + 42, W, UI::Localize(tutorial ? "YOUR FIRST CUP" : "KITCHEN CLOSED"), 18, th.Accent, true);
    const char* tagline = tutorial ? "Welcome to the neighborhood" : (r.passed ? "A good day's work" : "Tomorrow is another day");
    const float b = 1 + 0.16f * v * v;
    c.CenteredText(x, y + 72 - 16 * (b - 1), W, UI::Localize(tagline), 32 * b, th.Ink, true);
    c.CenteredText(x, y + 118, W, UI::Localize(data.shift.name), 20, th.Border);
    auto divider = [&](float dy2) {
        for (float d = x + 28; d < x + 544; d += 16) c.FillRect(d, dy2, 9, 2, th.Muted);
    };
    divider(y + 156);

    if (tutorial) {
        const LandingFeel P = feel.ResultsFeelAt(T - f.firstStar);
        if (P.active) c.Icon(cx - 36 * P.scale, y + 208 - 36 * P.scale, "tea", 72 * P.scale);
    } else {
        for (int i = 0; i < 3; ++i) {
            const float sx = cx - 78 + 78 * float(i), sy = y + 208;
            c.Star(sx, sy, 32, th.Muted);
            // The muted star underneath marks the slot; an earned one lands over it, timed from
            // its own start.
            const LandingFeel P = feel.ResultsFeelAt(i < n ? T - tl.starAt[size_t(i)] : 0);
            if (P.active) c.Star(sx, sy, 32 * P.scale, Faded(th.Highlight, P.alpha), P.offset);
            if (P.settle > 0) DrawStarBurst(data, c, sx, sy, 32, P.settle, n == 3 && i == 2, i);
        }
    }
    divider(y + 260);

    float ly = y + 280;
    if (tutorial) {
        const float a1 = std::clamp((T - tl.linesStart) / 0.2f, 0.0f, 1.0f);
        if (a1 > 0) c.CenteredText(x, ly, W, UI::Localize("You made and served your first tea."), 22, Faded(th.Accent, a1), true);
        // Advances even while the text is still invisible, so the second sentence has a fixed
        // place.
        ly += 40;
        const float a2 = std::clamp((T - tl.linesStart - f.lineGap) / 0.2f, 0.0f, 1.0f);
        if (a2 > 0)
            c.CenteredText(x, ly, W, UI::Localize("You're ready to open your little stall."), 20, Faded(th.Border, a2));
        ly += 40;
    } else {
        int32_t j = 0;
        // Draws one figure line; j staggers the starts by lineGap. A line that has not begun
        // returns before ly moves, so the divider below steps down as lines appear.
        auto line = [&](const std::string& label, int32_t value, const std::string& prefix, const std::string& suffix,
                        uint32_t colour) {
            const float a = T - (float(j) * f.lineGap + tl.linesStart);
            ++j;
            if (a <= 0) return;
            const float h = f.count > 0 ? std::min(a / f.count, 1.0f) : 1.0f;
            // Counts up quickly, then slows: halfway through the time, a value of 200 already
            // shows 175. At h = 1 it is exactly the value.
            const int32_t shown = int32_t(std::lround((1 - std::pow(1 - h, 3.0f)) * float(value)));
            const float m = std::min(a / 0.14f, 1.0f), g = std::min(a / 0.22f, 1.0f);
            const std::string lab = UI::Localize(label);
            const std::string current = prefix + std::to_string(shown) + suffix;
            const std::string final = prefix + std::to_string(value) + suffix;
            // The dots stop at the width of the final figure, not the current one, so their end
            // holds still while digits are added.
            const float wl = Width(c, lab, 21, false), wc = Width(c, current, 22, true), wf = Width(c, final, 22, true);
            float labelX, valueX, gapL, gapR;
            if (!arabic) {
                labelX = x + 32 - 12 * (1 - m);
                valueX = x + W - 32 - wc;
                gapL = labelX + wl + 10;
                gapR = x + W - 32 - wf - 10;
            } else {
                labelX = x + W - 32 - wl + 12 * (1 - m);
                valueX = x + 32;
                gapL = x + 32 + wf + 10;
                gapR = labelX - 10;
            }
            c.Text(labelX, ly, lab, 21, Faded(th.Ink, m));
            c.Text(valueX, ly, current, 22, Faded(colour, m), 0, true);
            const float len = gapR - gapL;
            for (float d = gapL; d < gapR; d += 9) {
                // Dots are placed left to right in both layouts, but revealed outward from the
                // label, which is on the right in Arabic.
                const float fromLabel = arabic ? gapR - d : d - gapL;
                if (fromLabel <= g * len) c.FillRect(d, ly + 17, 3, 3, th.Muted);
            }
            ly += 38;
        };
        for (const ResultsLine& spec : view.lines) line(spec.label, spec.value, spec.prefix, spec.suffix, spec.colour);
    }
    if (goals) {
        divider(ly + 2);
        DrawStarGoals(view, c, ly + 18, cx, T - tl.goalsStart, f.goalGap);
    }

    // Kept in a local because `pressed` points into it until the end of the method.
    const std::vector<ResultsButton> buttons = view.buttons();
    if (view.online == 2)
        c.CenteredText(880, 312, 488, UI::Localize("Waiting for the host to choose the next day"), 24, th.PanelFill);
    const ResultsButton* pressed = nullptr;
    for (const ResultsButton& button : buttons) {
        if (UI::Button(c, button.id, 880, button.y, 488, button.h, button.label, button.primary)) pressed = &button;
        // Applies to the item submitted last, so it has to follow the button directly.
        if (button.primary) ImGui::SetItemDefaultFocus();
        if (button.primary) Vorn::MenuNav::FocusOnOpen();
        if (button.id == "upgrades" && view.spendableStars > 0) {
            std::string count = std::to_string(view.spendableStars);
            const float w = Width(c, count, 17, true);
            const float y1 = button.y;
            // The pill's right edge stays at 1376, 8 past the button's, and it grows leftwards
            // with the number. The width was measured on the plain digits, before the Arabic
            // embedding below.
            c.FillRect(1346 - w, y1 - 10, 30 + w, 24, th.Accent, 12);
            if (arabic) UI::EmbedLatinRun(count);
            c.Text(1354 - w, y1 - 8, count, 17, th.PanelFill, 0, true);
            c.Star(1362, y1 + 2, 7, th.Highlight);
        }
    }
    UI::EndScreenWindow();
    // Acted on only after the window is closed, so the callback never runs in the middle of
    // drawing.
    if (pressed) view.press(*pressed);
}

}  // namespace Tamsek
