/*
 * Checks the frame loop from two sides. Its window-free helpers (profile capacity and CSV,
 * settings sync, pacing) are called directly with chosen times and values. The rest goes through a
 * fixture that fills a LoopState with a small hidden window and a recording session, then calls
 * Frame until it returns false or a cap is reached. Tests that need the interface fill initStages
 * and call StartImGui before their first frame. The input state, the life-cycle queue, the
 * terminate flag and the ImGui context are process-wide, so what one test leaves there can reach
 * the next.
 */
#include "Engine/App/FrameLoop.h"
#include "Engine/Platform/Refusal.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/MenuNav.h"
#include "Engine/Platform/Window.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/MappedPad.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Vorn::Testing::TempDir;

namespace {

// A limit of 0 means no limit, so a profiled run then gets the 36000 default, while a limit of two
// billion is cut to kMaxProfileRows instead of being reserved in full.
TEST(FrameLoopTest, ProfileReservesOnlyWhatAProfiledRunKeeps) {
    struct Case {
        bool profiling;
        int limit;
        size_t rows;
    } cases[] = {
        {false, 2000000000, 0}, {false, 0, 0},     {true, 120, 120},
        {true, 0, 36000},       {true, 2000000000, App::kMaxProfileRows},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::ProfileCapacity(c.profiling, c.limit), c.rows) << c.profiling << " " << c.limit;
}

// Times are printed with four decimals, so 16.66666 becomes 16.6667 and the whole number 1 becomes
// 1.0000. The comparison is by bytes, so a changed column order or line ending fails too.
TEST(FrameLoopTest, ProfileCsvHasHeaderAndFixedTimes) {
    TempDir dir;
    App::FrameProfileRow row;
    row.frame = 7;
    row.phase = 2;
    row.airborne = 1;
    row.shots = 3;
    row.frameMs = 16.66666;
    row.updateMs = 0.5;
    row.renderMs = 1;
    row.swapMs = 12.25;
    App::WriteProfile((dir / "p.csv").string(), {row});
    EXPECT_EQ(Testing::ReadBytes(dir / "p.csv"),
              "frame,phase,airborne,shots,frame_ms,update_ms,render_ms,swap_ms\n"
              "7,2,1,3,16.6667,0.5000,1.0000,12.2500\n");
    // The folder "missing" does not exist, so opening the file fails. FAIL is reached only when
    // nothing was thrown, and another exception type would escape the catch and fail the test as
    // well.
    try {
        App::WriteProfile((dir / "missing/p.csv").string(), {});
        FAIL() << "no error";
    } catch (const Vorn::Util::Refusal& e) {
        // The command line's path: a refusal naming the option, no crash report.
        EXPECT_EQ(std::string(e.what()),
                  "--profile: cannot write " + (dir / "missing/p.csv").string() + " (No such file or directory)");
        EXPECT_EQ(e.ExitCode(), 2);
    }
}

// Saves the defaults straight away, so a test starts with a file on disk and with nothing waiting
// to be saved.
Settings::SettingsFile FreshFile(const std::filesystem::path& path) {
    Settings::SettingsFile file(path, true, Settings::UserSettings());
    EXPECT_TRUE(file.Save());
    return file;
}

// Parses the bytes on disk rather than asking the SettingsFile, so a test sees what was really
// written and not what is only held in memory.
float SavedVolume(const std::filesystem::path& path) {
    Settings::UserSettings s;
    Settings::ParseSettingsText(Testing::ReadBytes(path), s);
    return s.volume;
}

TEST(FrameLoopTest, SettingsSaveWaitsForQuietThenSavesOrSavesAtOnce) {
    TempDir dir;
    Settings::SettingsFile file = FreshFile(dir / "settings.ini");
    Settings::UserSettings changed;
    changed.volume = 0.5f;

    // The change is noted at 10.0, so the save falls due at 10.35: the call at 10.34 must not
    // write and the one at 10.36 must. Until then the disk still holds the default volume, 0.25.
    EXPECT_FALSE(App::SettingsSync(file, changed, 10.0, false));
    EXPECT_TRUE(file.dirty);
    EXPECT_FALSE(App::SettingsSync(file, changed, 10.34, false)) << "still inside the quiet time";
    EXPECT_FLOAT_EQ(SavedVolume(dir / "settings.ini"), 0.25f);
    EXPECT_TRUE(App::SettingsSync(file, changed, 10.36, false));
    EXPECT_FALSE(file.dirty);
    EXPECT_FLOAT_EQ(SavedVolume(dir / "settings.ini"), 0.5f);

    changed.volume = 0.75f;
    // The new value arrives in the same call that asks for the save, so it has to be stored first
    // and written second. The other order would leave 0.75 in memory only.
    EXPECT_TRUE(App::SettingsSync(file, changed, 11.0, true)) << "leaving pause or closing saves at once";
    EXPECT_FLOAT_EQ(SavedVolume(dir / "settings.ini"), 0.75f);
    // Asking to save at once is not enough by itself. The session's settings equal the file's
    // here, so no attempt is made and the result is false.
    EXPECT_FALSE(App::SettingsSync(file, changed, 12.0, true)) << "nothing to save";
}

TEST(FrameLoopTest, FailedSaveIsRetriedAfterTheQuietTime) {
    TempDir dir;
    // A plain file takes the name of the parent folder, so the settings file below it cannot be
    // created and the save fails.
    Testing::WriteBytes(dir / "blocked", "a file where the folder should be");
    Settings::SettingsFile file(dir / "blocked/settings.ini", true, Settings::UserSettings());
    Settings::UserSettings changed;
    changed.volume = 0.5f;
    App::SettingsSync(file, changed, 1.0, false);
    // 1.4 is past 1.0 + 0.35, so a save is tried. The result is true although it failed, because
    // it reports the attempt; the failure itself shows in saveError.
    EXPECT_TRUE(App::SettingsSync(file, changed, 1.4, false));
    EXPECT_FALSE(file.saveError.empty());
    // The failed attempt counts as a new change time, which puts the next try at 1.4 + 0.35 =
    // 1.75. Without this a full or missing disk would be tried again in each frame.
    EXPECT_DOUBLE_EQ(file.lastChange, 1.4);
    EXPECT_FALSE(App::SettingsSync(file, changed, 1.7, false)) << "no retry before another 0.35 s";
    // With a real folder in place of the file the same path becomes writable, so the retry
    // succeeds and clears the error.
    std::filesystem::remove(dir / "blocked");
    std::filesystem::create_directory(dir / "blocked");
    EXPECT_TRUE(App::SettingsSync(file, changed, 1.75, false));
    EXPECT_TRUE(file.saveError.empty());
    EXPECT_FLOAT_EQ(SavedVolume(dir / "blocked/settings.ini"), 0.5f);
}

// NaN compares unequal even to itself. A plain field comparison would therefore see a new change
// in each call and would either keep postponing the save or repeat it.
TEST(FrameLoopTest, NotANumberInTheSessionsSettingsSavesOnce) {
    TempDir dir;
    Settings::SettingsFile file = FreshFile(dir / "settings.ini");
    Settings::UserSettings odd;
    odd.volume = 0.5f;
    odd.fov = std::numeric_limits<float>::quiet_NaN();
    odd.display.brightness = std::numeric_limits<float>::quiet_NaN();
    int saves = 0;
    // The calls are 0.5 s apart, longer than the quiet time. The one at 1.0 stores the change, the
    // one at 1.5 saves it, and the other eighteen must find nothing new.
    for (int i = 0; i < 20; ++i) saves += App::SettingsSync(file, odd, 1.0 + i * 0.5, false);
    EXPECT_EQ(saves, 1);
}

TEST(FrameLoopTest, PacingWaitsUntilTheDeadlineWithoutOversleeping) {
    // Never back before the deadline; the ceiling only catches a wait that forgets to end (a
    // busy machine may hold the thread for many frames).
    for (double wait : {0.0003, 0.004, 0.012}) {
        // The three waits cover both ways of waiting: 0.3 ms is below the 0.5 ms limit and is
        // spent yielding, while 4 ms and 12 ms sleep first and yield at the end.
        const double start = App::SteadySeconds();
        App::WaitUntil(start + wait);
        const double took = App::SteadySeconds() - start;
        EXPECT_GE(took, wait);
        EXPECT_LT(took, wait + 2.0) << wait;
    }
    // A deadline already gone does not wait at all.
    const double start = App::SteadySeconds();
    // The bound of half a second leaves room for a busy machine, yet would still catch a wait that
    // took the one-second difference as a time to sleep.
    App::WaitUntil(start - 1.0);
    EXPECT_LT(App::SteadySeconds() - start, 0.5);
}

// A session that records what the loop does to it.
// Text drawn through the OpenGL back end from its own RGBA atlas texture, and from the one-channel
// texture the run uploads instead: the same bytes, at the atlas's sizes and scaled, where the
// linear filter blends neighbouring texels.
TEST(InterfaceAtlas, TheOneChannelAtlasDrawsAsTheBackEndsRgbaOne) {
    if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    constexpr int kW = 320, kH = 160;
    Testing::GLTestContext gl(kW, kH);
    const std::string face = (Testing::SourceDir() / "Games/Ossel/Fonts/SairaCondensed-SemiBold.ttf").string();
    // Each call builds its own ImGui context, font atlas and back end and tears them down again,
    // so the two images share nothing but the GL context and differ only in how the atlas was
    // uploaded.
    const auto draw = [&](bool oneChannel) {
        // Allocated with a plain new because TeardownUi takes the raw pointer and frees the
        // record. The flags set below tell it which layers to shut down.
        auto* stages = new App::InitStages();
        ImGui::CreateContext();
        stages->imguiContext = true;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        // No platform back end runs here, so the display size and the time step that it would
        // normally supply are set by hand.
        io.DisplaySize = ImVec2(kW, kH);
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        ImFont* large = io.Fonts->AddFontFromFileTTF(face.c_str(), 44.0f);  // oversampled, as the games' faces
        EXPECT_NE(large, nullptr);
        EXPECT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        stages->imguiOpenGl = true;
        // Has to come before the back end's first NewFrame, which would otherwise create its own
        // device objects, including the RGBA font texture.
        if (oneChannel) App::MakeInterfaceTextures(*stages);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        // The foreground list draws without a window, so no window background or clipping affects
        // the pixels.
        ImDrawList* list = ImGui::GetForegroundDrawList();
        // Sizes 13 and 44 match the two faces as they were added. 29.3, 27.6 and 61 are scaled,
        // and their fractional positions make the filter mix neighbouring texels.
        list->AddText(nullptr, 13.0f, ImVec2(3, 2), IM_COL32(255, 220, 40, 255), "Kitchen 0123 ()[]");
        list->AddText(nullptr, 29.3f, ImVec2(5.4f, 18.7f), IM_COL32_WHITE, "Scaled up");
        list->AddText(large, 44.0f, ImVec2(2, 52), IM_COL32(90, 200, 255, 230), "Saira 44");
        list->AddText(large, 27.6f, ImVec2(150.3f, 60.6f), IM_COL32(255, 120, 90, 160), "scaled down");
        list->AddText(large, 61.0f, ImVec2(4.7f, 96.2f), IM_COL32(200, 255, 200, 255), "Wg&%");
        ImGui::Render();
        gl.BindOffscreen();
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Read before the teardown, while the frame just drawn is still in the offscreen target.
        std::vector<uint8_t> pixels = gl.ReadPixels();
        if (oneChannel) {
            // Copied out now because TeardownUi frees the record, and the name is needed
            // afterwards to ask whether the texture is gone.
            const GLuint texture = stages->fontAtlas;
            EXPECT_EQ(ImTextureID(intptr_t(texture)), io.Fonts->TexID);
            GLint format = 0;
            glBindTexture(GL_TEXTURE_2D, texture);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glBindTexture(GL_TEXTURE_2D, 0);
            EXPECT_EQ(format, GL_R8);
            EXPECT_EQ(io.Fonts->TexPixelsAlpha8, nullptr) << "the pixels are freed once uploaded";
            EXPECT_EQ(io.Fonts->TexPixelsRGBA32, nullptr) << "and no RGBA copy was made";
            App::TeardownUi(stages);
            EXPECT_FALSE(glIsTexture(texture)) << "the teardown deletes it";
        } else {
            App::TeardownUi(stages);
        }
        return pixels;
    };
    const std::vector<uint8_t> rgba = draw(false), oneChannel = draw(true);
    ASSERT_EQ(rgba.size(), oneChannel.size());
    size_t inked = 0, partial = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // The clear colour as bytes: 0.1, 0.2 and 0.3 of 255 are 25.5, 51 and 76.5, stored as 26,
        // 51 and 77.
        const bool background = rgba[i] == 26 && rgba[i + 1] == 51 && rgba[i + 2] == 77;
        inked += !background;
        // 255, 90 and 200 are the red values of the text colours. An inked pixel with another red
        // is a mixture with the background.
        partial += !background && rgba[i] != 255 && rgba[i] != 90 && rgba[i] != 200;
    }
    // The two counts keep the final comparison from passing on two equally empty images, or on
    // text without soft edges.
    EXPECT_GT(inked, 3000u) << "the texts were drawn";
    EXPECT_GT(partial, 500u) << "with edges the filter blended";
    EXPECT_TRUE(rgba == oneChannel) << "the same pixels from either texture";
}

