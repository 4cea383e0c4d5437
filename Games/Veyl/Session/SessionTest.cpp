// The Veyl session on a real GL context under Xvfb, over copies of the shipped game folder.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <map>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Models/SkinnedModel.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/Session/Session.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace {

using namespace Veyl;
using Vorn::Testing::TempDir;

// Gives every test its own GL context, a cleared global input state and an asset root pointing at
// the source tree. Make starts a Session from a folder and Shipped does so from an unpatched copy
// of the game. The tests then read and write the session's fields directly, so they can set up a
// state without playing up to it.
class VeylSession : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so no context is created and the test body does not run.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        // The context has to exist before a test makes a Session, because loading one compiles
        // shaders and creates textures.
        gl = std::make_unique<Vorn::Testing::GLTestContext>(96, 72);
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Input::State().Reset();
    }
    void TearDown() override {
        // Input state and asset root are process-wide, so keys held down by one test would
        // otherwise leak into the next.
        Vorn::Input::State().Reset();
        Vorn::Package::AssetRoot.clear();
    }
    // Runs the constructor with stdout captured and leaves the text in lastOut. If the constructor
    // throws, the capture is still open and the caller has to close it, as WalkingNpcsNeedTheirRig
    // does.
    std::unique_ptr<Session> Make(const Veyl::Testing::SessionFolder& folder,
                                  std::map<std::string, std::string> args = {}) {
        GameSpec spec;
        spec.id = "veyl";
        spec.title = "Veyl";
        spec.dir = folder.Path();
        spec.gameArgs = std::move(args);
        testing::internal::CaptureStdout();
        auto session = std::make_unique<Session>(false, spec, "");
        lastOut = testing::internal::GetCapturedStdout();
        return session;
    }
    // The folder copy is made on first use and then shared by later calls in the same test, so a
    // test that patches files makes a SessionFolder of its own instead.
    std::unique_ptr<Session> Shipped(std::map<std::string, std::string> args = {}) {
        if (!shipped) shipped = std::make_unique<Veyl::Testing::SessionFolder>(dir / "shipped");
        return Make(*shipped, std::move(args));
    }
    // Members are destroyed in reverse order, so the folder copy goes before the temporary
    // directory that holds it, and the context goes last. Sessions are locals of the test bodies
    // and are gone before any of these.
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    TempDir dir{"veyl-session"};
    std::unique_ptr<Veyl::Testing::SessionFolder> shipped;
    std::string lastOut;
};

