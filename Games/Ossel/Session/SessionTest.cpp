// The Ossel session on a real GL context under Xvfb, over a copy of the game folder whose
// scripts the tests replace with a probe package.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "Engine/Audio/Device.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ossel/Session/Session.h"

namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::WriteBytes;
using Vorn::Games::GameSpec;

namespace {

// Every hook, each leaving a trace in globals the tests read; the on* globals let a test add
// behaviour to a hook from C++.
const char* kProbe = R"(
sounds = { "strike", "crack", "step", "chime", "wind" }
models = { "bone", "rock", "isle", "shard" }
pages = { "sea", "enamel", "hud" }
printStyle = { ink = 0.5, edge = 0.25, threshold = 0.004, r = 0.1, g = 0.2, b = 0.3 }
chapter = "Probe"
summary = "probe ready"
function boot(best)
  if type(s) ~= "table" then s = { boots = 0 } end
  s.boots = s.boots + 1
  bestSeen = best
end
function menu(enter, r, q, left, right) menuArgs = { enter, r, q, left, right } end
function drive(frame, input, kind) if onDrive then onDrive(frame, input, kind) end end
function advance(input, dt) lastInput, lastDt = input, dt; if onAdvance then onAdvance(input, dt) end end
function world(fov) if onWorld then onWorld(fov) end end
function animate(aspect, hand) if onAnimate then onAnimate(aspect, hand) end end
function overlay(w, h, p, sens, hand) overlayArgs = { w, h, p }; if onOverlay then onOverlay(w, h, p) end end
function report() reported = true end
function verify(frames, kind) verified = { frames, kind } end
)";

// A colour target with depth, as the post-processing pass gives the session.
struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width, height;
    // The depth buffer is needed because the scene passes rely on the depth test. The framebuffer
    // stays bound afterwards.
    Target(int w, int h) : width(w), height(h) {
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    // Deleting needs the suite's GL context, so a target must be a local of a test and not outlive
    // it.
    ~Target() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &colour);
    }
    // One frame of the scene passes, then the pixels (RGB, bottom row first).
    std::vector<uint8_t> Draw(Ossel::Session& session) {
        // Bound before the session draws: RenderWorld notes the current framebuffer and returns to
        // it after the shadow pass.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        session.RenderWorld(width, height);
        // Follows RenderWorld because it clears the depth buffer and draws the figure over the
        // finished world.
        session.RenderOverlay(width, height);
        std::vector<uint8_t> px(size_t(width) * height * 3);
        // The pixel vector has no padding between rows, while the default alignment of 4 would pad
        // rows whose byte length is not a multiple of 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Mean brightness of a 5 x 5 patch around (u, v), v from the top.
    float Patch(const std::vector<uint8_t>& px, double u, double v) const {
        // Rows are stored bottom first, so v is turned over: v = 0.03 in a 192-row target gives
        // row 186.
        const int cx = int(u * width), cy = int((1.0 - v) * height);
        float sum = 0;
        int n = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x) {
                // Pixels beyond the edge are left out of the mean. A patch wholly outside gives
                // -1, which cannot be taken for black.
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const uint8_t* p = &px[(size_t(y) * width + x) * 3];
                sum += (p[0] + p[1] + p[2]) / 3.0f;
                ++n;
            }
        return n ? sum / n : -1.0f;
    }
};

// The tests share one GL and ImGui context but get a fresh temporary game folder each. They reach
// straight into the session's members, so renaming a member there breaks them here.
class OsselSession : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // Without a display context_ stays null, which SetUp reads as the sign to skip.
        if (!Vorn::Testing::HaveDisplay()) return;
        context_ = std::make_unique<Vorn::Testing::GLTestContext>(64, 64);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
        // The HUD's layout size, so uiScale comes out as 1 and layout units equal pixels unless a
        // test changes it.
        ImGui::GetIO().DisplaySize = ImVec2(1152, 900);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    }
    static void TearDownTestSuite() {
        // A run without a display created no ImGui context, so there may be none to destroy.
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        context_.reset();
    }

