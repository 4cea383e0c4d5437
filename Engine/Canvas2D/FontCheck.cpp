// Structural check of a font file before stb_truetype sees it. stb_truetype follows every
// offset and count in the file without a bounds check, so this walks exactly the reads it
// will make (table directory, cmap lookups, hmtx, loca and every glyph outline, kern, GPOS
// pair kerning, the CFF header and indexes) and refuses a file where any of them leaves
// the file or its table.
#include "Engine/Canvas2D/FontCheck.h"

#include <cstring>
#include <vector>

namespace Vorn::Canvas2D {

namespace {

// Decides whether a font can be read at the offsets it declares. CheckFontLayout hands the bytes
// to a Checker, whose Run resolves the table directory and then checks cmap, metrics, outlines and
// one kerning table, stopping at the first failure. Spans hold absolute offsets and their reads
// are unchecked, so Has has to come first. The glyph count is settled before the checks that size
// tables by it. CFF data goes through CffBuf, where a step out of bounds sets a shared flag that
// is tested later.
struct Span {
    const unsigned char* data = nullptr;
    uint64_t begin = 0, end = 0;  // absolute offsets into data

    // at <= end is settled before end - at is formed, so nothing wraps. For a span 100..200, at
    // 190 with n 20 fails because 20 > 10, while at 200 with n 0 passes.
    bool Has(uint64_t at, uint64_t n) const { return at >= begin && at <= end && n <= end - at; }
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(data[at] << 8 | data[at + 1]); }
    uint32_t U32(uint64_t at) const {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    }
};

struct Table {
    bool present = false;
    Span span;
};

// The most points an outline may expand to once compound glyphs are resolved; keeps a
// hostile compound tree from costing unbounded memory and time in every rasterisation.
constexpr uint64_t kMaxOutlinePoints = 1u << 20;
// Bounds the recursion of CheckGlyph, where a top-level glyph has depth 0. A component already
// done returns before the depth test, so only the chain still on the stack counts.
constexpr int kMaxCompoundDepth = 32;

class Checker {
public:
    Checker(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    bool Run(FontLayout& out);

private:
    const unsigned char* data_;
    size_t size_;
    uint32_t numGlyphs_ = 0;
    Table glyf_, loca_;
    int locFormat_ = 0;
    std::vector<uint64_t> points_;  // expanded point count per glyph; 0 = not yet known
    std::vector<uint8_t> state_;    // 0 unvisited, 1 on the stack, 2 done

    Span All() const { return Span{data_, 0, size_}; }
    Table Find(const Span& dir, uint32_t fontStart, uint16_t count, const char* tag) const;
    bool CheckCmap(const Table& cmap);
    bool CheckSubtable(const Span& s, uint64_t at);
    bool CheckHmtx(const Table& hhea, const Table& hmtx);
    bool CheckGlyphs();
    bool GlyphSlot(uint32_t glyph, uint64_t& from, uint64_t& to) const;
    bool CheckGlyph(uint32_t glyph, int depth);
    bool CheckKern(const Table& kern);
    bool CheckGpos(const Table& gpos);
    bool CheckPairSubtable(const Span& s, uint64_t table);
    bool CheckCff(const Table& cff, FontLayout& out);
};

// Run has already proved that all count records lie in the file, so these reads need no test. For
// a font at 0, record 2 starts at 12 + 32 = 44, with its offset at 52 and its length at 56.
Table Checker::Find(const Span& all, uint32_t fontStart, uint16_t count, const char* tag) const {
    // The first record with the tag wins, as in stb_truetype.
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t rec = uint64_t(fontStart) + 12 + 16ull * i;
        if (std::memcmp(data_ + rec, tag, 4) == 0) {
            uint64_t offset = all.U32(rec + 8), length = all.U32(rec + 12);
            return Table{true, Span{data_, offset, offset + length}};
        }
    }
    return Table{};
}

// Fills out as it goes, so its fields mean nothing after a false return. The order follows the
// dependencies: header, record bounds, table lookup, glyph count, then the checks that use the
// count.
bool Checker::Run(FontLayout& out) {
    Span all = All();
    if (size_ < 12) return false;
    uint64_t fontStart = 0;
    if (std::memcmp(data_, "ttcf", 4) == 0) {
        if (!all.Has(0, 16)) return false;
        uint32_t version = all.U32(4);
        if (version != 0x00010000 && version != 0x00020000) return false;
        if (static_cast<int32_t>(all.U32(8)) < 1) return false;
        fontStart = all.U32(12);
        if (fontStart > 0x7FFFFFFF) return false;
    } else {
        static const char* kTags[] = {"\x31\0\0\0", "typ1", "OTTO", "\0\x01\0\0", "true"};
        bool known = false;
        for (const char* tag : kTags) known = known || std::memcmp(data_, tag, 4) == 0;
        if (!known) return false;
    }
    if (!all.Has(fontStart, 12)) return false;
    uint16_t count = all.U16(fontStart + 4);
    if (!all.Has(fontStart + 12, 16ull * count)) return false;
    // Records of tables that are not used here are checked too, so each span Find returns lies
    // inside the file.
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t rec = fontStart + 12 + 16ull * i;
        if (!all.Has(all.U32(rec + 8), all.U32(rec + 12))) return false;
    }
    out.fontStart = static_cast<int>(fontStart);
    const auto start = static_cast<uint32_t>(fontStart);
    Table cmap = Find(all, start, count, "cmap"), head = Find(all, start, count, "head");
    Table hhea = Find(all, start, count, "hhea"), hmtx = Find(all, start, count, "hmtx");
    Table maxp = Find(all, start, count, "maxp"), kern = Find(all, start, count, "kern");
    Table gpos = Find(all, start, count, "GPOS"), cff = Find(all, start, count, "CFF ");
    glyf_ = Find(all, start, count, "glyf");
    loca_ = Find(all, start, count, "loca");
    // stb_truetype treats an offset of 0 as a missing table.
    auto usable = [](const Table& t) { return t.present && t.span.begin != 0; };
    if (!usable(cmap) || !usable(head) || !usable(hhea) || !usable(hmtx)) return false;
    if (!head.span.Has(head.span.begin, 54) || !hhea.span.Has(hhea.span.begin, 36)) return false;
    if (usable(maxp)) {
        if (!maxp.span.Has(maxp.span.begin, 6)) return false;
        numGlyphs_ = maxp.span.U16(maxp.span.begin + 4);
    } else {
        // Without maxp stb_truetype assumes 0xFFFF glyphs, so hmtx and the outline tables then
        // have to cover that many.
        numGlyphs_ = 0xFFFF;
    }
    if (numGlyphs_ == 0) return false;
    out.numGlyphs = static_cast<int>(numGlyphs_);
    if (!CheckCmap(cmap) || !CheckHmtx(hhea, hmtx)) return false;
    if (usable(glyf_)) {
        if (!usable(loca_)) return false;
        // stb_truetype finds no outline for a format of 2 or more, so loca and glyf go unread and
        // need no walk.
        locFormat_ = head.span.U16(head.span.begin + 50);
        if (locFormat_ < 2 && !CheckGlyphs()) return false;
    } else {
        if (!usable(cff) || !CheckCff(cff, out)) return false;
    }
    // GPOS takes precedence as in stb_truetype, so a kern table next to a usable GPOS is not
    // examined.
    if (usable(gpos)) return CheckGpos(gpos);
    if (usable(kern)) return CheckKern(kern);
    return true;
}