TEST_F(VeylSession, ConstructionLoadsEverything) {
    auto s = Shipped();
    EXPECT_NE(lastOut.find("[veyl] Loaded rigged protagonist (16 bones, 5 clips)\n"), std::string::npos) << lastOut;
    ASSERT_NE(s->protagonist, nullptr);
    EXPECT_GE(s->clipJog, 0);
    for (int node : s->footMarkerNodes) EXPECT_GE(node, 0);
    // One entry per model node, so the same node index fits both arrays.
    EXPECT_EQ(s->protagonistNodes.size(), s->protagonist->nodes.size());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(s->maps[static_cast<size_t>(i)].loaded) << i;
    EXPECT_TRUE(s->maps[1].hasWires);
    EXPECT_GT(s->maps[1].wireMesh.indexCount, 0);
    EXPECT_FALSE(s->maps[0].hasWires);
    for (const char* name : {"npc_trenchcoat", "npc_observer", "npc_cashier", "item_watch", "apt_tv", "prop_briefcase",
                             "viewmodel_right_arm", "item_keypad", "street_tree"})
        EXPECT_NE(s->GetModel(name), nullptr) << name;
    EXPECT_EQ(s->GetModel(""), nullptr);
    // Comparing against "white" shows that the name has a texture of its own and does not share
    // the plain one.
    EXPECT_NE(s->textures.Get("sky_soundstage"), s->textures.Get("white"));
    EXPECT_NE(s->textures.Get("fracture"), s->textures.Get("white"));
    EXPECT_NE(s->audio.latchSound.load(), nullptr);
    EXPECT_FALSE(s->audio.latchSound.load()->empty());
    for (const auto& slot : s->audio.hintSounds) EXPECT_TRUE(slot.load() && !slot.load()->empty());
    EXPECT_FLOAT_EQ(s->audio.latchGain.load(), s->data.rules.door_unlock.gain);
    EXPECT_EQ(s->volumePercent, 70);  // 0.72 in the shipped tuning
    EXPECT_EQ(s->loopRemaining, s->data.rules.loop_initial_sec);
    EXPECT_NE(s->worldShader, nullptr);
    EXPECT_NE(s->avShader, nullptr);
    EXPECT_NE(s->shadowMaps[1].Framebuffer(), 0u);
    EXPECT_EQ(s->sceneWidth, 0) << "the scene target waits for the first frame";
    // GL keeps an error flag until it is read, so one check at the end covers the calls made
    // during construction.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VeylSession, StartOptions) {
    Veyl::Testing::SessionFolder wide(dir / "wide");
    // With widescreen on in the tuning, a case can tell an argument that overrides the tuning from
    // one that is absent.
    wide.Patch("tuning.lua", "t.widescreen = true");
    struct Case {
        std::map<std::string, std::string> args;
        bool tuningWide;
        int scene, mode;
        bool widescreen;
    };
    // Scenes count from 1 in the argument: "2" gives index 1, "3rd" is read as 3, and "0", "7" and
    // "abc" fall back to index 0. Classic mode needs exactly "1", so "true" and "01" leave mode 2.
    // For widescreen "on" and "1" mean true, while "yes" and "TRUE" mean false even over a wide
    // tuning; without the argument the tuning decides.
    const Case cases[] = {
        {{{"scene", "2"}, {"classic", "1"}, {"widescreen", "on"}}, false, 1, 0, true},
        {{{"scene", "0"}, {"classic", "true"}, {"widescreen", "yes"}}, true, 0, 2, false},
        {{{"scene", "7"}, {"classic", "01"}, {"widescreen", "TRUE"}}, true, 0, 2, false},
        {{{"scene", "abc"}}, true, 0, 2, true},
        {{{"scene", "6"}}, false, 5, 2, false},
        {{{"scene", "3rd"}, {"widescreen", "1"}}, false, 2, 2, true},
    };
    for (const Case& c : cases) {
        // The map is sorted by key, so the trace shows the value of "classic" when it is given and
        // otherwise that of "scene".
        SCOPED_TRACE(c.args.begin()->second);
        auto s = c.tuningWide ? Make(wide, c.args) : Shipped(c.args);
        EXPECT_EQ(s->sceneIndex, c.scene);
        EXPECT_EQ(s->resolutionMode, c.mode);
        EXPECT_EQ(s->widescreen, c.widescreen);
        EXPECT_EQ(s->TitleSuffix(), s->data.scenes[static_cast<size_t>(c.scene)].title);
        EXPECT_EQ(s->loopActive, c.scene == 1) << "the loop starts on the street";
    }
}

TEST_F(VeylSession, VolumeSteps) {
    // Volume is rounded to steps of ten percent with halves going up, then held to 0 to 100: 0.65
    // is 6.5 steps and becomes 70, 0.64 becomes 60, and 0.05 becomes 10. Negative values give 0
    // and 1.5 gives 100.
    const std::pair<float, int> cases[] = {{0.65f, 70}, {0.64f, 60}, {1.5f, 100}, {0.0f, 0}, {-0.3f, 0}, {0.05f, 10}};
    for (const auto& [v, percent] : cases) EXPECT_EQ(VolumeStep(v), percent) << v;
    Veyl::Testing::SessionFolder folder(dir / "loud");
    folder.Patch("tuning.lua", "t.audio_volume = 0.65");
    auto s = Make(folder);
    EXPECT_EQ(s->volumePercent, 70);
    // Settings report the rounded step, not the 0.65 written in the script.
    EXPECT_FLOAT_EQ(s->GetSettings().volume, 0.7f);
}

