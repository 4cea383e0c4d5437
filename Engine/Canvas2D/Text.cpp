/*
 * Loads fonts, measures text and draws it as textured quads from the glyph atlas. LoadFont reads a
 * file and lets ParseFont check it before a Font joins the context's list, where its index selects
 * it. MeasureText and DrawText walk a string the same way, through GlyphIndex, Kern and Advance,
 * so that measured and drawn widths agree. These look-ups fill tables inside the Font as they go,
 * and MeasuredWidths remembers whole results for short texts.
 */
#include <cmath>
#include <memory>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Canvas2D/Context.h"
#include "Engine/Canvas2D/FontCheck.h"

namespace Vorn::Canvas2D {

namespace {

// Font files are big-endian. These readers do not check at against the size; the caller has to.
uint16_t U16(const std::vector<unsigned char>& d, size_t at) { return static_cast<uint16_t>(d[at] << 8 | d[at + 1]); }
int16_t S16(const std::vector<unsigned char>& d, size_t at) { return static_cast<int16_t>(U16(d, at)); }
uint32_t U32(const std::vector<unsigned char>& d, size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

// Offset of a table of the font at fontStart when it is at least minLength bytes long and
// lies inside the file, else 0.
size_t FindTable(const std::vector<unsigned char>& d, size_t fontStart, const char* tag, size_t minLength) {
    if (fontStart + 12 > d.size()) return 0;
    size_t count = U16(d, fontStart + 4);
    for (size_t i = 0; i < count; ++i) {
        // The table directory follows a 12 byte header, 16 bytes per record: tag, checksum,
        // offset, length.
        size_t rec = fontStart + 12 + 16 * i;
        if (rec + 16 > d.size()) return 0;
        if (std::equal(tag, tag + 4, d.begin() + static_cast<std::ptrdiff_t>(rec))) {
            size_t offset = U32(d, rec + 8), length = U32(d, rec + 12);
            // Just the first minLength bytes are known to lie in the file, so a caller may read no
            // further than it asked for. 0 can mean absent because the file's start is never a
            // table.
            if (length < minLength || offset + minLength > d.size()) return 0;
            return offset;
        }
    }
    return 0;
}

}  // namespace

bool ParseFont(Font& font) {
    // stb_truetype trusts the file: only a font whose every offset it follows stays inside
    // the file reaches it.
    FontLayout layout;
    // The check has to come before the first stb_truetype call. The start and glyph count compared
    // below tie its findings to the same font that stb_truetype then reads.
    if (!CheckFontLayout(font.data.data(), font.data.size(), layout)) return false;
    int start = Stbtt::GetFontOffsetForIndex(font.data.data(), 0);
    if (start != layout.fontStart) return false;
    size_t head = FindTable(font.data, static_cast<size_t>(start), "head", 20);
    size_t hhea = FindTable(font.data, static_cast<size_t>(start), "hhea", 36);
    if (!head || !hhea) return false;
    // info keeps pointing into font.data from here on, so the bytes must neither move nor change
    // while the font is in use.
    if (!Stbtt::InitFont(&font.info, font.data.data(), start)) return false;
    if (font.info.numGlyphs != layout.numGlyphs) return false;
    // stb_truetype sizes the CFF data at 512 MiB whatever the file holds; later reads stay
    // inside the table the check walked.
    if (layout.cffSize > 0) {
        font.info.cff.size = layout.cffSize;
        if (font.info.fdselect.size > 0) font.info.fdselect.size = layout.fdselectSize;
    }
    font.unitsPerEm = U16(font.data, head + 18);
    // Measuring and drawing divide by unitsPerEm.
    if (font.unitsPerEm == 0) return false;
    int hheaAscender = S16(font.data, hhea + 4);
    int hheaDescender = S16(font.data, hhea + 6);
    size_t os2 = FindTable(font.data, static_cast<size_t>(start), "OS/2", 72);
    if (os2) {
        // The typographic ascender and descender place the baseline in DrawText; a font without an
        // OS/2 table of that length falls back on those of hhea.
        font.typoAscender = S16(font.data, os2 + 68);
        font.typoDescender = S16(font.data, os2 + 70);
    } else {
        font.typoAscender = hheaAscender;
        font.typoDescender = hheaDescender;
    }
    return true;
}

// Looks in the ASCII array, then in the map, then asks the font. The result lies within the font's
// glyph count, or is 0.
int Font::GlyphIndex(uint32_t codePoint) {
    if (codePoint < 128 && asciiGlyphs[codePoint] != kUnknown) return asciiGlyphs[codePoint];
    auto found = glyphIndexCache.find(codePoint);
    if (found != glyphIndexCache.end()) return found->second;
    int glyph = codePoint > 0x10FFFF ? 0 : Stbtt::FindGlyphIndex(&info, static_cast<int>(codePoint));
    // A cmap may name glyphs the font does not have; they draw as glyph 0.
    if (glyph < 0 || glyph >= info.numGlyphs) glyph = 0;
    // A full map is emptied rather than trimmed; ASCII glyphs stay known through their array.
    if (glyphIndexCache.size() >= kGlyphIndexCacheLimit) glyphIndexCache.clear();
    glyphIndexCache.emplace(codePoint, glyph);
    if (codePoint < 128) asciiGlyphs[codePoint] = glyph;
    return glyph;
}

// Advance in font units, which callers scale by fontSize / unitsPerEm. Though const, it fills its
// table on first use, so calls from several threads would need a lock.
int Font::Advance(int glyph) const {
    int advance = 0, bearing = 0;
    if (glyph < 0 || glyph >= info.numGlyphs) glyph = 0;
    if (advances.empty()) advances.assign(static_cast<size_t>(std::max(info.numGlyphs, 1)), kUnknown);
    int& kept = advances[static_cast<size_t>(glyph)];
    if (kept != kUnknown) return kept;
    Stbtt::GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    kept = advance;
    return advance;
}

int Font::Kern(int previous, int glyph) const {
    if (previous < 0 || previous >= info.numGlyphs || glyph < 0 || glyph >= info.numGlyphs) return 0;
    // The square table holds pairs of low glyph numbers, one row per previous glyph; other pairs
    // are asked of the font each time.
    if (previous >= kKernedGlyphs || glyph >= kKernedGlyphs) return Stbtt::GetGlyphKernAdvance(&info, previous, glyph);
    if (kerns.empty()) kerns.assign(static_cast<size_t>(kKernedGlyphs * kKernedGlyphs), kUnknown);
    int& kept = kerns[static_cast<size_t>(previous * kKernedGlyphs + glyph)];
    if (kept == kUnknown) kept = Stbtt::GetGlyphKernAdvance(&info, previous, glyph);
    return kept;
}

// Builds the key that Find and Keep work on, so it comes first. Size and spacing take a fixed
// number of bytes ahead of the text, so two different requests cannot run together into one key.
void MeasuredWidths::Start(double size, double spacing, const std::string& text) {
    key_.assign(reinterpret_cast<const char*>(&size), sizeof size);
    key_.append(reinterpret_cast<const char*>(&spacing), sizeof spacing);
    key_.append(text);
}

// Slot holding the current key, or the empty one where it belongs. The mask needs a power of two
// slots, and the search ends because at most half of them are taken.
size_t MeasuredWidths::SlotOf(uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
        if (slots_[i] < 0 || (items_[static_cast<size_t>(slots_[i])].hash == hash && Matches(items_[static_cast<size_t>(slots_[i])])))
            return i;
}

const double* MeasuredWidths::Find() {
    // Texts tend to be measured in the same order again, so the item after the last hit is tried
    // before hashing anything.
    if (next_ < items_.size() && Matches(items_[next_])) return &items_[next_++].width;
    hash_ = HashBytes(key_.data(), key_.size());
    if (slots_.empty()) return nullptr;
    const int32_t at = slots_[SlotOf(hash_)];
    if (at < 0) return nullptr;
    // The pointer returned leads into items_ and holds until the next Keep.
    next_ = static_cast<size_t>(at) + 1;
    return &items_[static_cast<size_t>(at)].width;
}

// After a Find that found nothing.
void MeasuredWidths::Keep(double width) {
    if (slots_.empty()) slots_.assign(2 * kMax, -1);
    // Slots refer to items by index and items to keys_ by offset, so the three are emptied
    // together. The slot is looked up afterwards, as an earlier one would be stale.
    if (items_.size() >= kMax) {
        items_.clear();
        keys_.clear();
        std::fill(slots_.begin(), slots_.end(), -1);
    }
    const size_t slot = SlotOf(hash_);
    if (slots_[slot] >= 0) return;
    slots_[slot] = static_cast<int32_t>(items_.size());
    items_.push_back({hash_, static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key_.size()), width});
    keys_.insert(keys_.end(), key_.begin(), key_.end());
    next_ = items_.size();
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) out.push_back(NextUtf8(text, i));
    return out;
}