// Picks the one encoding record that will serve lookups and checks only its subtable. With records
// (3,1) and (3,10) in that order, the second replaces the first. The offset sum is cut to 32 bits,
// and a result of 0 counts as no subtable.
bool Checker::CheckCmap(const Table& cmap) {
    const Span& s = cmap.span;
    if (!s.Has(s.begin, 4)) return false;
    uint16_t n = s.U16(s.begin + 2);
    if (!s.Has(s.begin + 4, 8ull * n)) return false;
    uint64_t chosen = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t rec = s.begin + 4 + 8ull * i;
        uint16_t platform = s.U16(rec), encoding = s.U16(rec + 2);
        // The last table stb_truetype understands wins.
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = (s.begin + s.U32(rec + 4)) & 0xFFFFFFFFu;
    }
    if (chosen == 0) return false;
    return CheckSubtable(s, chosen);
}

bool Checker::CheckSubtable(const Span& s, uint64_t at) {
    if (!s.Has(at, 2)) return false;
    uint16_t format = s.U16(at);
    if (format == 0) {
        if (!s.Has(at, 6)) return false;
        // The stored length includes the 6-byte header, so 262 leaves 256 one-byte entries.
        uint32_t bytes = s.U16(at + 2);
        return bytes <= 6 || s.Has(at + 6, bytes - 6);
    }
    if (format == 6) {
        if (!s.Has(at, 10)) return false;
        return s.Has(at + 10, 2ull * s.U16(at + 8));
    }
    if (format == 12 || format == 13) {
        if (!s.Has(at, 16)) return false;
        return s.Has(at + 16, 12ull * s.U32(at + 12));
    }
    if (format != 4) return false;
    if (!s.Has(at, 14)) return false;
    const uint32_t segcount = s.U16(at + 6) >> 1;
    const uint32_t searchRange0 = s.U16(at + 8) >> 1;
    const uint32_t entrySelector = s.U16(at + 10);
    const uint32_t rangeShift = s.U16(at + 12) >> 1;
    if (entrySelector > 16) return false;
    const uint64_t endCount = at + 14;
    // Usual headers: every read of the binary search stays inside the end codes, whatever
    // the code point, so only the segments' own reads need checking.
    if (segcount > 0 && s.Has(at + 16, 8ull * segcount)) {
        // The worst case is a search that steps right at every test. With 4 segments the usual
        // header gives searchRange0 4, entrySelector 2 and rangeShift 0, so farthest is endCount -
        // 2 + 4 + 2 = endCount + 4, the last of the four end codes. A header that could get
        // further falls through to the full simulation.
        uint64_t farthest = endCount - 2 + rangeShift * 2ull;
        for (uint32_t e = 1; e <= entrySelector; ++e) farthest += (searchRange0 >> e) * 2ull;
        if (rangeShift * 2ull + 2 <= 2ull * segcount && farthest + 2 <= endCount + 2ull * segcount) {
            // A search that runs off the last end code lands one item past the arrays.
            for (uint64_t item = 0; item <= segcount; ++item) {
                // For item == segcount, last is the padding word after the end codes and start is
                // the first delta. The range test above covers both, but not offsetAt, which gets
                // its own.
                const uint32_t start = s.U16(at + 16 + segcount * 2ull + 2 * item), last = s.U16(endCount + 2 * item);
                const uint64_t offsetAt = at + 16 + segcount * 6ull + 2 * item;
                if (start > last) continue;
                if (!s.Has(offsetAt, 2) || !s.Has(offsetAt - segcount * 2ull, 2)) return false;
                const uint32_t offset = s.U16(offsetAt);
                // The glyph array is addressed from the offset word's own position, two bytes per
                // code point past start. For start 65, last 90 and offset 20 the furthest read is
                // at offsetAt + 20 + 50.
                if (offset != 0 && !s.Has(offset + 2ull * (last - start) + offsetAt, 2)) return false;
            }
            return true;
        }
    }
    // Marks segments whose furthest read is already tested; item is masked to 16 bits, so 0x10000
    // entries suffice.
    std::vector<bool> seen(0x10000, false);
    // The binary search's reads depend on the code point: run the lookup of every code
    // point of the plane with checked reads (it is cheap) instead of trusting the header.
    for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
        uint64_t search = endCount;
        if (!s.Has(search + rangeShift * 2ull, 2)) return false;
        if (cp >= s.U16(search + rangeShift * 2ull)) search += rangeShift * 2ull;
        search -= 2;
        uint32_t range = searchRange0;
        for (uint32_t e = entrySelector; e; --e) {
            range >>= 1;
            if (!s.Has(search + range * 2ull, 2)) return false;
            if (cp > s.U16(search + range * 2ull)) search += range * 2ull;
        }
        search += 2;
        const uint64_t item = ((search - endCount) >> 1) & 0xFFFF;
        const uint64_t startAt = at + 14 + segcount * 2ull + 2 + 2 * item;
        const uint64_t lastAt = endCount + 2 * item;
        if (!s.Has(startAt, 2) || !s.Has(lastAt, 2)) return false;
        const uint32_t start = s.U16(startAt), last = s.U16(lastAt);
        if (cp < start || cp > last) continue;
        const uint64_t offsetAt = at + 14 + segcount * 6ull + 2 + 2 * item;
        if (!s.Has(offsetAt, 2)) return false;
        const uint32_t offset = s.U16(offsetAt);
        if (offset == 0) {
            if (!s.Has(at + 14 + segcount * 4ull + 2 + 2 * item, 2)) return false;
            continue;
        }
        // Whatever code point of the segment lands here reads no further than its last one.
        if (seen[item]) continue;
        seen[item] = true;
        if (!s.Has(offset + 2ull * (last - start) + offsetAt, 2)) return false;
    }
    return true;
}