// The flags steer the loop from the session's side and the counters show what it called. The
// teardown flags are static because they are read after the session has been destroyed.
class ProbeSession : public IGame {
public:
    // Set when the session goes: what still existed at that moment.
    static inline bool sawContext = false, sawInterface = false, destroyed = false;
    // Runs while LoopState is being destroyed. A current GL context means the window still exists
    // at that point, and an ImGui context means the interface layers do.
    ~ProbeSession() override {
        destroyed = true;
        sawContext = glfwGetCurrentContext() != nullptr;
        sawInterface = ImGui::GetCurrentContext() != nullptr;
    }
    Settings::UserSettings settings;
    // resumeInKeys and closeInKeys act inside HandleKeys, in the middle of a frame, so the loop
    // sees a state that differs from the one the frame began with.
    bool paused = false, idle = false, resumeInKeys = false, closeInKeys = false;
    int updates = 0, suspends = 0, resumes = 0;
    // -1 is a step the loop does not produce, so a test can tell that Update has not run.
    float lastDt = -1;
    std::string shot;

    std::string TitleSuffix() override { return ""; }
    std::string ReadyText() override { return "probe"; }
    void ApplySettings(const Settings::UserSettings& s) override { settings = s; }
    Settings::UserSettings GetSettings() override { return settings; }
    bool IsPaused() override { return paused; }
    void SetPaused(GLFWwindow*, bool p) override { paused = p; }
    void HandleKeys(GLFWwindow* window) override {
        if (resumeInKeys) paused = false;
        if (closeInKeys) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
    void Update(float dt, const Input::PlayerInput&, bool) override {
        ++updates;
        lastDt = dt;
    }
    // Fills the frame with one known colour, 51, 102, 153 in bytes, which the screenshot test
    // looks for.
    void RenderWorld(int, int) override {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void DrawUi() override {
        if (ui) ui();
    }
    // Drawing supplied by a test. While it is empty the session has no interface of its own.
    std::function<void()> ui;
    bool IdleTick(double) override { return idle; }
    void OnSuspend() override { ++suspends; }
    void OnResume() override { ++resumes; }
    // Hands the path over once and leaves it empty, so one request gives one image. A test wanting
    // another sets shot again.
    std::string TakeScreenshotPath() override { return std::exchange(shot, ""); }
};

// Owns the whole loop state for one test. Interface layers are not started here, so a test that
// leaves initStages empty runs its frames without ImGui.
class FrameLoopGl : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        Package::AssetRoot = Testing::SourceDir();
        state = std::make_shared<App::LoopState>();
        state->settingsFile = std::make_unique<Settings::SettingsFile>(dir / "settings.ini", true, Settings::UserSettings());
        // Puts the defaults on disk before the first frame, so a test can tell an unsaved change
        // (volume still 0.25) from a saved one.
        state->settingsFile->Save();
        state->window = std::make_unique<Window::Window>();
        state->window->Create(false, false, 96, 64);
        auto session = std::make_unique<ProbeSession>();
        // A borrowed pointer: state->game owns the session. It is invalid once state is reset or
        // the game is replaced, so tests that install another session set it again.
        probe = session.get();
        state->game = std::move(session);
        state->postProcess = std::make_unique<Post::PostProcess>();
        state->postProcess->retro = false;
        state->hidden = true;
        // Built last because it takes plain pointers to the session, window and settings file made
        // above.
        state->lifecycle = App::SuspendLambda(probe, state->window.get(), state->settingsFile.get());
        Input::RestartFrameClock();
    }
    // The queue and the flag outlive the fixture. Without this a left-over code or a set
    // Terminating would suspend or stop the next test's first frame.
    void TearDown() override {
        Lifecycle::Take();
        App::Terminating = false;
    }
    // Returns the number of frames that asked to go on. With a limit of 3 the fourth call returns
    // false and the result is 3. The cap ends runs that have no limit of their own.
    int Run(int most) {
        int turns = 0;
        while (turns < most && App::Frame(state)) ++turns;
        return turns;
    }
    // Declared before state and so destroyed after it, which keeps the folder in place while the
    // settings file that points into it is released.
    TempDir dir;
    std::shared_ptr<App::LoopState> state;
    ProbeSession* probe = nullptr;
};

