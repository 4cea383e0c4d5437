#pragma once
// The Ossel game: a small stylised first-person game whose play is written wholly in Lua.
//
//   Session          the IGame: owns the shaders, the figure, the shadow map, the script state with
//                    its models, pages and sound device, and the per-frame state the Lua API uses
//   TexturedModel    one loaded .glb prop (vertex array, buffers, albedo texture)
//   Placement        one prop queued for the current frame
//   CheckCall / ReadStringList / ModelPath / LoadTexturedGlb / IsAssetName   script package helpers
//
// Files: Session.cpp (construction and the small slots), SessionFrame.cpp (keys, input, tours,
// update), SessionRender.cpp (world, overlay, HUD), SessionPose.cpp (the figure), SessionScripts.cpp
// (loading, hooks, best score), SessionBindings.cpp (the Lua API), PadInput.cpp (what the pads mean).
// Main thread only, with the GL context current.
#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/App/Settings.h"
#include "Engine/Graphics/PostEffects.h"
#include "Engine/Platform/RenderTarget.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Models/SkinnedModel.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Ossel/Session/PadInput.h"

struct ImFont;
struct ImDrawList;
struct Texture2D;

namespace Vorn::Audio {
class Device;
}

namespace Ossel {

using Vorn::Games::GameSpec;

struct ModelVertex {
    float position[3];
    float texCoord[2];
    float normal[3];
};
static_assert(sizeof(ModelVertex) == 32, "ModelVertex is 32 bytes, interleaved");

struct TexturedModel {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned texture = 0;
    int indexCount = 0;

    TexturedModel() = default;
    ~TexturedModel();
    TexturedModel(const TexturedModel&) = delete;
    TexturedModel& operator=(const TexturedModel&) = delete;
};

struct Placement {
    TexturedModel* model = nullptr;
    glm::mat4 transform{1.0f};
    float struck = 0.0f;
};

// Throws "OSSEL: " + the error text when the call failed.
void CheckCall(const sol::protected_function_result& result);
// The global array `name` as strings. Throws "OSSEL: empty list " + name when it is missing, not
// a table or empty, and "OSSEL: <name>[i] is not a string (got <type>)" for another element.
std::vector<std::string> ReadStringList(lua_State* L, const std::string& name);
// 1 to 63 letters, digits, '_' and '-': a model or page name that cannot leave its folder.
bool IsAssetName(const std::string& name);
// The first number of a best-score file; 0 when there is none, or it is negative or not finite.
double ReadBestScore(std::istream& in);
// Why a best-score file's text loses its score on reading ("" when it does not, or holds only
// blanks): no number, or a negative one.
std::string BestScoreDamage(const std::string& text);
// At start: a best-score file whose score is lost is kept as "<name>.damaged"; returns the notice
// to show ("" for a sound or missing file).
std::string CheckBestAtStart(const std::filesystem::path& path);
std::filesystem::path ModelPath(const GameSpec& spec, const std::string& file);
// A textured binary glTF, normalised to a unit box standing on z = 0. Throws "Need textured GLB ",
// "Empty model " or "Cannot decode albedo in " + the path.
std::unique_ptr<TexturedModel> LoadTexturedGlb(const std::filesystem::path& path);
// Compiles and links <name>.vert and <name>.frag from the game's Shaders folder.
void LoadShaderPair(ShaderProgram& program, const GameSpec& spec, const std::string& name);

class Session : public IGame {
public:
    Session(bool audioOn, const GameSpec& spec, const std::string& saveFile);
    ~Session() override;

    std::string TitleSuffix() override;
    std::string ReadyText() override;
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override;
    bool IsPaused() override;
    std::string ProbeUi() override;  // the pause menu or play; the menu has no focus to move
    void SetPaused(GLFWwindow* window, bool paused) override;
    void HandleKeys(GLFWwindow* window) override;
    Vorn::Input::PlayerInput ReadInput(GLFWwindow* window) override;
    Vorn::Input::PlayerInput TourInput(int kind, int frame) override;
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void RenderOverlay(int width, int height) override;
    void DrawUi() override;
    bool IsAirborne() override;
    bool TourFlagA() override;
    bool TourFlagB() override;
    int ShotCount() override;
    void ReportRun() override;
    void VerifyTour(int kind, int frames, int countA, int countB) override;
    void OnSuspend() override;
    void OnResume() override;
    std::string TakeScreenshotPath() override;
    const Vorn::Post::PostEffects* GetPostEffects() override;