protected:
    // Copies the real assets but not the Scripts folder, so the probe is the one script present
    // until a test adds more.
    void SetUp() override {
        if (!context_) GTEST_SKIP() << "no display";
        dir_ = std::make_unique<Vorn::Testing::TempDir>("ossel-session");
        game_ = dir_->Path() / "Ossel";
        const fs::path source = Vorn::Testing::SourceDir() / "Games" / "Ossel";
        fs::create_directories(game_);
        for (const char* sub : {"Shaders", "Models", "Art", "Audio", "Fonts"})
            fs::copy(source / sub, game_ / sub, fs::copy_options::recursive);
        fs::copy_file(source / "VERSION.txt", game_ / "VERSION.txt");
        WriteScript("probe.lua", kProbe);
        spec_.id = "ossel";
        spec_.dir = game_;
        spec_.rules = {"probe.lua"};
        best_ = (dir_->Path() / "best.txt").string();
        // The input state is shared by the whole process, so keys left over from an earlier test
        // must go.
        Vorn::Input::State().Reset();
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped, when there is no context to ask for errors.
        if (context_) {
            Vorn::Input::State().Reset();
            // Makes a GL error left behind by any test body fail that test, even when its own
            // checks pass.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }

    void WriteScript(const std::string& name, const std::string& text) { WriteBytes(game_ / "Scripts" / name, text); }

    std::unique_ptr<Ossel::Session> Make() { return std::make_unique<Ossel::Session>(false, spec_, best_); }

    // The assertion leaves only this helper, so a failing snippet is recorded but the test body
    // goes on.
    static void Lua(Ossel::Session& session, const std::string& code) {
        auto result = session.scripts->safe_script(code);
        ASSERT_TRUE(result.valid()) << result.error_text();
    }
    template <class T>
    static T Get(Ossel::Session& session, const std::string& expression) {
        // The expression is wrapped in a return, so it must be something that can follow that
        // word, such as a comparison or a select call.
        auto result = session.scripts->safe_script("return " + expression);
        EXPECT_TRUE(result.valid()) << result.error_text();
        return result.get<T>();
    }
    // Gives an empty string when construction succeeds, so a comparison with an expected message
    // then fails.
    static std::string ConstructionError(const GameSpec& spec, const std::string& best) {
        try {
            Ossel::Session session(false, spec, best);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Writes the state directly instead of sending window events. A press is a single event that
    // gets used up, while hold also sets the level that lasts until a test clears it.
    void Press(int key, bool hold = false) {
        Vorn::Input::State().keyPressed[key] = true;
        if (hold) Vorn::Input::State().keyDown[key] = true;
    }
    GLFWwindow* Window() { return context_->Window(); }

    // One ImGui frame around DrawUi; the background list it drew into.
    ImDrawList* DrawHud(Ossel::Session& session) {
        ImGuiIO& io = ImGui::GetIO();
        // No renderer backend is attached to build the font atlas, and NewFrame needs it built.
        if (!io.Fonts->IsBuilt()) io.Fonts->Build();
        ImGui::NewFrame();
        session.DrawUi();
        return ImGui::GetBackgroundDrawList();
    }
    void EndHud() {
        // Closes the frame, which must happen before the next NewFrame. The tests inspect the list
        // from DrawHud before calling this.
        ImGui::Render();
    }

    static inline std::unique_ptr<Vorn::Testing::GLTestContext> context_;
    std::unique_ptr<Vorn::Testing::TempDir> dir_;
    fs::path game_;
    GameSpec spec_;
    std::string best_;
};

// Follows the probe's globals into the session: chapter becomes the title suffix, summary the
// ready text and printStyle the post settings.
TEST_F(OsselSession, ConstructionReadsTheScriptsAndPaths) {
    spec_.gameArgs["ossel.capture"] = "/tmp/shots";
    auto session = Make();
    EXPECT_EQ(session->TitleSuffix(), "Probe");
    EXPECT_EQ(session->ReadyText(), "probe ready");
    EXPECT_EQ(session->bestPath, fs::path(best_));
    EXPECT_EQ(session->captureDir, "/tmp/shots");
    EXPECT_EQ(session->figure.bones.size(), 12u);
    // Pose writes these two arrays by node and bone index without resizing them, so their lengths
    // must match the figure from the start.
    EXPECT_EQ(session->jointMatrices.size(), session->figure.nodes.size());
    EXPECT_EQ(session->charges.size(), 12u);
    EXPECT_EQ(session->models.size(), 4u);
    EXPECT_EQ(session->pages.size(), 3u);
    EXPECT_EQ(session->soundNames.size(), 5u);
    EXPECT_FLOAT_EQ(session->post.outline, 0.5f);
    EXPECT_FLOAT_EQ(session->post.depthOutline, 0.25f);
    EXPECT_FLOAT_EQ(session->post.depthEdge, 0.004f);
    EXPECT_FLOAT_EQ(session->post.outlineColor.b, 0.3f);
    EXPECT_EQ(Get<std::string>(*session, "edition"), "0.1.0");
    EXPECT_EQ(Get<int>(*session, "s.boots"), 1);
    EXPECT_EQ(session->GetPostEffects(), &session->post);
    // A chapter that is not text raises an error when the title is asked for, not when it is set.
    Lua(*session, "chapter = 3");
    EXPECT_THROW(session->TitleSuffix(), std::runtime_error);

    // Without a save file the best score sits beside the per-user settings file.
    const char* saved = std::getenv("LOCALAPPDATA");
    // Copied at once, because the pointer from getenv may no longer hold after the setenv below.
    const std::string keep = saved ? saved : "";
    // Points the settings folder into the temporary directory, so the default path does not lead
    // to the user's own files.
    setenv("LOCALAPPDATA", (dir_->Path() / "local").c_str(), 1);
    spec_.gameArgs.clear();
    Ossel::Session beside(false, spec_, "");
    EXPECT_EQ(beside.bestPath, Vorn::Settings::SettingsPath("ossel").parent_path() / "ossel.best");
    EXPECT_TRUE(beside.captureDir.empty());
    // Put back or removed, whichever it was, since the environment is shared with later tests.
    if (saved) setenv("LOCALAPPDATA", keep.c_str(), 1);
    else unsetenv("LOCALAPPDATA");
}

// Tries both sides of the limit: 24 bones load, while 25 and 0 give the same error.
TEST_F(OsselSession, FigureNeedsOneToTwentyFourBones) {
    const fs::path fixtures = Vorn::Testing::SourceDir() / "Tests" / "fixtures" / "ossel";
    fs::copy_file(fixtures / "chain.png", game_ / "Models" / "chain.png");
    for (int bones : {24, 25, 0}) {
        SCOPED_TRACE(bones);
        const std::string name = "chain" + std::to_string(bones);
        fs::copy_file(fixtures / (name + ".bin"), game_ / "Models" / (name + ".bin"));
        // Takes the place of the figure the game loads; overwriting is needed because every round
        // reuses the name.
        fs::copy_file(fixtures / (name + ".gltf"), game_ / "Models" / "eclipse.gltf", fs::copy_options::overwrite_existing);
        if (bones == 24) {
            auto session = Make();
            EXPECT_EQ(session->figure.bones.size(), 24u);
            EXPECT_EQ(session->charges.size(), 24u);
        } else {
            EXPECT_EQ(ConstructionError(spec_, best_), "Invalid eclipse skeleton");
        }
    }
}

// Each case is appended to a working probe, so the later Lua definition wins and only the appended
// part is at fault.
TEST_F(OsselSession, PackageErrorsFailTheLoad) {
    // The message must match from the first character, while within may stand anywhere and is
    // skipped when a case leaves it out.
    struct Case {
        std::string extra;  // appended to the probe
        std::string message;  // start of the error
        std::string within;   // and what it holds after the script's position
    };
    const Case cases[] = {
        {"models = {}", "OSSEL: empty list models"},
        {"pages = nil", "OSSEL: empty list pages"},
        {"sounds = { 'strike', 3 }", "OSSEL: sounds[2] is not a string"},
        {"models = { '../isle' }", "OSSEL: bad asset name ../isle"},
        {"pages = { 'sea', 'enamel', 'a/b' }", "OSSEL: bad asset name a/b"},
        {"models = { 'nothere' }", "Need textured GLB "},
        {"boot = nil", "OSSEL: missing Lua function boot"},
        {"function boot() error('no boot') end", "OSSEL: "},
        {"function boot() while true do end end", "OSSEL: Lua instruction budget exceeded"},
        {"function boot() string.find(('a'):rep(5000), ('a*'):rep(30) .. 'b') end", "OSSEL: ",
         "probe.lua:22: Lua instruction budget exceeded"},
        {"printStyle = { ink = 'x', edge = 0, threshold = 0, r = 0, g = 0, b = 0 }", "not a numeric type"},
        {"this is not lua", "OSSEL: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        WriteScript("probe.lua", std::string(kProbe) + "\n" + c.extra + "\n");
        const std::string error = ConstructionError(spec_, best_);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        if (!c.within.empty()) EXPECT_NE(error.find(c.within), std::string::npos) << error;
    }
    fs::remove(game_ / "VERSION.txt");
    // The working probe is put back so that the missing version file is the one remaining error.
    WriteScript("probe.lua", kProbe);
    EXPECT_EQ(ConstructionError(spec_, best_), "Missing OSSEL version");
}

// Follows one session through an idle check, a forced reload, a changed script, a broken one and a
// working one. s.boots counts the boots whose state went live.
TEST_F(OsselSession, ReloadCarriesStateAndKeepsTheOldOneOnFailure) {
    auto session = Make();
    // A list holding a number, a string and a nested table shows that the state survives its trip
    // through source text.
    Lua(*session, "s.kept = { 1, 'two', { three = true } }");
    // Kept as bare pointers to show later that a reload left the same objects in place; they are
    // compared, not followed.
    Ossel::TexturedModel* isle = session->models.at("isle").get();
    Vorn::Audio::Device* device = session->audio.get();

    // Unchanged sources: only checked.
    testing::internal::CaptureStdout();
    // A time of 0 makes the periodic check due at once instead of waiting for the clock.
    session->nextScriptCheck = 0;
    session->HandleKeys(Window());
    // A load ends by printing its ready line, so silence shows that equal digests stopped it
    // early.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Get<int>(*session, "s.boots"), 1);
    EXPECT_GT(session->nextScriptCheck, glfwGetTime());

    // F5 forces a reload of the same sources; the device and the models stay.
    Lua(*session, "transient = 1");
    testing::internal::CaptureStdout();
    Press(GLFW_KEY_F5);
    session->HandleKeys(Window());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ossel] scripts ready\n");
    EXPECT_EQ(Get<int>(*session, "s.boots"), 2);
    EXPECT_EQ(Get<std::string>(*session, "s.kept[2]"), "two");
    EXPECT_TRUE(Get<bool>(*session, "s.kept[3].three"));
    EXPECT_TRUE(Get<bool>(*session, "transient == nil"));  // everything but s starts fresh
    EXPECT_EQ(session->audio.get(), device);
    EXPECT_EQ(session->models.at("isle").get(), isle);

    // A changed script reloads at the next check.
    WriteScript("probe.lua", std::string(kProbe) + "marker = 7\n");
    session->nextScriptCheck = 0;
    session->HandleKeys(Window());
    EXPECT_EQ(Get<int>(*session, "marker"), 7);
    EXPECT_EQ(Get<int>(*session, "s.boots"), 3);

    // A broken script keeps the old state live and shows its error, printed once.
    WriteScript("probe.lua", std::string(kProbe) + "marker = 8\nerror('broken on purpose')\n");
    testing::internal::CaptureStderr();
    session->nextScriptCheck = 0;
    session->HandleKeys(Window());
    // The second failure is forced, since the unchanged digests alone would not cause another
    // attempt. Its message is the same, and the output must hold it once.
    Press(GLFW_KEY_F5);
    session->HandleKeys(Window());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(session->status.find("broken on purpose"), std::string::npos);
    EXPECT_EQ(session->status.rfind("OSSEL: ", 0), 0u);
    EXPECT_EQ(printed, session->status + "\n");
    EXPECT_EQ(Get<int>(*session, "marker"), 7);
    // The file failed before boot was called and s belongs to the old state, so the count stays at
    // 3.
    EXPECT_EQ(Get<int>(*session, "s.boots"), 3);

    ImDrawList* list = DrawHud(*session);
    bool banner = false;
    // The banner's background is recognised by its vertex colour, so this value must follow the
    // one in DrawUi.
    for (const ImDrawVert& v : list->VtxBuffer) banner = banner || v.col == 0xE1000000u;
    EndHud();
    EXPECT_TRUE(banner);

    // Fixed, with another sound list: a new device, the banner gone.
    WriteScript("probe.lua", std::string(kProbe) + "sounds = { 'chime', 'wind' }\n");
    session->nextScriptCheck = 0;
    session->HandleKeys(Window());
    EXPECT_TRUE(session->status.empty());
    EXPECT_NE(session->audio.get(), device);
    // The device is rebuilt from the new list, which holds two sounds instead of five.
    EXPECT_EQ(session->audio->SoundCount(), 2);
    // The count goes on from the last good state: 3 carried over plus one boot.
    EXPECT_EQ(Get<int>(*session, "s.boots"), 4);
}

TEST_F(OsselSession, BestScoreReadAndWritten) {
    struct Case {
        std::string file;
        double best;
    };
    // The first case has a usable leading number; the others fall back to 0 as negative, not
    // finite, not a number or empty.
    const Case cases[] = {{"12.5 trailing words\n", 12.5}, {"-3\n", 0}, {"inf\n", 0}, {"bones\n", 0}, {"", 0}};
    auto session = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(best_, c.file);
        // The score file is not part of the script digests, so a forced reload is what makes the
        // session read it again.
        Press(GLFW_KEY_F5);
        session->HandleKeys(Window());
        EXPECT_DOUBLE_EQ(Get<double>(*session, "bestSeen"), c.best);
    }
    spec_.newGame = true;
    // The file holds a valid 40, so a best of 0 shows that newGame skips the file rather than
    // failing to read it.
    WriteBytes(best_, "40\n");
    auto fresh = Make();
    EXPECT_DOUBLE_EQ(Get<double>(*fresh, "bestSeen"), 0.0);

    // Outside tours record writes; during a tour only with ossel.save. Never a stray .tmp.
    EXPECT_TRUE(Get<bool>(*session, "record(5)"));
    EXPECT_EQ(ReadBytes(best_), "5.0000\n");
    // A frame number of 0 or more is what SaveBest takes as a tour in progress.
    session->tourFrame = 3;
    EXPECT_FALSE(Get<bool>(*session, "record(6.25)"));
    EXPECT_EQ(ReadBytes(best_), "5.0000\n");
    // SaveBest asks whether the key is present and does not look at its value.
    session->spec.gameArgs["ossel.save"] = "";
    EXPECT_TRUE(Get<bool>(*session, "record(6.25)"));
    EXPECT_EQ(ReadBytes(best_), "6.2500\n");
    EXPECT_FALSE(fs::exists(best_ + ".tmp"));

    {
        Vorn::Testing::PlantedLinks links(best_);
        EXPECT_TRUE(Get<bool>(*session, "record(7)"));
        EXPECT_EQ(links.Damage(), "");
    }

    // A file that cannot be replaced reports false and keeps what was there.
    fs::create_directories(dir_->Path() / "taken" / "ossel.best" / "inside");
    // The path now names a directory with something in it, which a file cannot be moved over, so
    // the write fails whatever rights the tests run with.
    session->bestPath = dir_->Path() / "taken" / "ossel.best";
    EXPECT_FALSE(Get<bool>(*session, "record(9)"));
    EXPECT_TRUE(fs::is_directory(session->bestPath));
}

TEST_F(OsselSession, KeysInputTableAndLook) {
    auto session = Make();
    // Used in the expected turns below: 10 pixels x 0.1 x pi/180 is about 0.01745 radians.
    session->settings.sensitivity = 0.1f;
    session->HandleKeys(Window());

    // Esc pauses; while paused Enter goes to menu, not to the input; Esc again resumes.
    Press(GLFW_KEY_ESCAPE);
    session->HandleKeys(Window());
    EXPECT_TRUE(session->IsPaused());
    EXPECT_EQ(glfwGetInputMode(Window(), GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    Press(GLFW_KEY_ENTER);
    Press(GLFW_KEY_LEFT);
    session->HandleKeys(Window());
    // menuArgs holds enter, r, q, left and right in that order, so this reads Enter and Left
    // pressed, R and Right not.
    EXPECT_TRUE(Get<bool>(*session, "menuArgs[1] and not menuArgs[2] and menuArgs[4] and not menuArgs[5]"));
    // The menu uses the key up, otherwise the same press would reach the game after the resume.
    EXPECT_FALSE(Vorn::Input::State().keyPressed[GLFW_KEY_ENTER]);
    // The keypad's Enter and Space are the menu's Enter too.
    for (const int key : {GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE}) {
        Press(key);
        session->HandleKeys(Window());
        EXPECT_TRUE(Get<bool>(*session, "menuArgs[1] and not menuArgs[2] and not menuArgs[4]")) << key;
        EXPECT_FALSE(Vorn::Input::State().keyPressed[key]);
    }
    // Called as active, so the pause alone must keep advance from running; lastInput has not been
    // set by an earlier frame.
    session->Update(0.016f, session->ReadInput(Window()), true);
    EXPECT_TRUE(Get<bool>(*session, "lastInput == nil"));  // paused: no update
    Press(GLFW_KEY_ESCAPE);
    session->HandleKeys(Window());
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(glfwGetInputMode(Window(), GLFW_CURSOR), GLFW_CURSOR_DISABLED);

    // The first cursor event after the capture only primes; the next one turns the view.
    Vorn::Input::OnCursorPos(Window(), 100, 100);
    // Moves 10 to the right and 5 up from the primed position, which gives the signs of dx and dy
    // checked below.
    Vorn::Input::OnCursorPos(Window(), 110, 95);
    // Set before the input is read: with the inversion on, the upward movement of 5 arrives as a
    // negative dy.
    session->settings.invertY = true;
    // A key both pressed and held gives duck from the press and slide from the hold in the same
    // frame.
    Press(GLFW_KEY_LEFT_CONTROL, true);
    Press(GLFW_KEY_1);
    // Two number keys in one frame: the expected mode is 3, not 1.
    Press(GLFW_KEY_3);
    Press(GLFW_KEY_E);
    Vorn::Input::State().keyDown[GLFW_KEY_LEFT_SHIFT] = true;
    Vorn::Input::State().scrollSteps = 2;
    session->Update(0.5f, session->ReadInput(Window()), true);
    EXPECT_TRUE(Get<bool>(*session, "lastInput.slide and lastInput.duck and lastInput.walk"));
    EXPECT_EQ(Get<int>(*session, "lastInput.mode"), 3);
    EXPECT_EQ(Get<int>(*session, "lastInput.grab"), 1);
    EXPECT_EQ(Get<int>(*session, "lastInput.wheel"), 2);
    EXPECT_NEAR(Get<double>(*session, "lastInput.dx"), 10 * 0.1 * 0.017453292, 1e-6);
    EXPECT_NEAR(Get<double>(*session, "lastInput.dy"), -5 * 0.1 * 0.017453292, 1e-6);
    // The step of 0.5 is cut to 0.1. It passes through a float on its way to Lua, so the exact
    // comparison needs double(0.1f).
    EXPECT_DOUBLE_EQ(Get<double>(*session, "lastDt"), double(0.1f));

    // Held Ctrl stays a slide, the press is gone; no number key gives mode 0; dt below 0 is 0.
    Vorn::Input::State().keyDown[GLFW_KEY_LEFT_SHIFT] = false;
    // The earlier read used up presses, wheel steps and cursor movement, so what is left is the
    // held Ctrl.
    session->Update(-1.0f, session->ReadInput(Window()), true);
    EXPECT_TRUE(Get<bool>(*session, "lastInput.slide and not lastInput.duck and not lastInput.walk"));
    EXPECT_EQ(Get<int>(*session, "lastInput.mode"), 0);
    EXPECT_EQ(Get<int>(*session, "lastInput.wheel"), 0);
    EXPECT_DOUBLE_EQ(Get<double>(*session, "lastInput.dx"), 0.0);
    EXPECT_DOUBLE_EQ(Get<double>(*session, "lastDt"), 0.0);

    // Movement while paused never turns the view after the resume; an inactive update drops it too.
    session->paused = true;
    Vorn::Input::OnCursorPos(Window(), 300, 300);
    session->paused = false;
    EXPECT_EQ(session->lookDelta, glm::vec2(0.0f));
    Vorn::Input::OnCursorPos(Window(), 320, 300);
    session->Update(0.016f, session->ReadInput(Window()), false);
    EXPECT_EQ(session->lookDelta, glm::vec2(0.0f));

    // Settings: copied in and out, with the volume following the session's.
    Vorn::Settings::UserSettings given;
    given.fov = 95;
    given.volume = 0.3f;
    session->ApplySettings(given);
    // The session's volume may change after the settings were applied, so GetSettings must return
    // 0.8 and not the given 0.3.
    session->volume = 0.8f;
    const Vorn::Settings::UserSettings back = session->GetSettings();
    EXPECT_FLOAT_EQ(back.fov, 95.0f);
    EXPECT_FLOAT_EQ(back.volume, 0.8f);
    Lua(*session, "sensitivity(1)");
    // The script asks for 1 and gets 0.25, the upper limit.
    EXPECT_FLOAT_EQ(session->GetSettings().sensitivity, 0.25f);
}

// Plays four frames of a tour by hand. TourInput takes the kind first and the frame second, while
// the drive hook receives the frame first.
TEST_F(OsselSession, TourReelCaptureAndVerify) {
    auto session = Make();
    const fs::path reel = dir_->Path() / "reel";
    fs::create_directories(reel);
    session->spec.gameArgs["ossel.reel"] = reel.string();
    session->captureDir = (dir_->Path() / "caps").string();
    // The hook sets forward on each frame and asks for two captures, one with an allowed name and
    // one without.
    Lua(*session, R"(onDrive = function(frame, input, kind)
        input.forward = 1
        driven = { frame, kind }
        if frame == 1 then capture("ok-1") end
        if frame == 3 then capture("Bad") end
      end)");

    // Frame 0 is what opens the reel, so it has to come first.
    const Vorn::Input::PlayerInput neutral = session->TourInput(2, 0);
    EXPECT_EQ(neutral.flags[0], 1);
    EXPECT_EQ(neutral.choice, -1);
    // The reel takes its sound from the device frame by frame, so opening it must switch the
    // device to offline.
    EXPECT_TRUE(session->audio->offline);
    session->Update(1.0f / 60, neutral, true);
    EXPECT_EQ(Get<int>(*session, "lastInput.forward"), 1);
    EXPECT_FALSE(Get<bool>(*session, "lastInput.walk == true"));
    // Reel pictures fall on frames 0 and 2, numbered 0 and 1, so every second frame is kept.
    EXPECT_EQ(session->TakeScreenshotPath(), (reel / "0.ppm").string());
    // Taking the path also clears it, so one request yields one screenshot.
    EXPECT_EQ(session->TakeScreenshotPath(), "");
    session->TourInput(2, 1);
    session->Update(1.0f / 60, neutral, true);
    // Frame 1 has no reel picture, so the path there comes from the script's own capture call.
    EXPECT_EQ(session->TakeScreenshotPath(), (fs::path(session->captureDir) / "ok-1.ppm").string());
    session->TourInput(2, 2);
    session->Update(1.0f / 60, neutral, true);
    EXPECT_EQ(session->TakeScreenshotPath(), (reel / "1.ppm").string());
    session->TourInput(2, 3);
    session->Update(1.0f / 60, neutral, true);
    EXPECT_EQ(session->TakeScreenshotPath(), "");  // an upper-case capture name is ignored
    // Flushed so that the size on disk counts everything written so far.
    session->reel.flush();
    // One frame of sound is 2940 bytes: 44100 / 60 = 735 sample pairs of two 16-bit channels.
    // Sound is written on every frame, pictures on every second.
    EXPECT_EQ(fs::file_size(reel / "mix.pcm"), 4u * 2940u);

    // Kinds 1 and 4 must not reach the script's verify; kind 3 does, and kind 2 further down.
    session->VerifyTour(1, 600, 0, 0);
    session->VerifyTour(4, 600, 0, 0);
    EXPECT_TRUE(Get<bool>(*session, "verified == nil"));
    session->VerifyTour(3, 480, 5, 6);
    EXPECT_EQ(Get<int>(*session, "verified[1]"), 480);
    EXPECT_EQ(Get<int>(*session, "verified[2]"), 3);
    // A script reports a failed tour by raising an error, which has to leave VerifyTour as an
    // exception.
    Lua(*session, "function verify() error('goal missed') end");
    try {
        session->VerifyTour(2, 600, 0, 0);
        ADD_FAILURE() << "verify did not fail the tour";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("OSSEL: ", 0), 0u);
        EXPECT_NE(std::string(e.what()).find("goal missed"), std::string::npos);
    }
    session->ReportRun();
    EXPECT_TRUE(Get<bool>(*session, "reported"));
    Lua(*session, "advance = nil");
    EXPECT_THROW(
        {
            try {
                // The inner handler checks the text and throws again, so that the outer check
                // still sees the exception type.
                session->Update(1.0f / 60, neutral, true);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "OSSEL: missing Lua function advance");
                throw;
            }
        },
        std::runtime_error);

    // A reel folder that does not exist fails at frame 0.
    auto other = Make();
    other->spec.gameArgs["ossel.reel"] = (dir_->Path() / "missing").string();
    EXPECT_THROW(other->TourInput(2, 0), std::runtime_error);
}

// Plays one sound at three pan positions and compares the summed loudness of the two channels.
TEST_F(OsselSession, PlayGainsReachTheirChannels) {
    auto session = Make();
    // Offline, so the samples come from the Render calls here.
    session->audio->offline = true;
    struct Case {
        float pan;
        double leftOverRight;  // -1: the right channel stays silent
    };
    // At -1 nothing may reach the right; at 0.5 the left is half as loud as the right; at 0 both
    // are equal.
    for (const Case c : {Case{-1.0f, -1.0}, Case{0.5f, 0.5}, Case{0.0f, 1.0}}) {
        SCOPED_TRACE(c.pan);
        Lua(*session, "play(0, 0.5, 1, " + std::to_string(c.pan) + ")");
        double left = 0, right = 0;
        // Samples are interleaved left and right, so 2048 frames need twice as many values.
        std::vector<int16_t> mix(2 * 2048);
        for (int i = 0; i < 4; ++i) {
            std::fill(mix.begin(), mix.end(), 0);
            session->audio->Render(mix.data(), 2048);
            for (int f = 0; f < 2048; ++f) {
                left += std::abs(mix[2 * f]);
                right += std::abs(mix[2 * f + 1]);
            }
        }
        // A silent left channel would make the checks below meaningless, so the test stops here.
        ASSERT_GT(left, 0);
        if (c.leftOverRight < 0) EXPECT_EQ(right, 0);
        else EXPECT_NEAR(left / right, c.leftOverRight, 0.05);
        std::vector<int16_t> rest(2 * 44100);
        session->audio->Render(rest.data(), 44100);  // let the voice end
    }
}

TEST_F(OsselSession, SpritesAndHudScale) {
    auto session = Make();
    // The first sprite's alpha of 2 is limited to 1. The second's 0.003 rounds down to 0 and must
    // add nothing, so four vertices remain.
    Lua(*session, R"(onOverlay = function()
        sprite("hud", 0, 0, 4, 2, 100, 50, 20, 10, 0, 2)
        sprite("hud", 1, 1, 4, 2, 100, 50, 20, 10, 0, 0.003)
      end)");
    ImDrawList* list = DrawHud(*session);
    ASSERT_EQ(list->VtxBuffer.Size, 4);
    const ImDrawVert* v = list->VtxBuffer.Data;
    // The sprite is 20 x 10 around (100, 50), giving 90 to 110 and 45 to 55. Its cell is column 0
    // of 4 and row 0 of 2 with the inset: u starts at 0.006 / 4 = 0.0015 and v at 1 - 0.006 / 2 =
    // 0.997.
    const float expected[4][4] = {{90, 45, 0.0015f, 0.997f},
                                  {110, 45, 0.2485f, 0.997f},
                                  {110, 55, 0.2485f, 0.503f},
                                  {90, 55, 0.0015f, 0.503f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].pos.x, expected[i][0], 1e-4);
        EXPECT_NEAR(v[i].pos.y, expected[i][1], 1e-4);
        EXPECT_NEAR(v[i].uv.x, expected[i][2], 1e-5);
        EXPECT_NEAR(v[i].uv.y, expected[i][3], 1e-5);
        EXPECT_EQ(v[i].col, 0xFFFFFFFFu);
    }
    bool paged = false;
    // One quad is six indices. Finding them in a command with the page's texture shows that the
    // texture was pushed around the sprite.
    for (const ImDrawCmd& cmd : list->CmdBuffer)
        paged = paged || (cmd.TextureId == reinterpret_cast<ImTextureID>(intptr_t(session->pages.at("hud")->id)) &&
                          cmd.ElemCount == 6);
    EXPECT_TRUE(paged);
    EndHud();

    // The height limits the scale; the hook gets the display size in design units.
    ImGui::GetIO().DisplaySize = ImVec2(2304, 900);
    Lua(*session, R"(onOverlay = function() label("Hi", 100, 10, 1, 0xFFFFFFFF, 1); ring(50, 50, 0.2, 1, 0xFFFFFFFF) end)");
    list = DrawHud(*session);
    // The width alone would allow a scale of 2; the height allows 1, and the smaller wins.
    EXPECT_FLOAT_EQ(session->uiScale, 1.0f);
    EXPECT_EQ(Get<int>(*session, "overlayArgs[1]"), 2304);
    EXPECT_EQ(Get<int>(*session, "overlayArgs[2]"), 900);
    float right = 0;
    for (const ImDrawVert& vert : list->VtxBuffer) right = std::max(right, vert.pos.x);
    EXPECT_LE(right, 100.5f);  // align 1 puts the right end at x
    EXPECT_GT(right, 90.0f);
    EndHud();
    // The display size lives in the shared ImGui context, so it is put back for the tests that
    // follow.
    ImGui::GetIO().DisplaySize = ImVec2(1152, 900);
}

TEST_F(OsselSession, PoseRestPaletteChargesAndLandmarks) {
    auto session = Make();
    Target target(160, 120);
    session->aspect = 160.0f / 120.0f;
    // Pose is called inside the animate hook because it sets uniforms of the stone shader, which
    // RenderOverlay has put in use by then.
    Lua(*session, "onAnimate = function() pose(joints, 0.5, 0.5, 1, 1, 2) end; joints = {}");
    target.Draw(*session);
    // At rest each joint matrix is the identity and the bone offset undoes the rest transform, so
    // the products must come out as identities.
    for (const glm::mat4& m : session->figure.palette)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-5);
    for (float c : session->charges) EXPECT_EQ(c, 0.0f);
    EXPECT_NEAR(Get<double>(*session, "select(1, landmark('Hand', 0, 0, 0))"), 0.5, 1e-5);
    EXPECT_NEAR(Get<double>(*session, "select(2, landmark('Hand', 0, 0, 0))"), 0.5, 1e-5);
    // The view is one unit high at the figure's distance, so a point 0.62 below the centre lands
    // at 0.5 + 0.62 = 1.12, below the screen's edge.
    EXPECT_NEAR(Get<double>(*session, "select(2, landmark('Forearm', 0, -0.62, 0))"), 1.12, 1e-4);
    // The rest position is remembered for the key 8 case, which must bring the fingertip back to
    // it.
    const double restU = Get<double>(*session, "select(1, landmark('Index', -0.06, 0.2, 0))");
    const double restV = Get<double>(*session, "select(2, landmark('Index', -0.06, 0.2, 0))");

    // A quarter turn of the hand about x lays the fingers toward the viewer; the forearm stays.
    Lua(*session, "joints = { Hand = { 0, 90 }, Little = { 0, 0, 0, 0, 0, 0, 0.7 }, Index = 'not a table' }");
    // The hand's key 2 bends it by 90 degrees. The text given for Index counts as no entry, so
    // that finger follows the hand.
    target.Draw(*session);
    EXPECT_NEAR(Get<double>(*session, "select(2, landmark('Index', -0.06, 0.2, 0))"), 0.5, 1e-4);
    EXPECT_NEAR(Get<double>(*session, "select(2, landmark('Forearm', 0, -0.62, 0))"), 1.12, 1e-4);
    const int little = session->figure.nodeIndex.at("Little");
    // The charge goes to the bone whose own joint has key 7. Unlike the motion it is not
    // inherited, so Little2 stays at 0.
    for (size_t b = 0; b < session->figure.bones.size(); ++b)
        EXPECT_FLOAT_EQ(session->charges[b], session->figure.bones[b].node == little ? 0.7f : 0.0f);
    // Key 8 alone is undone around the turn.
    Lua(*session, "joints = { Hand = { 0, 0, 0, 0, 0, 0, 0, 40 } }");
    target.Draw(*session);
    EXPECT_NEAR(Get<double>(*session, "select(1, landmark('Index', -0.06, 0.2, 0))"), restU, 1e-5);
    EXPECT_NEAR(Get<double>(*session, "select(2, landmark('Index', -0.06, 0.2, 0))"), restV, 1e-5);
    EXPECT_FALSE(session->scripts->safe_script("landmark('Nope', 0, 0, 0)").valid());
    EXPECT_NE(session->scripts->safe_script("landmark('Nope', 0, 0, 0)").error_text().find("Unknown joint Nope"),
              std::string::npos);
    // A value that is no table is refused at the call and not taken as an empty pose.
    const auto refused = session->scripts->safe_script("pose(3, 0.5, 0.5, 1, 1, 2)");
    EXPECT_FALSE(refused.valid());
    EXPECT_NE(refused.error_text().find("bad argument #1"), std::string::npos);
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    // Pose must leave the front face at its usual setting, or later culled drawing would lose the
    // wrong side.
    EXPECT_EQ(front, GL_CCW);
}

