/*
 * Draws the hands-on cooking panel, where a player slices or stirs in time with cues, and the
 * small marker above a station in the kitchen. Sprites loads the pictures and the scene rectangles
 * first; the drawing code then reads them from Art and from the shared table behind Scenes().
 * DrawPanel draws the frame, lights, timing bar and status, and through DrawSceneInset has
 * DrawScene build the moving picture in a draw list of its own, which RenderToTarget turns into a
 * texture. CueAt derives the timing from the station and the simulation tick, while Motion carries
 * the animation from frame to frame.
 */
#include "Games/Tamsek/Menus/HandsOn.h"

#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek::HandsOn {

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265358979f;

// Callers rely on this not returning: Sprites goes straight on to use the parsed values after its
// checks.
[[noreturn]] void Incomplete(const fs::path& file) {
    throw std::runtime_error("Pim & Posy: cannot read " + file.string() + ". The game's files are incomplete.");
}

float Frac(float v) { return v - std::floor(v); }

// The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
// count, is undefined. An index outside 0 to 31 reads as an unset bit.
bool Bit(uint32_t bits, int32_t i) { return i >= 0 && i < 32 && ((bits >> i) & 1u) != 0; }

ImTextureID TextureId(uint32_t texture) { return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)); }

// Takes the colour as 0xRRGGBB and the alpha apart, and repacks them in ImGui's own byte order.
// 0xF68845 gives red 246, green 136, blue 69.
uint32_t Rgba(uint32_t rgb, uint32_t alpha) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

// The beat length in ticks, at least 1 because it is used as a divisor.
int64_t Beat(const Station& s) { return std::max<int64_t>(s.beat, 1); }

}  // namespace

// One table for the whole process, without a lock. Each entry is an ellipse in fractions of the
// picture: x and y are the centre, width and height the radii. Sprites overwrites it, and a change
// here moves both the tool and the surface ripple.
std::array<SceneRect, 3>& Scenes() {
    static std::array<SceneRect, 3> scenes{SceneRect{0.5f, 0.56f, 0.3f, 0.22f}, SceneRect{}, SceneRect{}};
    return scenes;
}

// Reads six rows of four integers: left, top, width and height in sheet pixels, counted from the
// top. The result goes through a local copy, so `out` is untouched when a row is short or not a
// number.
bool ReadSpriteRects(std::istream& in, std::array<std::array<int32_t, 4>, 6>& out) {
    std::array<std::array<int32_t, 4>, 6> sprites{};
    for (auto& sprite : sprites) {
        for (int32_t& v : sprite) in >> v;
        if (!in) return false;
    }
    out = sprites;
    return true;
}

// Reads rows of a picture name without its extension and four fractions, so "ful 0.5 0.4 0.2 0.1"
// fills entry 1. Unknown names are skipped and a repeated name takes the later row. Reading stops
// at the first malformed row, and the call fails, leaving `out` alone, unless all three names were
// found by then.
bool ReadSceneRects(std::istream& in, std::array<SceneRect, 3>& out) {
    // The numbers are written with a decimal point, which a global locale with a decimal comma
    // would misread. The stream keeps this locale afterwards.
    in.imbue(std::locale::classic());
    static const char* const kNames[3] = {"salad.png", "ful.png", "sauce.png"};
    std::array<SceneRect, 3> scenes = out;
    bool found[3] = {false, false, false};
    std::string name;
    SceneRect r;
    while (in >> name >> r.x >> r.y >> r.width >> r.height) {
        for (int i = 0; i < 3; ++i)
            if (name + ".png" == kNames[i]) {
                scenes[size_t(i)] = r;
                found[i] = true;
            }
    }
    if (!found[0] || !found[1] || !found[2]) return false;
    out = scenes;
    return true;
}

