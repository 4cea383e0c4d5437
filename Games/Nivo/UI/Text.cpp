// Text styles and text layout: measuring, wrapping, cutting, fitting and drawing one line.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo::Ui {

using Vorn::Canvas2D::Paint;

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool ParseHex6(const char* p, Rgba& out) {
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = HexDigit(p[i])) < 0) return false;
    out = Rgba(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], 1.0);
    return true;
}

// A canvas font for the face, or -1 when the canvas has no font to measure with.
int UsableFace(Context& c, int face) {
    if (face >= 0 && static_cast<size_t>(face) < c.fonts.size()) return face;
    if (FaceRegular >= 0 && static_cast<size_t>(FaceRegular) < c.fonts.size()) return FaceRegular;
    return c.fonts.empty() ? -1 : 0;
}

const Vorn::Canvas2D::Font* RegularFont(Context& c) {
    const int f = UsableFace(c, FaceRegular);
    return f < 0 ? nullptr : c.fonts[static_cast<size_t>(f)].get();
}

double Snap64(double v) { return std::floor(v * 64 + 0.000001) / 64; }

}  // namespace

Rgba HexColour(const char* rgb) {
    Rgba c;
    if (rgb && std::strlen(rgb) >= 6) ParseHex6(rgb, c);
    return c;
}

int FaceOf(int weight) {
    if (weight >= 800) return FaceExtraBold;
    if (weight >= 700) return FaceBold;
    if (weight >= 600) return FaceSemibold;
    return FaceRegular;
}

CssText LabelStyle(bool large) { return CssText{600, large ? 11.5 : 10.5, 0, 0, Muted}; }

double TextAscent(Context& c, double size) {
    const auto* f = RegularFont(c);
    if (!f || f->unitsPerEm == 0) return 0;
    return std::round(f->typoAscender * size / f->unitsPerEm);
}

double TextDescent(Context& c, double size) {
    const auto* f = RegularFont(c);
    if (!f || f->unitsPerEm == 0) return 0;
    return std::round(-f->typoDescender * size / f->unitsPerEm);
}

double LineHeight(Context& c, const CssText& style) {
    if (style.line > 0) return Snap64(style.line);
    return TextAscent(c, style.size) + TextDescent(c, style.size);
}

double MeasureText(Context& c, const std::string& text, const CssText& style) {
    if (text.empty()) return 0;
    const int face = UsableFace(c, FaceOf(style.weight));
    if (face < 0) return 0;
    c.font = face;
    c.fontSize = style.size;
    c.letterSpacing = style.spacing;
    const double w = c.MeasureText(text);
    c.letterSpacing = 0;
    return w;
}

namespace {

// The text's width when it is at most `enough`; otherwise some width above `enough` (that of a
// leading part, which is never wider than the whole). Texts of UI size are measured whole; a
// very long one is measured in growing leading parts, so it costs about what fits.
double MeasureUpTo(Context& c, const std::string& text, const CssText& style, double enough) {
    constexpr size_t kWhole = 2048;
    for (size_t part = kWhole; part < text.size(); part *= 4) {
        size_t cut = part;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        const double w = MeasureText(c, text.substr(0, cut), style);
        if (w > enough) return w;
    }
    return MeasureText(c, text, style);
}

}  // namespace

std::vector<std::string> WrapWords(Context& c, const std::string& text, const CssText& style, double maxWidth) {
    std::vector<std::string> lines;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end;
        if (current.empty()) {
            current = std::move(word);
            continue;
        }
        std::string candidate = current + " " + word;
        if (MeasureText(c, candidate, style) <= maxWidth + 0.001) {
            current = std::move(candidate);
        } else {
            lines.push_back(std::move(current));
            current = std::move(word);
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::vector<std::string> WrapBalanced(Context& c, const std::string& text, const CssText& style, double maxWidth,
                                      bool balance) {
    std::vector<std::string> lines = WrapWords(c, text, style, maxWidth);
    const size_t n = lines.size();
    if (!balance || n < 2) return lines;
    double low = 0, high = maxWidth;
    for (int k = 0; k < 20; ++k) {
        const double mid = (high + low) / 2;
        if (WrapWords(c, text, style, mid).size() <= n)
            high = mid;
        else
            low = mid;
    }
    return WrapWords(c, text, style, Snap64(high) + 1.0 / 64);
}

std::string Ellipsize(Context& c, const std::string& text, const CssText& style, double maxWidth) {
    // The kept part is a whole number of characters with no spaces at its end, and its width
    // grows with its length: the longest one that fits is found by doubling, then halving, the
    // number of characters kept, so a label of any length costs a few dozen short measures.
    std::string candidate;  // one buffer for every kept part tried
    auto fits = [&](size_t length) {
        if (length == 0) return true;
        candidate.assign(text, 0, length);
        candidate += Ellipsis;
        return MeasureText(c, candidate, style) <= maxWidth + 0.5;
    };
    // Where a kept part may end: 0 and every byte that is not a continuation byte; candidate k
    // keeps the bytes before the k-th of them, less its trailing spaces, and the candidate past
    // the last is the whole text as it is.
    std::vector<size_t> ends{0};
    size_t scanned = 1;
    auto known = [&](size_t k) {
        while (ends.size() <= k && scanned < text.size()) {
            if ((static_cast<unsigned char>(text[scanned]) & 0xC0) != 0x80) ends.push_back(scanned);
            ++scanned;
        }
        return k < ends.size();
    };
    auto kept = [&](size_t k) {
        if (!known(k)) return text.size();
        size_t at = ends[k];
        while (at > 0 && text[at - 1] == ' ') --at;
        return at;
    };
    size_t lo = 0, hi = 0;  // candidate lo fits (0 always does), candidate hi does not
    for (size_t k = 1;; k *= 2) {
        if (!known(k)) {
            if (fits(text.size())) return text + Ellipsis;
            known(SIZE_MAX);
            hi = ends.size();
            break;
        }
        if (!fits(kept(k))) {
            hi = k;
            break;
        }
        lo = k;
    }
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fits(kept(mid))) lo = mid;
        else hi = mid;
    }
    return text.substr(0, kept(lo)) + Ellipsis;
}

