// The session's set-up and tear-down, its IGame slots, hotkeys, course switch and script reload,
// and the prop and scenery models.
#include "Games/Corvane/Session/Session.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include <imgui.h>

#include "Engine/App/GameFactory.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"

namespace fs = std::filesystem;

namespace Corvane {

// Listed in the order of ModelSlot: the constructor loads entry i into models[i], and other code
// picks models by enumerator, so slot 9, kBossSentinel, has to be boss_sentinel.gltf. An entry too
// few would leave a null pointer at the end, from which LoadPropModel would build a string.
const std::array<const char*, kModelSlots> kModelFiles = {
    "enemy_scout.gltf",     "enemy_turret.gltf",    "prop_crate.gltf",       "prop_can.gltf",
    "prop_lamp.gltf",       "prop_stall.gltf",      "prop_palm.gltf",        "prop_boat.gltf",
    "prop_beacon.gltf",     "boss_sentinel.gltf",   "prop_fountain.gltf",    "prop_belltower.gltf",
    "bldg_villa_red.gltf",  "bldg_villa_blue.gltf", "bldg_lighthouse.gltf",  "prop_island_cliff.gltf",
    "bldg_harbor_house.gltf", "bldg_clock_crown.gltf"};

namespace {

// Both values mean something to the driver only when the extension is present, so each use stands
// behind hasAnisotropy.
constexpr GLenum kMaxAnisotropyEnum = 0x84FF;  // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
constexpr GLenum kAnisotropyEnum = 0x84FE;     // GL_TEXTURE_MAX_ANISOTROPY_EXT

// Needs a current GL context. The names are asked for one by one because a core profile no longer
// offers them as a single string, and each is compared whole, so a longer name with the same start
// does not match.
bool HasAnisotropyExtension() {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name && std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0) return true;
    }
    return false;
}

// One program from two files of the game's Shaders folder; the shader objects go on every path.
std::shared_ptr<ShaderProgram> BuildProgram(const Vorn::Games::GameSpec& spec, const char* vert, const char* frag) {
    auto program = std::make_shared<ShaderProgram>();
    Vorn::Gl::LinkProgramFiles(*program, Vorn::Package::AssetPath(spec.dir / "Shaders" / vert),
                               Vorn::Package::AssetPath(spec.dir / "Shaders" / frag));
    return program;
}

// Works on whatever texture is bound to GL_TEXTURE_2D, so the caller binds first and unbinds
// after. The mip chain is needed by the minifying filter: without all its levels the texture
// counts as incomplete and does not sample properly.
void SetTextureFilters(GLenum wrap, bool anisotropic, float anisotropy) {
    Vorn::Gl::MakeMipChain();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (anisotropic && anisotropy > 1.0f) glTexParameterf(GL_TEXTURE_2D, kAnisotropyEnum, anisotropy);
}

}  // namespace

float ChooseAnisotropy(bool hasExtension, float driverMax, const std::string& renderer) {
    if (!hasExtension) return 1.0f;
    for (const char* software : {"llvmpipe", "softpipe", "SWR", "lavapipe"})
        if (renderer.find(software) != std::string::npos) return 1.0f;
    // A driver maximum of 16 gives 8, one of 4 stays 4, and anything below 1 becomes 1, which
    // SetTextureFilters takes as nothing to set.
    return std::max(1.0f, std::min(driverMax, 8.0f));
}

// Without the argument both flags keep their values. With it both are written, so "cable" also
// clears miss, and any other word clears both.
void ReadRouteArg(const std::map<std::string, std::string>& args, bool& cable, bool& miss) {
    auto it = args.find("corvane.route");
    if (it == args.end()) return;
    cable = it->second == "cable";
    miss = it->second == "miss";
}

fs::path RecordsPath(const std::string& saveFile) {
    if (!saveFile.empty()) return fs::path(saveFile);
    return Vorn::Util::UserDataFolder("Corvane") / "records.txt";
}

glm::mat4 WorldProjection(float fovDegrees, int width, int height) {
    // A minimised window can report a height of 0, which would divide by zero here.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    return glm::perspectiveRH_NO(glm::radians(fovDegrees), aspect, 0.15f, 680.0f);
}