// Loads everything once; a set art.sheet means it is done, so calling again costs nothing. It
// needs a current OpenGL context and throws when one of the two text files cannot be read.
void Sprites(Art& art, const fs::path& gameFolder) {
    if (art.sheet) return;
    const fs::path folder = (fs::path(Vorn::Package::AssetPath(gameFolder)) / "Art/HandsOn").lexically_normal();

    std::array<std::array<int32_t, 4>, 6> sprites{};
    {
        const fs::path file = folder / "sprites.txt";
        std::ifstream in(file);
        if (!ReadSpriteRects(in, sprites)) Incomplete(file);
    }
    std::array<SceneRect, 3> scenes = Scenes();
    {
        const fs::path file = folder / "scenes.txt";
        std::ifstream in(file);
        if (!ReadSceneRects(in, scenes)) Incomplete(file);
    }

    // Everything is collected in locals and handed to `art` and Scenes() only at the end, so an
    // exception halfway leaves both as they were and a later call starts afresh.
    std::array<std::shared_ptr<Texture2D>, 4> loaded;
    // The order matters: the first three match the scene numbers 0 to 2, the fourth is the sprite
    // sheet.
    const char* const files[4] = {"salad.png", "ful.png", "sauce.png", "sprites.png"};
    for (size_t i = 0; i < 4; ++i) {
        // The custom deleter hands the texture to the engine's own release function when the last
        // owner lets go.
        loaded[i] = std::shared_ptr<Texture2D>(new Texture2D((folder / files[i]).string(), GL_RGBA),
                                               [](Texture2D* t) { Vorn::Gl::DeleteTexture(t); });
        glBindTexture(GL_TEXTURE_2D, loaded[i]->id);
        // Without clamping, filtering at a picture's border would blend in texels from the
        // opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    for (size_t i = 0; i < 3; ++i) art.scenes[i] = loaded[i];
    art.sheet = loaded[3];
    art.sprites = sprites;
    Scenes() = scenes;
}

// Must run while the OpenGL context is still current. Resetting the sheet also makes the next
// Sprites call load again; the rectangles in Scenes() stay.
void Release(Art& art) {
    for (Vorn::Gl::RenderTarget& t : art.targets) t.Release();
    art.sheet.reset();
    for (auto& s : art.scenes) s.reset();
}

// Draws `list` at once into the seat's own texture and returns the texture's id. It may be called
// while the interface is still being built, so it saves the OpenGL state it changes and puts it
// back at the end. A null or empty list leaves a transparent picture.
uint32_t RenderToTarget(Art& art, ImDrawList* list, int32_t seat) {
    Vorn::Gl::RenderTarget& target = art.targets[size_t(std::clamp(seat, 0, 7))];
    GLint draw = 0, read = 0, viewport[4] = {0, 0, 0, 0};
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST), srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);

    // The target is made on first use, so seats that never show a panel cost no texture memory.
    if (!target.ColourTexture()) {
        target = Vorn::Gl::RenderTarget(Vorn::Gl::TargetFormat{
            Vorn::Gl::TargetColour::Rgba8, {Vorn::Gl::TargetFilter::Nearest, Vorn::Gl::TargetWrap::Edge, false}});
        target.Resize(kTargetWidth, kTargetHeight);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, kTargetWidth, kTargetHeight);
    // glClear obeys the scissor box, so a leftover one would keep old pixels outside it. With sRGB
    // conversion off, the colours are stored as given and not converted a first time here.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    if (list) {
        // A draw list may end in an empty command opened by a texture or clip change. These are
        // dropped so that a list with nothing in it is seen as empty below; a command with a
        // callback stays, since it has work to do without elements.
        while (!list->CmdBuffer.empty() && list->CmdBuffer.back().ElemCount == 0 && !list->CmdBuffer.back().UserCallback)
            list->CmdBuffer.pop_back();
        // Without the OpenGL back end (tests without a renderer) the target stays cleared.
        if (!list->CmdBuffer.empty() && ImGui::GetCurrentContext() && ImGui::GetIO().BackendRendererUserData) {
            // This list belongs to no ImGui window, so the draw data is filled in by hand.
            // Position 0,0 and scale 1 make one list unit one pixel of the target.
            ImDrawList* lists[] = {list};
            ImDrawData data;
            data.Valid = true;
            data.CmdLists = lists;
            data.CmdListsCount = 1;
            data.TotalVtxCount = list->VtxBuffer.Size;
            data.TotalIdxCount = list->IdxBuffer.Size;
            data.DisplayPos = ImVec2(0, 0);
            data.DisplaySize = ImVec2(float(kTargetWidth), float(kTargetHeight));
            data.FramebufferScale = ImVec2(1, 1);
            ImGui_ImplOpenGL3_RenderDrawData(&data);
        }
    }

    // Draw and read framebuffers are restored apart, because binding GL_FRAMEBUFFER above replaced
    // both and they may have differed.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    else glDisable(GL_FRAMEBUFFER_SRGB);
    return target.ColourTexture();
}

void DrawBackdrop(const Art& art, const UI::Canvas& canvas, int32_t scene, float x, float y, float width, float height,
                  float time, float angle) {
    scene = std::clamp(scene, 0, 2);
    const Texture2D* picture = art.scenes[size_t(scene)].get();
    if (!picture || !canvas.list) return;
    ImDrawList* list = canvas.list;
    if (scene == 0) {
        // The V coordinates are swapped because the texture's first row is the bottom of the
        // picture, while canvas y grows downwards.
        list->AddImage(TextureId(picture->id), canvas.Map(x, y), canvas.Map(x + width, y + height), ImVec2(0, 1),
                       ImVec2(1, 0), IM_COL32_WHITE);
        return;
    }
    const SceneRect r = Scenes()[size_t(scene)];
    constexpr int kCols = 48, kRows = 32;
    // The texture is pushed before the reserve so that the raw vertices land in a draw command
    // that uses it.
    list->PushTextureID(TextureId(picture->id));
    // The counts must match what the loops write exactly: 48 * 32 cells with 6 indices make 9216,
    // and 49 * 33 grid points make 1617 vertices.
    list->PrimReserve(kCols * kRows * 6, (kCols + 1) * (kRows + 1));
    // Read after PrimReserve, which may restart the vertex numbering in a large list, and before
    // the first PrimWriteVtx, which advances it.
    const ImDrawIdx base = ImDrawIdx(list->_VtxCurrentIdx);
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kCols; ++i) {
            const float u = float(i) / kCols, v = float(j) / kRows;
            // U and V are distances from the ellipse's centre, with 1 at its rim. The lower bound
            // of 0.01 prevents a division by zero for an empty rectangle.
            const float U = (u - r.x) / std::max(r.width, 0.01f), V = (v - r.y) / std::max(r.height, 0.01f);
            // The ripple is strongest at the centre and fades to nothing at the rim, so the rest
            // of the picture stands still and no seam shows. Halfway out, U = 0.5 and V = 0 give
            // 0.75 squared, about 0.56.
            const float fall = std::pow(std::max(0.0f, 1 - U * U - V * V), 2.0f);
            // Two movements add up: a ripple that runs with time, and a shift that circles with
            // the stirring angle so the surface follows the tool.
            const float dx = (std::sin(5 * V + 2.8f * time) * 0.004f + std::sin(angle) * 0.016f) * fall;
            const float dy = (std::sin(6 * U + 3.5f * time) * 0.006f + std::cos(angle) * 0.012f) * fall;
            list->PrimWriteVtx(canvas.Map((u + dx) * width + x, (v + dy) * height + y), ImVec2(u, 1 - v),
                               IM_COL32_WHITE);
        }
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kCols; ++i) {
            const ImDrawIdx tl = ImDrawIdx(base + j * (kCols + 1) + i), tr = ImDrawIdx(tl + 1);
            const ImDrawIdx bl = ImDrawIdx(tl + kCols + 1), br = ImDrawIdx(bl + 1);
            list->PrimWriteIdx(tl);
            list->PrimWriteIdx(tr);
            list->PrimWriteIdx(br);
            list->PrimWriteIdx(tl);
            list->PrimWriteIdx(br);
            list->PrimWriteIdx(bl);
        }
    list->PopTextureID();
}