// A long metric takes 4 bytes and each glyph beyond them 2: 5 glyphs with 2 long metrics need 8 +
// 6 = 14. Zero is refused because later glyphs reuse the last long advance, which would then lie
// before the table.
bool Checker::CheckHmtx(const Table& hhea, const Table& hmtx) {
    uint32_t longMetrics = hhea.span.U16(hhea.span.begin + 34);
    if (longMetrics == 0) return false;
    uint64_t need = 4ull * longMetrics;
    if (numGlyphs_ > longMetrics) need += 2ull * (numGlyphs_ - longMetrics);
    return hmtx.span.Has(hmtx.span.begin, need);
}

// A glyph runs from its own loca entry to the next one, and equal entries mean an empty glyph. The
// loca reads are unchecked because CheckGlyphs first tests for numGlyphs_ + 1 entries.
bool Checker::GlyphSlot(uint32_t glyph, uint64_t& from, uint64_t& to) const {
    const Span& l = loca_.span;
    if (locFormat_ == 0) {
        from = 2ull * l.U16(l.begin + glyph * 2ull);
        to = 2ull * l.U16(l.begin + glyph * 2ull + 2);
    } else {
        from = l.U32(l.begin + glyph * 4ull);
        to = l.U32(l.begin + glyph * 4ull + 4);
    }
    return from <= to && glyf_.span.Has(glyf_.span.begin + from, to - from);
}