// The generated maps keep their floors and walls where the scenes' start points and triggers
// expect them: each stands on a floor at its own height and clear of every wall box.
TEST_F(VeylSession, ShippedStartPointsStandOnFloorsClearOfWalls) {
    auto s = Shipped();
    const float r = s->data.tuning.player_radius;
    for (size_t i = 0; i < s->data.scenes.size(); ++i) {
        const SceneData& scene = s->data.scenes[i];
        const WorldMap& map = s->maps[i];
        // Stops the test here, since floor and wall queries on a map that failed to load would say
        // nothing about the points.
        ASSERT_TRUE(map.loaded) << scene.key;
        // Spawn, entries and triggers go into one list with a name each, so a failure message
        // tells which point is off.
        std::vector<std::pair<std::string, Vec3>> points = {{"spawn", scene.spawn.pos}};
        for (const auto& [name, entry] : scene.entries) points.emplace_back(name, entry.pos);
        for (const TriggerDef& t : scene.triggers) points.emplace_back("trigger " + t.entry, t.pos);
        for (const auto& [name, p] : points) {
            // The point's own height is passed as the reference height, so the floor found must be
            // the one it stands on, to within a thousandth.
            EXPECT_NEAR(map.FloorHeight(p.x, p.z, p.y), p.y, 1e-3f) << scene.key << " " << name;
            glm::vec3 moved(p.x, p.y, p.z);
            // PushOutOfWalls changes the position in place. A point that comes back unmoved is at
            // least the player's radius away from the walls.
            map.PushOutOfWalls(moved, r, false, false);
            EXPECT_NEAR(moved.x, p.x, 1e-4f) << scene.key << " " << name;
            EXPECT_NEAR(moved.z, p.z, 1e-4f) << scene.key << " " << name;
        }
    }
}

TEST_F(VeylSession, EnteringScenes) {
    auto s = Shipped();
    // An index outside the list is clamped to its nearest end: 9 becomes 5 and -1 becomes 0.
    s->EnterScene(9, "");
    EXPECT_EQ(s->sceneIndex, 5);
    s->EnterScene(-1, "");
    EXPECT_EQ(s->sceneIndex, 0);
    const SceneData& street = s->data.scenes[1];
    // An empty entry name and an unknown one both fall back to the scene's spawn point.
    for (const char* entry : {"", "no_such_entry"}) {
        s->EnterScene(1, entry);
        EXPECT_FLOAT_EQ(s->playerPos.x, street.spawn.pos.x) << entry;
        EXPECT_FLOAT_EQ(s->playerPos.z, street.spawn.pos.z) << entry;
    }
    s->EnterScene(1, "from_apartment");
    EXPECT_FLOAT_EQ(s->playerPos.x, -12.55f);
    EXPECT_NEAR(s->playerPos.y, 0.14f, 1e-5f) << "stood on the sidewalk";
    EXPECT_NEAR(s->bodyYaw, -90 * kDegToRad, 1e-6f);
    // Standing eye height is 1.54 above the feet, the same figure UpdateWatch and UpdateSnapHold
    // use.
    EXPECT_NEAR(s->eyePos.y, s->playerPos.y + 1.54f, 1e-5f);
    EXPECT_FLOAT_EQ(s->camDistance, s->data.tuning.cam_dist_outdoor);
    EXPECT_FLOAT_EQ(s->entryGrace, 0.75f);
    EXPECT_EQ(s->focusIndex, -1);
    EXPECT_TRUE(s->loopActive);
    // The street caller stands at the trench NPC's post.
    EXPECT_FLOAT_EQ(s->callerPos.x, street.npcs[0].pos.x);

    // NPC states survive leaving and coming back.
    ASSERT_EQ(s->npcStates[1].size(), street.npcs.size());
    // Arbitrary values written by hand as markers; a reset on leaving or re-entering the street
    // would overwrite them.
    s->npcStates[1][0].attention = 3.0f;
    s->loopRemaining = 12.0f;
    s->EnterScene(0, "");
    EXPECT_FLOAT_EQ(s->camDistance, s->data.tuning.cam_dist_indoor);
    s->EnterScene(1, "");
    EXPECT_FLOAT_EQ(s->npcStates[1][0].attention, 3.0f);
    EXPECT_FLOAT_EQ(s->loopRemaining, 12.0f) << "only the first street entry starts the loop";

    // A tape scene: the camcorder comes up when V is held on entry.
    Vorn::Input::State().keyDown[GLFW_KEY_V] = true;
    s->EnterScene(5, "");
    EXPECT_EQ(s->playbackTape, 1);
    EXPECT_TRUE(s->camcorderRaised);
    EXPECT_FALSE(s->playbackClockRunning) << "tape 1's clock starts later";
    // The key must be released before the next entry, or the camcorder would come up there too.
    Vorn::Input::State().keyDown[GLFW_KEY_V] = false;
    s->EnterScene(3, "");
    EXPECT_EQ(s->playbackTape, 2);
    EXPECT_FALSE(s->camcorderRaised);
    EXPECT_TRUE(s->playbackClockRunning);
    EXPECT_FLOAT_EQ(s->observerPos.z, -18.4f);
    EXPECT_FALSE(s->hintsDone);
    s->EnterScene(4, "");
    EXPECT_TRUE(s->hintsDone);
}

