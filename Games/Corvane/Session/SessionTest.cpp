// The rooftop session under Xvfb: set-up from a copied game folder (and what a missing file does
// to it), the hotkeys fed through the engine's input state, and the fixed-step frame.
#include "Games/Corvane/Session/Session.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Engine/Platform/Gamepads.h"
#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The limit acts as a minimum: 16 offered becomes 8, while 4 stays 4. With the first argument
// false, or on a software renderer, the result is 1. The hardware renderer's name also contains
// LLVM, so a search for that word alone would turn its filtering off.
TEST(CorvaneSessionRules, AnisotropyIsCappedAtEightAndOffOnASoftwareRasteriser) {
    const std::string gpu = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)";
    EXPECT_FLOAT_EQ(ChooseAnisotropy(true, 16.0f, gpu), 8.0f);
    EXPECT_FLOAT_EQ(ChooseAnisotropy(true, 4.0f, gpu), 4.0f);
    EXPECT_FLOAT_EQ(ChooseAnisotropy(false, 16.0f, gpu), 1.0f);
    EXPECT_FLOAT_EQ(ChooseAnisotropy(true, 16.0f, "llvmpipe (LLVM 15.0.6, 256 bits)"), 1.0f);
    EXPECT_FLOAT_EQ(ChooseAnisotropy(true, 16.0f, "softpipe"), 1.0f);
}

TEST(CorvaneSessionRules, RouteArgumentMatchesExactly) {
    struct Case {
        const char* value;
        bool cable, miss;
    };
    // "Cable" with a capital and the empty value set neither flag, which rules out a match that
    // ignores case.
    for (const Case& c : {Case{"cable", true, false}, Case{"Cable", false, false}, Case{"miss", false, true},
                          Case{"", false, false}}) {
        // Fresh flags for each case, so the result of one cannot show up in the next.
        bool cable = false, miss = false;
        ReadRouteArg({{"corvane.route", c.value}}, cable, miss);
        EXPECT_EQ(cable, c.cable) << c.value;
        EXPECT_EQ(miss, c.miss) << c.value;
    }
    // Both start true here, because a call that cleared them would go unnoticed if they started
    // false.
    bool cable = true, miss = true;
    ReadRouteArg({}, cable, miss);  // absent: the flags are left alone
    EXPECT_TRUE(cable && miss);
}

TEST(CorvaneSessionRules, RecordsPathFollowsTheSaveFile) {
    Vorn::Testing::TempDir data("corvane-data");
    // The 1 lets setenv replace a value that is already there, and the variable stays set in the
    // process after this test. With an empty save path the records go below this folder; a given
    // path is used as it stands.
    setenv("LOCALAPPDATA", data.Path().c_str(), 1);
    EXPECT_EQ(RecordsPath(""), data.Path() / "Corvane" / "records.txt");
    EXPECT_EQ(RecordsPath("/tmp/mine.txt"), std::filesystem::path("/tmp/mine.txt"));
}

// A height of 0 would divide by zero in the aspect ratio. Counted as 1 it gives 640 / 1, the ratio
// the reference matrix is built with, and the loops compare the two matrices element by element.
TEST(CorvaneSessionRules, ZeroHeightCountsAsOne) {
    const glm::mat4 flat = WorldProjection(60.0f, 640, 0);
    const glm::mat4 wide = glm::perspectiveRH_NO(glm::radians(60.0f), 640.0f, 0.15f, 680.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(flat[c][r], wide[c][r]);
}

TEST(CorvaneSessionRules, ShadowTexelsHoldStillAsTheKiteMoves) {
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.45f, 0.35f, 0.82f));
    const glm::vec3 centre(10.0f, 20.0f, 4.0f);
    const glm::vec4 point(13.0f, 17.0f, 2.0f, 1.0f);
    // A move of a fraction of a texel (88 m / 2048) changes the matrix, but the texel grid stays.
    auto texel = [&](glm::vec3 c) {
        // Clip coordinates run from -1 to 1 across the map, so half of them times 2048 gives a
        // distance in texels.
        const glm::vec4 p = ShadowLightMatrix(sun, c) * point;
        return glm::vec2(p.x, p.y) * 0.5f * 2048.0f;  // texel coordinates from the centre
    };
    // A texel is 88 / 2048, about 0.043 m, so a move of 0.002 m is roughly a twentieth of one.
    const glm::vec2 a = texel(centre), b = texel(centre + glm::vec3(0.002f, -0.001f, 0.0f));
    const glm::vec2 shift = a - b;
    // The point may shift by whole texels alone: a shift near 0 or 1 passes, while the 0.05 of an
    // unsnapped matrix would fail.
    EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f);
    EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f);
    // A large jump by whole texels would pass the two checks above, so the size of the shift is
    // bounded as well.
    EXPECT_LE(std::fabs(shift.x) + std::fabs(shift.y), 2.0f);
    // A sun almost straight down still gives a finite frame (with +y as its up).
    const glm::mat4 overhead = ShadowLightMatrix(glm::normalize(glm::vec3(0.05f, 0.0f, 1.0f)), centre);
    // A view direction parallel to the up vector makes a zero cross product, and normalising that
    // would fill the matrix with NaN. This looks for such values in each element.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(overhead[c][r]));
    // The centre has to land near the middle of the map. Snapping moves it off exact zero, and
    // 0.05 in clip units leaves room for about 51 of the 2048 texels.
    const glm::vec4 below = overhead * glm::vec4(centre, 1.0f);
    EXPECT_NEAR(below.x, 0.0f, 0.05f);
    EXPECT_NEAR(below.y, 0.0f, 0.05f);
}

