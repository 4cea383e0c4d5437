/*
 * Runs the store capture: it plays scripted shifts in a hidden session, stops at chosen moments
 * and writes each picture as a PPM file with a row in provenance.tsv. RunStoreCapture sets up the
 * folder, window, interface context and session, then calls StoreShots and HandsOnShots. Both
 * stage a scene with StartTourShift, move it on, and hand it to WriteShot, which draws the session
 * as it stands. The shots share that one session, so their order matters and a temporary change of
 * language or zoom has to be undone before the next shot.
 */
#include "Games/Tamsek/Capture/StoreCapture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Engine/App/Settings.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Platform/Util.h"
#include "Engine/Platform/Window.h"
#include "Games/Tamsek/Capture/CaptureInterface.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Capture/Capture.h"

namespace Tamsek {

namespace fs = std::filesystem;

// Refuses an empty size or a buffer that is too short. Rows go out last to first, because OpenGL
// reads from the bottom row up while PPM starts at the top: for a 2 x 2 picture, bytes 6 to 11 are
// written before bytes 0 to 5. Closing before the final test lets a failed flush count as a
// failure.
bool WritePpm(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "P6\n" << width << " " << height << "\n255\n";
    const size_t row = size_t(width) * 3;
    for (int y = height - 1; y >= 0; --y) out.write(reinterpret_cast<const char*>(rgb.data() + size_t(y) * row), std::streamsize(row));
    out.close();
    return bool(out);
}

// A resize may take effect only after some window events, so this polls until the framebuffer has
// the wanted size. It gives up quietly after 200 tries of up to 5 ms, about a second, and does
// nothing without a window.
void FitWindow(GLFWwindow* window, int width, int height) {
    if (!window) return;
    glfwSetWindowSize(window, width, height);
    for (int i = 0; i < 200; ++i) {
        glfwPollEvents();
        int w = 0, h = 0;
        Vorn::Window::FramebufferSize(window, w, h);
        if (w == width && h == height) break;
        glfwWaitEventsTimeout(0.005);
    }
    glfwPollEvents();
}

namespace HandsOnCapture {

namespace {

TourStep S(const char* station, TourAct act, float value = 0) { return TourStep{station, int32_t(act), value}; }

}  // namespace

// Starts a shift ready to be photographed: no intro tip, the clock not held, the play screen up
// and the chefs given fixed names and looks by seat number, so that repeated runs show the same
// crew.
void StartTourShift(Session& session, const std::string& shift, int32_t chefs) {
    session.shiftPath = "shifts/" + shift + ".lua";
    session.localCrew = chefs;
    session.StartShift();
    session.flow.introTip = -1;
    session.sim->clockHeld = 0;
    ShowScreen(session, int(Screen::Play));
    session.PlanTour();
    for (int32_t i = 0; i < chefs && i < kSeats; ++i) {
        Chef& c = session.sim->chefs[size_t(i)];
        c.name = "Chef " + std::to_string(i + 1);
        c.look = {uint8_t(i), uint8_t(i), uint8_t(i + 1), uint8_t(i % 4)};
    }
    // Other shifts keep the routes PlanTour made. These two have theirs replaced, so this must
    // come after PlanTour, and only for the chefs who are playing.
    if (shift != "b02" && shift != "b03") return;
    session.ResetPlayerSlots();
    using A = TourAct;
    session.tours.drivers[0].route = {
        S("pantry_ful", A::Press),    S("pot_ful", A::Press),       S("pot_ful", A::Hold, 0.8f),
        S("pantry_salad", A::Press),  S("salad_board", A::Press),   S("salad_board", A::Hold, 4.5f),
        S("pot_ful", A::AwaitCooked), S("rack_rolls", A::Press),    S("pot_ful", A::Press),
        S("salad_board", A::Press),   S("assembly", A::Hold, 1.1f), S("window", A::Serve)};
    if (chefs >= 2)
        session.tours.drivers[1].route = {
            S("pantry_tea", A::Press),   S("kettle", A::Press), S("kettle", A::Hold, 0.8f),   S("rack_cups", A::Press),
            S("kettle", A::AwaitCooked), S("kettle", A::Press), S("assembly", A::Hold, 1.1f), S("window", A::Serve)};
    if (chefs >= 3) session.tours.drivers[2].route = {S("trash", A::Visit)};
    if (chefs >= 4) session.tours.drivers[3].route = {S("rack_rolls", A::Visit)};
}

// Making the last and previous screens equal, and dating the change 100 units back on the session
// clock, keeps a screen transition out of the picture.
void ShowScreen(Session& session, int screen) {
    session.screen = Screen(screen);
    session.router.lastSeen = session.router.previous = Screen(screen);
    session.router.changedAt = session.loop.clock - 100;
}

// Each step lets the drivers act once, then runs two ticks and adds 1/60 s to the renderer's time.
// 1440 steps are therefore 2880 ticks and 24 seconds of animation.
void AdvanceTour(Session& session, int32_t steps) {
    Sim& sim = *session.sim;
    for (int32_t k = 0; k < steps; ++k) {
        session.tours.frame += 1;
        for (int32_t n = 0; n < std::min(session.localCrew, 4); ++n) session.tours.drivers[size_t(n)].Step(session, n);
        std::array<InputFrame, kSeats> frames = session.seats.frames;
        for (InputFrame& f : session.seats.frames) f.ClearButtons();
        sim.Tick(frames);
        // The second tick keeps held input but loses the button presses, so one press isn't taken
        // twice.
        for (InputFrame& f : frames) f.ClearButtons();
        sim.Tick(frames);
        session.IncidentToasts();
        // Cleared once the toasts have read them, so that the next step doesn't report the same
        // events again.
        sim.events.clear();
        session.renderer.time += 1.0f / 60.0f;
    }
}

}  // namespace HandsOnCapture

// Needs a current ImGui context, whose IO it keeps, and an existing folder. The screen effect
// follows the game's default settings, and the table is emptied and given its heading at once, so
// an unwritable folder fails before any shot is staged.
StoreCapture::StoreCapture(Session& s, GLFWwindow* w, const std::string& f, const std::string& flt)
    : io(&ImGui::GetIO()), window(w), session(s), filter(flt), folder(f) {
    post = std::make_unique<Vorn::Post::PostProcess>();
    post->msaa = Vorn::Post::HiddenRunSamples(4);
    post->retro = false;
    overlay = std::make_unique<Vorn::Post::CrtOverlay>();
    crt = Vorn::Settings::DefaultsFor(session.spec.id).display.crt;
    provenance.open(fs::path(folder) / "provenance.tsv", std::ios::binary | std::ios::trunc);
    if (!provenance) throw std::runtime_error("Store capture could not write " + (fs::path(folder) / "provenance.tsv").string());
    provenance << "file\tshift\tplayers\ttick\tserved\torders\thud\n";
}

StoreCapture::~StoreCapture() = default;

// Draws the world three times and builds the interface in the first two passes, which gives ImGui
// a second frame to settle its layout. The third pass starts no new frame, so it still has the
// second one's draw data to lay over the world. Sizes follow sizeScale, with 8 pixels as the
// least: 1920 at 0.5 becomes 960.
void StoreCapture::WriteShot(const std::string& name, bool hud, int fullWidth, int fullHeight) {
    const int w = std::max(8, int(float(fullWidth) * sizeScale)), h = std::max(8, int(float(fullHeight) * sizeScale));
    io->DisplaySize = ImVec2(float(w), float(h));
    FitWindow(window, w, h);
    for (int pass = 1; pass <= 3; ++pass) {
        post->Begin(w, h);
        session.slots.RenderWorld(w, h);
        post->End(w, h);
        Vorn::Window::BindScreenFramebuffer();
        if (pass == 3) {
            glViewport(0, 0, w, h);
            if (hud)
                if (ImDrawData* data = ImGui::GetDrawData(); data && data->Valid) ImGui_ImplOpenGL3_RenderDrawData(data);
            if (crt) overlay->Draw(w, h, 1.0f);
            Vorn::Window::BindScreenFramebuffer();
            break;
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        GLint fbBefore = 0, fbAfter = 0;
        GLint vpBefore[4] = {}, vpAfter[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbBefore);
        glGetIntegerv(GL_VIEWPORT, vpBefore);
        if (hud) {
            session.slots.DrawUi();
            session.slots.DrawMenus(window, "");
        }
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbAfter);
        glGetIntegerv(GL_VIEWPORT, vpAfter);
        // Drawing the interface must leave the framebuffer and viewport as they were. The ImGui
        // frame is ended before throwing, so that it isn't left open when the context is torn
        // down.
        if (fbBefore != fbAfter || vpBefore[0] != vpAfter[0] || vpBefore[1] != vpAfter[1] || vpBefore[2] != vpAfter[2] ||
            vpBefore[3] != vpAfter[3]) {
            ImGui::EndFrame();
            throw std::runtime_error("Cooking preview changed the caller's render target");
        }
        ImGui::Render();
    }
    // The filter is applied only now because the passes above also carry input, such as the leave
    // button's click in HandsOnShots. Returning sooner would make later steps fail.
    if (!filter.empty() && name.find(filter) == std::string::npos) return;
    // Empties the queue of older errors, so that the check after the read speaks for the read
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    Vorn::Gl::ReadPixelsRgb(w, h, pixels.data());
    if (glGetError() != GL_NO_ERROR) throw std::runtime_error("Store capture GL error");
    const std::string path = (fs::path(folder) / (name + ".ppm")).string();
    if (!WritePpm(path, w, h, pixels)) throw std::runtime_error("Store capture could not write " + path);
    const Sim& sim = *session.sim;
    int32_t inKitchen = 0;
    for (const Customer& c : sim.customers) inKitchen += (c.state == 1 || c.state == 2) ? 1 : 0;
    provenance << name << '\t' << session.data.shift.id << '\t' << sim.chefCount << '\t' << int64_t(sim.tick) << '\t'
               << sim.served << '\t' << inKitchen << '\t' << (hud ? 1 : 0) << '\n';
    // Flushed row by row, so the table is up to date if a later shot throws, and a failed write is
    // noticed at the shot it belongs to.
    provenance.flush();
    if (!provenance) throw std::runtime_error("Store capture could not write " + (fs::path(folder) / "provenance.tsv").string());
    std::printf("Store capture: %s\n", name.c_str());
    std::fflush(stdout);
}

void StoreCapture::StoreShots() {
    using namespace HandsOnCapture;
    StartTourShift(session, "b01", 1);
    AdvanceTour(session, 1440);
    WriteShot("01-first-tea", true, 1920, 1080);
    AdvanceTour(session, 780);
    WriteShot("02-service-window", true, 1920, 1080);
    StartTourShift(session, "b02", 2);
    AdvanceTour(session, 720);
    WriteShot("03-breakfast-for-two", true, 1920, 1080);
    StartTourShift(session, "b03", 4);
    AdvanceTour(session, 1920);
    WriteShot("04-four-chefs", true, 1920, 1080);
    // The Arabic and key-art shots reuse the four-chef scene without moving it on, which is why
    // they come before shot 05 starts another shift.
    session.settingValues.language = UI::Language = 1;
    WriteShot("08-arabic-kitchen", true, 1920, 1080);
    session.settingValues.language = UI::Language = 0;
    const float zoom = session.settingValues.viewZoom;
    session.settingValues.viewZoom = 1.18f;
    WriteShot("keyart-kitchen", false, 1920, 1080);
    session.settingValues.viewZoom = zoom;
    StartTourShift(session, "b03", 1);
    AdvanceTour(session, 780);
    WriteShot("05-preparing-ful", true, 1920, 1080);
    StartTourShift(session, "k01", 2);
    AdvanceTour(session, 3960);
    WriteShot("06-koshary", true, 1920, 1080);
    StartTourShift(session, "q03", 2);
    AdvanceTour(session, 2580);
    WriteShot("07-patio", true, 1920, 1080);
}

// Returns false without side effects when the folder variable is unset or empty. Otherwise it
// returns true, and failures leave as exceptions.
bool RunStoreCapture(const Vorn::Games::GameSpec& spec) {
    const std::string folder = Vorn::Util::GetEnvOr("PIM_STORE_CAPTURE", "");
    if (folder.empty()) return false;
    const std::string filter = Vorn::Util::GetEnvOr("PIM_STORE_CAPTURE_FILTER", "");
    fs::create_directories(folder);
    GLFWwindow* window = glfwGetCurrentContext();
    if (window) {
        glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_FALSE);
        glfwSetWindowPos(window, 0, 0);
    }
    // Made before the session and the capture, which use its context, and so destroyed after both,
    // also when a shot throws.
    const CaptureInterface interface(1.0f / 60.0f);
    {
        Vorn::Games::GameSpec copy(spec);
        copy.newGame = true;
        // The session gets a save path inside the capture folder and a fresh profile, so the
        // pictures don't depend on earlier progress.
        Session session(false, copy, (fs::path(folder) / "capture-save.ini").string());
        session.profile = CampaignProfile{};
        session.profile.discord_presence = false;
        session.tours.kind = 2;
        StoreCapture capture(session, window, folder, filter);
        capture.StoreShots();
        capture.HandsOnShots(Vorn::Util::GetEnvOr("PIM_COOKING_MOTION_CAPTURE", ""));
    }
    return true;
}

}  // namespace Tamsek