bool Checker::CheckGlyphs() {
    if (!loca_.span.Has(loca_.span.begin, (locFormat_ == 0 ? 2ull : 4ull) * (numGlyphs_ + 1ull))) return false;
    points_.assign(numGlyphs_, 0);
    state_.assign(numGlyphs_, 0);
    for (uint32_t g = 0; g < numGlyphs_; ++g) {
        if (!CheckGlyph(g, 0)) return false;
    }
    return true;
}

// Walks one outline depth first through its components. state_ moves from 1 to 2 once points_ is
// filled, so a shared component is walked once, and one met while still at 1 is a cycle. After a
// failure it stays at 1, as the whole check ends there.
bool Checker::CheckGlyph(uint32_t glyph, int depth) {
    if (glyph >= numGlyphs_) return true;  // stb_truetype draws nothing for it
    if (state_[glyph] == 2) return true;
    if (state_[glyph] == 1 || depth > kMaxCompoundDepth) return false;  // a cycle or a runaway tree
    uint64_t from = 0, to = 0;
    if (!GlyphSlot(glyph, from, to)) return false;
    state_[glyph] = 1;
    uint64_t points = 0;
    if (from != to) {
        Span g{data_, glyf_.span.begin + from, glyf_.span.begin + to};
        const uint64_t at = g.begin;
        if (!g.Has(at, 10)) return false;
        const auto contours = static_cast<int16_t>(g.U16(at));
        if (contours > 0) {
            if (!g.Has(at + 10, 2ull * contours + 2)) return false;
            uint32_t previous = 0;
            for (int j = 0; j < contours; ++j) {
                uint32_t end = g.U16(at + 10 + 2ull * j);
                // End points must rise strictly: the last one then gives the number of points, and
                // no contour is empty.
                if (j > 0 && end <= previous) return false;
                previous = end;
            }
            const uint32_t n = previous + 1;
            const uint64_t ins = g.U16(at + 10 + 2ull * contours);
            uint64_t p = at + 12 + 2ull * contours + ins;
            std::vector<uint8_t> flags(n);
            uint8_t flag = 0, repeat = 0;
            for (uint32_t i = 0; i < n; ++i) {
                if (repeat == 0) {
                    if (!g.Has(p, 1)) return false;
                    flag = data_[p++];
                    if (flag & 8) {
                        if (!g.Has(p, 1)) return false;
                        // This byte counts the further points that share the flag: 0x09 followed
                        // by 3 describes four points in two bytes.
                        repeat = data_[p++];
                    }
                } else {
                    --repeat;
                }
                flags[i] = flag;
            }
            uint64_t coords = 0;
            for (uint8_t f : flags) {
                // Bits 2 and 16 decide x, bits 4 and 32 decide y: 1 byte when short, 0 when
                // repeated, otherwise 2. Flag 0x01 needs 4 bytes and 0x31 none. The x and y arrays
                // are adjacent, so one total is enough.
                coords += (f & 2) ? 1 : (f & 16) ? 0 : 2;
                coords += (f & 4) ? 1 : (f & 32) ? 0 : 2;
            }
            if (!g.Has(p, coords)) return false;
            // A last contour of one off-curve point makes stb_truetype read one point past
            // its outline buffer.
            const uint32_t lastStart = contours == 1 ? 0 : g.U16(at + 10 + 2ull * (contours - 2)) + 1u;
            // lastStart is the first point of the last contour. With contours ending at 3 and 4 it
            // is 4 and n is 5, so that contour is a single point and needs its on-curve bit.
            if (lastStart == n - 1 && !(flags[n - 1] & 1)) return false;
            points = n + 2ull * contours;
        } else if (contours < 0) {
            uint64_t p = at + 10;
            bool more = true;
            int components = 0;
            while (more) {
                if (!g.Has(p, 4) || ++components > 1024) return false;
                const uint16_t f = g.U16(p), child = g.U16(p + 2);
                p += 4;
                uint64_t skip = 0;
                // Bit 2 brings two arguments, words with bit 1 and bytes without. At most one
                // transform follows: one scale, two scales or a matrix.
                if (f & 2) skip += (f & 1) ? 4 : 2;
                if (f & 8) skip += 2;
                else if (f & 0x40) skip += 4;
                else if (f & 0x80) skip += 8;
                if (!g.Has(p, skip)) return false;
                p += skip;
                if (!CheckGlyph(child, depth + 1)) return false;
                if (child < numGlyphs_) points += points_[child];
                // Totals multiply through nesting: from a base of 6, compounds that each use the
                // previous one twice reach 786432 after 17 levels and 1572864, over the limit,
                // after 18.
                if (points > kMaxOutlinePoints) return false;
                more = (f & 0x20) != 0;
            }
        }
    }
    if (points > kMaxOutlinePoints) return false;
    points_[glyph] = points;
    state_[glyph] = 2;
    return true;
}