// Draws the figure as given and mirrored, then compares how many pixels belong to the body and to
// the outline.
TEST_F(OsselSession, MirroredFigureKeepsItsOutlineBehind) {
    auto session = Make();
    Target target(200, 200);
    session->aspect = 1.0f;
    auto count = [&](float facing, int& bright, int& dark, double& centre) {
        Lua(*session, "onAnimate = function() pose({}, 0.5, 0.75, 1.2, " + std::to_string(facing) + ", 2.4) end");
        const std::vector<uint8_t> px = target.Draw(*session);
        bright = dark = 0;
        double sum = 0;
        for (int i = 0; i < target.width * target.height; ++i) {
            // Above 90 counts as body and 1 to 29 as outline. Pure black is the cleared background
            // and is left out.
            const int level = (px[i * 3] + px[i * 3 + 1] + px[i * 3 + 2]) / 3;
            if (level > 90) {
                ++bright;
                // The remainder is the pixel's column, so the mean tells on which side the body
                // lies.
                sum += i % target.width;
            } else if (level > 0 && level < 30) {
                ++dark;
            }
        }
        centre = bright ? sum / bright : 0;
    };
    int bright = 0, dark = 0, mirroredBright = 0, mirroredDark = 0;
    double centre = 0, mirroredCentre = 0;
    count(1.0f, bright, dark, centre);
    count(-1.0f, mirroredBright, mirroredDark, mirroredCentre);
    // These floors also keep the ratios below from dividing by nothing or by a handful of stray
    // pixels.
    EXPECT_GT(bright, 1000);
    EXPECT_GT(dark, 50);  // the outline rims the body
    // If the winding were not swapped for the mirrored figure, the hull's near side would be drawn
    // and the bright pixels would vanish under it.
    EXPECT_NEAR(double(mirroredBright) / bright, 1.0, 0.05);  // the hull stays behind the body
    EXPECT_NEAR(double(mirroredDark) / dark, 1.0, 0.2);
    // The thumb sits on -x: mirrored, the body's mass moves to the other side of the centre.
    EXPECT_LT(centre, 100.0);
    EXPECT_GT(mirroredCentre, 100.0);
    // The two centres must also differ from each other by at least half a pixel.
    EXPECT_LT(centre + 0.5, mirroredCentre);
}