    // Loads the script package, or reloads it when forced or a source changed. Throws on failure;
    // a failed load keeps the previous state live.
    void LoadScripts(bool force);
    // Calls the global function `name` of the live state under the hook budget.
    template <class... A>
    void CallHook(const char* name, A&&... args);
    // Writes the best-score file (refused during a tour without ossel.save).
    bool SaveBest(double score);

    // The Lua-bound drawing members.
    void View(float x, float y, float z, float yaw, float pitch, float roll, float fov, float bearing, float veyl);
    void Place(const std::string& name, float x, float y, float z, float sx, float sy, float sz, float yaw,
               float pitch, float struck);
    void Sprite(const std::string& page, int column, int row, int columns, int rows, float x, float y, float width,
                float height, float angle, float alpha);
    void Pose(const sol::table& joints, float x, float y, float scale, float facing, float distance);
    void DrawPlacements(ShaderProgram& program, bool textured);

    // Installs the Lua API into a fresh state (SessionBindings.cpp).
    void bind(sol::state& state);

    // Members in set-up order; destruction runs in reverse (scripts before audio, audio before
    // the models and pages, the programs after the figure).
    GameSpec spec;
    Vorn::Settings::UserSettings settings;
    Vorn::Post::PostEffects post;
    ShaderProgram horizonShader;
    ShaderProgram inkShader;
    ShaderProgram depthShader;
    ShaderProgram stoneShader;
    Vorn::Models::SkinnedModel figure;
    std::vector<glm::mat4> jointMatrices;
    std::vector<float> charges;
    std::vector<Placement> placements;
    Vorn::Gl::RenderTarget shadowMap;
    glm::mat4 solarMatrix{1.0f};
    ImFont* font = nullptr;
    std::map<std::string, std::unique_ptr<Texture2D>> pages;
    std::map<std::string, std::unique_ptr<TexturedModel>> models;
    std::unique_ptr<Vorn::Audio::Device> audio;
    std::vector<std::string> soundNames;
    std::unique_ptr<sol::state> scripts;
    std::map<std::string, uint64_t> scriptDigests;
    bool audioEnabled = false;
    bool paused = false;
    bool airborne = false, probeA = false, probeB = false;
    int shots = 0;
    int tourFrame = -1;
    int tourKind = 0;
    std::ofstream reel;
    double nextScriptCheck = 0.0;
    std::string status;
    std::string shotPath;
    std::string captureDir;
    std::filesystem::path bestPath;
    glm::vec2 lookDelta{0.0f};
    // The pads, merged, this frame and the last (read by HandleKeys while the window has the
    // focus); buttons a menu took stay out of play until released.
    PadState padNow = PadAtRest(), padBefore = PadAtRest();
    bool padSeen = false;
    bool padLatched[kPadButtons] = {};
    // What ReadInput took from the pads (and, for the look, the arrow keys) for the fields the
    // record does not carry.
    glm::vec2 heldLook{0.0f};
    bool padGrab = false, padRetry = false, padInspect = false;
    float aspect = 1.0f;
    float uiScale = 1.0f;
    int64_t lookListener = 0;
    glm::mat4 camera{1.0f};
    glm::mat4 figureMatrix{1.0f};
    ImDrawList* overlayList = nullptr;
    GLFWwindow* window = nullptr;

private:
    void CallPrepared(const char* name, int argCount);
    void PollPads(GLFWwindow* window);
    void LatchPads();
};

// Pushes each argument as the hook expects it: numbers as Lua numbers, booleans as booleans,
// tables by reference.
namespace Detail {
inline void PushArg(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
inline void PushArg(lua_State* L, int value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
inline void PushArg(lua_State* L, float value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
inline void PushArg(lua_State* L, double value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
inline void PushArg(lua_State* L, const sol::table& value) { value.push(L); }
}  // namespace Detail

template <class... A>
void Session::CallHook(const char* name, A&&... args) {
    lua_State* L = scripts ? scripts->lua_state() : nullptr;
    if (!L) throw std::runtime_error(std::string("OSSEL: missing Lua function ") + name);
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &sol::detail::traceback_handler);
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        throw std::runtime_error(std::string("OSSEL: missing Lua function ") + name);
    }
    (Detail::PushArg(L, std::forward<A>(args)), ...);
    CallPrepared(name, static_cast<int>(sizeof...(A)));
}

}  // namespace Ossel