// Only the first subtable counts, and only when its coverage word is 1; stb_truetype takes no
// kerning from another kind. Pairs start at 18 with 6 bytes each, so 3 pairs need 36 bytes.
bool Checker::CheckKern(const Table& kern) {
    const Span& s = kern.span;
    const uint64_t at = s.begin;
    if (!s.Has(at, 4)) return false;
    if (s.U16(at + 2) < 1) return true;
    if (!s.Has(at, 10)) return false;
    if (s.U16(at + 8) != 1) return true;
    if (!s.Has(at, 12)) return false;
    return s.Has(at + 18, 6ull * s.U16(at + 10));
}

// Largest coverage index a coverage table can give, or -1 when it can give none; false
// when a read the lookup makes leaves the table.
bool CoverageLimit(const Span& s, uint64_t at, int64_t& limit) {
    limit = -1;
    if (!s.Has(at, 2)) return false;
    uint16_t format = s.U16(at);
    if (format == 1) {
        if (!s.Has(at, 4)) return false;
        uint32_t n = s.U16(at + 2);
        if (!s.Has(at + 4, 2ull * n)) return false;
        limit = int64_t(n) - 1;
    } else if (format == 2) {
        if (!s.Has(at, 4)) return false;
        uint32_t n = s.U16(at + 2);
        if (!s.Has(at + 4, 6ull * n)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t r = at + 4 + 6ull * i;
            int64_t first = s.U16(r), last = s.U16(r + 2), startIndex = s.U16(r + 4);
            // A range with first 10, last 14 and startIndex 3 reaches index 7. A reversed range
            // matches no glyph.
            if (last >= first) limit = std::max(limit, startIndex + last - first);
        }
    }
    return true;
}

// Format 1 holds a 2-byte class per glyph, format 2 holds 6-byte ranges. Another format passes,
// since nothing beyond its format word is read.
bool ClassDefOk(const Span& s, uint64_t at) {
    if (!s.Has(at, 2)) return false;
    uint16_t format = s.U16(at);
    if (format == 1) return s.Has(at, 6) && s.Has(at + 6, 2ull * s.U16(at + 4));
    if (format == 2) return s.Has(at, 4) && s.Has(at + 4, 6ull * s.U16(at + 2));
    return true;
}

