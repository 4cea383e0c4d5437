/*
 * Turns font outlines into 8-bit coverage bitmaps, optionally thickens them, and packs them into
 * one square atlas that grows or is cleared when full. A request is answered from the atlas if the
 * key is known; otherwise the glyph is rasterised on the spot until the time budget is spent, and
 * after that it is queued for a worker thread. The worker only produces bitmaps; CollectGlyphs
 * later moves them into the atlas on the caller's side. The job queue, the finished list and the
 * stop flag are shared under glyphMutex, while the atlas and the pending set are used without it
 * and must stay off the worker. Batched vertices refer to atlas positions, so Flush has to run
 * before the atlas grows or is reset.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "Engine/Canvas2D/Context.h"

namespace Vorn::Canvas2D {

namespace {

int32_t RoundToInt(double v) {
    double r = std::round(v);
    // The negated test also catches NaN, which lands on INT32_MIN. Casting an out-of-range double
    // to int32_t would be undefined.
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

uint8_t CoverageByte(double c) { return static_cast<uint8_t>(std::round(255 * std::clamp(c, 0.0, 1.0))); }

// The direct window, done in a way whose cost stays small on a bitmap the size of the atlas
// (a damaged font can claim such a box at any size): weights are worked out once per offset,
// offsets of equal weight share one multiply, empty stretches of rows and fully covered pixels
// skip the window, and a zero border replaces the bounds checks. The result equals the plain
// window search exactly, since q * w with w >= 0 only grows with q.
void DilateDirect(std::vector<uint8_t>& pixels, int W, int H, double r, int R, size_t* searched) {
    // The padded copy also keeps the original coverage readable while the results overwrite pixels
    // in place.
    const int PW = W + 2 * R, PH = H + 2 * R;
    std::vector<uint8_t> padded(static_cast<size_t>(PW) * PH, 0);
    for (int y = 0; y < H; ++y)
        std::memcpy(padded.data() + static_cast<size_t>(y + R) * PW + R, pixels.data() + static_cast<size_t>(y) * W, W);

    struct Ring {
        double weight;
        std::vector<ptrdiff_t> offsets;
    };
    std::vector<Ring> rings;
    for (int dy = -R; dy <= R; ++dy)
        for (int dx = -R; dx <= R; ++dx) {
            // Weight falls from 1 to 0 over one pixel around distance r. With r = 1.5 the direct
            // neighbours get 1, the diagonals 2 - 1.414 = 0.586, and an offset of two pixels gets
            // 0 and is dropped. Anything beyond R is at least r + 1 away, so the window misses
            // nothing.
            double weight = std::clamp(r + 0.5 - std::sqrt(double(dx * dx + dy * dy)), 0.0, 1.0);
            if (!(weight > 0)) continue;
            auto it = std::find_if(rings.begin(), rings.end(), [&](const Ring& g) { return g.weight == weight; });
            if (it == rings.end()) it = rings.insert(rings.end(), Ring{weight, {}});
            it->offsets.push_back(static_cast<ptrdiff_t>(dy) * PW + dx);
        }
    std::sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) { return a.weight > b.weight; });
    // The centre has the largest weight, so a fully covered pixel keeps exactly that.
    const uint8_t fullValue = CoverageByte(rings.empty() ? 0 : rings.front().weight);

    // The columns holding coverage in each row, read a word at a time: most of a large box is
    // usually empty, and an output pixel can only be covered within R of some coverage.
    std::vector<int> first(H, W), last(H, -1);
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * W;
        int x = 0;
        for (uint64_t word = 0; x + 8 <= W; x += 8) {
            std::memcpy(&word, row + x, 8);
            if (word) break;
        }
        while (x < W && !row[x]) ++x;
        if (x == W) continue;
        first[y] = x;
        int end = W;
        // Here row[x] is known to be nonzero, so neither this loop nor the byte loop after it can
        // run past x.
        for (uint64_t word = 0; end - 8 >= x; end -= 8) {
            std::memcpy(&word, row + end - 8, 8);
            if (word) break;
        }
        while (!row[end - 1]) --end;
        last[y] = end - 1;
    }

    for (int y = 0; y < H; ++y) {
        int lo = W, hi = -1;
        for (int k = std::max(0, y - R); k <= std::min(H - 1, y + R); ++k) {
            lo = std::min(lo, first[k]);
            hi = std::max(hi, last[k]);
        }
        lo = std::max(0, lo - R);
        hi = std::min(W - 1, hi + R);
        uint8_t* out = pixels.data() + static_cast<size_t>(y) * W;
        if (lo > hi) {
            std::memset(out, 0, W);
            continue;
        }
        std::memset(out, 0, lo);
        std::memset(out + hi + 1, 0, W - 1 - hi);
        for (int x = lo; x <= hi; ++x) {
            const size_t i = x;
            const uint8_t* at = padded.data() + static_cast<size_t>(y + R) * PW + x + R;
            if (*at == 255) {
                out[i] = fullValue;
                continue;
            }
            // Counts the pixels that needed the window search; callers may pass null.
            if (searched) ++*searched;
            double best = 0;
            for (const Ring& g : rings) {
                // Rings are sorted by falling weight and m / 255 is at most 1, so no later ring
                // can beat best.
                if (g.weight <= best) break;
                uint8_t m = 0;
                for (ptrdiff_t o : g.offsets) m = std::max(m, at[o]);
                best = std::max(best, m / 255.0 * g.weight);
            }
            out[i] = CoverageByte(best);
        }
    }
}

}  // namespace

GlyphKey MakeGlyphKey(int font, int glyph, double size, int subpixel, double dilation) {
    // Size is keyed in 1/64 steps and dilation in quarters, so close requests share one entry:
    // sizes 12 and 12.005 both give 768, and whichever is rasterised first serves both.
    return {font, glyph, RoundToInt(size * 64), subpixel, RoundToInt(dilation * 4)};
}

GlyphBitmap RasterizeGlyph(const Font& font, const GlyphKey& key, int glyph, double size, int subpixel,
                           double dilation) {
    // Every early return hands back an empty bitmap that still carries its key, so AtlasInsert can
    // record the glyph as having nothing to draw.
    GlyphBitmap bitmap;
    bitmap.key = key;
    // No outline for a glyph the font lacks, nor at a size no atlas could hold.
    if (glyph < 0 || glyph >= font.info.numGlyphs || !(size > 0 && size < 65536)) return bitmap;
    const float scale = static_cast<float>(size / font.unitsPerEm);
    const float shift = subpixel * 0.25f;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Stbtt::GetGlyphBitmapBoxSubpixel(&font.info, glyph, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return bitmap;
    // Dilation reaches less than r + 0.5 pixels outward, and this margin covers it: a dilation of
    // 1.5 adds 3 pixels on each side, making a 10-pixel-wide glyph 16 wide.
    const int mg = dilation > 0 ? static_cast<int>(std::ceil(dilation)) + 1 : 0;
    // A bitmap this large never fits any atlas: leave it empty rather than rasterise it.
    if (w + 2 * mg > kAtlasLimit - 2 || h + 2 * mg > kAtlasLimit - 2) return bitmap;
    bitmap.left = x0 - mg;
    bitmap.top = y0 - mg;
    bitmap.width = w + 2 * mg;
    bitmap.height = h + 2 * mg;
    bitmap.pixels.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
    // Draws into the inner w by h area by starting mg rows and mg columns in, with the full bitmap
    // width as the stride.
    Stbtt::MakeGlyphBitmapSubpixel(&font.info, bitmap.pixels.data() + static_cast<size_t>(mg) * bitmap.width + mg, w, h,
                                  bitmap.width, scale, scale, shift, 0, glyph);
    if (dilation > 0) DilateCoverage(bitmap.pixels, bitmap.width, bitmap.height, dilation);
    return bitmap;
}

// Computes d[q] as the minimum over p of (q - p)² + f[p] in linear time, from the lower envelope
// of parabolas rooted at each p. v holds the roots on the envelope and z the borders between them,
// so z needs n + 1 slots. d must not overlap f, which is still read while d is written. For f =
// {0, 1e20, 0} the middle parabola is popped, the border falls at 1, and d = {0, 1, 0}.
void DistanceTransform1D(const double* f, int n, double* d, int* v, double* z) {
    if (n <= 0) return;
    if (n == 1) {
        d[0] = f[0];
        return;
    }
    int k = 0;
    v[0] = 0;
    z[0] = -1e30;
    z[1] = 1e30;
    for (int q = 1; q < n; ++q) {
        double s;
        while (true) {
            int vk = v[k];
            s = ((f[q] + double(q) * q) - (f[vk] + double(vk) * vk)) / (2.0 * q - 2.0 * vk);
            // The new parabola overtakes the last one before that one's own stretch begins, so the
            // last one is never lowest and is dropped. The k > 0 test keeps the first slot from
            // being popped.
            if (s <= z[k] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e30;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        double dq = double(q) - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

void DilateCoverage(std::vector<uint8_t>& pixels, int W, int H, double r, size_t* searched) {
    if (searched) *searched = 0;
    if (W <= 0 || H <= 0 || !(r > 0)) return;
    const int R = static_cast<int>(std::ceil(r));
    const size_t count = static_cast<size_t>(W) * H;
    // Up to radius 3 the window is at most 7 by 7. Beyond that, distance transforms take over,
    // whose cost does not grow with r.
    if (R <= 3) {
        DilateDirect(pixels, W, H, r, R, searched);
        return;
    }
    std::vector<double> c(count, 0.0), sample(count), dist(count);
    const int longest = std::max(W, H);
    std::vector<double> line(longest), lineOut(longest), z(longest + 1);
    std::vector<int> v(longest);
    // Coverage is handled in eighths: each level marks the pixels that reach u, measures the
    // distance to the nearest one, and keeps the strongest u * weight. A lone pixel of 200 (0.784)
    // counts as 0.75 and comes out as 191. pixels stays untouched until the end because each level
    // thresholds the original values.
    for (int level = 8; level >= 1; --level) {
        const double u = level / 8.0;
        bool any = false;
        for (size_t i = 0; i < count; ++i) {
            bool marked = pixels[i] / 255.0 >= u - 1e-4;
            // A large finite value rather than infinity, since subtracting two infinities in the
            // transform would give NaN.
            sample[i] = marked ? 0 : 1e20;
            any = any || marked;
        }
        if (!any) continue;
        for (int x = 0; x < W; ++x) {
            for (int y = 0; y < H; ++y) line[y] = sample[static_cast<size_t>(y) * W + x];
            DistanceTransform1D(line.data(), H, lineOut.data(), v.data(), z.data());
            for (int y = 0; y < H; ++y) dist[static_cast<size_t>(y) * W + x] = lineOut[y];
        }
        // Running the rows over the column results turns them into squared distances in two
        // dimensions. The output goes through lineOut because the transform cannot work in place.
        for (int y = 0; y < H; ++y) {
            double* row = dist.data() + static_cast<size_t>(y) * W;
            DistanceTransform1D(row, W, lineOut.data(), v.data(), z.data());
            std::copy(lineOut.begin(), lineOut.begin() + W, row);
        }
        for (size_t i = 0; i < count; ++i)
            c[i] = std::max(c[i], u * std::clamp(r + 0.5 - std::sqrt(dist[i]), 0.0, 1.0));
    }
    for (size_t i = 0; i < count; ++i) pixels[i] = CoverageByte(c[i]);
}

// Returns null while the glyph is waiting for the worker, so the caller has to ask again later.
// The returned pointer refers into atlasEntries and dies when ResetAtlas clears it, which a later
// insertion may trigger.
const AtlasEntry* Context::RequestGlyph(int fontIndex, int glyph, double size, int subpixel, double dilation) {
    const Font& f = *fonts.at(static_cast<size_t>(fontIndex));
    GlyphKey key = MakeGlyphKey(fontIndex, glyph, size, subpixel, dilation);
    auto found = atlasEntries.find(key);
    if (found != atlasEntries.end()) return &found->second;

    // A budget of zero or less turns queueing off. The check comes before the work, so the glyph
    // that crosses the limit is still finished here and only the next one is deferred.
    if (glyphBudgetMs > 0 && glyphTimeMs >= glyphBudgetMs) {
        // A key already pending is not queued twice.
        if (!glyphPending.insert(key).second) return nullptr;
        {
            std::lock_guard<std::mutex> lock(glyphMutex);
            // The job keeps a plain pointer to the font, which must stay alive and unchanged until
            // the worker is done with it.
            glyphJobs.push_back({key, &f, glyph, size, subpixel, dilation});
            if (!glyphThread.joinable()) glyphThread = std::thread(GlyphWorkerMain, std::ref(*this));
        }
        glyphWake.notify_one();
        return nullptr;
    }

    auto started = std::chrono::steady_clock::now();
    GlyphBitmap bitmap = RasterizeGlyph(f, key, glyph, size, subpixel, dilation);
    auto elapsed = std::chrono::steady_clock::now() - started;
    glyphTimeMs += std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1e6;
    ++glyphsMade;
    return AtlasInsert(bitmap);
}

void Context::GrowAtlas(int size) {
    size = std::min(size, atlasMaxSize);
    if (size <= atlasSize) return;
    std::vector<uint8_t> grown(static_cast<size_t>(size) * size, 0);
    // Rows keep their x and y and only the stride changes, so existing entries and the shelf
    // position remain valid.
    for (int y = 0; y < atlasSize; ++y)
        std::memcpy(grown.data() + static_cast<size_t>(y) * size, atlasPixels.data() + static_cast<size_t>(y) * atlasSize,
                    static_cast<size_t>(atlasSize));
    atlasPixels.swap(grown);
    atlasSize = size;
    atlasStartFrame = framesBegun;
    atlasFullUpload = true;
    atlasDirtyRows = false;
}

void Context::ResetAtlas() {
    ++atlasResets;
    atlasEntries.clear();
    // Insertion writes only the glyph's own rectangle, so old coverage would otherwise survive in
    // the gaps between new glyphs.
    std::fill(atlasPixels.begin(), atlasPixels.end(), 0);
    atlasPenX = 1;
    atlasShelfY = 1;
    atlasShelfHeight = 0;
    atlasStartFrame = framesBegun;
    atlasFullUpload = true;
}

const AtlasEntry* Context::AtlasInsert(const GlyphBitmap& bitmap) {
    const int width = bitmap.width, height = bitmap.height;
    // Empty glyphs take an entry but no pixels, so the atlas filling up would not limit their
    // number by itself.
    if (atlasEntries.size() >= kAtlasMaxEntries) {
        // Batched glyph vertices hold coordinates into the atlas as it is now.
        Flush();
        ResetAtlas();
    }
    if (bitmap.pixels.empty() || width <= 0 || height <= 0 ||
        bitmap.pixels.size() < static_cast<size_t>(width) * height)
        return &(atlasEntries[bitmap.key] = AtlasEntry{});
    while (true) {
        if (atlasMaxSize < width + 2 || atlasMaxSize < height + 2) return &(atlasEntries[bitmap.key] = AtlasEntry{});
        // Glyphs sit on shelves with an empty texel between them. In a 64-wide atlas with the pen
        // at 45, a width of 20 needs 66, so a new shelf starts below the tallest glyph of the
        // current one.
        if (atlasPenX + width + 1 > atlasSize) {
            atlasPenX = 1;
            atlasShelfY += atlasShelfHeight + 1;
            atlasShelfHeight = 0;
        }
        if (atlasShelfY + height + 1 <= atlasSize && width + 2 <= atlasSize) {
            for (int r = 0; r < height; ++r)
                std::memcpy(atlasPixels.data() + static_cast<size_t>(atlasShelfY + r) * atlasSize + atlasPenX,
                            bitmap.pixels.data() + static_cast<size_t>(r) * width, static_cast<size_t>(width));
            AtlasEntry entry{atlasPenX, atlasShelfY, width, height, bitmap.left, bitmap.top};
            atlasPenX += width + 1;
            atlasShelfHeight = std::max(atlasShelfHeight, height);
            // The dirty range is the union of rows written, with the maximum exclusive: a 12-high
            // glyph at row 1 gives 1 to 13, and a 10-high one on the next shelf at 14 widens it to
            // 1 to 24.
            if (atlasDirtyRows) {
                atlasDirtyMin = std::min(atlasDirtyMin, atlasShelfY);
                atlasDirtyMax = std::max(atlasDirtyMax, atlasShelfY + height);
            } else {
                atlasDirtyMin = atlasShelfY;
                atlasDirtyMax = atlasShelfY + height;
            }
            atlasDirtyRows = true;
            return &(atlasEntries[bitmap.key] = entry);
        }
        // Batched glyph vertices hold coordinates into the atlas as it is now.
        Flush();
        // Filling up within kAtlasRefillFrames of the last growth or reset means the atlas is too
        // small for current use, so it grows. Otherwise, or at the maximum size, it is cleared and
        // the glyphs still in use come back on request.
        if (atlasSize < atlasMaxSize && framesBegun - atlasStartFrame <= kAtlasRefillFrames) {
            GrowAtlas(std::min(atlasSize * 2, atlasMaxSize));
            if (atlasPenX != 1 && atlasPenX + width + 1 > atlasSize) {
                atlasPenX = 1;
                atlasShelfY += atlasShelfHeight + 1;
                atlasShelfHeight = 0;
            }
        } else {
            ResetAtlas();
        }
    }
}

void GlyphWorkerMain(Context& context) {
    std::unique_lock<std::mutex> lock(context.glyphMutex);
    while (true) {
        if (context.glyphStop) return;
        if (context.glyphJobs.empty()) {
            // The loop rechecks the stop flag and the queue after waking, so a spurious wake-up
            // does no harm.
            context.glyphWake.wait(lock);
            continue;
        }
        GlyphJob job = context.glyphJobs.front();
        context.glyphJobs.pop_front();
        // Rasterising without the lock lets requests and collection proceed meanwhile. The job was
        // copied out first, and a stop is noticed only once this glyph is finished.
        lock.unlock();
        GlyphBitmap bitmap = RasterizeGlyph(*job.font, job.key, job.glyph, job.size, job.subpixel, job.dilation);
        lock.lock();
        context.glyphDone.push_back(std::move(bitmap));
    }
}

void Context::CollectGlyphs() {
    // Must come before the early return, or a spent budget would never reopen when nothing is
    // pending.
    glyphTimeMs = 0;
    if (glyphPending.empty()) return;
    std::vector<GlyphBitmap> done;
    {
        std::lock_guard<std::mutex> lock(glyphMutex);
        // Swapping keeps the lock short; the insertions, which may flush, run without it.
        done.swap(glyphDone);
    }
    for (const GlyphBitmap& bitmap : done) {
        glyphPending.erase(bitmap.key);
        // The glyph may have been rasterised directly in the meantime, once the budget reopened.
        // Inserting it again would waste atlas space and move its entry.
        if (atlasEntries.count(bitmap.key)) continue;
        ++glyphsMade;
        AtlasInsert(bitmap);
    }
}

}  // namespace Vorn::Canvas2D
