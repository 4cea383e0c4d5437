#pragma once
// The hands-on minigames' pictures: the art of Art/HandsOn (three 480 x 270 scenes, a sheet of
// six sprites and the files that describe them), one 480 x 270 render target per seat so the
// scene keeps crisp pixels at any window size, and the panel that shows a station's batch (the
// scene, cue pips, direction prompt, timing bar, judging text) with the cue ring over a station
// in the 3D view. The Sim judges the strokes; this only shows its state.
//
//   Sprites / Release           load once per session (throws on missing data) / free
//   RenderToTarget              a draw list into a seat's target
//   DrawBackdrop / DrawSheetSprite   one scene picture (pots sway with the spoon) / one sprite
//   PanelRect / Cue / ToolPoint      panel placement, the per-seat animation state, the tool's spot
//   DrawScene / DrawSceneInset / DrawPanel / DrawWorldCue
//
// Design units of the 1600 x 900 space unless said otherwise. Main thread, OpenGL and ImGui.
#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>

#include <imgui.h>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Engine/Platform/RenderTarget.h"
#include "Games/Tamsek/Simulation/Sim.h"

struct Texture2D;

namespace Tamsek {
struct Renderer;
}

namespace Tamsek::UI {
class Canvas;
}

namespace Tamsek::HandsOn {

// The session keeps one Art, and one Motion a seat.
struct Art {
    std::array<std::shared_ptr<Texture2D>, 3> scenes;
    std::shared_ptr<Texture2D> sheet;  // loaded once this is set
    // One close-up picture a seat, made on first use.
    std::array<Vorn::Gl::RenderTarget, 8> targets;
    std::array<std::array<int32_t, 4>, 6> sprites{};  // x, y, width, height; y from the image's top
};

struct Motion {
    int32_t station = 0;
    uint32_t batch = 0;
    uint8_t seen = 0;
    int64_t lastTick = 0;
    float time = 0;
    float strokeStart = 0;
    float angle = 0;
    float speed = 0;
    float strokeSign = 1;
    int32_t strokeCue = 0;
    bool strokePerfect = false;
};

constexpr int kTargetWidth = 480, kTargetHeight = 270;

// Work point (x, y) and food extent (width, height) of a scene, fractions of its picture.
struct SceneRect {
    float x = 0.5f, y = 0.55f, width = 0.265f, height = 0.26f;
};
// Salad, ful, sauce; filled by the loader.
std::array<SceneRect, 3>& Scenes();

// "sprites.txt": six records of x, y, width, height (integers; later numbers are ignored).
// "scenes.txt": records of a name and four numbers, read up to the first record that cannot be
// read whole; salad, ful and sauce must all appear (a later record replaces an earlier one).
// False, leaving out unchanged, when the file falls short.
bool ReadSpriteRects(std::istream& in, std::array<std::array<int32_t, 4>, 6>& out);
bool ReadSceneRects(std::istream& in, std::array<SceneRect, 3>& out);

// Loads Art/HandsOn of the game folder once; returns at once when already loaded. Throws
// "Pim & Posy: cannot read <file>. The game's files are incomplete." for a missing or short
// sprites.txt or scenes.txt (nothing is loaded then).
void Sprites(Art& art, const std::filesystem::path& gameFolder);
void Release(Art& art);
// Renders the list into the seat's target (seat clamped to 0..7); the target's texture.
uint32_t RenderToTarget(Art& art, ImDrawList* list, int32_t seat);

void DrawBackdrop(const Art& art, const UI::Canvas& canvas, int32_t scene, float x, float y, float width, float height,
                  float time, float angle);
void DrawSheetSprite(const Art& art, const UI::Canvas& canvas, int32_t sprite, float x, float y, float width,
                     float height, float angle, ImVec2 uvStart = ImVec2(0, 0), ImVec2 uvEnd = ImVec2(1, 1));

// What the panel reads of a batch at a tick.
struct CueState {
    int32_t cue = 0;     // the current cue
    float phase = 0;     // 0..1 through its beat
    bool inWindow = false;
    bool started = false;  // tick at or after the first cue
};
CueState CueAt(const Station& station, int64_t tick);
bool CueLate(const Station& station, int32_t cue, int64_t tick);
// 0 salad (slicing), 1 ful, 2 sauce (the "pot_sauce" station).
int32_t SceneOf(const Sim& sim, const Station& station);

UI::Rect PanelRect(int32_t slot, int32_t count);
// The scene's rectangle inside a panel.
UI::Rect InnerRect(const UI::Rect& panel);
void Cue(Motion& motion, const Station& station, int64_t tick, float frameTime);
Point ToolPoint(const UI::Rect& panel, const Station& station, int64_t tick, int32_t scene);

// A mouse or touch drag over a close-up turned into cue strokes: a cut is a sideways stroke
// across the tool, a stir a turn around it.
struct Gesture {
    Point previous{-1, -1};  // the pointer last frame while held (design units)
    Point cutAnchor{-1, -1};
    bool cutConsumed = false;
    float stirAngle = 0;
    float cutLastDx = 0;  // horizontal motion of the last frame, to see the pointer turn back
    // The stroke (1, -1; 0 none) of the step from previous to pointer when both lie in the
    // panel's inner area; batchKind 1 cuts, any other stirs around the tool at target.
    int Stroke(Point pointer, const UI::Rect& area, int32_t batchKind, Point target);
    // Keeps the pointer for the next step while it is held; lets go of the drag otherwise.
    void Follow(bool down, Point pointer);
};

// Texts of the panel, as the panel shows them (before translation).
const char* PanelTitle(int32_t scene);
struct StatusLine {
    std::string text;   // translated, with the saved time after a hit
    uint32_t colour = 0;
};
StatusLine PanelStatus(const Sim& sim, const Station& station, bool wide);

void DrawScene(Art& art, const UI::Canvas& canvas, const UI::Rect& panel, const DataSet& data, const Sim& sim,
               const Station& station, Motion& motion, float frameTime);
void DrawSceneInset(const UI::Canvas& canvas, Art& art, const UI::Rect& panel, const DataSet& data, const Sim& sim,
                    const Station& station, Motion& motion, float frameTime);
void DrawPanel(const UI::Canvas& canvas, Art& art, const UI::Rect& panel, const DataSet& data, const Sim& sim,
               const Station& station, Motion& motion, float frameTime);
void DrawWorldCue(const UI::Canvas& canvas, const Renderer& renderer, const Sim& sim, const Station& station);

}  // namespace Tamsek::HandsOn