// Turns the sprite by `angle` radians about its centre. uvStart and uvEnd choose a part of the
// sprite from 0 to 1, which DrawScene uses to draw two halves apart.
void DrawSheetSprite(const Art& art, const UI::Canvas& canvas, int32_t sprite, float x, float y, float width,
                     float height, float angle, ImVec2 uvStart, ImVec2 uvEnd) {
    if (!art.sheet || !canvas.list || art.sheet->width <= 0 || art.sheet->height <= 0) return;
    const auto& r = art.sprites[size_t(std::clamp(sprite, 0, 5))];
    const float W = float(art.sheet->width), H = float(art.sheet->height);
    const float cx = x + width / 2, cy = y + height / 2, c = std::cos(angle), s = std::sin(angle);
    auto corner = [&](float sx, float sy) {
        const float dx = sx * width / 2, dy = sy * height / 2;
        return canvas.Map(cx + dx * c - dy * s, cy + dx * s + dy * c);
    };
    auto uv = [&](float U, float V) {
        // Sheet rectangles count from the top, texture coordinates from the bottom, so V is
        // subtracted from 1.
        return ImVec2(float(r[0]) / W + U * float(r[2]) / W, 1 - float(r[1]) / H - V * float(r[3]) / H);
    };
    ImDrawList* list = canvas.list;
    list->PushTextureID(TextureId(art.sheet->id));
    list->AddImageQuad(TextureId(art.sheet->id), corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1),
                       uv(uvStart.x, uvStart.y), uv(uvEnd.x, uvStart.y), uv(uvEnd.x, uvEnd.y), uv(uvStart.x, uvEnd.y),
                       IM_COL32_WHITE);
    list->PopTextureID();
}

// Finds the cue for a tick, how far through its beat it is (0 to 1), and whether an answer would
// be on time. The right moment is the middle of the beat, at phase 0.5.
CueState CueAt(const Station& s, int64_t tick) {
    CueState c;
    const int64_t beat = Beat(s), n = std::max<int64_t>(s.steps, 1);
    const int64_t since = tick - s.cueStart;
    // Integer division rounds towards zero, so ticks before the start are rounded down by hand:
    // with a beat of 120, since = -1 gives cue -1, which the clamp then makes 0.
    int64_t cue = since >= 0 ? since / beat : -((-since + beat - 1) / beat);
    cue = std::clamp<int64_t>(cue, 0, n - 1);
    c.cue = int32_t(cue);
    // Because the cue was clamped, the phase rests at 0 before the first cue and at 1 after the
    // last one.
    c.phase = std::clamp(float(double(since - cue * s.beat) / double(beat)), 0.0f, 1.0f);
    c.started = tick >= s.cueStart;
    // The window is centred on the middle of the beat. With a beat of 120 and a window of 48, 48 /
    // 240 = 0.2, so phases from 0.3 to 0.7 count.
    c.inWindow = c.started && double(s.window) / (2.0 * double(beat)) >= std::fabs(c.phase - 0.5) && tick < s.cueEnd;
    return c;
}

// A cue is late once its middle, half the window and the grace have all passed. With cueStart
// 1000, beat 120, window 48 and grace 6, cue 1 ends at 1000 + 120 + 24 + 60 + 6 = 1210 and is late
// from tick 1211.
bool CueLate(const Station& s, int32_t i, int64_t tick) {
    return double(tick) > double(s.cueStart) + double(i) * double(s.beat) + double(s.window) / 2 +
                              double(s.beat) / 2 + double(s.grace);
}

int32_t SceneOf(const Sim& sim, const Station& s) {
    if (s.batchKind == 1) return 0;
    // The data pointer and the index are checked before DefOf is called. A station without a valid
    // definition falls back to scene 1.
    return sim.data && s.def >= 0 && size_t(s.def) < sim.data->stations.size() && sim.DefOf(s).id == "pot_sauce" ? 2 : 1;
}

