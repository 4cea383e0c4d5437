#include "Engine/Text/LineLayout.h"

#include "Engine/Text/TextEngine.h"
#include "Engine/Text/Unicode.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vorn::Text {

void PrefetchForWrite(const void* data, size_t bytes) {
    if (!data) return;
    const char* p = static_cast<const char*>(data);
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at, 1, 3);
}

namespace {

hb_unicode_funcs_t* Ucd() {
    static hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    return funcs;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool IsParagraphSeparator(char16_t u) { return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029; }

bool IsWhitespace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x205F ||
           c == 0x3000;
}

// Characters that never start a caret stop of their own: marks and joiners stay with their base.
bool ExtendsCluster(char32_t c, hb_unicode_general_category_t category) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    switch (category) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
        default: return false;
    }
}

bool IsNeutralScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// A character's script and what the layout asks of it, remembered per thread: a layout asks for
// every character, and the same few hundred characters make up most of an interface's text.
constexpr uint8_t kCharWhite = 1, kCharExtends = 2, kCharNeutralScript = 4, kCharFormat = 8;
struct CharInfo {
    hb_script_t script;
    uint8_t flags;
};

struct CharSlot {
    char32_t cp = 0xFFFFFFFF;
    CharInfo info{};
};
thread_local CharSlot charSlots[1024];

__attribute__((noinline)) CharInfo LookUpChar(char32_t cp) {
    const hb_unicode_general_category_t category = hb_unicode_general_category(Ucd(), cp);
    const hb_script_t script = hb_unicode_script(Ucd(), cp);
    CharSlot& slot = charSlots[cp & 1023];
    slot.cp = cp;
    slot.info = {script, static_cast<uint8_t>((IsWhitespace(cp) ? kCharWhite : 0) |
                                              (ExtendsCluster(cp, category) ? kCharExtends : 0) |
                                              (IsNeutralScript(script) ? kCharNeutralScript : 0) |
                                              (category == HB_UNICODE_GENERAL_CATEGORY_FORMAT ? kCharFormat : 0))};
    return slot.info;
}

inline CharInfo InfoOf(char32_t cp) {
    const CharSlot& slot = charSlots[cp & 1023];
    return slot.cp == cp ? slot.info : LookUpChar(cp);
}

constexpr uint8_t kWhite = 1, kStop = 2;