// On a software rasteriser the ring and pad art, sky and paving are sampled without anisotropy:
// Mesa's anisotropic filter walks the whole footprint, and a boost ring far off or edge-on held one
// raster thread for minutes a frame.
TEST_F(SessionTest, PicturesCarryNoAnisotropyOnASoftwareRasteriser) {
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The expected value of 1 holds for the software rasteriser; another renderer may well filter,
    // so the test is skipped there.
    if (renderer.find("llvmpipe") == std::string::npos) GTEST_SKIP() << renderer;
    GameCopy game;
    auto s = game.Make("harbor_run.lua");
    EXPECT_FLOAT_EQ(s->anisotropy, 1.0f);
    // Without this the loop below would also pass on an empty map.
    ASSERT_TRUE(s->sceneryTextures.count("booster.png"));
    for (const auto& [name, texture] : s->sceneryTextures) {
        glBindTexture(GL_TEXTURE_2D, texture->id);
        // Starting at 0 makes a query that writes nothing fail the check for 1.
        GLfloat aniso = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &aniso);  // GL_TEXTURE_MAX_ANISOTROPY_EXT
        EXPECT_FLOAT_EQ(aniso, 1.0f) << name;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(SessionTest, StartsFromTheGameFolder) {
    GameCopy game;
    game.spec.gameArgs["corvane.route"] = "cable";
    game.spec.gameArgs["corvane.shots"] = "shots";
    auto s = game.Make();
    EXPECT_EQ(s->TitleSuffix(), "Harbour Courtyard");
    // The block count comes from the loaded level, so adding a block to the course does not break
    // this check.
    EXPECT_EQ(s->ReadyText(), "ZOFTR: Corvane on Vorn 0.5.0 \xE2\x80\x94 " + std::to_string(s->world.level.blocks.size()) +
                                  " blocks, Plenx System Wall + Extended Parkour");
    EXPECT_TRUE(s->cableRoute);
    EXPECT_FALSE(s->missRoute);
    EXPECT_EQ(s->shotsFolder, "shots");
    EXPECT_TRUE(s->saveFileGiven);
    EXPECT_EQ(s->recordsPath, game.dir / "records.txt");
    EXPECT_TRUE(s->shadowReady);
    EXPECT_TRUE(s->loaded[kBossSentinel]);
    EXPECT_TRUE(s->loaded[kEnemyScout] && s->loaded[kEnemyTurret] && s->loaded[kPropBeacon]);
    // Every model of the table is there, and every one is textured.
    for (int i = 0; i < kModelSlots; ++i) {
        EXPECT_TRUE(s->loaded[i]) << kModelFiles[i];
        const auto& meshes = s->models[i].meshes;
        // One textured mesh is enough; a model fails when none of its meshes has a texture.
        EXPECT_TRUE(std::any_of(meshes.begin(), meshes.end(), [](const auto& m) { return m.texture != nullptr; }))
            << kModelFiles[i] << " has no texture";
    }
    // A negative index cannot name a clip, so this asks that the boss's six actions were all found
    // in its model.
    for (int clip : {s->boss.idle, s->boss.walk, s->boss.volley, s->boss.stomp, s->boss.stagger, s->boss.defeat})
        EXPECT_GE(clip, 0);
    EXPECT_GE(s->models[kBossSentinel].nodeIndex.count("BackCore"), 1u);
    // A free course opens with the dispatch line; a route course does not.
    EXPECT_EQ(s->message, s->world.Text("opening"));
    EXPECT_FLOAT_EQ(s->messageTimer, 3.0f);
    auto route = game.Make("harbor_run.lua");
    EXPECT_FLOAT_EQ(route->messageTimer, 0.0f);
    // OpenGL keeps an error until it is read, so this one check also covers unread errors from the
    // two set-ups above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SessionTest, MissingFilesInTheGameFolder) {
    GameCopy game;
    // A model of the table: present, it loads; absent, its flag is clear, the session starts and
    // one line names the file.
    EXPECT_TRUE(game.Make()->loaded[kPropBoat]);
    for (const int slot : {kEnemyScout, kPropBoat, kPropFountain, kClockCrown}) {
        const std::filesystem::path file = game.Game("Models") / kModelFiles[slot];
        // The file is moved aside, not deleted, so that it can go back before the next slot is
        // tried.
        const std::filesystem::path kept = game.dir / "kept.gltf";
        std::filesystem::rename(file, kept);
        ::testing::internal::CaptureStderr();
        auto s = game.Make();
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Back in place before the checks: each round then starts from a full folder and lacks one
        // file alone.
        std::filesystem::rename(kept, file);
        EXPECT_FALSE(s->loaded[slot]) << kModelFiles[slot];
        for (int i = 0; i < kModelSlots; ++i)
            if (i != slot) EXPECT_TRUE(s->loaded[i]) << kModelFiles[i];
        const std::string line = "Corvane model missing: " + file.string() + "\n";
        EXPECT_THAT(err, HasSubstr(line));
        // When the first and the last place of the text are the same, it appears once, so no
        // second model was reported.
        EXPECT_EQ(err.find("Corvane model missing"), err.rfind("Corvane model missing")) << err;
    }

    // A scenery model the level names must be there.
    game.WriteLevel("crane.lua", R"(level = { title = "Crane", spawn = { 0, 0, 0 }, spawn_yaw = 0,
      blocks = { { x = 0, y = 0, z = -0.5, sx = 10, sy = 10, sz = 1, mat = 2, color = "cobble" } },
      shore = { -60, 60, 80, 120 }, scenery = { { model = "harbour_crane.gltf", x = 0, y = 0, z = 0 } } })");
    try {
        game.Make("crane.lua");
        // Reached when Make does not throw; without it a set-up that succeeds would pass the test
        // silently.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot load Corvane scenery model harbour_crane.gltf");
    }

    // A shader file that is not there fails the set-up with its path.
    std::filesystem::remove(game.Game("Shaders/corvane_shadow.frag"));
    try {
        game.Make();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), StartsWith("Cannot open shader: "));
        EXPECT_THAT(e.what(), HasSubstr((game.spec.dir / "Shaders" / "corvane_shadow.frag").string()));
    }
    // Several error flags can be set and glGetError returns one a call, so it is repeated until
    // none is left. Otherwise errors of the failed set-ups could show up in a later test on the
    // same context.
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(SessionTest, EscapePausesAndFreesTheCursorThenResumesWithEmptyInput) {
    GameCopy game;
    auto s = game.Make();
    // The cursor starts out captured, so finding it normal below shows that Escape released it.
    glfwSetInputMode(Window(), GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    EXPECT_TRUE(s->IsPaused());
    EXPECT_EQ(glfwGetInputMode(Window(), GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    EXPECT_FALSE(Vorn::Input::State().keyPressed[GLFW_KEY_ESCAPE]);  // consumed

    // While paused the run keys do nothing and the frame runs no step.
    Vorn::Input::State().keyDown[GLFW_KEY_W] = true;
    Press(GLFW_KEY_SPACE);
    // Unpaused, 0.05 s would run six steps with W held and Space pressed as their input.
    s->Update(0.05f, {}, true);
    EXPECT_EQ(s->stepsLastFrame, 0);

    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    EXPECT_FALSE(s->IsPaused());
    EXPECT_EQ(glfwGetInputMode(Window(), GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    const Vorn::Input::InputState& in = Vorn::Input::State();
    // W was set down by hand and got no release, so finding it up shows that resuming empties the
    // key state. Without that the kite would move off by itself after the pause.
    EXPECT_FALSE(in.keyDown[GLFW_KEY_W]);
    EXPECT_FALSE(in.keyPressed[GLFW_KEY_SPACE]);
    // Update returns before it reads input while paused, so the Space press did not reach the
    // latch either.
    EXPECT_FALSE(s->pending.jump);
    glfwSetInputMode(Window(), GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

TEST_F(SessionTest, F4GoesToTheNextCourseAndWraps) {
    GameCopy game;
    auto s = game.Make();
    const std::vector<std::string> courses = s->world.courses;
    // courses[1] is read below, so a list that is too short has to stop the test here.
    ASSERT_GE(courses.size(), 2u);
    Press(GLFW_KEY_F4);
    s->HandleKeys(Window());
    EXPECT_EQ(s->course, courses[1]);
    // Writing the last name directly, without loading that course, tests the wrap without a walk
    // through the whole list.
    s->course = courses.back();
    Press(GLFW_KEY_F4);
    s->HandleKeys(Window());
    EXPECT_EQ(s->course, courses.front());
    EXPECT_EQ(s->world.level.title, "Harbour Courtyard");
    // A name outside the list has no successor, and the key then goes to the first course.
    s->course = "not_listed.lua";
    Press(GLFW_KEY_F4);
    s->HandleKeys(Window());
    EXPECT_EQ(s->course, courses.front());
}

TEST_F(SessionTest, F5ReloadsOrKeepsPlayingOnABrokenScript) {
    GameCopy game;
    auto s = game.Make();
    // Kept whole, both to build the broken script from and to write the clean one back later.
    const std::string good = Vorn::Testing::ReadBytes(game.Game("Scripts/levels/courtyard.lua"));
    const size_t blocks = s->world.level.blocks.size();
    // The added line is still valid Lua: it puts a number where the list of blocks was, so the
    // failure comes from reading the level, not from parsing the script.
    game.WriteLevel("courtyard.lua", good + "\nlevel.blocks = 7\n");

    ::testing::internal::CaptureStderr();
    Press(GLFW_KEY_F5);
    s->HandleKeys(Window());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, StartsWith("Corvane Lua reload failed: "));
    EXPECT_THAT(s->message, StartsWith("Lua error: "));
    EXPECT_EQ(s->message, "Lua error: " + s->lastError);
    EXPECT_FLOAT_EQ(s->messageTimer, 5.0f);
    EXPECT_EQ(s->world.level.blocks.size(), blocks);  // still the old course
    // The failed reload must leave a game that still runs: this frame has to take at least one
    // step in the old world.
    s->Update(1.0f / 60.0f, {}, true);
    EXPECT_GT(s->stepsLastFrame, 0);

    // The kite keeps its place across a clean reload of a free course.
    s->world.player.pos = glm::vec3(3.0f, 4.0f, 0.5f);
    game.WriteLevel("courtyard.lua", good);
    ::testing::internal::CaptureStdout();
    // The position set by hand above is compared exactly below, so the reload has to carry it over
    // and not place the kite anew.
    Press(GLFW_KEY_F5);
    s->HandleKeys(Window());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Corvane scripts reloaded cleanly.\n");
    EXPECT_EQ(s->message, s->world.Text("reload"));
    EXPECT_FLOAT_EQ(s->messageTimer, 2.8f);
    EXPECT_TRUE(s->lastError.empty());
    EXPECT_EQ(s->world.player.pos, glm::vec3(3.0f, 4.0f, 0.5f));
}

TEST_F(SessionTest, GhostKeyOnlyOnRouteCourses) {
    GameCopy game;
    auto s = game.Make();
    // A marker text: had G reported anything on the free course, it would be overwritten.
    s->message = "before";
    Press(GLFW_KEY_G);
    s->HandleKeys(Window());
    EXPECT_TRUE(s->ghost.shown);
    EXPECT_EQ(s->message, "before");

    auto route = game.Make("harbor_run.lua");
    Press(GLFW_KEY_G);
    route->HandleKeys(Window());
    EXPECT_FALSE(route->ghost.shown);
    EXPECT_EQ(route->message, "Ghost runner: OFF");
    EXPECT_FLOAT_EQ(route->messageTimer, 2.2f);
    // With a single sample the message still asks for a PB, though the ghost is switched on.
    route->ghost.samples.resize(1);
    Press(GLFW_KEY_G);
    route->HandleKeys(Window());
    EXPECT_EQ(route->message, "Ghost runner: ON (set a PB!)");
}

TEST_F(SessionTest, ScreenshotPathIsHandedOverOnce) {
    GameCopy game;
    auto s = game.Make();
    s->pendingScreenshot = "shot.ppm";
    EXPECT_EQ(s->TakeScreenshotPath(), "shot.ppm");
    // Taking the path empties it, so one request gives one picture.
    EXPECT_EQ(s->TakeScreenshotPath(), "");
}

TEST_F(SessionTest, FrameStepsAreFixedAndBounded) {
    GameCopy game;
    auto s = game.Make();
    s->Update(0.2f, {}, true);  // held to 0.05 s
    // 0.05 s divided by 1/120 s is six steps; unclamped, 0.2 s would be 24 steps and run into the
    // cap.
    EXPECT_EQ(s->stepsLastFrame, 6);
    EXPECT_FLOAT_EQ(s->frameTime, 0.05f);
    s->Update(0.0f, {}, true);
    EXPECT_FLOAT_EQ(s->frameTime, 0.0001f);
    const float clock = s->clock;
    s->Update(1.0f / 60.0f, {}, false);  // an inactive frame runs nothing
    EXPECT_EQ(s->stepsLastFrame, 0);
    // The clock moves before Update checks whether the game is running, so it gains the frame
    // although no step ran.
    EXPECT_FLOAT_EQ(s->clock, clock + 1.0f / 60.0f);
}

TEST_F(SessionTest, RouteRunStartsOnTheFirstInputAndAPressWaitsForAStep) {
    GameCopy game;
    auto s = game.Make("harbor_run.lua");
    ASSERT_TRUE(s->world.level.HasRoute());
    s->Update(0.05f, {}, true);  // standing still keeps the kite at the start
    // The frame does run steps, but without a start input FixedStep leaves the player unstepped,
    // and the run clock stays at 0.
    EXPECT_FALSE(s->world.started);
    EXPECT_FLOAT_EQ(s->world.runClock, 0.0f);

    // Removes what rounding may have left from the frame before, so that the next 0.001 s surely
    // stays below a step of 1/120 s.
    s->accumulator = 0.0f;
    Press(GLFW_KEY_SPACE);
    s->Update(0.001f, {}, true);  // no step this frame
    EXPECT_EQ(s->stepsLastFrame, 0);
    EXPECT_TRUE(s->pending.jump);
    EXPECT_FALSE(s->world.started);
    s->Update(1.0f / 120.0f, {}, true);  // the next frame's step sees the jump
    EXPECT_GE(s->stepsLastFrame, 1);
    // The latched jump sets started, and the same step then moves the player, which is why the
    // clock and the ghost's first sample are there after this one frame.
    EXPECT_TRUE(s->world.started);
    EXPECT_FALSE(s->pending.jump);
    EXPECT_GT(s->world.runClock, 0.0f);
    EXPECT_FALSE(s->ghost.recorded.empty());
}

TEST_F(SessionTest, KeysBecomeKiteInput) {
    GameCopy game;
    auto s = game.Make();
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[GLFW_KEY_W] = in.keyDown[GLFW_KEY_A] = in.keyDown[GLFW_KEY_LEFT_SHIFT] = true;
    Press(GLFW_KEY_1);
    Press(GLFW_KEY_F);
    KiteInput k = s->ReadKiteInput(Window());
    EXPECT_FLOAT_EQ(k.moveForward, 1.0f);
    EXPECT_FLOAT_EQ(k.moveRight, -1.0f);
    EXPECT_TRUE(k.dashHeld);
    EXPECT_EQ(k.weaponSelect, 1);
    EXPECT_TRUE(k.kickPressed);
    EXPECT_FLOAT_EQ(k.cameraYaw, s->camera.yaw);
    // Held keys give their press only once.
    k = s->ReadKiteInput(Window());
    EXPECT_FALSE(k.kickPressed);
    EXPECT_EQ(k.weaponSelect, 0);
    // Sets the down state without a press flag, so jumpPressed comes from the edge against the
    // latch alone. The second read finds the latch set and reports the key as held.
    in.keyDown[GLFW_KEY_SPACE] = true;
    k = s->ReadKiteInput(Window());
    EXPECT_TRUE(k.jumpHeld && k.jumpPressed);
    k = s->ReadKiteInput(Window());
    EXPECT_TRUE(k.jumpHeld);
    EXPECT_FALSE(k.jumpPressed);
}

// The finished run's results card goes with the pad's A as with Space, and that press is no jump.
TEST_F(SessionTest, ThePadsAClosesTheResultsCard) {
    // A joystick source with one pad, id 0, whose state the test sets directly. The zeroed axes
    // leave both triggers at 0, under the 0.25 threshold, so A is the only control in use.
    struct OnePad : Vorn::Pads::JoystickSource {
        GLFWgamepadstate state{};
        bool Present(int id) override { return id == 0; }
        const char* Name(int id) override { return id == 0 ? "Test Pad" : nullptr; }
        const char* GamepadName(int id) override { return Name(id); }
        const char* Guid(int id) override { return id == 0 ? "0" : nullptr; }
        bool IsGamepad(int id) override { return id == 0; }
        bool GamepadState(int id, GLFWgamepadstate* out) override {
            if (id != 0) return false;
            *out = state;
            return true;
        }
    } pad;
    Vorn::Pads::SetSources(&pad, nullptr);
    GameCopy game;
    auto s = game.Make();
    // State 2 with the results not dismissed, no pause and no tour is the condition under which
    // ReadKiteInput gives A to the card.
    s->world.missionState = 2;
    s->resultsDismissed = false;
    pad.state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    KiteInput k = s->ReadKiteInput(Window());
    EXPECT_TRUE(s->resultsDismissed);
    EXPECT_FALSE(k.jumpPressed);
    EXPECT_FALSE(k.jumpHeld);
    pad.state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_RELEASE;
    // This read sees A up and resets its latch; without it the second press would make no edge and
    // give no jump.
    s->ReadKiteInput(Window());
    pad.state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;  // the card is gone: A jumps again
    k = s->ReadKiteInput(Window());
    EXPECT_TRUE(k.jumpPressed && k.jumpHeld);
    // pad is a local passed by address, so the pointer has to be replaced before the test returns.
    Vorn::Pads::SetSources(nullptr, nullptr);
}

TEST_F(SessionTest, ScriptedToursStartOnTheCourtyardUnlessALevelWasGiven) {
    GameCopy game;
    auto s = game.Make("harbor_run.lua");
    // The arguments are the tour and its frame. Frame 0 puts the courtyard in place of the harbour
    // run, as no level was given in the spec.
    s->TourInput(2, 0);
    EXPECT_EQ(s->course, "courtyard.lua");
    EXPECT_EQ(s->world.level.title, "Harbour Courtyard");
    EXPECT_TRUE(s->tourActive);
    s->course = "elsewhere.lua";  // only the first tour frame switches
    s->TourInput(2, 1);
    EXPECT_EQ(s->course, "elsewhere.lua");
    EXPECT_EQ(s->tourFrame, 1);
    // A tour blocks the run keys.
    s->world.player.pos = glm::vec3(5.0f, 5.0f, 5.0f);
    Press(GLFW_KEY_R);
    s->HandleKeys(Window());
    EXPECT_EQ(s->world.player.pos, glm::vec3(5.0f, 5.0f, 5.0f));

    // Set after s was made, so it applies to the two sessions made below. With a level given,
    // frame 0 keeps the course.
    game.spec.levelGiven = true;
    auto given = game.Make("harbor_run.lua");
    given->TourInput(3, 0);
    EXPECT_EQ(given->course, "harbor_run.lua");
    EXPECT_TRUE(given->tourActive);
    auto demo = game.Make("harbor_run.lua");
    demo->TourInput(1, 0);  // the demo tour is not the game's
    EXPECT_FALSE(demo->tourActive);
}

TEST_F(SessionTest, SceneryModelsAndTexturesLoadOncePerSession) {
    GameCopy game;
    // Copied under another name so that the level's scenery has a file of its own to load.
    std::filesystem::copy_file(game.Game("Models/prop_crate.gltf"), game.Game("Models/crate_stack.gltf"));
    game.WriteLevel("stacks.lua", R"(level = { title = "Stacks", spawn = { 0, 0, 0 }, spawn_yaw = 0,
      shore = { -60, 60, 80, 120 },
      blocks = { { x = 0, y = 0, z = -0.5, sx = 10, sy = 10, sz = 1, mat = 2, color = "cobble" } },
      scenery = { { model = "crate_stack.gltf", x = 0, y = 0, z = 0 },
                  { model = "crate_stack.gltf", x = 3, y = 0, z = 0, yaw = 90, scale = 2 } } })");
    auto s = game.Make("stacks.lua");
    // The two placements name the same file and must share one entry.
    ASSERT_EQ(s->sceneryModels.size(), 1u);
    // The addresses are kept to compare after switching away and back: equal ones show that the
    // session still holds the same model and sky.
    const Vorn::Models::SkinnedModel* model = s->sceneryModels.at("crate_stack.gltf").get();
    const Texture2D* sky = s->sceneryTextures.at(s->world.style.sky_painting).get();
    // A model without clips gets an empty one, so every model can be posed by clip 0.
    EXPECT_EQ(model->clips.size(), 1u);
    s->sceneryModels.at("crate_stack.gltf")->EvaluatePose(0, 0.5f, true, 1.0f);
    ASSERT_TRUE(s->SwitchCourse("courtyard.lua"));
    ASSERT_TRUE(s->SwitchCourse("stacks.lua"));
    EXPECT_EQ(s->sceneryModels.at("crate_stack.gltf").get(), model);
    EXPECT_EQ(s->sceneryTextures.at(s->world.style.sky_painting).get(), sky);
    // Placement: scaled, turned by yaw + 90 degrees (180 here), lifted and moved.
    const glm::mat4 m = s->SceneryMatrix(s->world.level.scenery[1], 0.5f, 0.0f);
    // Traced for the second crate: (0, 1, 0) scaled by 2 is (0, 2, 0), the half turn makes it (0,
    // -2, 0), and the lift of 0.5 and the move by x = 3 give (3, -2, 0.5).
    const glm::vec4 p = m * glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.y, -2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.5f, 1e-5f);
}

TEST_F(SessionTest, StepEventsBecomePopupsAndWaitOutTheHitStop) {
    GameCopy game;
    auto s = game.Make();
    GameEvent heat;
    heat.kind = 46;
    heat.z = 2.0f;
    heat.value = 2;
    s->world.events.push_back(heat);
    // The stop lasts far longer than the 1/60 s frame, so the steps of that frame fall inside it
    // and FixedStep returns before AddPopups and before the events are cleared.
    s->world.hitStop = 1.0f;
    s->Update(1.0f / 60.0f, {}, true);
    EXPECT_TRUE(s->popups.empty());
    EXPECT_EQ(s->world.events.size(), 1u);  // kept for the first step after the stop
    s->world.hitStop = 0.0f;
    s->Update(1.0f / 120.0f, {}, true);
    EXPECT_TRUE(s->world.events.empty());
    ASSERT_EQ(s->popups.size(), 1u);
    EXPECT_EQ(s->popups[0].text, "HEAT LEVEL 2!");
    EXPECT_FLOAT_EQ(s->popups[0].life, 1.2f);
    // Popups rise by 1.45 a second, so the 0.05 s frame below adds 0.0725 to the height.
    const float z = s->popups[0].pos.z;
    s->Update(0.05f, {}, true);
    EXPECT_NEAR(s->popups[0].pos.z, z + 1.45f * 0.05f, 1e-5f);
    // Thirty frames of 0.05 s are 1.5 s, more than the popup's life of 1.2 s.
    for (int i = 0; i < 30; ++i) s->Update(0.05f, {}, true);
    EXPECT_TRUE(s->popups.empty());
}

TEST_F(SessionTest, SettingsKeepWhatTheGameDoesNotUse) {
    GameCopy game;
    auto s = game.Make();
    // Language and UI scale have no check of their own below, so the comparison with GetSettings
    // is where they have to come back as given.
    Vorn::Settings::UserSettings given;
    given.volume = 0.6f;
    given.sensitivity = 0.3f;
    given.invertY = true;
    given.language = 1;
    given.uiScale = 1.4f;
    s->ApplySettings(given);
    EXPECT_FLOAT_EQ(s->volume, 0.6f);
    EXPECT_FLOAT_EQ(s->lookSensitivity, 0.3f);
    EXPECT_TRUE(s->invertLook);
    EXPECT_TRUE(s->GetSettings().Equals(given));  // nothing to save frame after frame
    // Changed on the session itself, not through ApplySettings: GetSettings has to report the
    // current value and not the one it was handed earlier.
    s->invertLook = false;
    EXPECT_FALSE(s->GetSettings().invertY);
}