// Places a panel in canvas units by how many are open: one large, two to four in a row with their
// bottoms at 876, more in a grid of four columns.
UI::Rect PanelRect(int32_t slot, int32_t count) {
    if (count <= 1) return {280, 146, 1040, 730};
    if (count <= 4) {
        const float w = count == 2 ? 472.0f : count == 3 ? 448.0f : 376.0f;
        // The height is the 16:9 scene of InnerRect plus 150 for title and footer. Two panels are
        // 472 wide: 448 * 9 / 16 + 150 = 402.
        const float h = (w - 24) * 9.0f / 16.0f + 150;
        slot = std::clamp(slot, 0, count - 1);
        // Spreads the row from 24 to 1576 whatever the count: the second of two starts at 1080 +
        // 24 = 1104 and ends at 1576. The count is at least 2 here, so the divisor is not zero.
        return {float(slot) * (1552 - w) / float(count - 1) + 24, 876 - h, w, h};
    }
    slot = std::clamp(slot, 0, 7);
    // Slots 0 to 3 form the lower row at 447.5 and slots 4 to 7 the upper one at 123.
    return {float(slot % 4) * 328 + 24, 447.5f - float(slot / 4) * 324.5f, 320, 316.5f};
}

UI::Rect InnerRect(const UI::Rect& p) { return {p.x + 12, p.y + 58, p.width - 24, (p.width - 24) * 9.0f / 16.0f}; }

// Advances the animation by one frame. Each call adds frameTime, so call it once per frame for
// each Motion; DrawScene does this before it reads the time and angle.
void Cue(Motion& m, const Station& s, int64_t tick, float frameTime) {
    // The simulation runs at 120 ticks a second here; g is its time in seconds.
    const float g = float(double(tick) / 120.0);
    const int32_t cue = CueAt(s, tick).cue;
    const float direction = Bit(s.directions, cue) ? 1.0f : -1.0f;
    float e = 0;
    // Another station, a new batch or a tick that went backwards means the stored movement no
    // longer fits, so it starts over.
    if (m.station != s.id || m.batch != s.batchNumber || tick < m.lastTick) {
        m.station = s.id;
        m.batch = s.batchNumber;
        m.seen = 0;
        m.lastTick = tick - 120;
        m.angle = 0;
        m.time = g;
        // A stroke one second in the past is already finished, so the tool starts at rest.
        m.strokeStart = g - 1;
        m.speed = 1.65f * direction;
        m.strokePerfect = false;
    } else {
        // The picture's time moves with the frames for smoothness but stays between the
        // simulation's time and 0.1 s ahead of it, so it can neither lag behind nor run away while
        // the ticks stand still.
        const float next = std::clamp(m.time + std::clamp(frameTime, 0.0f, 0.05f), g, g + 0.1f);
        e = std::clamp(next - m.time, 0.0f, 0.1f);
        m.time = next;
    }
    // Answers not yet shown. If several arrived since the last frame, only the highest cue starts
    // a stroke: seen 0001 and tried 0111 leave 0110, so cue 2 is used.
    const uint8_t fresh = uint8_t(s.triedBits & ~m.seen);
    if (fresh) {
        m.strokeStart = m.time;
        int32_t high = 0;
        for (int32_t i = 0; i < 8; ++i)
            if (Bit(fresh, i)) high = i;
        m.strokeCue = high;
        m.strokeSign = Bit(s.directions, high) ? 1.0f : -1.0f;
        m.strokePerfect = Bit(s.hitBits, high);
    }
    // A perfect stroke adds a push of 3 radians a second in its direction, which fades with time:
    // after half a second about 0.41 is left.
    const float boost = m.strokePerfect ? 3 * m.strokeSign * std::exp(-4 * (m.time - m.strokeStart)) : 0.0f;
    const float target = 1.65f * direction + boost;
    const float old = m.speed;
    // The exponential makes the easing independent of the frame rate: two short frames bring the
    // speed as near to a steady target as one long frame. The angle then uses the mean of old and
    // new speed.
    m.speed = old + (1 - std::exp(-8 * e)) * (target - old);
    m.angle += (old + m.speed) / 2 * e;
    m.seen = s.triedBits;
    m.lastTick = tick;
}

// Where the tool meets the food, in the panel's canvas units. A negative scene is chosen from the
// batch kind alone, which cannot tell sauce from ful, so DrawScene passes its own.
Point ToolPoint(const UI::Rect& panel, const Station& s, int64_t tick, int32_t scene) {
    const UI::Rect r = InnerRect(panel);
    scene = scene < 0 ? (s.batchKind == 1 ? 0 : 1) : std::clamp(scene, 0, 2);
    const SceneRect sr = Scenes()[size_t(scene)];
    float offset = 0;
    if (s.batchKind == 1) {
        const CueState c = CueAt(s, tick);
        // When slicing, the point crosses 5.5% of the scene's width during a beat, in the cue's
        // direction, and is at the centre at phase 0.5, the middle of the window.
        offset = (c.phase - 0.5f) * (Bit(s.directions, c.cue) ? 1.0f : -1.0f) * 0.055f;
    }
    return {(sr.x + offset) * r.width + r.x, sr.y * r.height + r.y};
}

