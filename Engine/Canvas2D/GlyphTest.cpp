// Glyph rasterising, dilation, the atlas, the worker thread and text layout (no GL).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <thread>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Canvas2D;

namespace {

// Most text checks here depend on this exact font. LoadFont throws when the file can't be opened,
// so on a machine without it those tests fail and are not skipped.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Builds a solid bitmap without a font, so the packing tests choose their own sizes. The key
// varies with id alone, so two blocks with the same id name the same atlas entry whatever their
// dimensions. A zero width or height gives an empty pixel vector.
GlyphBitmap Block(int id, int width, int height, uint8_t value = 200) {
    GlyphBitmap b;
    b.key = {0, id, 64, 0, 0};
    b.width = width;
    b.height = height;
    b.pixels.assign(static_cast<size_t>(width) * height, value);
    return b;
}

// Lights one pixel in an otherwise empty square and dilates it, so each result pixel shows the
// falloff at its own distance from (cx, cy).
std::vector<uint8_t> Dilated(int size, int cx, int cy, uint8_t value, double radius) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size, 0);
    px[static_cast<size_t>(cy) * size + cx] = value;
    DilateCoverage(px, size, size, radius);
    return px;
}

// Waits for the worker to hand back at least count bitmaps.
bool WaitForDone(Context& c, size_t count) {
    // Polls up to 500 times with a 10 ms sleep, so a stuck worker makes the test fail after about
    // five seconds instead of hanging it.
    for (int i = 0; i < 500; ++i) {
        {
            // The lock's scope ends before the sleep. Holding it across the sleep would keep the
            // worker from handing over the very bitmap being waited for.
            std::lock_guard<std::mutex> lock(c.glyphMutex);
            if (c.glyphDone.size() >= count) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives each text test a fresh Context with the font at index 0 and an opaque white fill. Tests
// inspect the vertices and atlas entries that drawing leaves behind, so nothing needs a GL
// context.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.LoadFont(kSans);
        canvas.fillStyle = Paint::Solid(Rgba(255, 255, 255, 1));
    }
    // Glyph quads pushed so far: top-left corner and size of each.
    struct Quad {
        float x, y, w, h;
    };
    // Reads four vertices as one quad, taking the first as the top-left corner and the third as
    // the opposite one. Any shape pushed besides glyphs would be read as a quad too, so tests
    // clear the vertices between steps.
    std::vector<Quad> Quads() const {
        std::vector<Quad> q;
        for (size_t i = 0; i + 3 < canvas.vertices.size(); i += 4) {
            const Vertex &a = canvas.vertices[i], &c = canvas.vertices[i + 2];
            q.push_back({a.pos[0], a.pos[1], c.pos[0] - a.pos[0], c.pos[1] - a.pos[1]});
        }
        return q;
    }
    // Looks up the entry that drawing should have made and never creates it. A miss is recorded as
    // a test failure and yields a zero entry, so the calling test can run on. Size and dilation
    // are in raster pixels, and a different phase is a different entry.
    const AtlasEntry& EntryFor(char ch, double size, int subpixel, double dilation = 0) {
        int g = canvas.fonts[0]->GlyphIndex(static_cast<uint32_t>(ch));
        auto it = canvas.atlasEntries.find(MakeGlyphKey(0, g, size, subpixel, dilation));
        EXPECT_NE(it, canvas.atlasEntries.end()) << ch << " " << size << " " << subpixel;
        // Static because a reference to it is returned and must outlive the call.
        static AtlasEntry none;
        return it == canvas.atlasEntries.end() ? none : it->second;
    }
    Context canvas;
};

}  // namespace

// Each output is the minimum over j of f[j] + (i − j)². For {2, 0, 5} the first sample is min(2, 0
// + 1, 5 + 4) = 1, so a neighbour can beat a sample's own value. 1e20 marks a sample without a
// source, far above any squared distance in these lines.
TEST(Dilation, DistanceTransformValues) {
    struct Case {
        std::vector<double> f, d;
    } cases[] = {
        {{0, 1e20, 1e20}, {0, 1, 4}},
        {{1e20, 0, 1e20}, {1, 0, 1}},
        {{0, 1e20, 1e20, 1e20, 0}, {0, 1, 4, 1, 0}},
        {{7}, {7}},
        {{2, 0, 5}, {1, 0, 1}},
    };
    for (const Case& k : cases) {
        int n = static_cast<int>(k.f.size());
        std::vector<double> d(n);
        std::vector<int> v(n);
        // The caller supplies the scratch space. An envelope of n parabolas has n + 1 boundaries
        // with both ends counted, so z is one longer than v.
        std::vector<double> z(n + 1);
        DistanceTransform1D(k.f.data(), n, d.data(), v.data(), z.data());
        EXPECT_EQ(d, k.d);
    }
}