class FedPad : public Vorn::Pads::JoystickSource {
public:
    GLFWgamepadstate state{};
    bool Present(int id) override { return id == 0; }
    const char* Name(int id) override { return id == 0 ? "Fed" : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return id == 0 ? "030000004c050000cc09000000000000" : nullptr; }
    bool IsGamepad(int id) override { return id == 0; }
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        // Returning early leaves the caller's state untouched for an id that has no pad.
        if (id != 0) return false;
        *out = state;
        return true;
    }
};

TEST_F(VeylSession, Slots) {
    auto s = Shipped();
    // The calls below go through the engine's interface, while s gives access to the fields they
    // are expected to change.
    IGame& game = *s;
    EXPECT_EQ(game.ReadyText(), s->data.tuning.boot_summary);
    EXPECT_EQ(game.TitleSuffix(), "Apartment");
    EXPECT_FALSE(game.IsPaused());
    EXPECT_EQ(game.GetPostEffects(), nullptr);
    EXPECT_FALSE(game.IdleTick(1.0));

    s->pendingScreenshot = "shot.ppm";
    EXPECT_EQ(game.TakeScreenshotPath(), "shot.ppm");
    EXPECT_EQ(game.TakeScreenshotPath(), "") << "a path is handed over once";

    // Points into the global key table, so each write is seen by the next ReadInput and stays
    // until it is changed or TearDown resets the state.
    bool* down = Vorn::Input::State().keyDown;
    down[GLFW_KEY_W] = down[GLFW_KEY_S] = true;
    Vorn::Input::PlayerInput in = game.ReadInput(nullptr);
    EXPECT_FLOAT_EQ(in.move[0], 0.0f) << "W and S cancel";
    EXPECT_EQ(in.flags[0], 1);
    EXPECT_EQ(in.choice, -1);
    down[GLFW_KEY_W] = false;
    down[GLFW_KEY_D] = down[GLFW_KEY_LEFT_SHIFT] = true;
    FedPad pad;
    // The stick axis is positive downwards while move[0] is positive forwards, so full down counts
    // as -1.
    pad.state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 1.0f;  // stick fully down
    // GLFW reports a released trigger as -1. The zero from the initialiser would read as half
    // pulled.
    pad.state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = pad.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.0f;
    Vorn::Pads::SetSources(&pad, nullptr);
    s->pad.PollFocused(true, s->data.tuning.controller, false);
    // pad is a local, so the global source pointer is cleared as soon as the poll has copied its
    // state.
    Vorn::Pads::SetSources(nullptr, nullptr);
    in = game.ReadInput(nullptr);
    // S is still down and gives -1, and the stick gives another -1.
    EXPECT_FLOAT_EQ(in.move[0], -2.0f) << "keys and stick add without a clamp";
    EXPECT_FLOAT_EQ(in.move[1], 1.0f);
    EXPECT_EQ(in.flags[1], 1) << "shift runs";
    down[GLFW_KEY_LEFT] = true;
    down[GLFW_KEY_D] = false;
    EXPECT_FLOAT_EQ(game.ReadInput(nullptr).move[1], 0.0f) << "the arrows do not strafe";

    EXPECT_TRUE(game.CapturesMouse());
    // An open editor frees the mouse and zeroes movement, although W and S are both still in play
    // in the key table.
    s->editor.open = true;
    EXPECT_FALSE(game.CapturesMouse());
    down[GLFW_KEY_W] = true;
    in = game.ReadInput(nullptr);
    EXPECT_EQ(in.move[0], 0.0f);
    EXPECT_EQ(in.move[1], 0.0f);
    s->editor.open = false;

    Vorn::Settings::UserSettings settings;
    settings.volume = 0.64f;
    settings.display.width = 1500;
    game.ApplySettings(settings);
    EXPECT_EQ(s->volumePercent, 60);
    EXPECT_FLOAT_EQ(s->audio.masterVolume.load(), 0.6f);
    // The volume and the display width are judged separately: 1.2 is refused and the earlier 60
    // percent stays, while the new width is taken.
    settings.volume = 1.2f;
    settings.display.width = 1700;
    game.ApplySettings(settings);
    EXPECT_EQ(s->volumePercent, 60) << "out of range: ignored";
    EXPECT_EQ(s->display.width, 1700) << "the display part still applies";
    const Vorn::Settings::UserSettings back = game.GetSettings();
    EXPECT_FLOAT_EQ(back.volume, 0.6f);
    EXPECT_FALSE(back.retro);
    EXPECT_EQ(back.display.width, 1700);
    game.OnFrameTime(20.5f);
    EXPECT_FLOAT_EQ(s->frameMs, 20.5f);

    // The update consumes the frame's mouse look and clamps its step.
    s->lookDelta[0] = 4.0f;
    const double clock = s->clock;
    game.Update(1.0f, in, true);
    // A one-second step counts as 0.05 s.
    EXPECT_NEAR(s->clock - clock, 0.05, 1e-6) << "the step is clamped";
    // The delta is used up by the frame, so the next one does not turn the camera by it again.
    EXPECT_EQ(s->lookDelta[0], 0.0f);
}