TEST_F(FrameLoopGl, LimitedRunStopsAtItsLimitAndShootsItsLastFrame) {
    state->frameLimit = 3;
    // The brightness factor shows up in the pixels checked below: 0.4 × 1.01 × 255 is about 103
    // and 0.6 × 1.01 × 255 about 154, where the plain colour would give 102 and 153.
    probe->display.brightness = 1.01f;  // through the pass's own target
    state->screenshotPath = (dir / "s.ppm").string();
    state->profilePath = (dir / "p.csv").string();
    EXPECT_EQ(Run(10), 3);
    EXPECT_EQ(state->frameCount, 3);
    EXPECT_EQ(probe->updates, 3);
    // The path is cleared once the image is written, which keeps later frames from writing it
    // again.
    EXPECT_TRUE(state->screenshotPath.empty());
    ASSERT_EQ(state->profileRows.size(), 3u);
    // Frames are numbered from 0, so the third and last row is frame 2. Its phase is -1 because
    // this run is not a benchmark.
    EXPECT_EQ(state->profileRows[2].frame, 2);
    EXPECT_EQ(state->profileRows[2].phase, -1);

    const std::string ppm = Testing::ReadBytes(dir / "s.ppm");
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6\n%d %d\n255\n", &w, &h), 2);
    // The pixels start right after the header's last line, three bytes each, with the top left
    // pixel first.
    const size_t header = ppm.find("255\n") + 4;
    ASSERT_EQ(ppm.size(), header + size_t(w) * h * 3);
    EXPECT_NEAR(uint8_t(ppm[header]), 51, 4);
    EXPECT_NEAR(uint8_t(ppm[header + 1]), 103, 4);
    EXPECT_NEAR(uint8_t(ppm[header + 2]), 154, 4);
}