// Follows the lookup in its own order. Each early true marks a point where it gives up and reads
// no more: nothing covered, an unknown format, or value formats other than 4 for the first glyph
// and 0 for the second.
bool Checker::CheckPairSubtable(const Span& s, uint64_t table) {
    if (!s.Has(table, 4)) return false;
    const uint16_t posFormat = s.U16(table);
    int64_t coverage = -1;
    if (!CoverageLimit(s, table + s.U16(table + 2), coverage)) return false;
    if (coverage < 0) return true;
    if (posFormat != 1 && posFormat != 2) return true;
    if (!s.Has(table, 8)) return false;
    if (s.U16(table + 4) != 4 || s.U16(table + 6) != 0) return true;
    if (posFormat == 1) {
        if (!s.Has(table, 10)) return false;
        const uint32_t pairSets = s.U16(table + 8);
        // A set offset is read for each index up to coverage, even past pairSets, so coverage and
        // not pairSets measures the array.
        if (!s.Has(table + 10, 2ull * (uint64_t(coverage) + 1))) return false;
        for (int64_t i = 0; i <= coverage; ++i) {
            uint64_t set = table + s.U16(table + 10 + 2 * uint64_t(i));
            if (!s.Has(set, 2)) return false;
            if (i < pairSets && !s.Has(set + 2, 4ull * s.U16(set))) return false;
        }
        return true;
    }
    if (!s.Has(table, 16)) return false;
    if (!ClassDefOk(s, table + s.U16(table + 8)) || !ClassDefOk(s, table + s.U16(table + 10))) return false;
    // One 2-byte value per pair of classes: 3 by 5 classes need 30 bytes. 2ull keeps the product
    // in 64 bits.
    return s.Has(table + 16, 2ull * s.U16(table + 12) * s.U16(table + 14));
}

// Offsets are relative to their parent: the lookup list to the table, a lookup to the list, a
// subtable to its lookup. Only version 1.0 and lookups of type 2, pair adjustment, are followed.
bool Checker::CheckGpos(const Table& gpos) {
    const Span& s = gpos.span;
    const uint64_t at = s.begin;
    if (!s.Has(at, 4)) return false;
    if (s.U16(at) != 1 || s.U16(at + 2) != 0) return true;
    if (!s.Has(at, 10)) return false;
    const uint64_t list = at + s.U16(at + 8);
    if (!s.Has(list, 2)) return false;
    const uint32_t lookups = s.U16(list);
    if (!s.Has(list + 2, 2ull * lookups)) return false;
    for (uint32_t i = 0; i < lookups; ++i) {
        const uint64_t lookup = list + s.U16(list + 2 + 2ull * i);
        if (!s.Has(lookup, 6)) return false;
        if (s.U16(lookup) != 2) continue;
        const uint32_t subtables = s.U16(lookup + 4);
        if (!s.Has(lookup + 6, 2ull * subtables)) return false;
        for (uint32_t k = 0; k < subtables; ++k) {
            if (!CheckPairSubtable(s, lookup + s.U16(lookup + 6 + 2ull * k))) return false;
        }
    }
    return true;
}

// A bounded copy of stb_truetype's CFF cursor: instead of clamping, any step past the
// table marks the font bad.
struct CffBuf {
    const unsigned char* data = nullptr;
    int64_t size = 0, cursor = 0;
    // Shared by the copies and ranges made from one buffer, so a failure in a small range condemns
    // the whole table.
    bool* bad = nullptr;