// Ideographic text breaks between any two characters.
bool IsIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool IsLetter(char32_t c) {
    switch (hb_unicode_general_category(Ucd(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER: return true;
        default: return false;
    }
}

// Closing punctuation of ideographic text may not begin a line.
bool IsClosingPunctuation(char32_t c) {
    static constexpr char32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0x300D, 0x300F,
                                            0xFF09, 0x3011, 0x3009, 0x300B, 0xFF1A, 0xFF1B, ')', ']', '}'};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

char32_t CodePointAt(const std::u16string& s, size_t i) {
    const char16_t u = s[i];
    if (IsHighSurrogate(u) && i + 1 < s.size() && IsLowSurrogate(s[i + 1]))
        return 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    if (IsHighSurrogate(u) || IsLowSurrogate(u)) return 0xFFFD;
    return u;
}

char32_t CodePointBefore(const std::u16string& s, size_t end) {
    if (end >= 2 && IsLowSurrogate(s[end - 1]) && IsHighSurrogate(s[end - 2])) return CodePointAt(s, end - 2);
    return CodePointAt(s, end - 1);
}

constexpr int kBoxFont = -1;


struct Glyph {
    uint32_t id;
    int font;
    float advance, dx, dy;
};

// What a cluster needs only while its layout is built.
struct ClusterWork {
    int firstGlyph, glyphCount;
    bool breakAfter;
};

// The working arrays of a layout live on between layouts, one set per thread: a layout miss
// allocates only what it keeps, and writes into the layout it keeps only what the hit tests and
// drawing read back. The shaped glyphs stay here, warm, until they are placed.
struct LayoutScratch {
    std::vector<Glyph> glyphs;  // the first glyphCount are the layout's
    size_t glyphCount = 0;
    // Room for `count` more glyphs, written by the caller: the storage only grows, and is
    // never cleared.
    Glyph* AddGlyphs(size_t count) {
        if (glyphCount + count > glyphs.size()) glyphs.resize(std::max(glyphCount + count, glyphs.size() * 2));
        Glyph* out = glyphs.data() + glyphCount;
        glyphCount += count;
        return out;
    }
    std::vector<ClusterWork> work;  // per cluster of the layout
    // Per paragraph.
    std::u16string para;
    std::vector<FriBidiChar> bidiCps;
    std::vector<int> offsets, fonts;
    std::vector<uint8_t> unitFlags, levels, lineLevels;
    std::vector<char> boxes;
    std::vector<hb_script_t> scripts;
};

LayoutScratch& Scratch() {
    static thread_local LayoutScratch scratch;
    return scratch;
}

// No character below the Hebrew block is right to left, an Arabic digit, or an embedding or
// isolate (BidiTest checks it against FriBidi).
constexpr char32_t kFirstRightToLeft = 0x0590;

}  // namespace

void ResolveLevels(const uint32_t* cps, int count, const char* objects, bool rightToLeft, uint8_t* levels) {
    static thread_local std::vector<FriBidiCharType> types;
    static thread_local std::vector<FriBidiBracketType> brackets;
    const uint8_t base = rightToLeft ? 1 : 0;
    std::fill(levels, levels + count, base);
    if (count <= 0) return;
    // FriBidi writes every entry of both.
    types.resize(count);
    brackets.resize(count);
    fribidi_get_bidi_types(cps, count, types.data());
    if (objects)
        for (int k = 0; k < count; ++k)
            if (objects[k]) types[k] = FRIBIDI_TYPE_ON;
    fribidi_get_bracket_types(cps, count, types.data(), brackets.data());
    FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &direction,
                                            reinterpret_cast<FriBidiLevel*>(levels)) == 0)
        std::fill(levels, levels + count, base);
}

void VisualOrder(const uint8_t* levels, int count, int* order) {
    // Reverse every maximal sequence at or above each level, highest level first.
    uint8_t highest = 0, lowestOdd = 255;
    for (int i = 0; i < count; ++i) {
        order[i] = i;
        highest = std::max(highest, levels[i]);
        if (levels[i] & 1) lowestOdd = std::min(lowestOdd, levels[i]);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (int i = 0; i < count;) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            int j = i;
            while (j < count && levels[order[j]] >= level) ++j;
            std::reverse(order + i, order + j);
            i = j;
        }
    }
}

LineLayout::LineLayout(const std::u16string& text, const LayoutParams& params) { Reset(text, params); }

void LineLayout::Prefetch(size_t length) const {
    PrefetchForWrite(params_.fonts.data(), params_.fonts.capacity() * sizeof(FontChoice));
    PrefetchForWrite(clusters_.data(), std::min(length + 1, clusters_.capacity()) * sizeof(Cluster));
    PrefetchForWrite(visual_.data(), std::min(length + 1, visual_.capacity()) * sizeof(int));
    PrefetchForWrite(placed_.data(), std::min(length, placed_.capacity()) * sizeof(PlacedGlyph));
    PrefetchForWrite(lines_.data(), std::max<size_t>(1, lines_.capacity()) * sizeof(Line));
}