int Context::LoadFont(const std::string& path) {
    std::string bytes;
    if (!Vorn::Package::ReadFile(std::filesystem::path(path), bytes)) throw std::runtime_error("Cannot open font: " + path);
    auto font = std::make_unique<Font>();
    font->data.assign(bytes.begin(), bytes.end());
    if (!ParseFont(*font)) throw std::runtime_error("Invalid font: " + path);
    // A font that fails to load throws before this point and leaves the list as it was. Fonts are
    // held by pointer, so a Font stays in place as the list grows.
    fonts.push_back(std::move(font));
    return static_cast<int>(fonts.size()) - 1;
}

double Context::MeasureText(const std::string& text) {
    Font& f = *fonts.at(static_cast<size_t>(font));
    const bool keep = text.size() <= MeasuredWidths::kMaxTextBytes;
    if (keep) {
        // The key names no font because each font has its own store. Longer texts are measured
        // afresh each time.
        f.measured.Start(fontSize, letterSpacing, text);
        if (const double* kept = f.measured.Find()) return *kept;
    }
    // With 1000 units per em and a font size of 20, k is 0.02 and an advance of 500 adds 10.
    const double k = fontSize / f.unitsPerEm;
    double width = 0;
    int previous = -1;
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        int g = f.GlyphIndex(NextUtf8(text, i));
        if (previous >= 0) width += f.Kern(previous, g) * k;
        width += f.Advance(g) * k;
        previous = g;
    }
    // Spacing follows the last character too: three characters at a spacing of 2 add 6.
    width += static_cast<double>(count) * letterSpacing;
    if (keep) f.measured.Keep(width);
    return width;
}