    void Fail() const { *bad = true; }
    int Get8() {
        if (cursor >= size) { Fail(); return 0; }
        return data[cursor++];
    }
    // Gives 0 at the end without failing, which ends the operand loop in DictGet because 0 is
    // below 28.
    int Peek8() const { return cursor >= size ? 0 : data[cursor]; }
    void Seek(int64_t o) {
        if (o < 0 || o > size) { Fail(); cursor = size; return; }
        cursor = o;
    }
    void Skip(int64_t o) { Seek(cursor + o); }
    uint32_t Get(int n) {
        if (n < 1 || n > 4) { Fail(); return 0; }
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | uint32_t(Get8());
        return v;
    }
    CffBuf Range(int64_t o, int64_t s) const {
        CffBuf r{nullptr, 0, 0, bad};
        if (o < 0 || s < 0 || o > size || s > size - o) { Fail(); return r; }
        r.data = data + o;
        r.size = s;
        return r;
    }
    // Measures the index at the cursor and leaves the cursor behind it. A 2-byte count, the offset
    // size and count + 1 offsets precede the data, and offsets count from the byte before the
    // data, hence last - 1. Two elements with one-byte offsets 1, 4, 9 take 2 + 1 + 3 + 8 = 14
    // bytes. An empty index is its count alone.
    CffBuf Index() {
        int64_t start = cursor;
        uint32_t count = Get(2);
        if (count) {
            int offsize = Get8();
            if (offsize < 1 || offsize > 4) { Fail(); return CffBuf{nullptr, 0, 0, bad}; }
            const int64_t offsets = cursor;
            Skip(int64_t(offsize) * count);
            const int64_t last = Get(offsize);
            Skip(last - 1);
            // The loop below reads data directly, which is allowed only once the skips have stayed
            // in the buffer.
            if (*bad) return CffBuf{nullptr, 0, 0, bad};
            // Element offsets beyond the index's data would overflow stb_truetype's arithmetic.
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = 0;
                for (int k = 0; k < offsize; ++k) v = v << 8 | data[offsets + int64_t(i) * offsize + k];
                if (v < 1 || v > last) { Fail(); return CffBuf{nullptr, 0, 0, bad}; }
            }
        }
        return Range(start, cursor - start);
    }
    uint32_t Count() {
        Seek(0);
        return Get(2);
    }
    // Works on a copy, so the index keeps its cursor. For one-byte offsets 1, 4, 9, element 1
    // starts at 2 + 3 + 4 = 9 and has 5 bytes. Offsets that go down make the length negative, and
    // Range refuses it.
    CffBuf Element(uint32_t i) const {
        CffBuf b = *this;
        b.Seek(0);
        uint32_t count = b.Get(2);
        int offsize = b.Get8();
        if (i >= count || offsize < 1 || offsize > 4) { Fail(); return CffBuf{nullptr, 0, 0, bad}; }
        b.Skip(int64_t(i) * offsize);
        int64_t from = b.Get(offsize), to = b.Get(offsize);
        return b.Range(2 + int64_t(count + 1) * offsize + from, to - from);
    }
    // A single byte holds small values, with 139 as 0; of the two-byte forms, 247 0 is 108 and 251
    // 0 is -108. Negative results wrap to large unsigned ones, which fail when used as an offset.
    uint32_t Int() {
        int b0 = Get8();
        if (b0 >= 32 && b0 <= 246) return uint32_t(b0 - 139);
        if (b0 >= 247 && b0 <= 250) return uint32_t((b0 - 247) * 256 + Get8() + 108);
        if (b0 >= 251 && b0 <= 254) return uint32_t(-(b0 - 251) * 256 - Get8() - 108);
        if (b0 == 28) return Get(2);
        if (b0 == 29) return Get(4);
        Fail();
        return 0;
    }
    void SkipOperand() {
        if (Peek8() == 30) {
            Skip(1);
            while (cursor < size) {
                int v = Get8();
                if ((v & 0xF) == 0xF || (v >> 4) == 0xF) break;
            }
        } else {
            Int();
        }
    }
    // Operands precede their operator, so their range is known only when the operator turns up.
    // Operators led by 12 become 0x100 plus the second byte. A missing key is no failure and gives
    // an empty range.
    CffBuf DictGet(int key) {
        Seek(0);
        while (cursor < size && !*bad) {
            int64_t start = cursor;
            while (Peek8() >= 28 && !*bad) SkipOperand();
            int64_t end = cursor;
            int op = Get8();
            if (op == 12) op = Get8() | 0x100;
            if (op == key) return Range(start, end - start);
        }
        return CffBuf{data, 0, 0, bad};
    }
    // Entries without an operand keep the caller's value, which is how the defaults in CheckCff
    // survive a missing key.
    void DictInts(int key, int n, uint32_t* out) {
        CffBuf operands = DictGet(key);
        for (int i = 0; i < n && operands.cursor < operands.size && !*bad; ++i) out[i] = operands.Int();
    }
};