void LineLayout::Reset(const std::u16string& text, const LayoutParams& params) {
    length_ = static_cast<int>(text.size());
    params_.fontSize = params.fontSize;
    params_.maxWidth = params.maxWidth;
    params_.wrap = params.wrap;
    params_.rightToLeft = params.rightToLeft;
    params_.ligatures = params.ligatures;
    params_.fonts.assign(params.fonts.begin(), params.fonts.end());
    params_.boxes.assign(params.boxes.begin(), params.boxes.end());
    clusters_.clear();
    lines_.clear();
    visual_.clear();
    extraStops_.clear();
    placed_.clear();
    left_ = width_ = height_ = 0;
    if (params_.fonts.empty()) ThrowIfFailed(kNoFontInstalled);
    LayoutScratch& scratch = Scratch();
    scratch.glyphCount = 0;
    scratch.work.clear();
    // About one glyph and one cluster per unit: grow once, not step by step.
    clusters_.reserve(text.size() + 1);
    visual_.reserve(text.size() + 1);
    placed_.reserve(text.size());
    // A reused layout's storage was last touched many layouts ago and has left the cache: ask
    // for it now, so that it arrives while the paragraph's levels and faces are worked out
    // instead of stalling the stores of the shaping pass.
    Prefetch(text.size());
    std::sort(params_.boxes.begin(), params_.boxes.end(),
              [](const InlineBox& a, const InlineBox& b) { return a.position < b.position; });
    const int length = length_;
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && !IsParagraphSeparator(text[end])) ++end;
        int separatorEnd = end;
        if (end < length) {
            separatorEnd = end + 1;
            if (text[end] == u'\r' && separatorEnd < length && text[separatorEnd] == u'\n') ++separatorEnd;
        }
        LayoutParagraph(text, start, end, separatorEnd);
        start = separatorEnd;
        // A separator at the very end opens one more, empty line.
        if (start == length && separatorEnd > end) LayoutParagraph(text, length, length, length);
    }

    if (lines_.empty()) {
        left_ = params_.rightToLeft ? params_.maxWidth : 0;
        return;
    }
    left_ = lines_.front().measuredLeft;
    for (const Line& line : lines_) {
        left_ = std::min(left_, line.measuredLeft);
        width_ = std::max(width_, line.measuredWidth);
    }
}