// The course name is read from the member spec, not from specIn, which has been moved from by
// then. This works because spec is declared before course in the class, and members are set up in
// that order.
Session::Session(bool audio, Vorn::Games::GameSpec specIn, const std::string& saveFile)
    : spec(std::move(specIn)), course(spec.level) {
    recordsPath = RecordsPath(saveFile);
    saveFileGiven = !saveFile.empty();
    ReadRouteArg(spec.gameArgs, cableRoute, missRoute);
    // An argument that was not given leaves its path empty.
    auto arg = [&](const char* key, std::string& out) {
        if (auto it = spec.gameArgs.find(key); it != spec.gameArgs.end()) out = it->second;
    };
    arg("corvane.shots", shotsFolder);
    arg("corvane.anim_sheet", animSheetFolder);
    arg("corvane.record_par", recordParPath);

    // A course file that cannot be read or is refused is a message and exit 1, not a crash.
    world.ApplyCourse(Vorn::Games::RefuseOnError([&] { return LoadCourse(spec, course); }), false);
    // The camera is placed from the player, so the course must have been applied first.
    camera.Reset(world.player, world);
    LoadRecords();
    sound.Init(audio, spec);
    meshes.Build();
    BuildPrograms();
    // A constructor that throws never gets its destructor run, so the shadow map is released in
    // the handler before the error goes on to the caller.
    try {
        BuildShadowMap();
        // Settled before any picture is loaded, since the loaders below pass hasAnisotropy and
        // anisotropy on to each texture's filters.
        hasAnisotropy = HasAnisotropyExtension();
        if (hasAnisotropy) {
            GLfloat driverMax = 1.0f;
            glGetFloatv(kMaxAnisotropyEnum, &driverMax);
            // The driver may answer null; an empty name then matches no software renderer.
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            anisotropy = ChooseAnisotropy(true, driverMax, renderer ? renderer : "");
        }
        LoadScenery(world);
        // Slots from kPropFountain on, the fountain, bell tower, buildings and cliff, repeat their
        // textures; the ones before clamp them. A model that fails only leaves its loaded flag
        // false, and the session goes on.
        for (int i = 0; i < kModelSlots; ++i) loaded[i] = LoadPropModel(models[i], kModelFiles[i], i >= kPropFountain);
        HeroAnimator::Load(hero, spec);
        vfx.Init(spec);
        // The clips are looked up by name once and kept as indices. Idle is both the current and
        // the previous clip, so the first pose has two valid ends to blend between.
        if (loaded[kBossSentinel]) {
            const Vorn::Models::SkinnedModel& m = models[kBossSentinel];
            boss.idle = m.FindClip("Boss_Idle");
            boss.walk = m.FindClip("Boss_Walk");
            boss.volley = m.FindClip("Boss_Volley");
            boss.stomp = m.FindClip("Boss_Stomp");
            boss.stagger = m.FindClip("Boss_Stagger");
            boss.defeat = m.FindClip("Boss_Defeat");
            boss.current = boss.previous = boss.idle;
        }
    } catch (...) {
        shadowMap.Release();
        throw;
    }
    // Registered after everything that may throw: the listener holds this session's address, and
    // only the destructor takes it out again.
    mouseLookId = Vorn::Input::AddMouseLookListener([this](float dx, float dy, float, float) { MouseLook(dx, dy); });
    if (!world.level.HasRoute()) ShowMessage(world.Text("opening"), 3.0f);
}

Session::~Session() {
    sound.Close();
    // Must happen before the session is gone, or the next mouse move would call into a dead
    // object.
    Vorn::Input::RemoveMouseLookListener(mouseLookId);
}

void Session::BuildPrograms() {
    mainProgram = BuildProgram(spec, "corvane.vert", "corvane.frag");
    skyProgram = BuildProgram(spec, "sky.vert", "sky.frag");
    skinProgram = BuildProgram(spec, "corvane_skin.vert", "corvane_skin.frag");
    shadowProgram = BuildProgram(spec, "corvane_shadow.vert", "corvane_shadow.frag");
    shadowSkinProgram = BuildProgram(spec, "corvane_shadow_skin.vert", "corvane_shadow.frag");
}

// An incomplete target does not stop the session; shadowReady only records it.
void Session::BuildShadowMap() {
    shadowMap = Vorn::Gl::MakeShadowMap(2048, {Vorn::Gl::TargetFilter::Nearest, Vorn::Gl::TargetWrap::Edge, false});
    shadowReady = shadowMap.Complete();
}