// Measures the same patch of ground with and without the block, so the result does not depend on
// how bright the scene is overall.
TEST_F(OsselSession, ShadowedGroundIsDarkerThanLitGround) {
    auto session = Make();
    Target target(256, 192);
    // A wide slab and a tall block; the sun stands at (43, 27, 51) from its target, so the block's
    // shadow falls toward -x and -y.
    Lua(*session, R"(onWorld = function(fov)
        view(0, -14, 9, 0, -0.55, 0, 60, 0, 0)
        place("isle", 0, 0, -1, 60, 60, 1, 0, 0, 0)
        if block then place("isle", 0, 0, 0, 2, 2, 4, 0, 0, 0) end
      end
      block = true)");
    session->aspect = 256.0f / 192.0f;
    std::vector<uint8_t> px = target.Draw(*session);
    // The point lies in the block's shadow. Going toward the sun, the ray at height 2 passes
    // (-0.71, -0.74), inside the 2 x 2 footprint of the 4-high block.
    const double u = Get<double>(*session, "select(1, project(-2.4, -1.8, 0))");
    const double v = Get<double>(*session, "select(2, project(-2.4, -1.8, 0))");
    // Makes sure that the point is on the screen before its pixels are read.
    ASSERT_GT(u, 0.05);
    ASSERT_LT(v, 0.95);
    const float shadowed = target.Patch(px, u, v);
    // The hook reads this global on each frame, so the next draw leaves the block out.
    Lua(*session, "block = false");
    px = target.Draw(*session);
    const float lit = target.Patch(px, u, v);
    EXPECT_LT(shadowed, lit * 0.7f) << "shadowed " << shadowed << " lit " << lit;
    // The horizon pass fills what the world leaves open.
    EXPECT_GT(target.Patch(px, 0.5, 0.03), 20.0f);

    // A world that places nothing leaves an empty list.
    Lua(*session, "onWorld = function() end");
    target.Draw(*session);
    EXPECT_TRUE(session->placements.empty());
}