void LineLayout::LayoutParagraph(const std::u16string& text, int start, int end, int separatorEnd) {
    const int firstCluster = static_cast<int>(clusters_.size());
    LayoutScratch& scratch = Scratch();
    // Control characters have no glyphs: a tab shapes as a space, the others as nothing. The
    // bidi pass still sees them as they are (a tab is a segment separator, not a space).
    std::u16string& para = scratch.para;
    para.assign(text, static_cast<size_t>(start), static_cast<size_t>(end - start));

    // One pass over the code points: what the bidi pass sees (controls as they are), per unit
    // whether it is white space and whether a caret stop may begin there, each one's face (from
    // what shaping sees: controls as a space or nothing) and its script.
    std::vector<FriBidiChar>& bidiCps = scratch.bidiCps;
    std::vector<int>& offsets = scratch.offsets;  // UTF-16 offset of each code point inside the paragraph
    std::vector<int>& fonts = scratch.fonts;
    std::vector<hb_script_t>& scripts = scratch.scripts;
    std::vector<uint8_t>& unitFlags = scratch.unitFlags;
    std::vector<char>& boxes = scratch.boxes;
    // Sized for the most code points the paragraph can hold and written by index: the pass
    // runs once per character of every layout.
    const size_t most = para.size();
    bidiCps.resize(most);
    offsets.resize(most + 1);
    fonts.resize(most);
    scripts.resize(most);
    unitFlags.assign(most, 0);
    // Inline boxes are neutral like the object replacement character and take no face.
    const bool anyBoxes = !params_.boxes.empty();
    if (anyBoxes) boxes.assign(most, 0);
    auto box = std::lower_bound(params_.boxes.begin(), params_.boxes.end(), start,
                                [](const InlineBox& b, int p) { return b.position < p; });
    // The face of each character: marks, joiners and formatting stay with what precedes them,
    // spaces and punctuation too when that face has them; else the first face that has it.
    // Scripts: common and inherited characters take the script before them (those before any
    // other script take the first one after).
    int previous = -2;
    hb_script_t last = HB_SCRIPT_INVALID;
    int firstScript = -1;
    char32_t highest = 0;
    int n = 0;
    for (size_t i = 0; i < para.size(); ++n) {
        const char16_t u = para[i];
        char32_t cp;
        CharInfo info;
        size_t units = 1;
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            const char16_t shaped = u == u'\t' ? u' ' : u'\u200B';
            para[i] = shaped;
            cp = shaped;
            bidiCps[n] = u;
            info = InfoOf(shaped);
            // The stops and white space follow the text as written: a tab is white space.
            unitFlags[i] = static_cast<uint8_t>((IsWhitespace(u) ? kWhite : 0) | kStop);
        } else {
            cp = (u & 0xF800) == 0xD800 ? CodePointAt(para, i) : u;  // surrogates take the long way
            info = InfoOf(cp);
            bidiCps[n] = cp;
            const bool stop = !IsLowSurrogate(u) && !(info.flags & kCharExtends);
            unitFlags[i] = static_cast<uint8_t>((info.flags & kCharWhite ? kWhite : 0) | (stop ? kStop : 0));
            if (cp >= 0x10000) units = 2;  // the low half of a pair stays 0: neither
        }
        highest = std::max<char32_t>(highest, bidiCps[n]);
        offsets[n] = static_cast<int>(i);
        bool isBox = false;
        if (anyBoxes) {
            const int position = start + static_cast<int>(i);
            while (box != params_.boxes.end() && box->position < position) ++box;
            isBox = box != params_.boxes.end() && box->position == position;
            boxes[n] = isBox;
        }
        int font = 0;
        if (isBox) {
            font = kBoxFont;
        } else if (previous >= 0 && (info.flags & (kCharExtends | kCharFormat))) {
            font = previous;
        } else if (previous >= 0 && (info.flags & kCharNeutralScript) && params_.fonts[previous].face->HasChar(cp)) {
            font = previous;
        } else {
            for (size_t f = 0; f < params_.fonts.size(); ++f)
                if (params_.fonts[f].face->HasChar(cp)) {
                    font = static_cast<int>(f);
                    break;
                }
        }
        fonts[n] = font;
        previous = font;
        if (!(info.flags & kCharNeutralScript)) {
            last = info.script;
            if (firstScript < 0) firstScript = n;
        }
        scripts[n] = last;
        i += units;
    }
    offsets[n] = static_cast<int>(para.size());

    if (n > 0) {
        const hb_script_t leading = firstScript >= 0 ? scripts[firstScript] : HB_SCRIPT_COMMON;
        std::fill(scripts.begin(), scripts.begin() + (firstScript >= 0 ? firstScript : n), leading);

        // Bidirectional levels. A left-to-right paragraph whose every character lies below
        // U+0590 holds nothing right to left (no Hebrew or Arabic letter or digit, no embedding
        // or isolate): every level is 0, as FriBidi would resolve it.
        std::vector<uint8_t>& levels = scratch.levels;
        levels.resize(n);
        if (!params_.rightToLeft && highest < kFirstRightToLeft)
            std::fill(levels.begin(), levels.end(), 0);
        else
            ResolveLevels(bidiCps.data(), n, anyBoxes ? boxes.data() : nullptr, params_.rightToLeft, levels.data());

        for (int k = 0; k < n;) {
            int e = k + 1;
            if (fonts[k] != kBoxFont)
                while (e < n && fonts[e] == fonts[k] && levels[e] == levels[k] && scripts[e] == scripts[k]) ++e;
            if (fonts[k] == kBoxFont) {
                const int position = start + offsets[k];
                const auto it = std::lower_bound(params_.boxes.begin(), params_.boxes.end(), position,
                                                 [](const InlineBox& b, int p) { return b.position < p; });
                scratch.work.push_back(ClusterWork{static_cast<int>(scratch.glyphCount), 0, false});
                clusters_.push_back(Cluster{position, offsets[k + 1] - offsets[k], it->width, 0.0f, 0, 1, 0, levels[k],
                                    false, true});
            } else {
                ShapeRun(para, start, offsets[k], offsets[e], fonts[k], levels[k], scripts[k], unitFlags.data());
            }
            k = e;
        }
    }
    if (separatorEnd > end) AddSeparator(end, separatorEnd);
    const int endCluster = static_cast<int>(clusters_.size());

    if (!params_.wrap || endCluster == firstCluster) {
        AddLine(firstCluster, endCluster, true, start, separatorEnd);
        return;
    }

    // Break opportunities (read only when wrapping): after white space and zero-width spaces,
    // after hyphens inside words, and around ideographs.
    std::vector<ClusterWork>& work = scratch.work;
    for (int c = firstCluster; c + 1 < endCluster; ++c) {
        const Cluster& here = clusters_[c];
        const Cluster& after = clusters_[c + 1];
        if (after.whitespace) continue;
        if (here.whitespace) {
            work[c].breakAfter = true;
            continue;
        }
        const int hereEnd = here.start + here.length;
        const char32_t a = CodePointBefore(text, hereEnd);
        const char32_t b = CodePointAt(text, after.start);
        if ((IsIdeographic(a) || IsIdeographic(b)) && !IsClosingPunctuation(b)) work[c].breakAfter = true;
        if (a == 0x200B) work[c].breakAfter = true;
        // A hyphen between letters ("well-known") may end a line.
        if ((a == '-' || a == 0x2010) && hereEnd >= 2 && IsLetter(CodePointBefore(text, hereEnd - 1)) && IsLetter(b))
            work[c].breakAfter = true;
    }

    // Greedy filling: white space may hang past the edge; a word wider than the line is broken
    // between clusters.
    const float limit = params_.maxWidth + 0.01f;
    int lineStart = firstCluster;
    int lastBreak = -1;
    float run = 0;
    for (int c = firstCluster; c < endCluster;) {
        const Cluster& cluster = clusters_[c];
        if (cluster.whitespace) {
            run += cluster.advance;
            if (work[c].breakAfter) lastBreak = c;
            ++c;
            continue;
        }
        if (run + cluster.advance > limit && c > lineStart) {
            const int breakAt = lastBreak >= lineStart ? lastBreak + 1 : c;
            AddLine(lineStart, breakAt, false, clusters_[lineStart].start, clusters_[breakAt].start);
            lineStart = breakAt;
            c = breakAt;
            run = 0;
            lastBreak = -1;
            continue;
        }
        run += cluster.advance;
        if (work[c].breakAfter) lastBreak = c;
        ++c;
    }
    AddLine(lineStart, endCluster, true, clusters_[lineStart].start, separatorEnd);
}

