/*
 * Turns small ImGui drawings into n x n pixel-art textures and keeps them by key, size and art
 * flag. Find searches the cache and on a miss calls Bake, which runs the caller's drawing function
 * into a draw list of its own, renders that through Submit at 4n x 4n and reads the pixels back.
 * Reduce then works on those bytes alone, without GL: it averages cells, picks a palette and adds
 * light, shade and outline, and Bake uploads its result. Bake needs live GL and ImGui contexts,
 * and puts back the framebuffer, viewport, texture binding and pixel alignments it saved.
 */
#include "Games/Tamsek/Data/Art/ArtAtlas.h"

#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "Engine/Platform/RenderTarget.h"

namespace Tamsek::ArtAtlas {
namespace {

bool baking = false;

// Ties the flag to a scope, so it is cleared even when the drawing function throws.
struct BakingFlag {
    BakingFlag() { baking = true; }
    ~BakingFlag() { baking = false; }
};

// One output pixel. The colour is an alpha-weighted mean on the 0 to 255 scale, coverage runs from
// 0 to 1, and entry is a palette index that means something only for filled cells.
struct Cell {
    float r = 0, g = 0, b = 0;
    float coverage = 0;
    bool filled = false;
    int entry = 0;
};

// The weights add up to 1, so the result stays on the 0 to 255 scale. It only orders cells for
// choosing the first palette.
float Luminance(const Cell& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// A picture's baked sizes under its key, so that a look-up hashes the key the caller already
// holds rather than a name built for it each frame.
struct Baked {
    int n = 0;
    bool art = false;
    // A bake that gave 0 is stored as well, so Find returns 0 for it again without another try.
    uint32_t texture = 0;
};

std::unordered_map<std::string, std::vector<Baked>>& Cache() {
    static std::unordered_map<std::string, std::vector<Baked>> cache;
    return cache;
}

}  // namespace

bool Baking() { return baking; }

std::string CacheKey(const std::string& key, int n, bool art) {
    return key + (art ? "@art" : "") + "@" + std::to_string(n);
}

// Expects at least (4n)^2 * 4 bytes. The steps build on each other: cell averages, palette seeds,
// refinement, then painting, which looks at neighbouring cells and so needs all of them classified
// first.
std::vector<uint8_t> Reduce(const std::vector<uint8_t>& pixels, int n, bool art) {
    const int d = 4 * n;
    std::vector<Cell> cells(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            float sr = 0, sg = 0, sb = 0, sw = 0;
            for (int dy = 0; dy < 4; ++dy) {
                // With n = 6, d is 24: cell row 0 starts at image row 23 and cell row 5 ends at
                // image row 0.
                const int row = d - 1 - (4 * r + dy);  // the read-back image is bottom-up
                for (int dx = 0; dx < 4; ++dx) {
                    const uint8_t* p = &pixels[(static_cast<size_t>(row) * d + 4 * c + dx) * 4];
                    // Weighting by alpha keeps empty pixels out of the colour: 8 opaque pixels of
                    // red 200 and 8 empty ones give 1600 / 8 = 200, not 100.
                    const float w = p[3] / 255.0f;
                    sr += p[0] * w;
                    sg += p[1] * w;
                    sb += p[2] * w;
                    sw += w;
                }
            }
            Cell& cell = cells[static_cast<size_t>(r) * n + c];
            if (sw > 0) {
                cell.r = sr / sw;
                cell.g = sg / sw;
                cell.b = sb / sw;
            }
            cell.coverage = sw / 16.0f;
            // 8 opaque pixels of 16 give 0.5 and fill the cell; 4 give 0.25 and leave it empty.
            cell.filled = cell.coverage >= 0.5f;
        }

    // These pointers stay valid because cells is not resized again; the palette index written
    // through them is read when painting.
    std::vector<Cell*> filled;
    for (Cell& cell : cells)
        if (cell.filled) filled.push_back(&cell);
    std::sort(filled.begin(), filled.end(), [](const Cell* a, const Cell* b) { return Luminance(*a) < Luminance(*b); });

    const size_t count = filled.size();
    const size_t entries = std::min(count, art ? size_t{16} : size_t{9});
    std::vector<std::array<float, 3>> palette(entries);
    for (size_t k = 0; k < entries; ++k) {
        // Seeds are spread evenly from darkest to brightest. With 36 cells and 9 entries, k = 1
        // takes cell 35 * 1 / 8 = 4 and k = 8 takes cell 35. The max avoids dividing by zero for a
        // single entry; with no filled cell the loop does not run.
        const Cell& from = *filled[(count - 1) * k / std::max(entries - 1, size_t{1})];
        palette[k] = {from.r, from.g, from.b};
    }
    // Eight rounds of k-means: each filled cell joins its nearest entry, then each entry moves to
    // the mean of its cells.
    for (int round = 0; round < 8 && entries > 0; ++round) {
        std::vector<std::array<float, 4>> sums(entries, {0, 0, 0, 0});
        for (Cell* cell : filled) {
            float best = 0;
            int bestEntry = 0;
            for (size_t k = 0; k < entries; ++k) {
                const float dr = cell->r - palette[k][0], dg = cell->g - palette[k][1], db = cell->b - palette[k][2];
                const float distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                // A tie stays with the lower index, so of two equal seeds the later one gets no
                // cells.
                if (k == 0 || distance < best) {
                    best = distance;
                    bestEntry = static_cast<int>(k);
                }
            }
            cell->entry = bestEntry;
            auto& s = sums[static_cast<size_t>(bestEntry)];
            s[0] += cell->r;
            s[1] += cell->g;
            s[2] += cell->b;
            s[3] += 1;
        }
        // An entry without cells keeps its colour, since a mean would divide by zero.
        for (size_t k = 0; k < entries; ++k)
            if (sums[k][3] > 0) palette[k] = {sums[k][0] / sums[k][3], sums[k][1] / sums[k][3], sums[k][2] / sums[k][3]};
    }

    // Positions outside the picture count as empty, so filled cells on the border are lit or
    // shaded too.
    auto isFilled = [&](int r, int c) {
        return r >= 0 && c >= 0 && r < n && c < n && cells[static_cast<size_t>(r) * n + c].filled;
    };
    std::vector<uint8_t> image(static_cast<size_t>(n) * n * 4, 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            uint8_t* out = &image[(static_cast<size_t>(r) * n + c) * 4];
            const Cell& cell = cells[static_cast<size_t>(r) * n + c];
            if (cell.filled) {
                std::array<float, 3> colour = palette[static_cast<size_t>(cell.entry)];
                if (!art) {
                    // Light is tested first, so a cell open both above and below is lit, not
                    // shaded. Red 200 becomes 200 + 55 * 0.2 = 211.
                    if (!isFilled(r - 1, c) || !isFilled(r, c - 1)) {
                        const float target[3] = {255, 248, 230};
                        for (int i = 0; i < 3; ++i) colour[i] += (target[i] - colour[i]) * 0.2f;
                    } else if (!isFilled(r + 1, c) || !isFilled(r, c + 1)) {
                        colour[0] *= 0.78f;
                        colour[1] *= 0.76f;
                        colour[2] *= 0.74f;
                    }
                }
                for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(std::clamp(colour[i], 0.0f, 255.0f));
                out[3] = 255;
            } else if (!art && (isFilled(r - 1, c) || isFilled(r + 1, c) || isFilled(r, c - 1) || isFilled(r, c + 1))) {
                out[0] = 60;
                out[1] = 42;
                out[2] = 32;
                out[3] = 255;
            }
        }
    return image;
}

// The caller owns the returned texture. The largest n, 1024, already means a 4096 x 4096 target.
uint32_t Bake(int n, const DrawFunction& draw, bool art) {
    if (n <= 0 || n > 1024) return 0;
    const int d = 4 * n;
    GLint packAlignment = 4, unpackAlignment = 4, framebuffer = 0, texture = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);