const char* PanelTitle(int32_t scene) {
    return scene == 0 ? "Slice the salad" : scene == 2 ? "Stir the sauce" : "Stir the ful";
}

// Chooses the line under the scene. The order of the tests is the priority: the whole batch first,
// then the current cue's hit, wrong answer and miss, and last the instruction. A chef's message
// that is still running replaces them all.
StatusLine PanelStatus(const Sim& sim, const Station& s, bool wide) {
    const UI::ThemeSlots& t = UI::Theme;
    const int64_t tick = sim.tick;
    const CueState c = CueAt(s, tick);
    const int32_t n = std::max<int32_t>(s.steps, 1);
    const bool hit = Bit(s.hitBits, c.cue), answered = Bit(s.triedBits, c.cue);
    const bool kindSlice = s.batchKind == 1, right = Bit(s.directions, c.cue);
    std::string text;
    bool alert = false;
    if (!c.started) {
        text = "Get ready...";
    } else if ((s.hitBits & ((1u << n) - 1)) == ((1u << n) - 1)) {
        // The bonus is full when the ticks saved reach the most that n steps can give: 4 steps
        // with a speedup of 30 need 120.
        text = s.saved == int64_t(n) * s.speedup ? "Full bonus!" : "All perfect!";
    } else if (hit) {
        text = "Perfect!";
    } else if (answered) {
        text = wide ? "Wrong direction - keep going" : "Wrong direction";
        alert = true;
    } else if (CueLate(s, c.cue, tick)) {
        text = wide ? "Missed - try the next cue" : "Missed - next cue";
        alert = true;
    } else {
        text = kindSlice ? (right ? "Slice right" : "Slice left") : (right ? "Clockwise" : "Counterclockwise");
    }
    bool message = false;
    if (s.cueChef >= 0 && s.cueChef < kSeats) {
        const Chef& chef = sim.chefs[size_t(s.cueChef)];
        if (!chef.status.empty() && chef.statusUntil > tick) {
            message = true;
            // A narrow panel has room for two short forms only, so a message that does not begin
            // with "Too early" is shown as "Too late".
            text = wide ? chef.status : (chef.status.rfind("Too early", 0) == 0 ? "Too early" : "Too late");
        }
    }
    StatusLine line;
    line.text = UI::Localize(text);
    if (hit && !message) {
        char suffix[32];
        // The time is added after translation, so the lookup sees only the fixed text. 60 saved
        // ticks read as "  -0.5s".
        std::snprintf(suffix, sizeof suffix, "  -%.1fs", double(s.saved) / 120.0);
        line.text += suffix;
    }
    line.colour = message || alert ? t.Alert : hit ? t.Accent : t.Ink;
    return line;
}