// The expected values follow value × clamp(radius + 0.5 − distance, 0, 1), rounded. With radius 1
// the diagonal neighbour lies 1.414 away: 1.5 − 1.414 = 0.086, times 255 gives 22. With radius 4
// at (3, 3), 4.5 − 4.243 = 0.257 gives 66, so both methods must agree on the soft edge.
TEST(Dilation, CoverageValues) {
    struct Case {
        double radius;
        uint8_t value;
        int dx, dy;
        int expected;
    } cases[] = {
        {1, 255, 0, 0, 255},   {1, 255, 1, 0, 128},  {1, 255, 0, -1, 128}, {1, 255, 1, 1, 22},
        {1, 255, 2, 0, 0},     {2, 255, 1, 1, 255},  {2, 255, 2, 0, 128},  {2, 255, 2, 1, 67},
        {0.5, 255, 1, 0, 0},   {1, 128, 1, 0, 64},
        // Above 3 pixels the distance transforms take over with the same profile.
        {4, 255, 3, 0, 255},   {4, 255, 4, 0, 128},  {4, 255, 3, 3, 66},   {4, 255, 5, 0, 0},
        {4, 128, 0, 0, 128},   {4, 128, 4, 0, 64},   {6.5, 255, 7, 0, 0},  {6.5, 255, 6, 2, 172},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << k.radius << " v=" << int(k.value) << " at " << k.dx << "," << k.dy);
        // With the dot at the centre of 21 × 21 there are 10 pixels on each side. The widest
        // radius, 6.5, fades to zero at distance 7, so the border never cuts the result.
        std::vector<uint8_t> px = Dilated(21, 10, 10, k.value, k.radius);
        EXPECT_EQ(px[static_cast<size_t>(10 + k.dy) * 21 + 10 + k.dx], k.expected);
    }
}