// Returns false for a missing file or a failed load, after saying so on stderr, and leaves the
// weight of that to the caller: the constructor carries on without the model, LoadScenery throws.
bool Session::LoadPropModel(Vorn::Models::SkinnedModel& model, const std::string& file, bool repeatTextures) {
    const fs::path path = Vorn::Package::AssetPath(spec.dir / "Models" / file);
    if (!Vorn::Package::Exists(path)) {
        // The session starts without it (a primitive or nothing stands in), but says which file.
        std::fprintf(stderr, "Corvane model missing: %s\n", path.string().c_str());
        return false;
    }
    try {
        // Wrap is a property of the texture itself, so one picture shared between clamped and
        // repeated models would show whichever was set last. Two shelves keep the two kinds apart.
        model.Load(path.string(), false, repeatTextures ? &repeatedPictures : &clampedPictures);
        for (const Vorn::Models::ModelMesh& mesh : model.meshes) {
            // A shared picture has its chain and filters already.
            if (!mesh.texture || mesh.texture->mipmapsMade) continue;
            mesh.texture->mipmapsMade = true;
            glBindTexture(GL_TEXTURE_2D, mesh.texture->id);
            SetTextureFilters(repeatTextures ? GL_REPEAT : GL_CLAMP_TO_EDGE, hasAnisotropy, anisotropy);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // A model without animation gets one empty clip, so code that takes the first clip finds
        // one.
        if (model.clips.empty()) model.clips.emplace_back();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Corvane model load failed (%s): %s\n", file.c_str(), e.what());
        return false;
    }
}

// Each picture is loaded once and kept, so going back to a course costs nothing. It joins the map
// as the last step; a load that throws leaves no empty entry behind to be taken for a loaded one.
void Session::LoadSceneryTexture(const std::string& name) {
    if (name.empty() || sceneryTextures.count(name)) return;
    auto texture = std::make_unique<Texture2D>(Vorn::Package::AssetPath(spec.dir / "Models" / name).string(), GL_RGBA);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    SetTextureFilters(GL_MIRRORED_REPEAT, hasAnisotropy, anisotropy);
    glBindTexture(GL_TEXTURE_2D, 0);
    sceneryTextures[name] = std::move(texture);
}

void Session::LoadGraffitiTextures(const CourseConfig& config) {
    for (const TagSpot& spot : config.level.tag_spots) {
        if (spot.mural.empty() || graffitiTextures.count(spot.mural)) continue;
        const fs::path path = Vorn::Package::AssetPath(spec.dir / "Textures" / "Graffiti" / spot.mural);
        // A missing mural is passed over without a message and looked for again at the next load,
        // unlike a scenery model, whose absence refuses the course.
        if (!Vorn::Package::Exists(path)) continue;
        auto texture = std::make_unique<Texture2D>(path.string(), GL_RGBA);
        glBindTexture(GL_TEXTURE_2D, texture->id);
        SetTextureFilters(GL_CLAMP_TO_EDGE, hasAnisotropy, anisotropy);
        glBindTexture(GL_TEXTURE_2D, 0);
        graffitiTextures[spot.mural] = std::move(texture);
    }
}

// Takes the course as an argument instead of reading the world, so a switch can load everything
// the new course needs while the old one is still in place. It only adds to the maps, and it
// throws when a scenery model cannot be had.
void Session::LoadScenery(const CourseConfig& config) {
    LoadSceneryTexture(config.style.sky_painting);
    LoadSceneryTexture(config.style.booster_art);
    if (!config.level.paving.texture.empty()) {
        LoadSceneryTexture(config.level.paving.texture);
        // The paving pictures tile seamlessly: plain repeat, not mirrored, or every other tile
        // shows the slabs flipped and the ground reads as a 2 x 2 kaleidoscope.
        glBindTexture(GL_TEXTURE_2D, sceneryTextures.at(config.level.paving.texture)->id);
        // Set on every call, also when the picture was already there, because LoadSceneryTexture
        // returns early for a known name.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    for (const SceneryItem& item : config.level.scenery) {
        if (item.model.empty() || sceneryModels.count(item.model)) continue;
        auto model = std::make_unique<Vorn::Models::SkinnedModel>();
        if (!LoadPropModel(*model, item.model, false))
            throw std::runtime_error("Cannot load Corvane scenery model " + item.model);
        sceneryModels[item.model] = std::move(model);
    }
    LoadGraffitiTextures(config);
    // The main program's booster and decal samplers read units 3 and 4 from the first frame on,
    // each holding a picture of its kind. The driver builds a draw's code for the textures its
    // samplers meet, so a first frame that met other units would leave the next to build it anew.
    mainProgram->Use();
    glUniform1i(mainProgram->Uniform("uBooster"), 3);
    if (auto it = sceneryTextures.find(config.style.booster_art); it != sceneryTextures.end()) it->second->Bind(3);
    if (!graffitiTextures.empty()) {
        glUniform1i(mainProgram->Uniform("uDecal"), 4);
        // Any mural will do, since only the kind of picture matters to the driver here.
        graffitiTextures.begin()->second->Bind(4);
    }
    // Bind has moved the active unit to 3 or 4. Later texture calls that name no unit expect unit
    // 0.
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}

glm::mat4 Session::SceneryMatrix(const SceneryItem& item, float lift, float pitchDegrees) const {
    float dx = 0.0f;
    // A moving item rides along with the first moving block of the level, by x alone: a block at x
    // 12 whose home is 10 shifts the item by 2. Without such a block it stays put.
    if (item.moving) {
        for (const Block& b : world.level.blocks)
            if (b.moving) {
                dx = b.pos.x - b.home.x;
                break;
            }
    }
    // The factors act on the model from last to first: scale, then pitch about its own y axis,
    // then yaw, then the move into place. Another order would tilt the model about a world axis or
    // scale its position.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(item.pos.x + dx, item.pos.y, item.pos.z + lift));
    m = glm::rotate(m, glm::radians(item.yaw + 90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::rotate(m, glm::radians(pitchDegrees), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, item.scale);
}

void Session::ShowMessage(const std::string& text, float seconds) {
    message = text;
    messageTimer = seconds;
}

std::string Session::TitleSuffix() { return world.level.title; }

std::string Session::ReadyText() {
    return "ZOFTR: Corvane on Vorn 0.5.0 \xE2\x80\x94 " + std::to_string(world.level.blocks.size()) +
           " blocks, Plenx System Wall + Extended Parkour";
}

void Session::ApplySettings(const Vorn::Settings::UserSettings& settings) {
    appliedSettings = settings;
    volume = settings.volume;
    lookSensitivity = settings.sensitivity;
    invertLook = settings.invertY;
}

Vorn::Settings::UserSettings Session::GetSettings() {
    // The settings the game does not use are handed back as they came, so the file keeps them.
    Vorn::Settings::UserSettings s = appliedSettings;
    s.volume = volume;
    s.sensitivity = lookSensitivity;
    s.invertY = invertLook;
    return s;
}

void Session::SetPaused(GLFWwindow* window, bool value) {
    paused = value;
    // Drops the part of a step left over from before, so play resumes on a fresh step.
    accumulator = 0.0f;
    if (paused && sound.device) {
        sound.device->SetBusVolume(kCueVjetLoop, 0.0f);
        sound.device->SetBusVolume(kCueRailLoop, 0.0f);
        sound.device->SetMusicDeck(0, 0.04f, 0.25f);
        sound.device->SetMusicDeck(1, 0.04f, 0.25f);
    }
    // The window may be null, as when no real window drives the session; the rest of the pause
    // still applies.
    if (window) glfwSetInputMode(window, GLFW_CURSOR, paused ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
    // A key held while pausing may be let go unseen in the menu. Clearing keys and pending presses
    // keeps it from acting after the resume.
    Vorn::Input::State().Reset();
    pending.ClearForPause();
}

// Stays empty on purpose of the interface: the kite's keys, mouse and pad come through
// ReadKiteInput instead.
Vorn::Input::PlayerInput Session::ReadInput(GLFWwindow*) { return Vorn::Input::PlayerInput{}; }

Vorn::Input::PlayerInput Session::TourInput(int tourKind, int frame) {
    if (tourKind >= 2 && tourKind <= 4) {
        // tourActive is still false only on the tour's first frame, so the change to the courtyard
        // is tried once, even if it fails; the tour then runs on the course already loaded. A
        // level given by the user is kept.
        if (!tourActive && !spec.levelGiven) {
            try {
                CourseConfig next = LoadCourse(spec, "courtyard.lua");
                LoadScenery(next);
                world.ApplyCourse(std::move(next), false);
                course = "courtyard.lua";
                RestartRun();
                LoadRecords();
            } catch (const std::exception& e) {
                lastError = e.what();
                ShowMessage("Course load error: " + lastError, 5.0f);
            }
        }
        tourActive = true;
        tourFrame = frame;
    }
    return Vorn::Input::PlayerInput{};
}

std::string Session::TakeScreenshotPath() {
    std::string path = std::move(pendingScreenshot);
    // A moved-from string may hold anything, so it is cleared; the next call then returns an empty
    // path and each request is taken once.
    pendingScreenshot.clear();
    return path;
}

void Session::MouseLook(float dx, float dy) {
    if (paused || settingsOpen || tourActive) return;
    camera.Look(dx, dy, lookSensitivity, invertLook);
}

// Starts the run over but keeps the best time, its splits and the ghost being raced; only the
// samples of the run in progress go. The world is reset before the camera, which is placed from
// the player. The message timer is zeroed too, so callers show their own message afterwards.
void Session::RestartRun() {
    accumulator = 0.0f;
    vfx.Clear();
    world.ResetRun();
    ghost.recorded.clear();
    ghost.sampleClock = 0.0f;
    popups.clear();
    resultsDismissed = false;
    newRecord = false;
    pending = PendingPresses{};
    camera.Reset(world.player, world);
    messageTimer = 0.0f;
}

bool Session::SwitchCourse(const std::string& name) {
    try {
        // Both loads come before the world is touched, so an error in either leaves the old course
        // running under its old name.
        CourseConfig next = LoadCourse(spec, name);
        LoadScenery(next);
        world.ApplyCourse(std::move(next), false);
        course = name;
        RestartRun();
        // After the new course name is set, because the best belongs to a course, and after
        // RestartRun, which would hide a message about damaged records.
        LoadRecords();
        if (!world.level.HasRoute()) ShowMessage(world.level.title, 2.0f);
        return true;
    } catch (const std::exception& e) {
        lastError = e.what();
        ShowMessage("Course load error: " + lastError, 5.0f);
        return false;
    }
}

bool Session::ReloadScripts() {
    try {
        CourseConfig next = LoadCourse(spec, course);
        // Models and pictures already loaded under the same name are not read again; a reload
        // picks up changed scripts and newly named files.
        LoadScenery(next);
        // Worked out before ApplyCourse, which replaces the old level and takes over the new one.
        // The run goes on only if neither has a route; a delivery route on either side makes the
        // run start over.
        const bool keep = !world.level.HasRoute() && !next.level.HasRoute();
        world.ApplyCourse(std::move(next), keep);
        if (!keep) RestartRun();
        lastError.clear();
        ShowMessage(world.Text("reload"), 2.8f);
        std::printf("Corvane scripts reloaded cleanly.\n");
        return true;
    } catch (const std::exception& e) {
        lastError = e.what();
        ShowMessage("Lua error: " + lastError, 5.0f);
        std::fprintf(stderr, "Corvane Lua reload failed: %s\n", lastError.c_str());
        return false;
    }
}

void Session::HandleKeys(GLFWwindow* window) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    // Clears the press as it reads it. Standing first in a condition, it uses the key up even when
    // the action is not allowed, so F4 pressed during a pause does not switch the course later.
    auto take = [&](int key) {
        const bool hit = in.keyPressed[key];
        in.keyPressed[key] = false;
        return hit;
    };
    // A pad's B backs out of the pause menu as its Resume does; in play B is the kick.
    bool padB = false;
    for (int id = 0; id < Vorn::Pads::SlotCount; ++id) {
        GLFWgamepadstate st{};
        if (Vorn::Pads::GamepadState(id, &st) && st.buttons[GLFW_GAMEPAD_BUTTON_B] == GLFW_PRESS) padB = true;
    }
    // Only a fresh press counts. A B held since before the pause is already in the latch, so it
    // does not close the menu at once; it has to be let go and pressed again.
    const bool padBack = padB && !latch_.menuPadB && paused;
    latch_.menuPadB = padB;
    if (take(GLFW_KEY_ESCAPE) || padBack) SetPaused(window, !paused);
    // Read after the pause toggle, so the keys below follow the new state within the same frame.
    const bool free = !paused && !tourActive;
    if (take(GLFW_KEY_F4) && free) SwitchCourse(world.NextCourse(course));
    if (take(GLFW_KEY_LEFT_BRACKET) && !paused) sound.Tune(-1);
    // Taken on its own line because the "or" below would skip it when F2 was hit too, leaving the
    // press for the next frame. Both together tune one station on.
    const bool next = take(GLFW_KEY_RIGHT_BRACKET);
    if ((take(GLFW_KEY_F2) || next) && !paused) sound.Tune(+1);
    if (take(GLFW_KEY_G) && free && world.level.HasRoute()) {
        ghost.shown = !ghost.shown;
        if (!ghost.shown) ShowMessage("Ghost runner: OFF", 2.2f);
        else if (ghost.samples.size() < 2) ShowMessage("Ghost runner: ON (set a PB!)", 2.2f);
        else ShowMessage("Ghost runner: ON (" + ghost.label + ")", 2.2f);
    }
    if (take(GLFW_KEY_F5)) ReloadScripts();
    if (take(GLFW_KEY_F3)) settingsOpen = !settingsOpen;
    if (take(GLFW_KEY_R) && free) RestartRun();
    // Here the key is taken last: Space is used up only when it closes the results, and otherwise
    // stays in the input state for the kite.
    if (world.missionState == 2 && !resultsDismissed && free && take(GLFW_KEY_SPACE)) resultsDismissed = true;
}

}  // namespace Corvane