void DrawScene(Art& art, const UI::Canvas& canvas, const UI::Rect& panel, const DataSet& data, const Sim& sim,
               const Station& s, Motion& m, float frameTime) {
    (void)data;
    if (!canvas.list) return;
    const UI::Rect r = InnerRect(panel);
    // Sprite sizes are meant for a scene 480 units wide; k scales them to this panel.
    const float L = r.x, T = r.y, W = r.width, H = r.height, k = W / 480.0f;
    const int32_t scene = SceneOf(sim, s);
    const SceneRect sr = Scenes()[size_t(scene)];
    const float fx = sr.width / 0.265f, fy = sr.height / 0.26f;
    const int64_t tick = sim.tick;

    Cue(m, s, tick, frameTime);
    const Point tool = ToolPoint(panel, s, tick, scene);
    const float t = m.time, since = t - m.strokeStart;
    // Rises from 0 to 1 and falls back within 0.42 s of the stroke, so the tool is deepest at 0.21
    // s and rests afterwards.
    const float swing = std::sin(std::clamp(since / 0.42f, 0.0f, 1.0f) * kPi);
    canvas.list->PushClipRect(canvas.Map(L, T), canvas.Map(L + W, T + H), true);
    DrawBackdrop(art, canvas, scene, L, T, W, H, t, m.angle);

    auto spriteW = [&](int32_t i) { return float(art.sprites[size_t(i)][2]) * k; };
    auto spriteH = [&](int32_t i) { return float(art.sprites[size_t(i)][3]) * k; };
    const CueState c = CueAt(s, tick);
    if (s.batchKind == 1) {
        // Earlier cues that were hit leave a small cut piece in a row, at a place fixed by the cue
        // number; a missed one leaves a gap. Cue 2 lies at 0.28 + 0.24 = 0.52 of the width.
        for (int32_t i = 0; i < c.cue; ++i) {
            if (!Bit(s.hitBits, i)) continue;
            const int32_t sp = i % 2 ? 5 : 3;
            float w = spriteW(sp), h = spriteH(sp);
            if (w > 0.11f * W) {
                h = h * (0.11f * W / w) * 0.78f;
                w = 0.11f * W;
            }
            DrawSheetSprite(art, canvas, sp, (0.28f + 0.12f * float(i)) * W + L, T + 0.39f * H, w, h, 0);
        }
        const bool even = c.cue % 2 == 0;
        // The piece stays whole for the first 0.09 s so that it parts when the blade arrives. If
        // the last stroke belongs to another cue there is nothing to wait for.
        const bool split = Bit(s.hitBits, c.cue) && (m.strokeCue != c.cue || since >= 0.09f);
        const float v = split ? std::clamp((since - 0.09f) / 0.35f, 0.0f, 1.0f) : 0.0f;
        const int32_t sp = even ? (split ? 3 : 2) : (split ? 5 : 4);
        const float w = spriteW(sp), h = spriteH(sp);
        const float cx = tool.x, cy = tool.y - std::sin(v * kPi) * 0.035f * H;
        // Even cues draw the cut sprite as two halves that slide and tilt apart; odd cues keep one
        // sprite that only hops and rocks.
        if (even && split) {
            const float shift = v * 0.035f * W;
            DrawSheetSprite(art, canvas, sp, cx - w / 2 - shift, cy - h / 2, w / 2, h, -0.12f * v, ImVec2(0, 0),
                            ImVec2(0.5f, 1));
            DrawSheetSprite(art, canvas, sp, cx + shift, cy - h / 2, w / 2, h, 0.12f * v, ImVec2(0.5f, 0),
                            ImVec2(1, 1));
        } else {
            DrawSheetSprite(art, canvas, sp, cx - w / 2, cy - h / 2, w, h, split ? std::sin(v * kPi) * 0.09f : 0.0f);
        }
        const float side = spriteW(0);
        const float kx = tool.x - 0.23f * side + (1 - swing) * 0.17f * W + m.strokeSign * swing * 0.025f * W;
        const float ky = tool.y - 0.34f * side - (1 - swing) * 0.11f * H + std::sin(2 * t) * 0.006f * H;
        DrawSheetSprite(art, canvas, 0, kx, ky, side, side, 0.38f * swing - 0.18f);
        if (split && since < 0.55f) {
            const float q = std::clamp((since - 0.09f) / 0.46f, 0.0f, 1.0f);
            const uint32_t colour = c.cue % 2 ? UI::Theme.Accent : UI::Theme.Alert;
            for (int i = 0; i < 5; ++i) {
                const float x = tool.x + float(i - 2) * q * 0.028f * W;
                const float y = tool.y - 0.1f * h - std::sin(q * kPi) * 0.12f * H + 8 * float(i % 2);
                canvas.list->AddRectFilled(canvas.Map(x, y), canvas.Map(x + 4, y + 4), colour);
            }
        }
    } else {
        const bool sauce = scene == 2;
        const uint32_t dark = sauce ? Rgba(0x993013, 150) : Rgba(0x70401A, 145);
        const uint32_t light = sauce ? Rgba(0xF68845, 170) : Rgba(0xE6AF59, 160);
        for (int i = 0; i < 7; ++i) {
            // Each bubble runs through its own cycle, offset by its index: it grows until 0.55,
            // bursts into three drops until 0.72 and is then hidden. At t = 0, bubble 1 is at
            // 0.371 and growing, bubble 2 at 0.742 and hidden.
            const float v = Frac(0.371f * float(i) + 0.65f * t);
            if (v > 0.72f) continue;
            const float x = (std::cos(2.399f * float(i)) * (0.09f + 0.046f * float(i % 3)) * fx + sr.x) * W + L;
            const float y = (std::sin(2.399f * float(i)) * (0.09f + 0.07f * float(i % 2)) * fy + sr.y - 0.03f * fy) * H + T;
            const float b = (0.003f + 0.007f * std::min(1.0f, v / 0.55f)) * W;
            if (v < 0.55f) {
                canvas.list->AddRectFilled(canvas.Map(x - b, y - b / 2), canvas.Map(x + b, y + b / 2), dark,
                                           0.4f * b * canvas.scale);
                canvas.list->AddRectFilled(canvas.Map(x - b / 2, y - 0.65f * b), canvas.Map(x + b / 2, y - 0.35f * b),
                                           light);
            } else {
                const float d = (1 + 6 * (v - 0.55f)) * b;
                for (int j = 0; j < 3; ++j) {
                    const float px = x + std::cos(2.094f * float(j)) * d, py = y + std::sin(2.094f * float(j)) * d / 2;
                    canvas.list->AddRectFilled(canvas.Map(px, py), canvas.Map(px + 2, py + 2), light);
                }
            }
        }
        const float theta = m.angle, u = 0.16f * std::sin(theta);
        const float side = spriteW(1) * (1 + 0.035f * std::sin(theta));
        // The point of the sprite that has to stay on the stirring ellipse, measured from the
        // sprite's centre. It is turned by the same angle u as the sprite and then subtracted, so
        // the handle sways while that point keeps its path.
        const float a = -0.31f * side, b = -0.33f * side;
        const float a2 = a * std::cos(u) - b * std::sin(u), b2 = b * std::cos(u) + a * std::sin(u);
        const float x = std::cos(theta) * 0.105f * W * fx + tool.x - a2 - side / 2;
        const float y = (0.1f * std::sin(theta) - 0.07f) * fy * H + tool.y - b2 - side / 2;
        DrawSheetSprite(art, canvas, 1, x, y, side, side, u);
        for (int j = 0; j < 4; ++j) {
            // Four wisps of steam rise by 0.38 of the scene's height per cycle, fading in and out
            // so the jump back to the start is not seen.
            const float f = Frac(0.27f * float(j) + 0.38f * t);
            const float by = (sr.y - 0.06f * fy - 0.38f * f) * H + T;
            const float bx = std::sin(float(j) + 1.4f * t) * 0.012f * W + ((0.105f * float(j) - 0.17f) * fx + sr.x) * W + L;
            const uint32_t colour = Rgba(0xFFFCF0, uint32_t(std::max(0, int(90 * std::sin(f * kPi)))));
            for (int q = 0; q < 5; ++q) {
                const float px = bx + std::sin(0.8f * float(q) + 5 * f) * 0.007f * W, py = by - 0.014f * H * float(q);
                canvas.list->AddRectFilled(canvas.Map(px, py), canvas.Map(px + 0.005f * W, py + 0.019f * H), colour);
            }
        }
    }
    canvas.list->PopClipRect();
}