// Checks the matrices that View and Place leave behind, using a simple camera at (0, 0, 1) that
// looks along +y.
TEST_F(OsselSession, ViewAndPlaceMatrices) {
    auto session = Make();
    Target target(64, 64);
    session->aspect = 1.0f;
    Lua(*session, "onWorld = function() view(0, 0, 1, 0, 0, 0, 90, 0, 0); place('bone', 1, 2, 3, 1, 1, 1, math.pi / 2, 0, 0.5) end");
    target.Draw(*session);
    // The view looks along +y: a point ahead projects to the centre, in front of the camera.
    EXPECT_NEAR(Get<double>(*session, "select(1, project(0, 5, 1))"), 0.5, 1e-5);
    EXPECT_NEAR(Get<double>(*session, "select(2, project(0, 5, 1))"), 0.5, 1e-5);
    EXPECT_GT(Get<double>(*session, "select(3, project(0, 5, 1))"), 0.0);
    EXPECT_LT(Get<double>(*session, "select(3, project(0, -5, 1))"), 0.0);  // behind: w stays negative
    // Derived by hand: the target is 11 ahead of the eye at (0, 11, 1), and adding (43, 27, 51)
    // puts the sun at (43, 38, 52).
    const glm::mat4 L = glm::lookAtRH(glm::vec3(43, 38, 52), glm::vec3(0, 11, 1), glm::vec3(0, 0, 1));
    // Repeats the box of View, so the two must be changed together.
    const glm::mat4 expectedSolar = glm::orthoRH_NO(-31.0f, 31.0f, -31.0f, 31.0f, 0.1f, 147.0f) * L;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(session->solarMatrix[c][r], expectedSolar[c][r], 1e-4);
    ASSERT_EQ(session->placements.size(), 1u);
    // yaw pi/2 turns +x toward +y.
    const glm::vec4 side = session->placements[0].transform * glm::vec4(1, 0, 0, 0);
    EXPECT_NEAR(side.x, 0.0f, 1e-5);
    EXPECT_NEAR(side.y, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(session->placements[0].struck, 0.5f);
    // The exception from the name lookup has to arrive as a script error and not leave the call.
    EXPECT_FALSE(session->scripts->safe_script("place('nope', 0, 0, 0, 1, 1, 1, 0, 0, 0)").valid());
    // Arguments are strict: nil is no boolean, a numeric string no number.
    EXPECT_FALSE(session->scripts->safe_script("status(nil, false, false, 0)").valid());
    EXPECT_FALSE(session->scripts->safe_script("project('1', 0, 0)").valid());
    Lua(*session, "status(true, false, true, 7)");
    // The four arguments arrive as airborne, flag A, flag B and the shot count, in that order.
    EXPECT_TRUE(session->IsAirborne());
    EXPECT_FALSE(session->TourFlagA());
    EXPECT_TRUE(session->TourFlagB());
    EXPECT_EQ(session->ShotCount(), 7);
}

// Reads the vertices back from GL, so it checks what was uploaded and not an intermediate result.
TEST_F(OsselSession, ModelsAreNormalisedToAUnitBox) {
    auto model = Ossel::LoadTexturedGlb(game_ / "Models" / "isle.glb");
    ASSERT_GT(model->indexCount, 0);
    glBindBuffer(GL_ARRAY_BUFFER, model->vertexBuffer);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    // The buffer's size divided by one vertex gives the count, which the model itself does not
    // keep in view here.
    std::vector<Ossel::ModelVertex> vertices(size_t(bytes) / sizeof(Ossel::ModelVertex));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Starts inside out, so the first vertex replaces both ends.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Ossel::ModelVertex& v : vertices) {
        lo = glm::min(lo, glm::vec3(v.position[0], v.position[1], v.position[2]));
        hi = glm::max(hi, glm::vec3(v.position[0], v.position[1], v.position[2]));
    }
    EXPECT_NEAR(lo.x, -0.5f, 1e-5);
    EXPECT_NEAR(hi.x, 0.5f, 1e-5);
    EXPECT_NEAR(lo.y, -0.5f, 1e-5);
    EXPECT_NEAR(hi.y, 0.5f, 1e-5);
    // Height is measured from the base and not from the centre: a placed model stands on the z it
    // is given.
    EXPECT_NEAR(lo.z, 0.0f, 1e-5);
    EXPECT_NEAR(hi.z, 1.0f, 1e-5);

    // The figure file has no embedded picture.
    try {
        // Its picture lies in a separate file, so the loader must refuse it with the same message
        // as an unusable GLB.
        Ossel::LoadTexturedGlb(game_ / "Models" / "eclipse.gltf");
        ADD_FAILURE() << "a model without an embedded texture loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Need textured GLB ", 0), 0u);
    }
    EXPECT_TRUE(Ossel::IsAssetName("rock_2-b"));
    EXPECT_FALSE(Ossel::IsAssetName(""));
    // 64 characters is one past the longest accepted name; the next check takes 63.
    EXPECT_FALSE(Ossel::IsAssetName(std::string(64, 'a')));
    EXPECT_TRUE(Ossel::IsAssetName(std::string(63, 'a')));
    EXPECT_FALSE(Ossel::IsAssetName(".."));
}