    Vorn::Gl::RenderTarget target(Vorn::Gl::TargetFormat{
        Vorn::Gl::TargetColour::Rgba8, {Vorn::Gl::TargetFilter::Nearest, Vorn::Gl::TargetWrap::Unset, false}});
    target.Resize(d, d);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, d, d);
    // Cleared to zero alpha, because Reduce takes alpha as coverage.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    ImDrawList list(ImGui::GetDrawListSharedData());
    // A hand-made list has no draw command until this reset. It also reloads the flags, so
    // smoothing has to be switched off afterwards.
    list._ResetForNewFrame();
    list.Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                    ImDrawListFlags_AntiAliasedFill);
    list.PushClipRect(ImVec2(0, 0), ImVec2(static_cast<float>(d), static_cast<float>(d)));
    // ImGui's solid shapes sample a white pixel of the font texture, so it must be bound even
    // without text.
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    try {
        BakingFlag flag;
        draw(&list, static_cast<float>(d));
    } catch (...) {
        // The pixel alignments have not been changed yet, so they need no restoring here.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        throw;
    }
    // ImGui can leave an empty command at the end. If nothing remains, Submit is skipped and the
    // picture stays transparent.
    while (!list.CmdBuffer.empty() && list.CmdBuffer.back().ElemCount == 0 && !list.CmdBuffer.back().UserCallback)
        list.CmdBuffer.pop_back();

    ImGui_ImplOpenGL3_NewFrame();  // makes the back end's objects when no frame has yet
    if (!list.CmdBuffer.empty()) Submit(list, static_cast<float>(d), static_cast<float>(d));

    std::vector<uint8_t> pixels(static_cast<size_t>(d) * d * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d, d, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    target.Release();

    const std::vector<uint8_t> image = Reduce(pixels, n, art);
    GLuint result = 0;
    glGenTextures(1, &result);
    glBindTexture(GL_TEXTURE_2D, result);
    // With an alignment of 8, a row of 5 cells (20 bytes) would be read as 24 and the picture
    // would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    return result;
}

void Submit(ImDrawList& list, float width, float height, float scaleX, float scaleY) {
    // The draw data points at this local array, so it is good only for the duration of the call.
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list.VtxBuffer.Size;
    data.TotalIdxCount = list.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(width, height);
    data.FramebufferScale = ImVec2(scaleX, scaleY);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

uint32_t Cached(const std::string& key, int n, bool art) {
    if (const auto it = Cache().find(key); it != Cache().end())
        for (const Baked& b : it->second)
            if (b.n == n && b.art == art) return b.texture;
    return 0;
}

// The drawing function is not part of the comparison, so one key must stand for one picture.
uint32_t Find(const std::string& key, int n, const DrawFunction& draw, bool art) {
    if (const auto it = Cache().find(key); it != Cache().end())
        for (const Baked& b : it->second)
            if (b.n == n && b.art == art) return b.texture;
    const uint32_t texture = Bake(n, draw, art);
    // Reached only when Bake returns; if the drawing function throws, nothing is stored and the
    // next call bakes again.
    Cache()[key].push_back(Baked{n, art, texture});
    return texture;
}

}  // namespace Tamsek::ArtAtlas