// Operator 18 gives the private dictionary's size, then its offset; operator 19 inside it gives
// the local subroutines, counted from that dictionary's start. A zero in any of these means there
// are none to check.
bool SubrsOk(const CffBuf& cff, CffBuf dict) {
    uint32_t loc[2] = {0, 0}, subrs = 0;
    dict.DictInts(18, 2, loc);
    if (!loc[1] || !loc[0]) return !*cff.bad;
    CffBuf priv = cff.Range(loc[1], loc[0]);
    if (*cff.bad) return false;
    priv.DictInts(19, 1, &subrs);
    if (!subrs) return !*cff.bad;
    CffBuf b = cff;
    b.Seek(int64_t(loc[1]) + subrs);
    b.Index();
    return !*cff.bad;
}

bool Checker::CheckCff(const Table& cff, FontLayout& out) {
    bool bad = false;
    const int64_t length = int64_t(cff.span.end - cff.span.begin);
    if (length >= 0x40000000) return false;
    CffBuf table{data_ + cff.span.begin, length, 0, &bad};
    CffBuf b = table;
    b.Skip(2);
    // Byte 2 is the header's size, where the first index begins. The indexes are found only by
    // walking over the one before: names, top dictionaries, strings, global subroutines.
    b.Seek(b.Get8());
    b.Index();
    CffBuf topIndex = b.Index();
    if (bad) return false;
    CffBuf top = topIndex.Element(0);
    b.Index();
    CffBuf gsubrs = b.Index();
    uint32_t charstrings = 0, cstype = 2, fdarray = 0, fdselect = 0;
    top.DictInts(17, 1, &charstrings);
    top.DictInts(0x100 | 6, 1, &cstype);
    top.DictInts(0x100 | 36, 1, &fdarray);
    top.DictInts(0x100 | 37, 1, &fdselect);
    if (bad || !SubrsOk(b, top)) return false;
    if (cstype != 2 || charstrings == 0) return false;
    if (fdarray) {
        if (!fdselect) return false;
        b.Seek(fdarray);
        CffBuf dicts = b.Index();
        if (bad) return false;
        const uint32_t dictCount = dicts.Count();
        for (uint32_t i = 0; i < dictCount; ++i) {
            if (!SubrsOk(table, dicts.Element(i))) return false;
        }
        // Every glyph must name a font dictionary that exists.
        CffBuf sel = b.Range(fdselect, length - int64_t(fdselect));
        if (bad) return false;
        int format = sel.Get8();
        if (format == 0) {
            // One byte per glyph follows the format byte; Range proves them present before
            // sel.data is read directly.
            if (!sel.Range(1, numGlyphs_).data && numGlyphs_) return false;
            for (uint32_t g = 0; g < numGlyphs_; ++g) {
                if (uint32_t(sel.data[1 + g]) >= dictCount) return false;
            }
        } else if (format == 3) {
            uint32_t ranges = sel.Get(2);
            uint32_t first = sel.Get(2);
            if (first != 0) return false;
            uint32_t covered = 0;
            for (uint32_t i = 0; i < ranges && !bad; ++i) {
                uint32_t fd = uint32_t(sel.Get8()), end = sel.Get(2);
                // Only glyphs beyond covered are new, and they have to name an existing
                // dictionary. Ranges ending at 5 and 9 cover glyphs 0 to 8, so a font of 10 glyphs
                // is refused below.
                if (end > covered) {
                    if (fd >= dictCount) return false;
                    if (end < first) return false;
                    covered = end;
                }
                first = end;
            }
            if (bad || covered < numGlyphs_) return false;
        } else {
            return false;
        }
        out.fdselectSize = static_cast<int>(length - int64_t(fdselect));
    }
    b.Seek(charstrings);
    CffBuf strings = b.Index();
    if (bad) return false;
    if (strings.Count() < numGlyphs_) return false;
    (void)gsubrs;
    out.cffSize = static_cast<int>(length);
    return !bad;
}

}  // namespace

// The size limit keeps offsets within an int. The layout is reset first and should be read only
// after a true return.
bool CheckFontLayout(const unsigned char* data, size_t size, FontLayout& layout) {
    layout = FontLayout{};
    if (!data || size < 12 || size >= 0x7FFFFFFF) return false;
    return Checker(data, size).Run(layout);
}

}  // namespace Vorn::Canvas2D