// The shipped models are modelled and textured, not a handful of boxes: each one's triangles and
// the size of the picture it carries, as the game loads them.
TEST_F(OsselSession, ShippedModelsAreModelledAndTextured) {
    // Lower bounds, so richer models pass and simplified ones do not.
    struct Expect {
        const char* name;
        int triangles, texture;
    };
    for (const Expect& e : {Expect{"bone", 2000, 256}, Expect{"rock", 300, 256}, Expect{"isle", 1500, 512},
                            Expect{"shard", 200, 128}}) {
        SCOPED_TRACE(e.name);
        auto model = Ossel::LoadTexturedGlb(game_ / "Models" / (std::string(e.name) + ".glb"));
        // The model is one list of triangles, three indices each.
        EXPECT_GE(model->indexCount / 3, e.triangles);
        GLint w = 0, h = 0;
        // The size is asked of the uploaded texture, so it is that of the decoded picture at its
        // full level.
        glBindTexture(GL_TEXTURE_2D, model->texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_GE(w, e.texture);
        EXPECT_GE(h, e.texture);
    }
    // The hand: a palm, a thumb and four fingers of two joints each on twelve bones, one textured
    // mesh of thousands of triangles.
    auto session = Make();
    // Scripts address joints by these names, and Pose passes over entries that match no node. A
    // renamed joint would simply stop moving, so it is caught here.
    for (const char* joint : {"Forearm", "Hand", "Thumb", "Thumb2", "Index", "Index2", "Middle", "Middle2", "Ring",
                              "Ring2", "Little", "Little2"})
        EXPECT_TRUE(session->figure.nodeIndex.count(joint)) << joint;
    size_t triangles = 0;
    for (const auto& mesh : session->figure.meshes) triangles += mesh.indexCount / 3;
    EXPECT_GE(triangles, 3000u);
    // The sky page is fine enough that its sky half has a row for every few screen rows.
    EXPECT_GE(session->pages.at("sea")->height, 1024);
}

// Runs the game's own scripts instead of the probe, so it depends on their rules as well as on the
// session.
TEST_F(OsselSession, GameScriptsStrikeBonesAndAnswerTheMenu) {
    // Copied beside the probe, which stays in the folder but is no longer run because rules does
    // not name it.
    fs::copy(Vorn::Testing::SourceDir() / "Games" / "Ossel" / "Scripts", game_ / "Scripts",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    spec_.rules = {"score.lua", "isle.lua", "play.lua", "tours.lua"};
    auto session = Make();
    session->HandleKeys(Window());
    session->settings.sensitivity = 0.1f;

    // Three strikes break the bone in front; each strike counts in the shot count.
    Lua(*session, "s.x, s.y, s.yaw = -3, -2.5, 0");
    Vorn::Input::PlayerInput strike;
    strike.flags[9] = 1;  // V or F
    // Six steps of 0.1 seconds, the longest step Update passes on, with the strike held
    // throughout. Only three strikes are counted in that time.
    for (int i = 0; i < 6; ++i) session->Update(0.1f, strike, true);
    EXPECT_EQ(Get<int>(*session, "s.broken"), 1);
    EXPECT_EQ(Get<int>(*session, "s.score"), 100);
    EXPECT_EQ(session->ShotCount(), 3);
    EXPECT_EQ(Get<int>(*session, "#s.shards"), 3);

    // Pause menu: Right raises the sensitivity, R starts a new round and resumes, Q quits.
    Press(GLFW_KEY_ESCAPE);
    session->HandleKeys(Window());
    ASSERT_TRUE(session->IsPaused());
    Press(GLFW_KEY_RIGHT);
    session->HandleKeys(Window());
    // One press of Right adds 0.01 to the 0.1 set above.
    EXPECT_NEAR(session->GetSettings().sensitivity, 0.11f, 1e-6);
    Press(GLFW_KEY_R);
    session->HandleKeys(Window());
    // R is expected both to restart the round and to leave the pause, without a second key.
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(Get<int>(*session, "s.broken"), 0);
    Press(GLFW_KEY_ESCAPE);
    session->HandleKeys(Window());
    Press(GLFW_KEY_Q);
    session->HandleKeys(Window());
    // Q is answered by marking the window for closing; nothing is torn down in the call itself.
    EXPECT_TRUE(glfwWindowShouldClose(Window()));
    // The window is shared by the whole suite, so the mark is taken off again.
    glfwSetWindowShouldClose(Window(), GLFW_FALSE);
    session->SetPaused(Window(), false);

    // Every frame of the real hooks draws without a GL error.
    Target target(128, 96);
    // The checks for GL errors sit in TearDown, so drawing once with the real hooks is enough
    // here.
    target.Draw(*session);
    DrawHud(*session);
    EndHud();
    EXPECT_FALSE(session->placements.empty());
}

TEST_F(OsselSession, SuspendResumeAndPauseGain) {
    auto session = Make();
    session->OnResume();  // without a suspend: nothing
    EXPECT_FALSE(session->audio->paused.load());
    session->OnSuspend();
    // Suspends are not counted: after two of them a single resume must start the sound again.
    session->OnSuspend();
    EXPECT_TRUE(session->audio->paused.load());
    session->OnResume();
    EXPECT_FALSE(session->audio->paused.load());
    session->volume = 0.6f;
    session->SetPaused(Window(), true);
    // The pause silences the device through its master volume and leaves the session's own volume
    // at 0.6, to be restored on resume.
    EXPECT_FLOAT_EQ(session->audio->masterVolume.load(), 0.0f);
    // Stands for movement gathered before the resume, which must not turn the view.
    session->lookDelta = glm::vec2(3, 4);
    session->SetPaused(Window(), false);
    EXPECT_FLOAT_EQ(session->audio->masterVolume.load(), 0.6f);
    EXPECT_EQ(session->lookDelta, glm::vec2(0.0f));
    // The next cursor event sets the starting point again, so a jump of the cursor during the
    // pause has no effect.
    EXPECT_TRUE(Vorn::Input::State().firstCursorEvent);
}

}  // namespace