void LineLayout::AddSeparator(int start, int end) {
    LayoutScratch& scratch = Scratch();
    scratch.work.push_back(ClusterWork{static_cast<int>(scratch.glyphCount), 0, false});
    const auto level = static_cast<uint8_t>(params_.rightToLeft ? 1 : 0);
    clusters_.push_back(Cluster{start, end - start, 0.0f, 0.0f, 0, 1, 0, level, true, false});
}

// Flattened, as AddLine is: the cluster appends run once per cluster of every miss, and called
// out of line they were a tenth of the layout's own work.
__attribute__((flatten)) void LineLayout::ShapeRun(const std::u16string& para, int paraStart, int runStart, int runEnd, int font, int level,
                          uint32_t script, const uint8_t* unitFlags) {
    static hb_buffer_t* buffer = hb_buffer_create();
    static const hb_language_t language = hb_language_from_string("ar-EG", -1);
    if (!hb_buffer_allocation_successful(buffer)) ThrowIfFailed(kOutOfMemory);
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(para.data()), static_cast<int>(para.size()),
                        static_cast<unsigned>(runStart), runEnd - runStart);
    const bool rtl = (level & 1) != 0;
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, static_cast<hb_script_t>(script));
    hb_buffer_set_language(buffer, language);
    hb_feature_t features[2] = {{HB_TAG('l', 'i', 'g', 'a'), 0, 0, UINT_MAX},
                                {HB_TAG('c', 'l', 'i', 'g'), 0, 0, UINT_MAX}};
    const FontChoice& choice = params_.fonts[font];
    hb_shape(choice.face->hb, buffer, params_.ligatures ? nullptr : features, params_.ligatures ? 0 : 2);
    if (!hb_buffer_allocation_successful(buffer)) ThrowIfFailed(kOutOfMemory);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    const float scale = params_.fontSize / choice.face->unitsPerEm;
    LayoutScratch& scratch = Scratch();
    // The run's glyphs in HarfBuzz's order, in one pass; each cluster names its range of them.
    const int base = static_cast<int>(scratch.glyphCount);
    Glyph* glyphs = scratch.AddGlyphs(count);
    for (unsigned g = 0; g < count; ++g)
        glyphs[g] = {infos[g].codepoint, font, positions[g].x_advance * scale, positions[g].x_offset * scale,
                     positions[g].y_offset * scale};

    // Each run of glyphs with one cluster value makes a cluster. HarfBuzz gives right-to-left
    // runs in visual order, so those are taken from the last glyph back, into logical order,
    // while each cluster keeps its glyphs left to right.
    const auto addCluster = [&](unsigned first, unsigned glyphCount, unsigned cluster, int end) {
        const int start = paraStart + static_cast<int>(cluster);
        float advance = 0;
        for (unsigned g = first; g < first + glyphCount; ++g) advance += glyphs[g].advance;
        bool whitespace = true;
        int stops = 0, overflow = 0;
        for (int u = start; u < end; ++u) {
            const uint8_t flags = unitFlags[u - paraStart];
            if (!(flags & kWhite)) whitespace = false;
            if (u != start && !(flags & kStop)) continue;
            if (stops > 0) {
                if (stops == 1) overflow = static_cast<int>(extraStops_.size());
                extraStops_.push_back(u);
            }
            ++stops;
        }
        scratch.work.push_back(ClusterWork{base + static_cast<int>(first), static_cast<int>(glyphCount), false});
        // Written with every field at once: the kept storage may still be on its way from memory.
        clusters_.push_back(Cluster{start, end - start, advance, 0.0f, 0, stops, overflow, static_cast<uint8_t>(level),
                            whitespace, false});
    };
    if (count == 0) {
        addCluster(0, 0, static_cast<unsigned>(runStart), paraStart + runEnd);
    } else if (!rtl) {
        for (unsigned g = 0; g < count;) {
            unsigned e = g + 1;
            while (e < count && infos[e].cluster == infos[g].cluster) ++e;
            const int end = e < count ? static_cast<int>(infos[e].cluster) : runEnd;
            addCluster(g, e - g, infos[g].cluster, paraStart + end);
            g = e;
        }
    } else {
        for (unsigned g = count; g > 0;) {
            unsigned s = g - 1;
            while (s > 0 && infos[s - 1].cluster == infos[g - 1].cluster) --s;
            const int end = s > 0 ? static_cast<int>(infos[s - 1].cluster) : runEnd;
            addCluster(s, g - s, infos[s].cluster, paraStart + end);
            g = s;
        }
    }
}