TEST_F(VeylSession, ReloadKeepsWhatWorksAndReadsModelsOnce) {
    Veyl::Testing::SessionFolder folder(dir / "reload");
    auto s = Make(folder);
    // The pointer is compared after both reloads; getting the same address back shows that the
    // cached model was kept.
    const auto* tv = s->GetModel("apt_tv");
    const size_t meshes = s->maps[0].meshes.size();
    const std::string title = s->data.scenes[2].title;

    // The script changes the title and spawn before it raises the error, so a reload that wrote
    // into the live data as it went would leave "Renamed" behind.
    folder.Patch("scene_minimart.lua", "t.title = 'Renamed'; t.spawn = 5; error('broken minimart')");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    s->ReloadScripts();
    const std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[veyl] Lua reload error: "), std::string::npos) << err;
    EXPECT_NE(err.find("broken minimart"), std::string::npos) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(s->data.scenes[2].title, title);
    EXPECT_TRUE(s->maps[0].loaded);
    EXPECT_EQ(s->maps[0].meshes.size(), meshes);
    EXPECT_EQ(s->GetModel("apt_tv"), tv);

    // A good reload: models already read stay (even when their file is gone), new names load.
    std::filesystem::remove(folder.Path() / "Models/apt_tv.gltf");
    std::filesystem::copy_file(folder.Path() / "Models/item_keypad.gltf", folder.Path() / "Models/spare_keypad.gltf");
    // This reload can succeed only if the patch replaces the failing one instead of being added
    // after it.
    folder.Patch("scene_minimart.lua", "t.title = 'Renamed'; t.props[#t.props + 1] = { model = 'spare_keypad' }");
    // Set by hand so that the false expected below must come from the reload, which may have
    // changed the maps the shadow was drawn from.
    s->staticShadowValid = true;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    s->ReloadScripts();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[veyl] Reloaded Lua scripts & 3D maps cleanly.\n");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("[veyl]"), std::string::npos) << err;
    EXPECT_EQ(s->data.scenes[2].title, "Renamed");
    EXPECT_FALSE(s->staticShadowValid);
    EXPECT_EQ(s->GetModel("apt_tv"), tv);
    // Checked before GetModel is called for this name, because GetModel loads on demand and would
    // hide a reload that had not read it.
    EXPECT_NE(s->modelCache.find("spare_keypad"), s->modelCache.end());
    EXPECT_NE(s->GetModel("spare_keypad"), nullptr);

    // A name that failed is not tried again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(s->GetModel("absent_model"), nullptr);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[veyl] Model load warning (absent_model): "), std::string::npos) << err;
    // The file exists now, yet the name still gives null: the failure itself is remembered.
    std::filesystem::copy_file(folder.Path() / "Models/item_keypad.gltf", folder.Path() / "Models/absent_model.gltf");
    EXPECT_EQ(s->GetModel("absent_model"), nullptr);
}