TEST_F(FrameLoopGl, ScriptedRunsStepBySixtiethsAndBenchmarksWalkThePhases) {
    state->benchmark = true;
    state->profilePath = "unused";
    // Starting at 598 with a limit of 602 runs frames 598 to 601. Row 1 is frame 599, still phase
    // 0, and row 2 is frame 600, the first of phase 1, so the boundary is tested without drawing
    // 600 frames.
    state->frameCount = 598;
    state->frameLimit = 602;
    EXPECT_EQ(Run(10), 4);
    EXPECT_FLOAT_EQ(probe->lastDt, 1.0f / 60.0f);
    ASSERT_EQ(state->profileRows.size(), 4u);
    EXPECT_EQ(state->profileRows[1].phase, 0);
    EXPECT_EQ(state->profileRows[2].phase, 1);
}

// A stalled frame (a busy machine) reaches the session as the clamped wall step only in a plain
// run; a frame-limited or hidden run still steps one sixtieth, so it ends the same way anywhere.
TEST_F(FrameLoopGl, OnlyAPlainRunStepsByTheWallClock) {
    struct Case {
        bool hidden;
        int frameLimit;
        float dt;
    } cases[] = {{false, 0, 0.05f}, {false, 500, App::kFixedStep}, {true, 0, App::kFixedStep}, {true, 500, App::kFixedStep}};
    for (const Case& c : cases) {
        state->hidden = c.hidden;
        state->frameLimit = c.frameLimit;
        // Makes the previous frame look a full second old. The plain run must cut that to 0.05,
        // and the other three cases must ignore it and step 1/60.
        App::LastFrameTime = glfwGetTime() - 1.0;
        ASSERT_EQ(Run(1), 1);
        EXPECT_FLOAT_EQ(probe->lastDt, c.dt) << "hidden=" << c.hidden << " frames=" << c.frameLimit;
    }
}

// An idle turn returns true but neither updates the session nor counts as a frame, so a frame
// limit does not advance while idling. The close request has to be noticed all the same.
TEST_F(FrameLoopGl, IdleSessionNeverUpdatesAndTheLoopStillEndsOnClose) {
    probe->idle = true;
    EXPECT_EQ(Run(2), 2);
    EXPECT_EQ(probe->updates, 0);
    EXPECT_EQ(state->frameCount, 0);
    glfwSetWindowShouldClose(state->window->handle, GLFW_TRUE);
    EXPECT_FALSE(App::Frame(state));
}