FittedText FitText(Context& c, const std::vector<std::string>& sayings, const CssText& style, double maxWidth,
                   double floorSize) {
    const double floor = std::min(style.size, floorSize);
    auto at = [&](double size) {
        CssText s = style;
        s.size = size;
        s.spacing = style.size != 0 ? style.spacing * size / style.size : style.spacing;
        return s;
    };
    // Advances, kerning and the scaled spacing all grow with the size: one measure per saying.
    const std::string* last = nullptr;
    for (const std::string& saying : sayings) {
        if (saying.empty()) continue;
        last = &saying;
        // Past this width the saying fits at no size down to the floor.
        const double enough = floor > 0 ? (maxWidth + 0.5) * style.size / floor : INFINITY;
        const double full = MeasureUpTo(c, saying, style, enough);
        for (int k = 0;; ++k) {
            const double size = style.size - 0.5 * k;
            if (size < floor - 1e-9) break;
            const double width = k == 0 ? full : full * size / style.size;
            if (width <= maxWidth + 0.5) return FittedText{saying, at(size), false};
        }
    }
    const CssText s = at(floor);
    const std::string text = last ? *last : std::string();
    if (!text.empty() && MeasureUpTo(c, text, s, maxWidth + 0.5) > maxWidth + 0.5)
        return FittedText{Ellipsize(c, text, s, maxWidth), s, true};
    return FittedText{text, s, false};
}

void DrawText(Context& c, const std::string& text, const CssText& given, double x, double y, double maxWidth, int align,
              double alpha) {
    if (text.empty()) return;
    std::string shown = text;
    CssText style = given;
    double width = maxWidth > 0 ? MeasureUpTo(c, shown, style, maxWidth + 0.5) : MeasureText(c, shown, style);
    if (maxWidth > 0 && width > maxWidth + 0.5) {
        const double floor = std::max(0.85 * style.size, std::min(style.size, 10.0));
        FittedText fit = FitText(c, {text}, style, maxWidth, floor);
        if (fit.cut) CutTexts.push_back(text);
        if (fit.style.line <= 0) y += (LineHeight(c, given) - LineHeight(c, fit.style)) / 2;
        shown = std::move(fit.text);
        style = fit.style;
        width = MeasureText(c, shown, style);
    }
    if (align == 1)
        x += (maxWidth - width) / 2;
    else if (align == 2)
        x += maxWidth - width;
    const int face = UsableFace(c, FaceOf(style.weight));
    if (face < 0) return;
    c.font = face;
    c.fontSize = style.size;
    c.letterSpacing = style.spacing;
    c.SetTextAlign(0);
    c.SetTextBaseline(0);
    Rgba colour = style.color;
    colour.a = static_cast<float>(colour.a * alpha);
    c.SetFillStyle(Paint::Solid(colour));
    const double A = TextAscent(c, style.size), D = TextDescent(c, style.size);
    const double baseline = y + A + (LineHeight(c, style) - (A + D)) / 2;
    c.DrawText(shown, x, baseline, c.fillStyle, 0);
    c.letterSpacing = 0;
}

void DrawFitted(Context& c, const FittedText& fitted, const CssText& base, double x, double y, double maxWidth,
                int align, double alpha) {
    if (fitted.cut) CutTexts.push_back(fitted.text);
    if (fitted.style.line <= 0) y += (LineHeight(c, base) - LineHeight(c, fitted.style)) / 2;
    DrawText(c, fitted.text, fitted.style, x, y, maxWidth, align, alpha);
}

bool ColorByName(const std::string& name, Rgba& out) {
    static const std::array<std::pair<const char*, Rgba>, 8> table{{{"ink", Ink},
                                                                    {"muted", Muted},
                                                                    {"cream", Cream},
                                                                    {"paper", Paper},
                                                                    {"ice", Ice},
                                                                    {"terra", Terra},
                                                                    {"gold", Gold},
                                                                    {"line", Line}}};
    for (const auto& [key, colour] : table)
        if (name == key) {
            out = colour;
            return true;
        }
    if (name.size() == 7 && name[0] == '#') return ParseHex6(name.c_str() + 1, out);
    return false;
}

}  // namespace Nivo::Ui