__attribute__((flatten)) void LineLayout::AddLine(int firstCluster, int endCluster, bool paragraphEnd, int textStart, int textEnd) {
    Line line;
    line.firstCluster = firstCluster;
    line.clusterCount = endCluster - firstCluster;
    line.start = textStart;
    line.length = textEnd - textStart;
    line.rtl = params_.rightToLeft;
    const uint8_t base = line.rtl ? 1 : 0;
    LayoutScratch& scratch = Scratch();
    const std::vector<Glyph>& glyphs = scratch.glyphs;
    const ClusterWork* work = scratch.work.data();

    // Trailing white space takes the paragraph's level, so it sits at the line's logical end.
    float trailing = 0;
    for (int c = endCluster - 1; c >= firstCluster && clusters_[c].whitespace; --c) {
        clusters_[c].level = base;
        trailing += clusters_[c].advance;
    }

    // One pass over the line's clusters: their levels, the line's width, and its vertical
    // metrics (the tallest face used in the line, inline boxes with their baseline at 0.8).
    std::vector<uint8_t>& lineLevels = scratch.lineLevels;
    lineLevels.resize(static_cast<size_t>(line.clusterCount));
    const float size = params_.fontSize;
    float total = 0;
    float ascent = 0, descent = 0, gap = 0;
    bool any = false;
    int lastFont = -1;
    for (int c = firstCluster; c < endCluster; ++c) {
        const Cluster& cluster = clusters_[c];
        lineLevels[c - firstCluster] = cluster.level;
        total += cluster.advance;
        if (cluster.box) {
            const float height =
                std::lower_bound(params_.boxes.begin(), params_.boxes.end(), cluster.start,
                                 [](const InlineBox& b, int p) { return b.position < p; })->height;
            ascent = std::max(ascent, 0.8f * height);
            descent = std::max(descent, 0.2f * height);
            any = true;
        } else if (work[c].glyphCount > 0) {
            // Neighbouring clusters mostly share a face: look each one up once in a row.
            const int font = glyphs[work[c].firstGlyph].font;
            if (font == lastFont) continue;
            lastFont = font;
            const FontFace* face = params_.fonts[font].face;
            ascent = std::max(ascent, face->ascent * size);
            descent = std::max(descent, face->descent * size);
            gap = std::max(gap, face->lineGap * size);
            any = true;
        }
    }
    if (!any) {
        const FontFace* face = params_.fonts.front().face;
        ascent = face->ascent * size;
        descent = face->descent * size;
        gap = face->lineGap * size;
    }

    // Visual order of the line's clusters.
    line.firstVisual = static_cast<int>(visual_.size());
    visual_.resize(visual_.size() + static_cast<size_t>(line.clusterCount));
    int* visual = visual_.data() + line.firstVisual;
    VisualOrder(lineLevels.data(), line.clusterCount, visual);

    const float box = params_.maxWidth;
    const float content = total - trailing;
    line.originX = line.rtl ? box - total : 0;
    line.measuredWidth = content;
    if (paragraphEnd) line.measuredWidth = params_.wrap ? std::min(total, std::max(box, content)) : total;
    line.measuredLeft = line.rtl ? box - content - (line.measuredWidth - content) : 0;

    line.top = height_;
    line.height = ascent + descent + gap;
    line.baseline = line.top + gap / 2 + ascent;
    height_ += line.height;

    float x = line.originX;
    const int lineIndex = static_cast<int>(lines_.size());
    for (int i = 0; i < line.clusterCount; ++i) {
        visual[i] += firstCluster;
        const int c = visual[i];
        Cluster& cluster = clusters_[c];
        cluster.x = x;
        cluster.line = lineIndex;
        float pen = x;
        for (int g = work[c].firstGlyph; g < work[c].firstGlyph + work[c].glyphCount; ++g) {
            const Glyph& glyph = glyphs[g];
            placed_.push_back({glyph.id, glyph.font, pen + glyph.dx, line.baseline - glyph.dy});
            pen += glyph.advance;
        }
        x += cluster.advance;
    }
    lines_.push_back(line);
}