TEST_F(FrameLoopGl, ChangeMadeInPauseIsSavedWhenTheGameResumes) {
    probe->paused = true;
    probe->settings.volume = 0.5f;
    ASSERT_TRUE(App::Frame(state));
    EXPECT_TRUE(state->settingsFile->dirty) << "not yet: the change is fresh";
    // The pause ends inside HandleKeys of the next frame. That change from paused to running
    // triggers the save, well before the 0.35 s have passed.
    probe->resumeInKeys = true;
    ASSERT_TRUE(App::Frame(state));
    EXPECT_FALSE(state->settingsFile->dirty);
    EXPECT_FLOAT_EQ(SavedVolume(dir / "settings.ini"), 0.5f);
}

TEST_F(FrameLoopGl, ChangeIsSavedWhenTheWindowIsAskedToClose) {
    probe->settings.volume = 0.75f;
    probe->closeInKeys = true;
    // The frame in which closing is asked for still completes and saves at once. Only the
    // following call returns false, so the change is on disk before the loop ends.
    ASSERT_TRUE(App::Frame(state));
    EXPECT_FLOAT_EQ(SavedVolume(dir / "settings.ini"), 0.75f);
    EXPECT_FALSE(App::Frame(state));
}

TEST_F(FrameLoopGl, QuietChangeIsSavedAfterAThirdOfASecond) {
    probe->settings.volume = 0.5f;
    ASSERT_TRUE(App::Frame(state));
    EXPECT_FLOAT_EQ(SavedVolume(dir / "settings.ini"), 0.25f);
    // Taken after the frame that noted the change, so running 0.4 s from here is sure to cover the
    // 0.35 s quiet time.
    const double changed = glfwGetTime();
    while (glfwGetTime() - changed < 0.4) ASSERT_TRUE(App::Frame(state));
    EXPECT_FLOAT_EQ(SavedVolume(dir / "settings.ini"), 0.5f);
}

TEST_F(FrameLoopGl, LifecycleSuspendPausesSavesAndTerminateStops) {
    probe->settings.volume = 0.5f;
    // Three codes wait in the queue before one frame, and that frame takes them all. OnSuspend
    // must still run just once, and the queue must be empty afterwards.
    for (int code : {1, 4, 7}) Lifecycle::Queue(code);
    ASSERT_TRUE(App::Frame(state));
    EXPECT_TRUE(probe->paused);
    EXPECT_EQ(probe->suspends, 1);
    EXPECT_TRUE(Lifecycle::Take().empty());
    Lifecycle::Queue(Lifecycle::kResume);
    ASSERT_TRUE(App::Frame(state));
    EXPECT_EQ(probe->resumes, 1);
    App::Terminating = true;
    EXPECT_FALSE(App::Frame(state));
}

TEST_F(FrameLoopGl, GlErrorIsFoundOnCheckedFramesOnly) {
    // OpenGL keeps an error flag until glGetError reads it, so the error raised in frame 1 is
    // still there at the check in frame 60.
    state->injectGlErrorFrame = 1;  // frame 1 is not checked; its error is found on frame 60's check
    state->frameLimit = 100;
    state->frameCount = 0;
    try {
        Run(100);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // 1280 is 0x0500, GL_INVALID_ENUM, printed in decimal.
        EXPECT_EQ(std::string(e.what()), "OpenGL error during frame: 1280");
    }
    // The exception leaves Frame before the counter moves on, so it still names the frame in which
    // the check was made.
    EXPECT_EQ(state->frameCount, 60);
}

// F9's notice stays over the game's interface when a game window takes the focus under it (a
// window that appears, or is clicked, is focused, and a focused window comes to ImGui's front).
TEST_F(FrameLoopGl, TheStudioNoticeStaysOverAGameWindowThatTakesTheFocus) {
    state->initStages.reset(new App::InitStages());
    App::StartImGui(state->window->handle, true, *state->initStages);
    struct Case {
        const char* name;
        bool focusEachFrame;  // else the window closes on the third frame and opens again
    };
    for (const Case c : {Case{"focused", true}, Case{"reopened", false}}) {
        SCOPED_TRACE(c.name);
        int frame = 0;
        probe->ui = [&frame, c] {
            // In the reopened case the window is drawn in frames 0 and 1, left out in frame 2 and
            // appears again in frame 3, which gives it the focus. The shot is taken in frame 5,
            // after that.
            if (!c.focusEachFrame && frame++ == 2) return;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(255, 0, 0, 255));
            ImGui::Begin(c.name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            if (c.focusEachFrame) ImGui::SetWindowFocus();
            ImGui::End();
            ImGui::PopStyleColor();
        };
        state->studioUnavailable = "Vorn Studio: this game has no Studio bridge, so F9 opens nothing here";
        // Ten minutes ahead, so the notice cannot expire during the six frames, even on a slow
        // machine.
        state->studioNoticeUntil = glfwGetTime() + 600;
        // Both cases share one state, so the counter goes back to 0 and the screenshot path is set
        // again. Otherwise the second run would stop at once.
        state->frameCount = 0;
        state->frameLimit = 6;
        state->screenshotPath = (dir / "s.ppm").string();
        EXPECT_EQ(Run(10), 6);
        const std::string ppm = Testing::ReadBytes(dir / "s.ppm");
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(ppm.c_str(), "P6\n%d %d\n255\n", &w, &h), 2);
        const size_t header = ppm.find("255\n") + 4;
        ASSERT_EQ(ppm.size(), header + size_t(w) * size_t(h) * 3);
        // Tests for the window's pure red at a pixel counted from the top left. The notice passes
        // when its pixel is not red, as a window in front of it would cover that spot.
        const auto red = [&](int x, int y) {
            const size_t at = header + (size_t(y) * size_t(w) + size_t(x)) * 3;
            return uint8_t(ppm[at]) == 255 && uint8_t(ppm[at + 1]) == 0 && uint8_t(ppm[at + 2]) == 0;
        };
        EXPECT_TRUE(red(w / 2, h - 4)) << "the game's window, below the notice";
        EXPECT_FALSE(red(w / 2, 24)) << "the notice, at the top centre";
    }
}

