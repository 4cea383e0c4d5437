#pragma once
// A paragraph laid out into lines: bidirectional levels (FriBidi), runs shaped with HarfBuzz,
// greedy line breaking at a maximum width, and hit tests from the cluster map. Coordinates are
// those of the layout box: x from its left edge, y from its top; right-to-left paragraphs are
// aligned to the box's right edge.
#include "Engine/Text/FontFaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vorn::Text {

struct InlineBox {
    int position = 0;  // UTF-16 index of the one unit it replaces
    float width = 0, height = 0;  // the baseline lies at 0.8 of the height
};

struct LayoutParams {
    float fontSize = 16;
    float maxWidth = 16384;  // the layout box's width
    bool wrap = false;
    bool rightToLeft = false;  // reading direction of every paragraph
    bool ligatures = true;     // false switches "liga" and "clig" off
    std::vector<FontChoice> fonts;  // fallback order; the first face sets empty lines' metrics
    std::vector<InlineBox> boxes;   // sorted by position
};

struct HitTestMetrics {
    float pointX = 0, pointY = 0;  // the caret
    int textPosition = 0, length = 0;
    float left = 0, top = 0, width = 0, height = 0;  // the hit character's cell
    bool isText = true;  // false for an inline box
};

struct PointHit {
    int textPosition = 0, length = 0;
    bool isTrailingHit = false;
    bool isInside = false;
};

struct RangeRect {
    float left = 0, top = 0, width = 0, height = 0;
};

// The caret stops of a cluster (its grapheme starts). Most clusters hold one, so up to three
// sit inside it and any more in the layout's shared array: a cluster stays a plain value, made
// and dropped without touching the heap, and a layout makes one per character.
struct StopList {
    static constexpr int kInline = 3;
    int inlineStops[kInline] = {};
    int count = 0;
    int overflow = 0;  // where the stops past the third begin in the layout's shared array
    size_t size() const { return static_cast<size_t>(count); }
    bool empty() const { return count == 0; }
};

struct PlacedGlyph {
    uint32_t glyph = 0;
    int font = 0;      // index into LayoutParams::fonts
    float x = 0, y = 0;  // pen position on the baseline
};

// The bidirectional levels of one paragraph's code points as the layout resolves them (FriBidi,
// rules X1 to I2 and L1); characters flagged in `objects` are classed like U+FFFC. A failure
// leaves every level at the paragraph's.
void ResolveLevels(const uint32_t* cps, int count, const char* objects, bool rightToLeft, uint8_t* levels);
// Asks for the cache lines of [data, data + bytes) ahead of writing them.
void PrefetchForWrite(const void* data, size_t bytes);
// Rule L2: order[i] becomes the logical index shown i-th from the left.
void VisualOrder(const uint8_t* levels, int count, int* order);

class LineLayout {
public:
    // Throws "Unicode text layout failed (N)" when the text libraries fail.
    LineLayout(const std::u16string& text, const LayoutParams& params);
    // Lays out another text in this object, reusing its storage.
    void Reset(const std::u16string& text, const LayoutParams& params);

    // Asks for the storage a layout of about `length` units writes, ahead of a Reset: a kept
    // layout reused for new text has usually left the processor's caches.
    void Prefetch(size_t length) const;

    // Extents of the laid-out lines inside the box.
    float Left() const { return left_; }
    float Top() const { return 0; }
    float Width() const { return width_; }  // trailing white space of the last line included
    float Height() const { return height_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    int ClusterCount() const { return static_cast<int>(clusters_.size()); }

    HitTestMetrics HitTestTextPosition(int position, bool trailing) const;
    PointHit HitTestPoint(float x, float y) const;
    std::vector<RangeRect> HitTestTextRange(int position, int length) const;

    const std::vector<PlacedGlyph>& Glyphs() const { return placed_; }
    const LayoutParams& Params() const { return params_; }

private:
    struct Glyph {
        uint32_t id;
        int font;
        float advance, dx, dy;
    };
    struct Cluster {
        int start = 0, length = 0;
        int firstGlyph = 0, glyphCount = 0;
        float advance = 0;
        float x = 0;  // left edge in the box
        uint8_t level = 0;
        bool whitespace = false;
        bool breakAfter = false;
        bool box = false;
        int line = 0;
        StopList stops;  // caret positions inside (grapheme starts), the first is `start`
    };
    struct Line {
        int firstCluster = 0, clusterCount = 0;
        int start = 0, length = 0;
        float top = 0, height = 0, baseline = 0;
        float originX = 0;  // left edge of the visual run of clusters
        float measuredLeft = 0, measuredWidth = 0;  // without the white space a wrap left hanging
        bool rtl = false;
        int firstVisual = 0;  // its cluster indices left to right start here in visual_
    };

    void LayoutParagraph(int start, int end, int separatorEnd);
    // unitFlags: per unit of the paragraph, kWhite for white space, kStop where a caret stop may begin.
    void ShapeRun(const std::u16string& para, int paraStart, int runStart, int runEnd, int font, int level,
                  uint32_t script, const uint8_t* unitFlags);
    void AddSeparator(int start, int end);
    void AddLine(int firstCluster, int endCluster, bool paragraphEnd, int textStart, int textEnd);
    int ClusterAt(int position) const;
    int StopAt(const Cluster& c, int k) const {
        return k < StopList::kInline ? c.stops.inlineStops[k] : extraStops_[static_cast<size_t>(c.stops.overflow + k - StopList::kInline)];
    }
    // Stops are added to the cluster being built, the newest one, so its extra ones lie together.
    void AddStop(Cluster& c, int position) {
        if (c.stops.count < StopList::kInline)
            c.stops.inlineStops[c.stops.count++] = position;
        else
            AddExtraStop(c, position);
    }
    void AddExtraStop(Cluster& c, int position);
    float StopX(const Cluster& c, int stop) const;  // caret x of a stop index (0..stops.size())

    std::u16string text_;
    LayoutParams params_;
    std::vector<Glyph> glyphs_;
    std::vector<Cluster> clusters_;
    std::vector<Line> lines_;
    std::vector<int> visual_;  // every line's clusters in visual order, one line after another
    std::vector<int> extraStops_;
    std::vector<PlacedGlyph> placed_;
    float left_ = 0, width_ = 0, height_ = 0;
};

}  // namespace Vorn::Text
