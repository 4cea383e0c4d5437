// The crash card: drawn over the frame on the interface canvas while a script failure is shown.
// Every measure scales with s, so the card reads the same from 320x240 to 4K. The buttons it
// lists are exactly the rectangles it draws, for the pointer's hit test.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Platform/Input.h"
#include "Games/Ferrant/Session/Session.h"

namespace Ferrant {

namespace {

using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

void FillWith(Context& c, const Rgba& colour) { c.SetFillStyle(Paint::Solid(colour)); }

void RoundBox(Context& c, double x, double y, double w, double h, double r, const Rgba& colour) {
    FillWith(c, colour);
    c.BeginPath();
    c.RoundRectRadius(x, y, w, h, r);
    c.Fill();
}

void Outline(Context& c, double x, double y, double w, double h, double r, double width, const Rgba& colour) {
    c.SetStrokeStyle(Paint::Solid(colour));
    c.SetLineWidth(width);
    c.BeginPath();
    c.RoundRectRadius(x, y, w, h, r);
    c.Stroke();
}

// Setting all three together keeps a letter spacing left on the shared canvas from changing the
// widths measured afterwards.
void UseFont(Context& c, int font, double size) {
    c.font = font;
    c.fontSize = size;
    c.letterSpacing = 0;
}

// Alignment and baseline are set on every call, so nothing carries over from earlier drawing. `x`
// is the left edge of the text; callers that want it centred work that out from a measured width.
void Text(Context& c, const std::string& text, double x, double y, const Rgba& colour,
          int baseline = Vorn::Canvas2D::kBaselineTop) {
    c.textBaseline = baseline;
    c.textAlign = Vorn::Canvas2D::kAlignStart;
    FillWith(c, colour);
    c.FillText(text, x, y);
}

// Drops whole UTF-8 characters from the end until the text and "..." fit.
std::string CutToWidth(Context& c, const std::string& text, double width) {
    // Text that fits comes back as it is, without dots.
    if (c.MeasureText(text) <= width) return text;
    std::string cut = text;
    // If not even one character fits, the loop runs out and the result is "..." alone, which may
    // still be wider than `width`.
    while (!cut.empty()) {
        do cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        if (c.MeasureText(cut + "...") <= width) break;
    }
    return cut + "...";
}

// Greedy word wrap at spaces (line ends count as spaces).
std::vector<std::string> Wrap(Context& c, const std::string& text, double width) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
            // Only non-empty words are stored, so runs of spaces collapse to the single space put
            // back when lines are joined. The clear() after the move gives `word` a known empty
            // state again.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& w : words) {
        const std::string candidate = line.empty() ? w : line + " " + w;
        // The test for an empty line lets a word wider than `width` take a line of its own instead
        // of pushing an empty one. Such a line is too wide, so the caller still has to cut it.
        if (!line.empty() && c.MeasureText(candidate) > width) {
            lines.push_back(line);
            line = w;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The `<=` gives a text that ends in a line end one more empty line, and the loop at the end
    // removes trailing empty lines again. "a\n\nb\n" becomes "a", "", "b": the blank line in the
    // middle stays. An empty text gives no lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string expanded;
        // A tab becomes two spaces wherever it stands, without lining up to tab stops.
        for (char ch : line) expanded += ch == '\t' ? std::string("  ") : std::string(1, ch);
        lines.push_back(expanded);
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

// Turns the report's upload value into the pill's label and colour. The value is loaded anew on
// each call, so the pill changes from one frame to the next as the upload moves on. No report, no
// upload and any value other than 0, 1 or -1 all read as saved locally.
ReportState ReportStateOf(const std::optional<Vorn::Crash::ReportResult>& report) {
    const ReportState saved{"SAVED LOCALLY", 152, 182, 218};
    if (!report || !report->upload) return saved;
    switch (report->upload->load()) {
        case 0: return {"SENDING REPORT...", 255, 210, 86};
        case 1: return {"REPORT SENT", 74, 222, 152};
        case -1: return {"OFFLINE - QUEUED", 255, 168, 84};
        default: return saved;
    }
}

void Session::DrawSaveNotice() {
    Context& c = canvas;
    if (fonts.empty()) return;
    c.ResetTransform();
    // The same scale as the crash card, taken from the shorter side: a height of 1080 gives 2.57,
    // 240 gives 0.57 raised to 0.85, and 2160 gives 5.14 lowered to 2.8.
    const double s = std::clamp(std::min<double>(width, height) / 420.0, 0.85, 2.8);
    UseFont(c, fonts[0], 11 * s);
    // Of the 56 units held back, 28 are the box's inner padding and 28 the margins, so even a cut
    // notice leaves 14 units free at each side.
    const std::string text = CutToWidth(c, saveNotice, width - 56 * s);
    const double w = c.MeasureText(text) + 28 * s, h = 28 * s;
    // A safe area with no height counts as not set, and the notice then hangs from the top of the
    // screen.
    const double x = (width - w) / 2, y = (safe[3] > 0 ? safe[1] : 0.0) + 12 * s;
    RoundBox(c, x, y, w, h, 6 * s, Rgba(20, 30, 50, 0.96));
    FillWith(c, Rgba(240, 82, 42, 1.0));
    // The inset equals the corner radius, so the square ends of the bar stay inside the rounded
    // corners.
    c.FillRect(x + 6 * s, y, w - 12 * s, 3 * s);
    Text(c, text, x + 14 * s, y + h / 2, Rgba(238, 242, 250, 1.0), Vorn::Canvas2D::kBaselineMiddle);
}

void Session::DrawCrashScreen() {
    Context& c = canvas;
    // Cleared before any return, so a card drawn without fonts leaves no buttons from an earlier
    // frame to be hit.
    crashButtons.clear();
    crashStatePill = CrashButton{};
    c.ResetTransform();
    const double cw = width, chh = height;
    const double s = std::clamp(std::min(cw, chh) / 420.0, 0.85, 2.8);

    // The cover needs no font and is drawn before the check below, so a failure dims the frame
    // even when no text can be shown.
    FillWith(c, Rgba(10, 16, 28, 224.0 / 255.0));
    c.FillRect(0, 0, cw, chh);
    if (fonts.empty()) return;
    const int textFont = fonts[0];
    const int titleFont = fonts.size() >= 2 ? fonts[1] : fonts[0];

    // The card sits inside the safe area's vertical span.
    const double safeTop = safe[3] > 0 ? safe[1] : 0.0;
    // What remains under the safe area: with a height of 1080, a top of 40 and a safe height of
    // 1000, it is 40. It is held at zero if the area reaches past the screen.
    const double safeBottom = safe[3] > 0 ? std::max(0.0, chh - safe[1] - safe[3]) : 0.0;
    // The card has a preferred size and shrinks to keep its margins. At 1920x1080 it is 1440 by
    // 864; at 320x240, where s is 0.85, the margins win and it is about 296 by 220.
    const double W = std::min(560 * s, cw - 28 * s);
    const double H = std::min(336 * s, chh - 24 * s - safeTop - safeBottom);
    const double x = (cw - W) / 2;
    const double y = safeTop + (chh - safeTop - safeBottom - H) / 2;
    const double textW = W - 40 * s;

    // The shadow goes first, shifted right and down, so the card covers all but its edge.
    RoundBox(c, x + 4 * s, y + 6 * s, W, H, 8 * s, Rgba(4, 7, 14, 166.0 / 255.0));
    RoundBox(c, x, y, W, H, 8 * s, Rgba(20, 30, 50, 0.98));
    FillWith(c, Rgba(240, 82, 42, 1.0));
    c.FillRect(x + 6 * s, y, W - 12 * s, 4 * s);
    Outline(c, x, y, W, H, 8 * s, 1.5 * s, Rgba(74, 102, 146, 191.0 / 255.0));

    // The report pills sit at the title's right; on a narrow card the title makes room for them.
    double pillsLeft = x + W - 20 * s;
    const double pillH = 18 * s, pillTop = y + 18 * s;
    std::string tag;
    ReportState state{"", 0, 0, 0};
    double tagW = 0, stateW = 0;
    // The pills are measured before the title is drawn because the title's size depends on the
    // room they leave. Their boxes are drawn later from these same widths.
    if (crashReport) {
        UseFont(c, textFont, 10.5 * s);
        tag = "#" + crashReport->id;
        state = ReportStateOf(crashReport);
        tagW = c.MeasureText(tag) + 14 * s;
        stateW = c.MeasureText(state.text) + 14 * s;
        pillsLeft -= tagW + 6 * s + stateW;
    }
    const std::string title = "ZOFTR SCRIPT CRASH";
    UseFont(c, titleFont, 20 * s);
    const double titleRoom = pillsLeft - 10 * s - (x + 20 * s);
    const double titleW = c.MeasureText(title);
    // The title shrinks in proportion, but to no less than half size: a title 200 wide with room
    // for 150 is set at 15 instead of 20 units. With no room at all it keeps its full size.
    if (titleW > titleRoom && titleRoom > 0) UseFont(c, titleFont, 20 * s * std::max(0.5, titleRoom / titleW));
    Text(c, title, x + 20 * s, y + 16 * s, Rgba(244, 92, 54, 1.0));

    if (crashReport) {
        const double tagX = x + W - 20 * s - tagW;
        // The title has changed the font, so the size the pills were measured with must be set
        // again before they are drawn.
        UseFont(c, textFont, 10.5 * s);
        RoundBox(c, tagX, pillTop, tagW, pillH, 4 * s, Rgba(34, 198, 214, 0.16));
        Outline(c, tagX, pillTop, tagW, pillH, 4 * s, s, Rgba(42, 206, 224, 0.65));
        Text(c, tag, tagX + 7 * s, pillTop + pillH / 2, Rgba(118, 238, 250, 1.0), Vorn::Canvas2D::kBaselineMiddle);
        // Laid out from the right: the tag ends at the card's padding and the state pill ends 6
        // units before it.
        const double stateX = tagX - 6 * s - stateW;
        RoundBox(c, stateX, pillTop, stateW, pillH, 4 * s, Rgba(12, 19, 34, 0.9));
        Text(c, state.text, stateX + 7 * s, pillTop + pillH / 2, Rgba(state.r, state.g, state.b, 1.0),
             Vorn::Canvas2D::kBaselineMiddle);
        crashStatePill = CrashButton{"state", stateX, pillTop, stateW, pillH};
    }

    const double ruleY = y + 16 * s + 27 * s;
    FillWith(c, Rgba(72, 98, 138, 0.45));
    c.FillRect(x + 20 * s, ruleY, textW, s);

    UseFont(c, textFont, 13.5 * s);
    std::vector<std::string> lines = Wrap(c, scriptError, textW);
    // Three lines at most, so that a long message cannot push the trace out of the card.
    if (lines.size() > 3) lines.resize(3);
    const double errorTop = ruleY + s + 10 * s;
    for (size_t i = 0; i < lines.size(); ++i)
        Text(c, CutToWidth(c, lines[i], textW), x + 20 * s, errorTop + double(i) * 16.5 * s, Rgba(255, 255, 255, 1.0));

    // The bottom of the card: hints under a row of buttons.
    std::vector<std::string> hints{editor ? "Fix the script and save it, or press Enter to return to the Newsstand."
                                          : "Press Enter to return to the Newsstand."};
    // Set before the path is measured, because the cut has to be made at the size the hints use.
    UseFont(c, textFont, 10.5 * s);
    if (crashReport && !crashReport->jsonPath.empty()) {
        const std::string lead = "Saved locally: ";
        std::string line = lead + crashReport->jsonPath;
        if (c.MeasureText(line) > textW) {
            const std::string& path = crashReport->jsonPath;
            // The path loses its front rather than its end, so the file name is the last part to
            // go. If nothing fits, only the dots remain.
            size_t from = 0;
            while (from < path.size() && c.MeasureText(lead + "..." + path.substr(from)) > textW) ++from;
            line = lead + "..." + path.substr(from);
        }
        hints.push_back(line);
    }
    const double hintStep = 14 * s;
    const double buttonH = 28 * s;
    // Counted up from the card's bottom, so a second hint raises the buttons. With s = 1 and H =
    // 336 the row starts 274 below the card's top with one hint, and 260 with two.
    const double buttonY = y + H - 12 * s - double(hints.size()) * hintStep - 8 * s - buttonH;

    const double traceTop = errorTop + double(lines.size()) * 16.5 * s + 8 * s;
    const double traceBottom = buttonY - 10 * s;
    // The trace gets whatever is left between the error and the buttons. Below 38 units the box is
    // left out; at 38 its heading and one line (22 + 12.6) still fit.
    if (traceBottom - traceTop >= 38 * s) {
        RoundBox(c, x + 20 * s, traceTop, textW, traceBottom - traceTop, 4 * s, Rgba(11, 16, 28, 0.96));
        UseFont(c, textFont, 9.5 * s);
        Text(c, "STACK TRACE", x + 28 * s, traceTop + 6 * s, Rgba(132, 154, 186, 1.0));
        UseFont(c, textFont, 10.5 * s);
        const std::string& trace = crashReport && !crashReport->trace.empty() ? crashReport->trace : scriptError;
        // The first line is dropped only when more follow, so a trace that is just the error still
        // fills the box.
        std::vector<std::string> traceLines = SplitLines(trace);
        // The error itself is shown above; the box starts where the trace does.
        if (traceLines.size() > 1 && traceLines.front() == scriptError.substr(0, scriptError.find('\n')))
            traceLines.erase(traceLines.begin());
        const double first = traceTop + 22 * s;
        // At the smallest box the division gives 0.79, which rounds down to 0, so the lower limit
        // of 1 keeps one line visible.
        const int fit = std::max(1, int(std::floor((traceBottom - 6 * s - first) / (12.6 * s))));
        for (int i = 0; i < fit && i < int(traceLines.size()); ++i)
            Text(c, CutToWidth(c, traceLines[i], textW - 16 * s), x + 28 * s, first + i * 12.6 * s,
                 Rgba(196, 208, 226, 1.0));
    }

    struct Button {
        const char* action;
        std::string label;
    };
    // The order matters: recover comes first and is drawn as the primary button, and quit is last.
    // Reload goes between them in the editor only, so its place shifts quit but not copy.
    std::vector<Button> buttons{{"recover", "BACK TO TITLE  [ENTER]"},
                                {"copy", copiedUntil > clock ? "COPIED TO CLIPBOARD!" : "COPY REPORT  [C]"}};
    if (editor) buttons.push_back({"reload", "RELOAD  [F5]"});
    buttons.push_back({"quit", "QUIT  [ESC]"});
    const double gap = 8 * s;
    // The buttons share the row equally. On a full-width card textW is 520 units, which gives 168
    // each for three buttons and 124 for four.
    const double buttonW = (textW - gap * double(buttons.size() - 1)) / double(buttons.size());
    double labelSize = 11 * s;
    UseFont(c, textFont, labelSize);
    double widest = 0;
    for (const Button& b : buttons) widest = std::max(widest, c.MeasureText(b.label));
    // All labels shrink by the factor the widest one needs, so they keep one common size with 5
    // units free at each side. The lower limit keeps the size above zero when a button is narrower
    // than that padding.
    if (widest > buttonW - 10 * s && widest > 0) labelSize *= std::max(0.1, (buttonW - 10 * s) / widest);
    UseFont(c, textFont, labelSize);

    const Vorn::Input::InputState& in = Vorn::Input::State();
    // A cursor at -1000000 or below on either axis counts as unknown, and then no button lights
    // up.
    const bool known = in.cursorX > -1000000.0 && in.cursorY > -1000000.0;
    // The pointer is scaled into the pixels the card is drawn in: at a scale of 2, a pointer at
    // 100 lies at 200 on the card. A scale of zero or less counts as 1.
    const double px = pointerX * (in.cursorScaleX > 0 ? in.cursorScaleX : 1.0);
    const double py = pointerY * (in.cursorScaleY > 0 ? in.cursorScaleY : 1.0);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // One rectangle serves for the fill, the hover test and the entry in crashButtons, which
        // keeps what is seen and what can be clicked the same.
        const CrashButton rect{buttons[i].action, x + 20 * s + double(i) * (buttonW + gap), buttonY, buttonW, buttonH};
        const bool hover = known && rect.Contains(px, py);
        const bool primary = i == 0;
        if (primary) {
            RoundBox(c, rect.x, rect.y, rect.width, rect.height, 4 * s,
                     hover ? Rgba(120, 232, 244, 1.0) : Rgba(42, 206, 224, 1.0));
        } else {
            RoundBox(c, rect.x, rect.y, rect.width, rect.height, 4 * s,
                     hover ? Rgba(54, 78, 118, 1.0) : Rgba(32, 46, 72, 1.0));
            Outline(c, rect.x, rect.y, rect.width, rect.height, 4 * s, s, Rgba(74, 102, 146, 1.0));
        }
        const double labelW = c.MeasureText(buttons[i].label);
        Text(c, buttons[i].label, rect.x + (rect.width - labelW) / 2, rect.y + rect.height / 2,
             primary ? Rgba(10, 16, 28, 1.0) : Rgba(236, 242, 250, 1.0), Vorn::Canvas2D::kBaselineMiddle);
        crashButtons.push_back(rect);
    }

    for (size_t i = 0; i < hints.size(); ++i) {
        // A narrow card sets its hints smaller rather than cutting them.
        UseFont(c, textFont, 10.5 * s);
        // Measured at full size each time, as the hint before may have left a smaller font. A hint
        // 300 wide in 252 of room is set at 0.84 of its size; below 0.6 the shrinking stops and
        // CutToWidth removes the rest.
        const double measured = c.MeasureText(hints[i]);
        if (measured > textW) UseFont(c, textFont, 10.5 * s * std::max(0.6, textW / measured));
        Text(c, CutToWidth(c, hints[i], textW), x + 20 * s, buttonY + buttonH + 8 * s + double(i) * hintStep,
             Rgba(132, 154, 186, 1.0));
    }
}

}  // namespace Ferrant