TEST_F(VeylSession, WalkingNpcsNeedTheirRig) {
    Veyl::Testing::SessionFolder folder(dir / "rig");
    // A model without clips is fine on a cashier, not on the trench guard.
    folder.Patch("scene_minimart.lua", "t.npcs[1].model = 'apt_cardboard_box'");
    EXPECT_NO_THROW(Make(folder));
    folder.Patch("scene_street.lua", "t.npcs[1].model = 'apt_cardboard_box'");
    // A try block instead of EXPECT_THROW, because the exact message is checked too.
    try {
        Make(folder);
        ADD_FAILURE() << "a clipless trench model started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Veyl walking NPC needs Idle, Walk and RightHand in apt_cardboard_box");
    }
    // The throw left Make between its capture calls. GoogleTest allows one stdout capture at a
    // time, so the open one is closed here.
    testing::internal::GetCapturedStdout();
}

TEST_F(VeylSession, TargetsFollowTheWindowAndThePictureFillsIt) {
    auto s = Shipped();
    // Binds the engine's framebuffer first, so the check below can tell whether resizing put the
    // binding back.
    gl->BindOffscreen();
    const GLuint engineFbo = gl->OffscreenFramebuffer();
    s->BuildFramebuffers(1920, 1080);
    // Without widescreen the picture is 4:3, so a height of 1080 gives a width of 1440.
    EXPECT_EQ(s->sceneWidth, 1440);
    EXPECT_EQ(s->sceneHeight, 1080);
    EXPECT_EQ(s->ssaoWidth, 720);
    EXPECT_EQ(s->ssaoHeight, 540);
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), engineFbo) << "the framebuffer bound on entry is bound again";

    // An unchanged size reallocates nothing: a texel written into the target survives.
    const uint8_t marker[4] = {200, 100, 50, 255};
    // New storage would not keep this texel, so reading it back after the second call shows that
    // the early return was taken.
    glBindTexture(GL_TEXTURE_2D, s->sceneTarget.ColourTexture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, marker);
    s->BuildFramebuffers(1920, 1080);
    std::vector<uint8_t> texels(size_t(1440) * 1080 * 4);
    // An assertion, because the texel checks mean nothing if the read-back failed.
    ASSERT_TRUE(Vorn::Gl::ReadTextureRgba(s->sceneTarget.ColourTexture(), 1440, 1080, texels.data()));
    EXPECT_EQ(texels[0], 200);
    EXPECT_EQ(texels[2], 50);
    s->widescreen = true;
    s->BuildFramebuffers(1920, 1080);
    // With widescreen the same window is filled from edge to edge, and the low-res width changes
    // with it.
    EXPECT_EQ(s->sceneWidth, 1920);
    EXPECT_EQ(s->lowResWidth, 854);

    // A 4:3 window gets the picture without bars.
    s->BuildFramebuffers(1920, 1080);
    glBindFramebuffer(GL_FRAMEBUFFER, engineFbo);
    glViewport(0, 0, gl->Width(), gl->Height());
    s->widescreen = false;
    s->RenderWorld(gl->Width(), gl->Height());
    // The context is 96x72, which is exactly 4:3, so the presented rectangle covers all of it.
    EXPECT_EQ(s->presentRect, glm::ivec4(0, 0, gl->Width(), gl->Height()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