// Draws the scene into a small texture and places that in the panel, which gives it coarse pixels.
// The local list can live on the stack because RenderToTarget draws it before returning.
void DrawSceneInset(const UI::Canvas& canvas, Art& art, const UI::Rect& panel, const DataSet& data, const Sim& sim,
                    const Station& s, Motion& m, float frameTime) {
    if (!canvas.list || !ImGui::GetCurrentContext()) return;
    const UI::Rect r = InnerRect(panel);
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    // A fresh list has no clip rectangle or texture. The font atlas holds the white pixel that
    // ImGui's filled shapes sample, so both must be set before drawing.
    list.PushClipRect(ImVec2(0, 0), ImVec2(float(kTargetWidth), float(kTargetHeight)));
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    UI::Canvas inset(false);
    inset.list = &list;
    // Scale and offset map the inner rectangle's top left corner to pixel 0,0 and its width to the
    // target's, so DrawScene can go on using panel coordinates.
    inset.scale = float(kTargetWidth) / std::max(r.width, 1.0f);
    inset.offsetX = -r.x * inset.scale;
    inset.offsetY = -r.y * inset.scale;
    DrawScene(art, inset, panel, data, sim, s, m, frameTime);
    // The panel's list keeps only the texture id and is drawn later, so panels shown together need
    // different seats or the last scene would appear in both. A station without a chef uses seat
    // 0.
    const int32_t seat = s.cueChef >= 0 ? s.cueChef : 0;
    const uint32_t texture = RenderToTarget(art, &list, seat);
    canvas.list->AddImage(TextureId(texture), canvas.Map(r.x, r.y), canvas.Map(r.x + r.width, r.y + r.height),
                          ImVec2(0, 1), ImVec2(1, 0), IM_COL32_WHITE);
}