TEST_F(FrameLoopGl, ScreenshotRowsGoFromTheTopAndBadPathsThrow) {
    Window::BindScreenFramebuffer();
    glViewport(0, 0, 96, 64);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom, so rows 60 to 63 of 64 are the top ones. A file written
    // without flipping would begin with blue.
    glScissor(0, 60, 96, 4);  // the top four rows
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // No frame has run in this test, so the size that WriteScreenshot works with is set by hand.
    App::SetFramebufferSize(96, 64);
    App::WriteScreenshot((dir / "s.ppm").string());
    const std::string ppm = Testing::ReadBytes(dir / "s.ppm");
    const std::string header = "P6\n96 64\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    ASSERT_EQ(ppm.size(), header.size() + 96 * 64 * 3);
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    EXPECT_EQ(ppm.substr(header.size(), 3), std::string("\xff\x00\x00", 3));
    EXPECT_EQ(ppm.substr(ppm.size() - 3), std::string("\x00\x00\xff", 3));
    EXPECT_THROW(App::WriteScreenshot((dir / "no/such/s.ppm").string()), std::runtime_error);
}

TEST_F(FrameLoopGl, ASessionPathWrittenAgainInARunGetsAnotherImageAppended) {
    const std::string path = (dir / "frames.ppm").string();
    // The first write of a path in a run must replace an older file, and the later ones append.
    // Left-over bytes would make the total size wrong.
    Testing::WriteBytes(dir / "frames.ppm", "left over from an earlier run");
    for (int i = 0; i < 3; ++i) {
        probe->shot = path;
        ASSERT_TRUE(App::Frame(state));
    }
    const std::string ppm = Testing::ReadBytes(dir / "frames.ppm");
    const std::string header = "P6\n96 64\n255\n";
    // 13 header bytes and 96 × 64 × 3 = 18432 pixel bytes make 18445 for one image, so three
    // images give 55335.
    const size_t image = header.size() + 96 * 64 * 3;
    ASSERT_EQ(ppm.size(), 3 * image);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ppm.substr(i * image, header.size()), header) << i;
    // A new run starts the file again.
    state->shotsWritten.clear();
    probe->shot = path;
    ASSERT_TRUE(App::Frame(state));
    EXPECT_EQ(Testing::ReadBytes(dir / "frames.ppm").size(), image);
}

TEST_F(FrameLoopGl, ScreenshotIsTheFirstFrameWithoutALimitAndTheOnlyOneWithALimitOfOne) {
    // Without a limit there is no known last frame, so the first one is taken. With a limit of 1
    // the first frame is also the last. Both paths must be cleared after a single frame.
    for (int limit : {0, 1}) {
        state->frameLimit = limit;
        state->frameCount = 0;
        state->screenshotPath = (dir / ("s" + std::to_string(limit) + ".ppm")).string();
        ASSERT_TRUE(App::Frame(state));
        EXPECT_TRUE(state->screenshotPath.empty()) << limit;
        EXPECT_TRUE(std::filesystem::exists(dir / ("s" + std::to_string(limit) + ".ppm"))) << limit;
    }
    EXPECT_FALSE(App::Frame(state)) << "the limit of one is reached";
}

TEST_F(FrameLoopGl, HeldF1TogglesWireframeOnceAndOnlyInDevelopmentRuns) {
    // A reference into the shared input state, so setting it acts as the key itself. It is put
    // back to false at the end so that no later test finds F1 held.
    bool& f1 = Input::State().keyDown[GLFW_KEY_F1];
    for (bool dev : {false, true}) {
        state->spec.dev = dev;
        state->wireframe = false;
        f1 = true;
        // Five frames with the key down must count as one press. Toggling in each held frame would
        // also end switched on after five, but the release and the second press below each need
        // their own clean edge.
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(App::Frame(state));
        f1 = false;
        // A frame with the key up lets the loop forget the old press. Without it the next press
        // would look like the same one still held.
        ASSERT_TRUE(App::Frame(state));
        EXPECT_EQ(state->wireframe, dev);
    }
    f1 = true;
    ASSERT_TRUE(App::Frame(state));
    f1 = false;
    EXPECT_FALSE(state->wireframe) << "a second press toggles back";
}

TEST_F(FrameLoopGl, ResizedWindowCarriesItsSizeIntoTheSessionsDisplay) {
    ASSERT_TRUE(App::Frame(state));
    glfwSetWindowSize(state->window->handle, 128, 80);
    // The window system reports the new size some time after the request, so the loop waits up to
    // 50 times 10 ms and stops as soon as the size has arrived.
    for (int i = 0; i < 50 && probe->display.width != 128; ++i) {
        glfwWaitEventsTimeout(0.01);
        ASSERT_TRUE(App::Frame(state));
    }
    EXPECT_EQ(probe->display.width, 128);
    EXPECT_EQ(probe->display.height, 80);
    EXPECT_EQ(state->window->display.width, 128);
}