int LineLayout::ClusterAt(int position) const {
    auto it = std::upper_bound(clusters_.begin(), clusters_.end(), position,
                               [](int p, const Cluster& c) { return p < c.start; });
    if (it == clusters_.begin()) return 0;
    return static_cast<int>(it - clusters_.begin()) - 1;
}

float LineLayout::StopX(const Cluster& c, int stop) const {
    const float fraction = c.stopCount == 0 ? 0 : static_cast<float>(stop) / static_cast<float>(c.stopCount);
    return (c.level & 1) ? c.x + c.advance * (1 - fraction) : c.x + c.advance * fraction;
}

HitTestMetrics LineLayout::HitTestTextPosition(int position, bool trailing) const {
    HitTestMetrics hit;
    const int length = length_;
    position = std::clamp(position, 0, length);
    if (clusters_.empty()) {
        hit.pointX = hit.left = left_;
        if (!lines_.empty()) hit.height = lines_.front().height;
        return hit;
    }
    if (position == length) {
        const Line& last = lines_.back();
        if (last.clusterCount == 0) {  // the empty line after a final separator
            hit.pointX = hit.left = last.rtl ? params_.maxWidth : 0;
            hit.pointY = hit.top = last.top;
            hit.height = last.height;
            hit.textPosition = length;
            return hit;
        }
        position = length - 1;
        trailing = !trailing;
    }
    const Cluster& c = clusters_[ClusterAt(position)];
    int k = 0;
    while (k + 1 < c.stopCount && StopAt(c, k + 1) <= position) ++k;
    const Line& line = lines_[c.line];
    const float a = StopX(c, k), b = StopX(c, k + 1);
    hit.pointX = trailing ? b : a;
    hit.pointY = line.top;
    hit.textPosition = StopAt(c, k);
    hit.length = (k + 1 < c.stopCount ? StopAt(c, k + 1) : c.start + c.length) - StopAt(c, k);
    hit.left = std::min(a, b);
    hit.width = std::abs(b - a);
    hit.top = line.top;
    hit.height = line.height;
    hit.isText = !c.box;
    return hit;
}