// Draws one whole panel. It also advances `m` through the inset, so it should run once per frame
// for each Motion.
void DrawPanel(const UI::Canvas& canvas, Art& art, const UI::Rect& panel, const DataSet& data, const Sim& sim,
               const Station& s, Motion& m, float frameTime) {
    if (!canvas.list) return;
    const UI::ThemeSlots& t = UI::Theme;
    const float x = panel.x, y = panel.y, w = panel.width, h = panel.height;
    const bool wide = w > 600;
    const int64_t tick = sim.tick;
    const CueState c = CueAt(s, tick);
    const int32_t n = std::max<int32_t>(s.steps, 1);
    const int32_t scene = SceneOf(sim, s);
    const bool arabic = UI::Language == 1;

    canvas.Panel(x, y, w, h, t.PanelFill);
    if (c.inWindow) canvas.StrokeRect(x, y, w, h, t.Highlight, 16, 3);
    else canvas.StrokeRect(x, y, w, h, t.Muted, 16, 1);

    UI::DrawText(canvas, x + 22, y + 7, PanelTitle(scene), wide ? 28.0f : 23.0f, t.Accent, w - 148, true);

    const int32_t seat = s.cueChef >= 0 ? s.cueChef : 0;
    std::string number = std::to_string(seat + 1);
    if (arabic) number = Vorn::Text::IsolateNumbers(number);
    std::string tag = UI::Localize("Chef ") + number;
    const std::string plain = "Chef " + std::to_string(seat + 1);
    if (wide && seat < kSeats) {
        const std::string& name = sim.chefs[size_t(seat)].name;
        // The name is left out when it is just the default "Chef N", which would show the same
        // thing twice.
        if (!name.empty() && name != plain) tag += "  /  " + name;
    }
    if (arabic) {
        // Arabic is set against the right side, so the width is needed first. It is measured in
        // pixels and divided by the scale to get canvas units.
        const float tw = UI::TextSize(tag, 17, 0, false).x / std::max(canvas.scale, 1e-3f);
        UI::DrawText(canvas, x + w - 126 - std::min(tw, w - 140), y + 35, tag, 17, t.Border, w - 140);
    } else {
        UI::DrawText(canvas, x + 22, y + 35, tag, 17, t.Border, w - 140);
    }

    for (int32_t i = 0; i < n; ++i) {
        const bool hit = Bit(s.hitBits, i), answered = Bit(s.triedBits, i);
        const uint32_t colour = hit ? t.Accent : (answered || CueLate(s, i, tick)) ? t.Alert : t.Muted;
        // Lights are laid out from the right edge, 18 apart, so the last cue is always at the same
        // place: with 3 steps they sit 62, 44 and 26 from the edge.
        canvas.list->AddCircleFilled(canvas.Map(x + w - 26 - 18 * float(n - 1 - i), y + 26), 6 * canvas.scale, colour);
    }

    DrawSceneInset(canvas, art, panel, data, sim, s, m, frameTime);

    const UI::Rect inner = InnerRect(panel);
    const bool right = Bit(s.directions, c.cue);
    const float bx = x + 12 + (right ? w - 112 : 24), by = inner.y + 0.37f * inner.height;
    canvas.Panel(bx, by, 64, 70, t.PanelFill);
    const int family = UI::ControlFamily;
    const int glyph = family == 4 ? 50 : (family >= 1 && family <= 3) ? 37 : (right ? 44 : 43);
    canvas.CenteredText(bx, by + 4, 64, UI::Glyph(glyph), 30, t.Accent, true);
    {
        const float cx = bx + 32, cy = by + 54, d = right ? 1.0f : -1.0f;
        canvas.list->AddLine(canvas.Map(cx - 15 * d, cy), canvas.Map(cx + 9 * d, cy), t.Accent, 3 * canvas.scale);
        canvas.list->AddTriangleFilled(canvas.Map(cx + 16 * d, cy), canvas.Map(cx + 5 * d, cy - 7),
                                       canvas.Map(cx + 5 * d, cy + 7), t.Accent);
    }

    const StatusLine status = PanelStatus(sim, s, wide);
    const float w0 = inner.y + inner.height + 10;
    canvas.FillRect(x + 20, w0, w - 40, 8, t.Muted, 4);
    // The bar is one beat long and the zone is the part CueAt accepts. With a beat of 120, a
    // window of 48 and a bar of 1000, it is 400 wide, from 300 to 700, so the dot is inside it
    // exactly for phases 0.3 to 0.7.
    const float zone = float(s.window) * (w - 40) / float(Beat(s));
    canvas.FillRect(x + 20 + (w - 40 - zone) / 2, w0, zone, 8, t.Highlight, 4);
    if (c.started)
        canvas.list->AddCircleFilled(canvas.Map(x + 20 + (w - 40) * c.phase, w0 + 4), 6 * canvas.scale, t.Ink);
    {
        // Already translated: measured and drawn as given.
        const float size = wide ? 26.0f : 22.0f;
        std::string shown = status.text;
        UI::EmbedLatinRun(shown);
        const ImVec2 sz = UI::MeasureText(UI::TextFont(), size * canvas.scale, shown, 0, false);
        UI::DrawTextRun(canvas.list, UI::TextFont(), size * canvas.scale,
                        canvas.Map(x + 12 + (w - 24 - sz.x / canvas.scale) / 2, w0 + 15), status.colour, shown, 0,
                        false);
    }

    const char* hint = family == 4 ? "Swipe through the food"
                       : (family >= 1 && family <= 3) ? "Right stick / drag"
                       : wide ? "A/D, or drag the mouse through the food"
                              : "A/D / drag";
    UI::DrawText(canvas, x + 22, y + h - (arabic ? 37.0f : 30.0f), hint, 19, t.Border, w - 168);
}

// Marks a station in the kitchen with an icon and the seconds left until its deadline.
void DrawWorldCue(const UI::Canvas& canvas, const Renderer& renderer, const Sim& sim, const Station& s) {
    if (!canvas.list) return;
    const UI::ThemeSlots& t = UI::Theme;
    const glm::vec2 p = renderer.WorldToScreen(glm::vec3(s.position.x, s.position.y, 1.85f));
    // WorldToScreen gives pixels, so the icon is drawn straight into the list with sizes
    // multiplied by k, not through canvas.Map.
    const float px = p.x, py = p.y, k = canvas.scale;
    ImDrawList* list = canvas.list;
    list->AddCircleFilled(ImVec2(px, py), 18 * k, t.Highlight, 23);
    if (s.batchKind == 1) {
        list->AddQuadFilled(ImVec2(px - 10 * k, py - 10 * k), ImVec2(px - 2 * k, py - 10 * k),
                            ImVec2(px + 9 * k, py + 4 * k), ImVec2(px + 3 * k, py + 8 * k), t.PanelFill);
        list->AddLine(ImVec2(px + 4 * k, py + 6 * k), ImVec2(px + 10 * k, py + 12 * k), t.Ink, 4 * k);
    } else {
        list->AddCircleFilled(ImVec2(px - 5 * k, py - 5 * k), 6 * k, t.PanelFill);
        list->AddLine(ImVec2(px - k, py - k), ImVec2(px + 10 * k, py + 10 * k), t.Ink, 4 * k);
    }
    // Panel and CenteredText take canvas units, so the pixel position is converted back by undoing
    // the offset and the scale.
    const float dx = (px - canvas.offsetX) / k, dy = (py - canvas.offsetY) / k;
    canvas.Panel(dx + 22, dy - 15, 48, 30, t.PanelFill);
    const int64_t left = s.deadline - sim.tick;
    // Rounds up, so 120 ticks left show 1s and 121 show 2s. Once the deadline is reached it stays
    // at 1s rather than showing zero or a negative number.
    const int64_t seconds = std::max<int64_t>(1, (left + 119) / 120);
    canvas.CenteredText(dx + 22, dy - 12, 48, std::to_string(seconds) + "s", 19, t.Ink);
}

}  // namespace Tamsek::HandsOn