TEST_F(FrameLoopGl, InterfaceRunsEveryFrameAndShowsTheSettingsWindowWhenAsked) {
    state->initStages.reset(new App::InitStages());
    App::StartImGui(state->window->handle, true, *state->initStages);
    EXPECT_TRUE(state->initStages->imguiOpenGl);
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr) << "a hidden run writes no imgui.ini";
    EXPECT_TRUE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableGamepad);
    ASSERT_TRUE(App::Frame(state));
    // ImGui knows a window by name only after it has first been drawn, so null shows that the
    // settings window was not drawn in this frame.
    EXPECT_EQ(ImGui::FindWindowByName("Settings"), nullptr);
    probe->settingsOpen = true;
    ASSERT_TRUE(App::Frame(state));
    ImGuiWindow* settings = ImGui::FindWindowByName("Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->Active);
    EXPECT_EQ(settings->Size.x, 580);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Released inside the test, so that the check below can see that the teardown destroyed the
    // ImGui context.
    state.reset();
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

namespace {

// Three buttons in a window of their own; counts each one's presses.
class MenuProbe : public ProbeSession {
public:
    int pressed[3] = {};
    void DrawUi() override {
        ImGui::Begin("menu probe");
        for (int i = 0; i < 3; ++i)
            if (ImGui::Button(("item " + std::to_string(i)).c_str())) ++pressed[i];
        ImGui::End();
    }
};

}  // namespace

// The interface navigates by the pads' gamepad mapping: the d-pad moves the focus, A presses.
TEST_F(FrameLoopGl, PadsNavigateTheInterfaceByTheirGamepadMapping) {
    auto menu = std::make_unique<MenuProbe>();
    MenuProbe* probeMenu = menu.get();
    state->game = std::move(menu);
    // The assignment destroyed the fixture's first session, so probe has to follow the new one.
    probe = probeMenu;
    // In joystick slot 3: ImGui's back end reads slot 0.
    Vorn::Testing::MappedPad pad(3);
    state->initStages.reset(new App::InitStages());
    App::StartImGui(state->window->handle, true, *state->initStages);
    // One frame down and two up. The released frames let ImGui finish the focus move and make the
    // next press of the same button a new one.
    auto hold = [&](int button) {
        pad.state.buttons[button] = GLFW_PRESS;
        ASSERT_TRUE(App::Frame(state));
        pad.state.buttons[button] = GLFW_RELEASE;
        ASSERT_TRUE(App::Frame(state));
        ASSERT_TRUE(App::Frame(state));
    };
    // Gives the window a few frames to appear and take the navigation focus before the first
    // press.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(App::Frame(state));
    // From the first item the focus goes to 1, then 2, then back to 1, where A presses it. Ending
    // in the middle tells real moves from a focus stuck at either end.
    hold(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    hold(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    hold(GLFW_GAMEPAD_BUTTON_DPAD_UP);
    hold(GLFW_GAMEPAD_BUTTON_A);
    EXPECT_EQ(probeMenu->pressed[0], 0);
    EXPECT_EQ(probeMenu->pressed[1], 1) << "down, down, up: the second item";
    EXPECT_EQ(probeMenu->pressed[2], 0);
    EXPECT_TRUE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad);
    state.reset();
}

namespace {

// A menu that opens, when asked, under its heading, focused on the last of five buttons.
class OpeningMenuProbe : public ProbeSession {
public:
    bool open = false;
    int pressed[5] = {};
    void DrawUi() override {
        if (!open) return;
        ImGui::Begin("opening menu");
        ImGui::TextUnformatted("Paused");
        for (int i = 0; i < 5; ++i) {
            if (ImGui::Button(("choice " + std::to_string(i)).c_str())) ++pressed[i];
            // Called straight after the fifth button, so that the focus on opening falls on that
            // button and not on the first one below the heading.
            if (i == 4) MenuNav::FocusOnOpen();
        }
        ImGui::End();
    }
};

}  // namespace

// A menu opened by the game answers the pad's first d-pad press, made in the frame it opens or in
// the next one, on its first opening and on a later one.
TEST_F(FrameLoopGl, AFreshMenuTakesTheFirstDpadPress) {
    auto menu = std::make_unique<OpeningMenuProbe>();
    OpeningMenuProbe* probeMenu = menu.get();
    state->game = std::move(menu);
    probe = probeMenu;
    Vorn::Testing::MappedPad pad(0);
    state->initStages.reset(new App::InitStages());
    App::StartImGui(state->window->handle, true, *state->initStages);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(App::Frame(state));
    // The third round repeats the first on a menu that was open before, so focus remembered by
    // ImGui from the earlier opening cannot pass unnoticed.
    for (const int after : {0, 1, 0}) {
        SCOPED_TRACE(after ? "pressed in the frame after it opens" : "pressed as it opens");
        probeMenu->open = true;
        if (after) ASSERT_TRUE(App::Frame(state));
        // Up moves from the fifth choice to the fourth and A presses it. Each button is held for
        // three frames, yet must count once.
        for (const int button : {GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_A}) {
            pad.state.buttons[button] = GLFW_PRESS;
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(App::Frame(state));
            pad.state.buttons[button] = GLFW_RELEASE;
            ASSERT_TRUE(App::Frame(state));
            ASSERT_TRUE(App::Frame(state));
        }
        std::string pressed;
        // The counts are joined into one string, which shows all five at once on a failure, and
        // are cleared for the next round.
        for (int& count : probeMenu->pressed) {
            pressed += std::to_string(count);
            count = 0;
        }
        EXPECT_EQ(pressed, "00010") << "one press up from the last: the fourth choice";
        probeMenu->open = false;
        // Two frames without the menu make ImGui treat it as newly appearing when the next round
        // opens it.
        ASSERT_TRUE(App::Frame(state));
        ASSERT_TRUE(App::Frame(state));
    }
    state.reset();
}

// The interface's platform frame is told the window's size by GLFW's callbacks instead of asking
// the X server, and still sees a click that went down and up between two frames.
TEST_F(FrameLoopGl, InterfaceFrameFollowsTheResizedWindowAndKeepsABriefClick) {
    state->initStages.reset(new App::InitStages());
    App::StartImGui(state->window->handle, true, *state->initStages);
    GLFWwindow* win = state->window->handle;
    ASSERT_TRUE(App::Frame(state));
    int w = 0, h = 0;
    glfwGetWindowSize(win, &w, &h);
    EXPECT_EQ(ImGui::GetIO().DisplaySize.x, float(w));
    EXPECT_EQ(ImGui::GetIO().DisplaySize.y, float(h));
    glfwSetWindowSize(win, 200, 120);
    for (int i = 0; i < 50 && ImGui::GetIO().DisplaySize.x != 200; ++i) {
        glfwWaitEventsTimeout(0.01);
        ASSERT_TRUE(App::Frame(state));
    }
    EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 200);
    EXPECT_EQ(ImGui::GetIO().DisplaySize.y, 120);
    EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, 1.0f);
    EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.y, 1.0f);
    EXPECT_FALSE(ImGui::IsMousePosValid()) << "a hidden window has neither the focus nor the pointer";

    // GLFW has no call that only reads a callback. Setting null returns the installed one, which
    // is put back at once and then called directly to play the click.
    GLFWmousebuttonfun button = glfwSetMouseButtonCallback(win, nullptr);
    ASSERT_NE(button, nullptr);
    glfwSetMouseButtonCallback(win, button);
    // Down and up both arrive before the next frame, so reading the button's state during that
    // frame would find it released. The press must still show for one frame and be gone in the
    // following one.
    button(win, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    button(win, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    ASSERT_TRUE(App::Frame(state));
    EXPECT_TRUE(ImGui::GetIO().MouseDown[ImGuiMouseButton_Right]);
    EXPECT_FALSE(ImGui::GetIO().MouseDown[ImGuiMouseButton_Left]);
    ASSERT_TRUE(App::Frame(state));
    EXPECT_FALSE(ImGui::GetIO().MouseDown[ImGuiMouseButton_Right]) << "held for one frame only";
    state.reset();
}

// The session goes before the interface layers, which go before the window; on the error path
// just as on the way out.
TEST_F(FrameLoopGl, TeardownReleasesInReverseOrderAfterSuccessAndFailure) {
    for (bool fail : {false, true}) {
        // The first round has reset state, so the fixture is built again for the round that fails.
        if (fail) SetUp();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
        state->initStages.reset(new App::InitStages());
        // Only the context was created here, so only its flag is set. The teardown then leaves
        // alone the back ends that were not started.
        state->initStages->imguiContext = true;
        state->frameLimit = 2;
        state->injectGlErrorFrame = fail ? 0 : -1;
        ProbeSession::destroyed = false;
        try {
            Run(5);
        } catch (const std::runtime_error&) {
            // Reached only when a frame threw, which is accepted in the failing round alone.
            EXPECT_TRUE(fail);
        }
        // Drops the last reference, so LoopState's members are released here, before the static
        // flags are read.
        state.reset();
        EXPECT_TRUE(ProbeSession::destroyed);
        EXPECT_TRUE(ProbeSession::sawContext) << "the window outlives the session";
        EXPECT_TRUE(ProbeSession::sawInterface) << "the interface outlives the session";
        EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
        EXPECT_EQ(glfwGetCurrentContext(), nullptr) << "the window is gone last";
    }
}

}  // namespace

TEST_F(FrameLoopGl, EachFrameStartsWithoutWheelAndKnowsTheCursorScale) {
    // Left-over wheel movement and zero scales are planted first, so the test passes only if the
    // frame clears the one and works out the other again.
    Input::State().wheelDelta = 3.0;
    Input::State().cursorScaleX = Input::State().cursorScaleY = 0.0;
    ASSERT_EQ(Run(1), 1);
    EXPECT_EQ(Input::State().wheelDelta, 0.0) << "no scroll came in this frame";
    int fbw = 0, fbh = 0, ww = 0, wh = 0;
    glfwGetFramebufferSize(state->window->handle, &fbw, &fbh);
    glfwGetWindowSize(state->window->handle, &ww, &wh);
    // The scale is framebuffer pixels for each window unit: 1 where both sizes agree, and 2 on a
    // display that gives a 96 wide window 192 pixels.
    EXPECT_DOUBLE_EQ(Input::State().cursorScaleX, double(fbw) / ww);
    EXPECT_DOUBLE_EQ(Input::State().cursorScaleY, double(fbh) / wh);
}
