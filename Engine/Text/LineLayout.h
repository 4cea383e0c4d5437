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
    // What a layout keeps of a cluster, for the hit tests: 32 bytes, so that a reused layout's
    // clusters fill few cache lines. Its glyphs and break opportunity live only while it is laid out.
    struct Cluster {
        int start = 0, length = 0;
        float advance = 0;
        float x = 0;  // left edge in the box
        int line = 0;
        // Caret stops inside (grapheme starts): the first is `start`, any more lie in extraStops_
        // from `overflow` on.
        int stopCount = 0;
        int overflow = 0;
        uint8_t level = 0;
        bool whitespace = false;
        bool box = false;
    };
    static_assert(sizeof(Cluster) <= 32);
    struct Line {
        int firstCluster = 0, clusterCount = 0;
        int start = 0, length = 0;
        float top = 0, height = 0, baseline = 0;
        float originX = 0;  // left edge of the visual run of clusters
        float measuredLeft = 0, measuredWidth = 0;  // without the white space a wrap left hanging
        bool rtl = false;
        int firstVisual = 0;  // its cluster indices left to right start here in visual_
    };

    void LayoutParagraph(const std::u16string& text, int start, int end, int separatorEnd);
    // unitFlags: per unit of the paragraph, kWhite for white space, kStop where a caret stop may begin.
    void ShapeRun(const std::u16string& para, int paraStart, int runStart, int runEnd, int font, int level,
                  uint32_t script, const uint8_t* unitFlags);
    void AddSeparator(int start, int end);
    void AddLine(int firstCluster, int endCluster, bool paragraphEnd, int textStart, int textEnd);
    int ClusterAt(int position) const;
    int StopAt(const Cluster& c, int k) const {
        return k == 0 ? c.start : extraStops_[static_cast<size_t>(c.overflow + k - 1)];
    }
    float StopX(const Cluster& c, int stop) const;  // caret x of a stop index (0..stopCount)

    int length_ = 0;  // of the text
    LayoutParams params_;
    std::vector<Cluster> clusters_;
    std::vector<Line> lines_;
    std::vector<int> visual_;  // every line's clusters in visual order, one line after another
    std::vector<int> extraStops_;  // caret stops past the first of each cluster
    std::vector<PlacedGlyph> placed_;
    float left_ = 0, width_ = 0, height_ = 0;
};

}  // namespace Vorn::Text