void Context::FillText(const std::string& text, double x, double y) { DrawText(text, x, y, fillStyle, 0); }

void Context::StrokeText(const std::string& text, double x, double y) {
    // Half the line width, in the atlas's pixels: lineWidth 3 under a scale of 2 with
    // textPixelScale 1 gives 3.
    DrawText(text, x, y, strokeStyle, UniformScale(transform) * lineWidth / 2 / textPixelScale);
}

void Context::DrawText(const std::string& text, double x, double y, const Paint& paint, double dilation) {
    if (text.empty()) return;
    const int fontIndex = font;
    Font& f = *fonts.at(static_cast<size_t>(fontIndex));
    if (textAlign == kAlignCenter || textAlign == kAlignEnd) {
        double W = MeasureText(text);
        x -= textAlign == kAlignCenter ? W / 2 : W;
    }
    const double asc = f.typoAscender, desc = f.typoDescender;
    if (asc - desc != 0) {
        // Ascent and descent are scaled to add up to the font size. With 800 and -200 at size 20,
        // A is 16 and Dn is 4: top moves the baseline down 16, middle 6, and bottom moves it up 4.
        double A = asc * fontSize / (asc - desc), Dn = -desc * fontSize / (asc - desc);
        if (textBaseline == kBaselineMiddle) y += (A - Dn) / 2;
        else if (textBaseline == kBaselineTop) y += A;
        else if (textBaseline == kBaselineBottom) y -= Dn;
    }
    const double D = UniformScale(transform) * fontSize / textPixelScale;
    // Beyond this no glyph fits the largest atlas; NaN, negative and zero sizes draw nothing.
    if (!(D > 0) || D > 100000 || !std::isfinite(textPixelScale) || !(dilation >= 0) || dilation > 1000) return;
    const double k = fontSize / f.unitsPerEm;
    const ResolvedPaint R = ResolvePaint(paint, 1);
    // Small text is placed to a quarter pixel across, each quarter being a glyph image of its own;
    // larger text goes to whole pixels.
    const bool phases = D < 40 && textPixelScale == 1;
    const float tps = static_cast<float>(textPixelScale);

    double pen = 0;
    int previous = -1;
    for (size_t i = 0; i < text.size();) {
        int g = f.GlyphIndex(NextUtf8(text, i));
        if (previous >= 0) pen += f.Kern(previous, g) * k;
        previous = g;
        double px = x + pen, py = y;
        double X = transform.a * px + transform.c * py + transform.e;
        double Y = transform.b * px + transform.d * py + transform.f;
        // The pen moves on before the glyph can be skipped, so one out of range or without an
        // image still takes its room.
        pen += f.Advance(g) * k + letterSpacing;
        if (!(std::fabs(X) <= kGuardExtent && std::fabs(Y) <= kGuardExtent)) continue;

        int q = 0;
        double column;
        if (phases) {
            column = std::floor(X);
            // X = 10.3 gives column 10 and phase 1. X = 10.9 rounds up to phase 4, which is phase
            // 0 of column 11.
            q = static_cast<int>(std::round((X - column) * 4));
            if (q == 4) {
                q = 0;
                column += 1;
            }
        } else {
            column = std::floor(X + 0.5);
        }
        double row = std::floor(Y + 0.5);

        const AtlasEntry* entry = RequestGlyph(fontIndex, g, D, q, dilation);
        // No entry means nothing to draw in this frame; an empty one is a glyph without ink, such
        // as a space.
        if (!entry || entry->width <= 0 || entry->height <= 0) continue;
        uint32_t base = BeginBatch(compositeMode, -1, false);
        // The transform has placed the origin and set the size, but the quad itself stays upright
        // on the pixel grid even when the transform rotates.
        const float x0 = static_cast<float>(column + entry->left * textPixelScale);
        const float y0 = static_cast<float>(row + entry->top * textPixelScale);
        const float w = entry->width * tps, h = entry->height * tps;
        // Atlas pixels to texture coordinates, by the size as it stands after the request: x = 128
        // in an atlas of 512 is 0.25.
        const float inv = 1.0f / static_cast<float>(atlasSize);
        const float u0 = entry->x * inv, v0 = entry->y * inv;
        const float u1 = (entry->x + entry->width) * inv, v1 = (entry->y + entry->height) * inv;
        const float corners[4][4] = {{x0, y0, u0, v0}, {x0 + w, y0, u1, v0}, {x0 + w, y0 + h, u1, v1}, {x0, y0 + h, u0, v1}};
        for (const auto& c : corners) {
            Vertex v{};
            v.pos[0] = c[0];
            v.pos[1] = c[1];
            for (int i = 0; i < 4; ++i) v.col[i] = R.color[i];
            v.uv[0] = c[2];
            v.uv[1] = c[3];
            // This slot carries the vertex kind; it marks the quad as a glyph, coloured by the
            // paint's plain colour.
            v.p0[3] = kVertexGlyph;
            AddVertex(v);
        }
        PushQuad(base, base + 1, base + 2, base + 3);
    }
}

}  // namespace Vorn::Canvas2D