// The plain direct window, offset by offset, as the reference the fast one must match.
std::vector<uint8_t> WindowReference(const std::vector<uint8_t>& px, int W, int H, double r) {
    // Rounding up is enough: the next offset out is at least r + 1 away, beyond r + 0.5 where the
    // weight reaches zero.
    const int R = static_cast<int>(std::ceil(r));
    // Results go to a second buffer. Writing into px would let pixels already grown spread again.
    std::vector<uint8_t> out(px.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double best = 0;
            for (int dy = -R; dy <= R; ++dy)
                for (int dx = -R; dx <= R; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    // Pixels outside the bitmap count as uncovered, so a glyph needs an empty
                    // margin if its grown edge is not to be cut off.
                    if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                    // A radius below 0.5 weakens even the pixel itself: for 0.2 the weight at
                    // distance 0 is 0.7.
                    double w = std::clamp(r + 0.5 - std::sqrt(double(dx * dx + dy * dy)), 0.0, 1.0);
                    // The strongest single contribution wins. A sum would make overlapping
                    // neighbours too dark and fill in soft edges.
                    best = std::max(best, px[static_cast<size_t>(ny) * W + nx] / 255.0 * w);
                }
            out[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(std::round(255 * std::clamp(best, 0.0, 1.0)));
        }
    return out;
}

TEST(Dilation, DirectWindowMatchesThePlainSearch) {
    // The fixed seed makes each run test the same bitmaps, so a failure can be repeated.
    std::mt19937 rng(98);
    // All radii stay at or below 3, the range of the direct window. Above it the distance
    // transforms run, which this reference is not compared with.
    const double radii[] = {0.2, 0.5, 0.75, 1, 1.25, 1.5, 2, 2.5, 2.75, 3};
    for (double r : radii)
        for (int pattern = 0; pattern < 4; ++pattern) {
            // Widths run from 1 to 70 and heights from 1 to 19, so some bitmaps can be smaller
            // than the window and have it clipped on both sides at once.
            const int W = 1 + static_cast<int>(rng() % 70), H = 1 + static_cast<int>(rng() % 19);
            std::vector<uint8_t> px(static_cast<size_t>(W) * H);
            for (uint8_t& p : px) {
                // One draw serves both decisions: the remainder picks the kind of pixel and the
                // higher bits give its value.
                uint32_t n = rng();
                // Random bytes, sparse dots, solid areas with soft edges, and full coverage only.
                p = pattern == 0 ? uint8_t(n) : pattern == 1 ? (n % 13 == 0 ? uint8_t(n >> 8) : 0)
                  : pattern == 2 ? (n % 3 == 0 ? 255 : n % 3 == 1 ? uint8_t(n >> 8) : 0) : (n % 2 ? 255 : 0);
            }
            // DilateCoverage works in place, so it gets a copy and the reference still reads the
            // untouched input.
            std::vector<uint8_t> fast = px;
            DilateCoverage(fast, W, H, r);
            EXPECT_EQ(fast, WindowReference(px, W, H, r)) << "r=" << r << " pattern " << pattern << " " << W << "x" << H;
        }
}

TEST(Dilation, AtlasSizedBitmapReadsWindowsOnlyAtEdges) {
    // A glyph box as large as the atlas holds (a damaged font can claim one at 12 pixels): a solid
    // block in a wide empty margin. Only pixels near the block's edge need their window read.
    const int side = kAtlasLimit - 2, block = 1000, at = 1500;
    std::vector<uint8_t> px(static_cast<size_t>(side) * side, 0);
    for (int y = at; y < at + block; ++y)
        for (int x = at; x < at + block; ++x) px[static_cast<size_t>(y) * side + x] = 255;
    // Counting window reads checks the amount of work without timing anything, so the result does
    // not depend on the machine's speed.
    size_t searched = 0;
    // The window for 1.5 reaches 2 pixels. Pixels inside the block are already at 255 and those
    // more than 2 away see nothing lit, which leaves 1004 × 1004 − 1000 × 1000 = 8016 to search.
    DilateCoverage(px, side, side, 1.5, &searched);
    // The ring two pixels wide around the block, out of 4094 x 4094.
    EXPECT_EQ(searched, size_t(block + 4) * (block + 4) - size_t(block) * block);
    EXPECT_EQ(px[static_cast<size_t>(at + 10) * side + at + 10], 255);
    EXPECT_EQ(px[static_cast<size_t>(at - 1) * side + at + 10], 255);
    // Two pixels out the weight is 1.5 + 0.5 − 2 = 0, so this pixel is searched and still ends
    // empty.
    EXPECT_EQ(px[static_cast<size_t>(at - 2) * side + at + 10], 0);
    // Diagonally off the corner the distance is 1.414, so the weight is 0.586 and 0.586 × 255
    // rounds to 149.
    EXPECT_EQ(px[static_cast<size_t>(at - 1) * side + at - 1], 149);
    EXPECT_EQ(px[10], 0);
}

TEST(Dilation, DamagedFontWithAnAtlasSizedBox) {
    // A small outline in a glyph box claimed thousands of pixels wide (found by fuzzing): the
    // dilated glyph is the plain window over the outline and nothing elsewhere.
    Context c;
    c.LoadFont((std::filesystem::path(VORN_SOURCE_DIR) / "fuzz/seeds/canvas_font/huge-box-dilated").string());
    const Font& f = *c.fonts[0];
    // The default key will do because these bitmaps never go into the atlas; glyph, size, phase
    // and dilation are passed separately.
    const GlyphBitmap plain = RasterizeGlyph(f, {}, 1, 12, 0, 0);
    const GlyphBitmap grown = RasterizeGlyph(f, {}, 1, 12, 0, 1.5);
    ASSERT_GT(plain.width, 4000);
    // A radius of 1.5 adds a margin of 3 on each side, hence 6 in both directions.
    ASSERT_EQ(grown.width, plain.width + 6);
    ASSERT_EQ(grown.height, plain.height + 6);
    // The box starts inside out, so the first covered pixel sets all four sides. With no covered
    // pixel x1 stays −1 and the assertion after the loop stops the test.
    int x0 = plain.width, y0 = plain.height, x1 = -1, y1 = -1;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (plain.pixels[static_cast<size_t>(y) * plain.width + x]) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, x0);
    // Keeps the crop narrow. The reference reads 25 offsets for each pixel, which would be slow
    // over the whole claimed box.
    ASSERT_LT(x1 - x0, 1000);
    // The outline and a border of 3 in the grown bitmap's coordinates.
    const int cw = x1 - x0 + 7, ch = y1 - y0 + 7;
    std::vector<uint8_t> crop(static_cast<size_t>(cw) * ch, 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            crop[static_cast<size_t>(y - y0 + 3) * cw + x - x0 + 3] = plain.pixels[static_cast<size_t>(y) * plain.width + x];
    const std::vector<uint8_t> expected = WindowReference(crop, cw, ch, 1.5);
    // Equal counts of covered pixels, together with a crop that matches pixel for pixel, prove
    // that nothing is lit outside the crop without comparing the whole bitmap.
    size_t covered = 0, expectedCovered = 0;
    for (uint8_t p : grown.pixels) covered += p != 0;
    for (uint8_t p : expected) expectedCovered += p != 0;
    EXPECT_EQ(covered, expectedCovered);
    // Crop column 0 is plain column x0 − 3, and the grown bitmap shifts plain columns right by 3.
    // The two cancel, so crop column x is grown column x + x0, and rows work the same way.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            ASSERT_EQ(grown.pixels[static_cast<size_t>(y + y0) * grown.width + x + x0], expected[static_cast<size_t>(y) * cw + x])
                << x << "," << y;
}

TEST(Dilation, SinglePixelGlyphMargin) {
    // A glyph bitmap grown by 1 has a margin of 2 on every side.
    Context c;
    c.LoadFont(kSans);
    Font& f = *c.fonts[0];
    int g = f.GlyphIndex('.');
    GlyphBitmap plain = RasterizeGlyph(f, MakeGlyphKey(0, g, 12, 0, 0), g, 12, 0, 0);
    GlyphBitmap grown = RasterizeGlyph(f, MakeGlyphKey(0, g, 12, 0, 1), g, 12, 0, 1);
    GlyphBitmap wide = RasterizeGlyph(f, MakeGlyphKey(0, g, 12, 0, 1.5), g, 12, 0, 1.5);
    ASSERT_GT(plain.width, 0);
    EXPECT_EQ(grown.width, plain.width + 4);
    EXPECT_EQ(grown.height, plain.height + 4);
    // The margin moves the corner away from the pen. With y pointing down, top falls by 2 just as
    // left does, and the outline itself stays in place.
    EXPECT_EQ(grown.left, plain.left - 2);
    EXPECT_EQ(grown.top, plain.top - 2);
    EXPECT_EQ(wide.width, plain.width + 6);
    int sumPlain = 0, sumGrown = 0;
    for (uint8_t p : plain.pixels) sumPlain += p;
    for (uint8_t p : grown.pixels) sumGrown += p;
    EXPECT_GT(sumGrown, sumPlain);

    // A glyph without an outline and one too large for the atlas both come back with no pixels and
    // no exception, so callers test for emptiness.
    GlyphBitmap space = RasterizeGlyph(f, {}, f.GlyphIndex(' '), 12, 0, 0);
    EXPECT_TRUE(space.pixels.empty());
    EXPECT_EQ(space.width, 0);
    GlyphBitmap huge = RasterizeGlyph(f, {}, f.GlyphIndex('M'), 20000, 0, 0);
    EXPECT_TRUE(huge.pixels.empty());
}

// Follows one atlas through placing, growing and starting afresh. The steps build on each other:
// later checks rely on the entries and pixels left by earlier ones.
TEST(Atlas, ShelfPackingGrowthAndReset) {
    Context c;
    const AtlasEntry* a = c.AtlasInsert(Block(1, 10, 20));
    const AtlasEntry* b = c.AtlasInsert(Block(2, 30, 5));
    EXPECT_EQ((std::array<int, 4>{a->x, a->y, a->width, a->height}), (std::array<int, 4>{1, 1, 10, 20}));
    // The second block shares the first one's row: 1 + 10 columns + 1 for the gap = 12.
    EXPECT_EQ((std::array<int, 2>{b->x, b->y}), (std::array<int, 2>{12, 1}));
    EXPECT_TRUE(c.atlasDirtyRows);
    EXPECT_EQ(c.atlasDirtyMin, 1);
    // The upper bound is exclusive: the taller block covers rows 1 to 20.
    EXPECT_EQ(c.atlasDirtyMax, 21);
    EXPECT_EQ(c.atlasPixels[1 * 1024 + 1], 200);
    EXPECT_EQ(c.atlasPixels[1 * 1024 + 11], 0);  // the one-pixel gap

    // An empty bitmap and one that can never fit are remembered as all-zero entries.
    const AtlasEntry* empty = c.AtlasInsert(Block(3, 0, 0));
    EXPECT_EQ(empty->width, 0);
    // A width of the maximum less 1 is one more than fits, since a bitmap needs a free pixel on
    // both sides.
    const AtlasEntry* tooWide = c.AtlasInsert(Block(4, c.atlasMaxSize - 1, 2));
    EXPECT_EQ(tooWide->width, 0);
    EXPECT_EQ(c.atlasEntries.size(), 4u);

    // Fill the 1024 atlas: it grows to 2048 after a flush and keeps every placed glyph.
    c.FillRect(0, 0, 5, 5);
    // Starts above the ids already used, because a repeated key would not be a new glyph. The id
    // is also the fill value, which lets a block be recognised after the move.
    int id = 10;
    while (c.atlasSize == 1024) {
        c.AtlasInsert(Block(id, 100, 100, static_cast<uint8_t>(id)));
        ++id;
    }
    EXPECT_EQ(c.atlasSize, 2048);
    EXPECT_TRUE(c.atlasFullUpload);
    EXPECT_TRUE(c.vertices.empty());
    EXPECT_EQ(c.atlasPixels.size(), 2048u * 2048u);
    EXPECT_EQ(c.atlasEntries.at(Block(1, 1, 1).key).x, 1);
    // Position (1, 1) is unchanged but the row stride has doubled, so the pixels must be moved row
    // by row. A plain resize of the buffer would scramble them.
    EXPECT_EQ(c.atlasPixels[1 * 2048 + 1], 200);
    const AtlasEntry& tenth = c.atlasEntries.at(Block(10, 1, 1).key);
    EXPECT_EQ(c.atlasPixels[static_cast<size_t>(tenth.y) * 2048 + tenth.x], 10);

    // At its maximum a full atlas starts afresh at (1, 1).
    c.atlasMaxSize = 2048;
    size_t before = c.atlasEntries.size();
    const AtlasEntry* last = nullptr;
    // About 20 × 20 blocks of 100 plus the gap fit into 2048, so 1000 tries are plenty and the
    // loop still ends if no reset comes.
    for (int guard = 0; guard < 1000; ++guard) {
        last = c.AtlasInsert(Block(id++, 100, 100));
        // Each insert uses a new key and adds one entry, so a smaller count can only mean that the
        // atlas was emptied.
        if (c.atlasEntries.size() < before) break;
        before = c.atlasEntries.size();
    }
    EXPECT_EQ(c.atlasEntries.size(), 1u);
    EXPECT_EQ(c.atlasResets, 1) << "growing is no reset; emptying is";
    EXPECT_EQ((std::array<int, 2>{last->x, last->y}), (std::array<int, 2>{1, 1}));
    EXPECT_EQ(c.atlasSize, 2048);
    // The one remaining block covers columns 1 to 100, so a zero at column 500 shows that no old
    // coverage is left there.
    EXPECT_EQ(c.atlasPixels[5 * 2048 + 500], 0);
}

// A full atlas grows only when it filled soon after it started (made, grown or emptied); one that
// took longer is mostly glyphs of sizes drawn once and starts afresh at its size.
TEST(Atlas, AFullAtlasGrowsOnlyWhenItFilledSoon) {
    struct Case {
        const char* name;
        // The two cases around kAtlasRefillFrames pin the boundary: filling in exactly that many
        // frames still grows the atlas, one frame more empties it.
        uint64_t filledAt;  // frames begun when it fills, from its start at 0
        int size;           // its side afterwards
        int resets;
    };
    const Case cases[] = {
        {"at once", 0, 2048, 0},
        {"within the refill frames", Context::kAtlasRefillFrames, 2048, 0},
        {"slowly", Context::kAtlasRefillFrames + 1, 1024, 1},
        {"after a long run", 20000, 1024, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Context c;
        // The frame counter is set directly, so the atlas ages without any frames being drawn.
        c.framesBegun = k.filledAt;
        int id = 1;
        while (c.atlasResets == 0 && c.atlasSize == 1024) c.AtlasInsert(Block(id++, 100, 100));
        EXPECT_EQ(c.atlasSize, k.size);
        EXPECT_EQ(c.atlasResets, k.resets);
        EXPECT_TRUE(c.atlasFullUpload);
        // Growing and emptying both restart the clock. Otherwise an old atlas would count as slow
        // for ever and never grow.
        EXPECT_EQ(c.atlasStartFrame, k.filledAt) << "it starts filling again from here";
    }

    // Emptied, it grows when the glyphs in use alone fill it soon after.
    Context c;
    // Far enough from the start at 0 that the first filling counts as slow and ends in a reset.
    c.framesBegun = 5000;
    int id = 1;
    while (c.atlasResets == 0) c.AtlasInsert(Block(id++, 100, 100));
    // Ten frames after the reset is soon enough, so the second filling grows the atlas and the
    // reset count stays at 1.
    c.framesBegun += 10;
    while (c.atlasSize == 1024) c.AtlasInsert(Block(id++, 100, 100));
    EXPECT_EQ(c.atlasResets, 1);
    EXPECT_EQ(c.atlasSize, 2048);
}

TEST(Atlas, RequestsShareEntriesByKey) {
    Context c;
    c.LoadFont(kSans);
    int g = c.fonts[0]->GlyphIndex('a');
    // With no budget set the glyph is made during the call, so the entry comes back at once. A
    // later request with the same key must return the same entry, while a change of phase,
    // dilation or size gives another.
    const AtlasEntry* first = c.RequestGlyph(0, g, 16, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c.RequestGlyph(0, g, 16, 0, 0), first);
    EXPECT_NE(c.RequestGlyph(0, g, 16, 2, 0), first);
    EXPECT_NE(c.RequestGlyph(0, g, 16, 0, 1.5), first);
    EXPECT_NE(c.RequestGlyph(0, g, 17, 0, 0), first);
    EXPECT_EQ(c.atlasEntries.size(), 4u);
    EXPECT_EQ(c.glyphsMade, 4) << "a glyph found in the atlas is not made again";
    EXPECT_EQ(c.atlasResets, 0);

    // A space gets an all-zero entry once and is not rasterised again.
    int space = c.fonts[0]->GlyphIndex(' ');
    const AtlasEntry* s = c.RequestGlyph(0, space, 16, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 0);
    // The pen must not move on the second request: a space is found by its key like any other
    // glyph and takes no room.
    int penX = c.atlasPenX;
    EXPECT_EQ(c.RequestGlyph(0, space, 16, 0, 0), s);
    EXPECT_EQ(c.atlasPenX, penX);

    // A bad font index throws. It must not return null, since null means that the glyph is not
    // ready yet.
    EXPECT_THROW(c.RequestGlyph(3, g, 16, 0, 0), std::out_of_range);
    EXPECT_THROW(c.RequestGlyph(-1, g, 16, 0, 0), std::out_of_range);
    EXPECT_FALSE(c.glyphThread.joinable());  // no budget, no worker
}

TEST(Atlas, WorkerTakesOverWhenTheBudgetIsSpent) {
    Context c;
    c.LoadFont(kSans);
    c.glyphBudgetMs = 2;
    // Pretends that 5 ms of a 2 ms budget are used up, which sends the next missing glyph to the
    // worker.
    c.glyphTimeMs = 5;
    int g = c.fonts[0]->GlyphIndex('Q');
    EXPECT_EQ(c.RequestGlyph(0, g, 30, 0, 0), nullptr);
    EXPECT_EQ(c.RequestGlyph(0, g, 30, 0, 0), nullptr);  // queued once only
    EXPECT_TRUE(c.glyphThread.joinable());
    EXPECT_EQ(c.glyphPending.size(), 1u);
    ASSERT_TRUE(WaitForDone(c, 1));
    {
        std::lock_guard<std::mutex> lock(c.glyphMutex);
        EXPECT_EQ(c.glyphDone.size(), 1u);
        EXPECT_TRUE(c.glyphJobs.empty());
    }
    // The worker leaves its bitmap in glyphDone and does not touch the atlas. CollectGlyphs places
    // it on the calling thread.
    EXPECT_TRUE(c.atlasEntries.empty());

    c.CollectGlyphs();
    // Collecting also clears the time spent, so glyphs can be made directly again.
    EXPECT_EQ(c.glyphTimeMs, 0);
    EXPECT_EQ(c.glyphsMade, 1) << "the worker's glyph counts when it is placed";
    EXPECT_TRUE(c.glyphPending.empty());
    const AtlasEntry* e = c.RequestGlyph(0, g, 30, 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->width, 0);

    // A glyph finished by the worker after the main thread made it itself is not placed twice.
    c.glyphTimeMs = 5;
    int h = c.fonts[0]->GlyphIndex('R');
    EXPECT_EQ(c.RequestGlyph(0, h, 30, 0, 0), nullptr);
    // Waiting here fixes the order: the worker's copy is finished but not collected when the main
    // thread makes the same glyph below.
    ASSERT_TRUE(WaitForDone(c, 1));
    // With the time back at zero the request is served directly, even though the glyph is still
    // marked as pending.
    c.glyphTimeMs = 0;
    const AtlasEntry* mine = c.RequestGlyph(0, h, 30, 0, 0);
    ASSERT_NE(mine, nullptr);
    int penX = c.atlasPenX;
    c.CollectGlyphs();
    EXPECT_EQ(c.atlasPenX, penX);
    // Q and R count once each; the worker's spare copy of R is dropped without being counted, and
    // its pending mark is cleared all the same.
    EXPECT_EQ(c.glyphsMade, 2);
    EXPECT_TRUE(c.glyphPending.empty());
}

// Malformed input is never rejected: a stray byte becomes the code of the same value, so "\xE9"
// gives 0xE9. For the cut sequence E2 82 the two-byte form takes 0x02 << 6 from the first byte,
// and the result is 0x82.
TEST(Utf8, Decoding) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"ab", {'a', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"x\xE9", {'x', 0xE9}},
        {"\x80", {0x80}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xE2\x82", {0x82 | (0x02 << 6)}},  // cut short: falls to the two-byte form
        {"", {}},
    };
    for (const Case& k : cases) EXPECT_EQ(DecodeUtf8(k.text), k.codes) << k.text;
}

TEST(Fonts, LoadingErrors) {
    Context c;
    // An empty string returns before the font is looked up, so it is harmless with no font loaded;
    // any other text throws.
    EXPECT_NO_THROW(c.FillText("", 0, 0));
    EXPECT_THROW(c.MeasureText("a"), std::out_of_range);
    EXPECT_THROW(c.FillText("a", 0, 0), std::out_of_range);

    Vorn::Testing::TempDir dir("canvas-font");
    std::string missing = (dir / "missing.ttf").string();
    // Caught by hand because the message is checked too, and it must name the path.
    try {
        c.LoadFont(missing);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open font: " + missing);
    }
    // The lengths are given explicitly because these contents hold zero bytes, at which a string
    // built from the bare literal would end.
    for (const std::string& bytes : {std::string("not a font at all, just some words"), std::string(), std::string(12, '\0'),
                                     std::string("\0\1\0\0\0\1\0\0\0\0\0\0", 12)}) {
        std::string path = (dir / "bad.ttf").string();
        Vorn::Testing::WriteBytes(path, bytes);
        try {
            c.LoadFont(path);
            ADD_FAILURE() << bytes.size();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid font: " + path);
        }
    }
    // A failed load must leave no font behind, or the next index would not be 0. Loading the same
    // path twice gives two separate fonts.
    EXPECT_TRUE(c.fonts.empty());
    EXPECT_EQ(c.LoadFont(kSans), 0);
    EXPECT_EQ(c.LoadFont(kSans), 1);
    EXPECT_EQ(c.fonts[0]->unitsPerEm, 2048);
    EXPECT_GT(c.fonts[0]->typoAscender, 0);
    EXPECT_LT(c.fonts[0]->typoDescender, 0);
}

TEST_F(TextTest, MeasuringWithSpacingAndKerning) {
    double plain = canvas.MeasureText("abc");
    EXPECT_GT(plain, 10);
    canvas.letterSpacing = 2;
    // Spacing follows each character, the last one included: 3 × 2 = 6.
    EXPECT_DOUBLE_EQ(canvas.MeasureText("abc"), plain + 6);
    canvas.letterSpacing = 0;
    canvas.fontSize = 32;
    EXPECT_NEAR(canvas.MeasureText("abc"), 2 * plain, 1e-9);
    canvas.fontSize = 16;
    // "AV" kerns tighter than the sum of its letters.
    EXPECT_LT(canvas.MeasureText("AV"), canvas.MeasureText("A") + canvas.MeasureText("V"));
    EXPECT_EQ(canvas.MeasureText(""), 0);

    // Centred text moves by half the width, spacing included.
    canvas.FillText("abc", 100, 50);
    float left = Quads()[0].x;
    canvas.vertices.clear();
    canvas.letterSpacing = 2;
    canvas.textAlign = kAlignCenter;
    canvas.FillText("abc", 100, 50);
    // The tolerance is one pixel because the moved start can fall on another quarter phase, whose
    // column and left bearing may each round differently.
    EXPECT_NEAR(Quads()[0].x, std::floor(left - (plain + 6) / 2 + 0.5), 1.01);
}

TEST_F(TextTest, BaselinesShareTheSizeByTypoMetrics) {
    // Ascent and descent are taken as shares of their sum, 800 + 200, and not of the 2048 units
    // per em. At size 16 the top baseline moves text down by 16 × 0.8 = 12.8, the middle by 16 ×
    // (0.8 − 0.2) / 2 = 4.8 and the bottom by −16 × 0.2 = −3.2.
    canvas.fonts[0]->typoAscender = 800;
    canvas.fonts[0]->typoDescender = -200;
    struct Case {
        int baseline;
        float shift;  // 12.8, 4.8 and −3.2 rounded to whole rows from y = 100
    } cases[] = {{kBaselineAlphabetic, 0}, {kBaselineTop, 13}, {kBaselineMiddle, 5}, {kBaselineBottom, -3}};
    canvas.FillText("H", 10, 100);
    const float y0 = Quads()[0].y;
    for (const Case& k : cases) {
        canvas.vertices.clear();
        canvas.textBaseline = k.baseline;
        canvas.FillText("H", 10, 100);
        EXPECT_FLOAT_EQ(Quads()[0].y - y0, k.shift) << k.baseline;
    }
}

// At size 16 the pen is rounded to quarters: 10.3 is column 10 phase 1, while 10.9 rounds up to
// four quarters and carries into column 11 phase 0. At size 48 there are no phases and the pen
// goes to the nearest whole column.
TEST_F(TextTest, PixelSnappingAndSubpixelPhases) {
    struct Case {
        double size, x;
        float column;
        int phase;
    } cases[] = {{16, 10.3, 10, 1}, {16, 10.9, 11, 0}, {16, 10.6, 10, 2}, {48, 10.3, 10, 0}, {48, 10.9, 11, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.size << " at " << k.x);
        canvas.vertices.clear();
        canvas.fontSize = k.size;
        canvas.FillText("l", k.x, 40);
        const AtlasEntry& e = EntryFor('l', k.size, k.phase);
        ASSERT_EQ(Quads().size(), 1u);
        EXPECT_FLOAT_EQ(Quads()[0].x, k.column + e.left);
        EXPECT_FLOAT_EQ(Quads()[0].y, 40 + e.top);
        EXPECT_FLOAT_EQ(Quads()[0].w, e.width);
    }

    // Rasterised at half size, drawn at twice the raster size, without phases.
    canvas.vertices.clear();
    canvas.fontSize = 16;
    // Each raster pixel now covers two units, so size 16 is rasterised at 8 and the entry's size
    // and bearing are doubled when drawn.
    canvas.textPixelScale = 2;
    canvas.FillText("l", 10.3, 40);
    const AtlasEntry& half = EntryFor('l', 8, 0);
    EXPECT_FLOAT_EQ(Quads()[0].w, 2.0f * half.width);
    EXPECT_FLOAT_EQ(Quads()[0].h, 2.0f * half.height);
    EXPECT_FLOAT_EQ(Quads()[0].x, 10 + 2.0f * half.left);
}

TEST_F(TextTest, GlyphsStayUprightAndTakeOnlyTheColour) {
    canvas.Translate(50, 10);
    // A quarter turn changes the pen's direction but not the quads, so both letters share a column
    // and the second sits below the first.
    canvas.Rotate(std::numbers::pi / 2);
    canvas.FillText("HH", 0, 0);
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(canvas.vertices[0].pos[1], canvas.vertices[1].pos[1]);  // top edge horizontal
    EXPECT_FLOAT_EQ(q[0].x, q[1].x);
    EXPECT_GT(q[1].y, q[0].y + 5);  // the pen runs downwards

    canvas.vertices.clear();
    canvas.ResetTransform();
    canvas.globalAlpha = 0.5;
    Gradient g = Gradient::Linear(0, 0, 100, 0);
    g.AddColorStop(0, Rgba(255, 0, 0, 1));
    canvas.fillStyle = Paint::FromGradient(g);
    canvas.FillText("H", 0, 20);
    // All four channels equal the global alpha of 0.5, as for white; the gradient's red does not
    // reach the vertex colour.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(canvas.vertices[0].col[i], 0.5f);
    EXPECT_EQ(canvas.vertices[0].p0[3], float(kVertexGlyph));

    // Stroked text asks for glyphs grown by half the device line width.
    canvas.vertices.clear();
    canvas.SetLineWidth(4);
    canvas.StrokeText("H", 0, 20);
    // The lookup is the check: it fails if no entry exists with a dilation of 2, half the line
    // width of 4.
    EntryFor('H', 16, 0, 2);

    // Spaces advance without a quad; degenerate sizes and positions draw nothing.
    canvas.vertices.clear();
    canvas.FillText(" ", 0, 20);
    for (double size : {0.0, -5.0, double(NAN), double(INFINITY), 1e9}) {
        canvas.fontSize = size;
        canvas.FillText("Hi", 0, 20);
    }
    // Restores a valid size, so that the next two calls are stopped by their positions alone.
    canvas.fontSize = 16;
    canvas.FillText("Hi", NAN, 20);
    canvas.FillText("Hi", 1e30, INFINITY);
    EXPECT_TRUE(canvas.vertices.empty());
}
