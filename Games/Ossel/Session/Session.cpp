/*
 * Sets up a play session and answers the small requests made of it while it runs. The constructor
 * goes through shaders, figure, scripts, typeface and shadow map in turn, and a failure in one of
 * them throws, so no half-built session is left to use. Afterwards the look listener adds mouse
 * motion to a shared member that the frame update spends, and SetPaused clears it at each change
 * of mode. Titles and tour reports come from the Lua state, so those calls need loaded scripts and
 * pass script errors on.
 */
#include "Games/Ossel/Session/Session.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstring>
#include <stdexcept>

#include "Engine/App/GameFactory.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/Device.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Platform/Input.h"
#include "Engine/Scripting/ScriptFiles.h"

namespace Ossel {

namespace fs = std::filesystem;

void LoadShaderPair(ShaderProgram& program, const GameSpec& spec, const std::string& name) {
    Vorn::Gl::LinkProgramFiles(program, Vorn::Scripts::ShaderFolder(spec, name + ".vert"),
                               Vorn::Scripts::ShaderFolder(spec, name + ".frag"));
}

namespace {

// A save file named by the caller wins; otherwise the score sits beside the settings file, so a
// settings path a/b.ini gives a/ossel.best. With no folder in that path the file lands in the
// working directory.
fs::path BestPathFor(const GameSpec& spec, const std::string& saveFile) {
    if (!saveFile.empty()) return saveFile;
    const fs::path settingsFile = Vorn::Settings::SettingsPath(spec.id);
    if (!settingsFile.has_parent_path()) return "ossel.best";
    return settingsFile.parent_path() / "ossel.best";
}

}  // namespace

Session::Session(bool audioOn, const GameSpec& givenSpec, const std::string& saveFile) : spec(givenSpec) {
    audioEnabled = audioOn;
    if (auto it = spec.gameArgs.find("ossel.capture"); it != spec.gameArgs.end()) captureDir = it->second;
    bestPath = BestPathFor(spec, saveFile);

    // The game's own files (shaders, the figure, scripts, the typeface) refused here are the
    // player's to mend: start-up says why and stops, with no crash report.
    Vorn::Games::RefuseOnError([&] {
        LoadShaderPair(horizonShader, spec, "horizon");
        LoadShaderPair(inkShader, spec, "ink");
        LoadShaderPair(depthShader, spec, "depth");
        LoadShaderPair(stoneShader, spec, "stone");
        figure.Load((fs::path(spec.dir) / "Models" / "eclipse.gltf").string(), false);
    });
    if (figure.bones.empty() || figure.bones.size() > 24) throw Vorn::Games::RefusedFile("Invalid eclipse skeleton");
    // One matrix per node, not per bone: `landmark` indexes this with values from
    // figure.nodeIndex.
    jointMatrices.assign(figure.nodes.size(), glm::mat4(0.0f));
    charges.assign(figure.bones.size(), 0.0f);
    for (const Vorn::Models::ModelMesh& mesh : figure.meshes) {
        if (!mesh.texture) throw Vorn::Games::RefusedFile("Missing material on " + mesh.name);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mesh.texture->id);
        glGenerateMipmap(GL_TEXTURE_2D);
        // This filter reads the smaller levels, so the mipmaps have to exist; without a full chain
        // OpenGL treats the texture as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    Vorn::Games::RefuseOnError([&] { LoadScripts(true); });
    // Shown until the next reload; the score the file lost is 0 for the scripts.
    if (!spec.newGame) status = CheckBestAtStart(bestPath);

    std::string face;
    if (!Vorn::Package::ReadFile(fs::path(spec.dir) / "Fonts" / "SairaCondensed-SemiBold.ttf", face) || face.empty())
        throw Vorn::Games::RefusedFile("Missing OSSEL typeface");
    if (ImGui::GetCurrentContext()) {
        // The font atlas takes ownership of this block and frees it with ImGui's allocator, so it
        // must come from IM_ALLOC; the buffer of `face` dies with this constructor.
        void* bytes = IM_ALLOC(face.size());
        std::memcpy(bytes, face.data(), face.size());
        font = ImGui::GetIO().Fonts->AddFontFromMemoryTTF(bytes, static_cast<int>(face.size()), 33.0f);
        if (!font) throw std::runtime_error("Cannot load OSSEL typeface");
        // The back end rebuilds the atlas texture, with the new face, at its next frame.
        if (ImGui::GetIO().BackendRendererUserData) ImGui_ImplOpenGL3_DestroyFontsTexture();
    }

    shadowMap = Vorn::Gl::MakeShadowMap(2048, {Vorn::Gl::TargetFilter::Linear, Vorn::Gl::TargetWrap::Unset, true});
    if (!shadowMap.Complete()) {
        shadowMap.Release();
        throw Vorn::Util::Refusal("Cannot allocate OSSEL shadow map");
    }

    // Registered last, because ~Session does not run when the constructor throws: a listener added
    // before a failing step would outlive the object and keep a dangling `this`.
    lookListener = Vorn::Input::AddMouseLookListener([this](float dx, float dy, float, float) {
        if (paused) return;
        lookDelta.x += dx;
        lookDelta.y += dy;
    });
}

Session::~Session() {
    Vorn::Input::RemoveMouseLookListener(lookListener);
}

// Needs the GL context current. Names still 0 were never created, so a partly loaded model can be
// destroyed too.
TexturedModel::~TexturedModel() {
    if (texture) glDeleteTextures(1, &texture);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
}

namespace {

// The scripts must set these as strings; anything else is their error.
std::string GlobalText(sol::state& lua, const char* name) {
    sol::object value = lua.globals().get<sol::object>(name);
    // Tested by exact type, since Lua would turn a number into text: chapter = 3 throws here
    // rather than giving "3".
    if (value.get_type() != sol::type::string)
        throw sol::error(std::string(name) + ": not a string (got " + std::string(sol::type_name(value.get_type())) +
                         ")");
    return value.as<std::string>();
}

}  // namespace

std::string Session::TitleSuffix() { return GlobalText(*scripts, "chapter"); }
std::string Session::ReadyText() { return GlobalText(*scripts, "summary"); }

void Session::ApplySettings(const Vorn::Settings::UserSettings& given) {
    settings = given;
    volume = given.volume;
}

Vorn::Settings::UserSettings Session::GetSettings() {
    Vorn::Settings::UserSettings out = settings;
    out.volume = volume;
    return out;
}

bool Session::IsPaused() { return paused; }

std::string Session::ProbeUi() { return paused ? "screen=pause focus=" : "screen=play focus="; }

void Session::SetPaused(GLFWwindow* win, bool pause) {
    paused = pause;
    // Clicks, wheel steps and look motion from before the switch are dropped, or a click in the
    // menu would fire on the first frame of play. A null window or a missing device just skips its
    // step.
    Vorn::Input::InputState& input = Vorn::Input::State();
    input.firstCursorEvent = true;
    input.leftClick = false;
    input.rightClick = false;
    input.scrollSteps = 0;
    input.scrollTotal = 0.0;
    lookDelta = glm::vec2(0.0f);
    if (win) glfwSetInputMode(win, GLFW_CURSOR, pause ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
    if (audio) audio->masterVolume.store(pause ? 0.0f : volume);
}

bool Session::IsAirborne() { return airborne; }
bool Session::TourFlagA() { return probeA; }
bool Session::TourFlagB() { return probeB; }
int Session::ShotCount() { return shots; }

void Session::ReportRun() { CallHook("report"); }

void Session::VerifyTour(int kind, int frames, int, int) {
    // The hook takes frames first, then kind, the reverse of this method's order.
    if (kind == 2 || kind == 3) CallHook("verify", frames, kind);
}

// The device's own pause and resume act only on the first of a series.
void Session::OnSuspend() {
    if (audio) audio->Pause();
}

void Session::OnResume() {
    if (audio) audio->Resume();
}

std::string Session::TakeScreenshotPath() {
    // Swapping empties shotPath, so each request is handed out once; the next call gives "" until
    // a new path is set.
    std::string out;
    out.swap(shotPath);
    return out;
}

const Vorn::Post::PostEffects* Session::GetPostEffects() { return &post; }

}  // namespace Ossel