PointHit LineLayout::HitTestPoint(float x, float y) const {
    PointHit hit;
    if (lines_.empty()) return hit;
    size_t li = 0;
    while (li + 1 < lines_.size() && y >= lines_[li].top + lines_[li].height) ++li;
    const Line& line = lines_[li];
    if (line.clusterCount == 0) {
        hit.textPosition = line.start;
        return hit;
    }
    // The cluster under x, or the nearest end of the line.
    const int* visual = visual_.data() + line.firstVisual;
    int index = -1;
    for (int i = 0; i < line.clusterCount; ++i) {
        const int v = visual[i];
        const Cluster& c = clusters_[v];
        if (c.advance > 0 && x >= c.x && x < c.x + c.advance) {
            index = v;
            break;
        }
    }
    const float lineLeft = clusters_[visual[0]].x;
    hit.isInside = index >= 0 && y >= 0 && y < height_;
    if (index < 0) index = x < lineLeft ? visual[0] : visual[line.clusterCount - 1];
    const Cluster& c = clusters_[index];
    const int n = c.stopCount;
    // How far into the cluster x lies, in reading order; a zero-width cluster is only its start.
    float fraction = 0;
    if (c.advance > 0) {
        fraction = std::clamp((x - c.x) / c.advance, 0.0f, 1.0f);
        if (c.level & 1) fraction = 1 - fraction;
    }
    const int k = std::min(n - 1, static_cast<int>(fraction * n));
    hit.isTrailingHit = fraction * n - k >= 0.5f;
    hit.textPosition = StopAt(c, k);
    hit.length = (k + 1 < n ? StopAt(c, k + 1) : c.start + c.length) - StopAt(c, k);
    return hit;
}

std::vector<RangeRect> LineLayout::HitTestTextRange(int position, int length) const {
    std::vector<RangeRect> rects;
    const int end = position + std::max(0, length);
    for (const Line& line : lines_) {
        bool joinable = false;
        for (int i = 0; i < line.clusterCount; ++i) {
            const Cluster& c = clusters_[visual_[static_cast<size_t>(line.firstVisual + i)]];
            if (c.start + c.length <= position || c.start >= end) {
                joinable = false;
                continue;
            }
            const int n = c.stopCount;
            int first = 0, last = n;  // stops [first, last) inside the range
            while (first < n && (first + 1 < n ? StopAt(c, first + 1) : c.start + c.length) <= position) ++first;
            while (last > first && StopAt(c, last - 1) >= end) --last;
            const float a = StopX(c, first), b = StopX(c, last);
            RangeRect r{std::min(a, b), line.top, std::abs(b - a), line.height};
            if (joinable && std::abs(rects.back().left + rects.back().width - r.left) < 0.01f)
                rects.back().width += r.width;
            else
                rects.push_back(r);
            joinable = true;
        }
    }
    return rects;
}

}  // namespace Vorn::Text
