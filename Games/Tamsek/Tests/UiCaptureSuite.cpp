// The room, invitation, language and goal screens staged on one session, with their checks, and,
// when TAMSEK_UI_CAPTURE_DIR names a folder, binary PPM pictures of them for a person to look at.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Online/DiscordPayload.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"
#include "Engine/Platform/Window.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

// The space ends the last hex escape; a digit straight after \x84 would be read as part of it.
const std::string kArabicChef = "\xD8\xAF\xD9\x88\xD8\xB1\xD9\x8A\xD9\x84 12";  // "دوريل 12"

// One interface frame of the session's HUD and menus.
void CaptureUiFrame(Session& s, GLFWwindow* window) {
    ImGui_ImplOpenGL3_NewFrame();  // makes the shaders and the font texture the first time
    ImGui::NewFrame();
    s.slots.DrawUi();
    s.slots.DrawMenus(window, "");
    // Render only finishes the draw lists; Capture::Screen hands them to OpenGL later.
    ImGui::Render();
}

// Takes the pictures. The pointers are borrowed: UiCapture sets post and session before the first
// section runs, and window may be null, which skips the window handling.
struct Capture {
    fs::path folder;
    std::string filter;
    GLFWwindow* window = nullptr;
    Vorn::Post::PostProcess* post = nullptr;
    Session* session = nullptr;

    // Decides by substring: no folder means no picture, an empty filter means all. With
    // discord-invalid,en-goal-8 the first piece ends at the comma at 15 and the next starts at 16,
    // so en-goal-8 is wanted and en-goal-1 is not. Spaces are not trimmed.
    bool Wanted(const std::string& name) const {
        if (folder.empty()) return false;
        if (filter.empty()) return true;
        size_t start = 0;
        // After a trailing comma start equals the length; substr then gives an empty piece, which
        // is skipped because an empty text would be found in every name.
        while (start <= filter.size()) {
            const size_t comma = filter.find(',', start);
            const std::string piece = filter.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!piece.empty() && name.find(piece) != std::string::npos) return true;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return false;
    }

    void World(int w, int h) {
        post->Begin(w, h);
        session->slots.RenderWorld(w, h);
        post->End(w, h);
    }

    // Leaves before touching the window or OpenGL when the picture is not wanted, so the checks
    // can run without capture. Otherwise the world is drawn, the interface laid over it and the
    // screen read back.
    void Screen(const std::string& name) {
        if (!Wanted(name)) return;
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        const int w = int(size.x), h = int(size.y);
        // Pixels of the screen framebuffer that lie outside the window are undefined when read, so
        // the window takes the picture's size first.
        if (window) {
            glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_FALSE);
            glfwSetWindowPos(window, 0, 0);
            glfwSetWindowSize(window, w, h);
            glfwPollEvents();
        }
        World(w, h);
        // Two frames, because ImGui windows that size themselves to their content have their size
        // only from the second.
        CaptureUiFrame(*session, window);
        CaptureUiFrame(*session, window);
        const Vorn::Settings::DisplaySettings display = session->slots.GetDisplaySettings();
        post->msaa = Vorn::Post::HiddenRunSamples(display.msaa);
        post->brightness = display.brightness;
        World(w, h);
        Vorn::Window::BindScreenFramebuffer();
        glViewport(0, 0, w, h);
        if (ImDrawData* data = ImGui::GetDrawData(); data && data->Valid) ImGui_ImplOpenGL3_RenderDrawData(data);
        Vorn::Window::BindScreenFramebuffer();
        // Three bytes a pixel: 1600 by 900 gives 4,320,000, and the header adds 16. The casts come
        // before the multiplication, so it is done in size_t.
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3, 0);
        Vorn::Gl::ReadPixelsRgb(w, h, pixels.data());
        std::error_code ec;
        // An existing folder is no error; one that cannot be made throws, while a picture file
        // that cannot be opened is left out quietly.
        fs::create_directories(folder, ec);
        if (ec) throw fs::filesystem_error("create_directories", folder, ec);
        std::ofstream out(folder / (name + "-" + std::to_string(h) + ".ppm"), std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << "P6\n" << w << " " << h << "\n255\n";
        // The pixels start with the bottom row, as OpenGL gives them, and PPM wants the top row
        // first, so at 900 rows writing starts with row 899, at byte 4,315,200.
        for (int row = h - 1; row >= 0; --row)
            out.write(reinterpret_cast<const char*>(pixels.data() + size_t(row) * size_t(w) * 3), std::streamsize(w) * 3);
    }
};

bool Translated(const std::string& text) { return LanguageCatalogue::Find(text) != nullptr; }

// Moves the walkers to the end of their walk at once, so guests do not stand halfway in pictures
// and snapshots.
void StandAtSpots(Sim& sim) {
    for (Sim::WalkState& walker : sim.walkers) {
        walker.state = 1;
        walker.progress = 1.0f;
    }
}

// The room is staged by hand, with no peer behind it: role 2 is a guest, 1 the host and 0 offline
// play. The first check relies on the address that UiCapture wrote into the save file.
void RoomsAndInvites(Session& s, Capture& capture, Check check) {
    check(RoomProbe::Options(s.room).relayRoom && !RoomProbe::Options(s.room).relayAddress.empty() &&
              RoomProbe::Options(s.room).relayAddress != "127.0.0.1:1",
          "Vornet uses the published server and ignores legacy player address overrides");
    s.room.SetRole(2);
    RoomProbe::Client(s.room).seatCount = 4;
    RoomProbe::Client(s.room).selectedShift = "shifts/g06.lua";
    check(!s.ChooseRoomLevel(0), "guest cannot change the host-selected day");
    RoomProbe::Client(s.room).selectedShift = "shifts/missing.lua";
    check(s.RoomShift().empty(), "unknown host level cannot trigger a missing-file preview load");

    s.room.SetRole(0);
    RoomProbe::Options(s.room).roomSize = 4;
    // The host takes one seat itself, so a room of 4 has 3 peers; the room of 8 in GoalFixtures
    // has 7.
    RoomProbe::Host(s.room).maxPeers = 3;
    s.localCrew = 1;
    s.shiftPath = "shifts/b01.lua";
    s.StartShift();
    s.loop.windowCountdown = 0;
    s.sim->clockHeld = 0;
    s.paused = false;
    s.screen = Screen::ReadyRoom;
    s.room.SetRole(1);
    RoomProbe::Options(s.room).roomSize = 8;
    Tamsek::PresenceActivity a = s.BuildPresence();
    check(a.partyMax == 8 && a.partySize == 1, "Discord ready room reports actual connected chefs and selected capacity");

    // The invite secret needs a host with a relay room, an open lobby and a free seat. The checks
    // below withdraw one condition at a time and restore it, so an empty secret has one cause.
    RoomProbe::Host(s.room).relay.roomId = 12345;
    RoomProbe::Host(s.room).relay.valid = true;
    RoomProbe::Host(s.room).lobby = true;
    RoomProbe::Host(s.room).ready.fill(0);
    RoomProbe::Options(s.room).relayRoom = true;
    check(!s.BuildPresence().joinSecret.empty(), "Vornet ready room exposes Discord invite secret");
    RoomProbe::Options(s.room).relayRoom = false;
    check(s.BuildPresence().joinSecret.empty(), "direct rooms never publish Discord secrets");
    RoomProbe::Options(s.room).relayRoom = true;
    RoomProbe::Host(s.room).lobby = false;
    check(s.BuildPresence().joinSecret.empty(), "starting the shift removes Discord invite secret");
    RoomProbe::Host(s.room).lobby = true;
    for (int seat = 1; seat < 8; ++seat) {
        Chef& c = s.sim->chefs[size_t(seat)];
        c.active = c.present = 1;
        c.name = "Chef " + std::to_string(seat + 1);
    }
    check(s.BuildPresence().joinSecret.empty(), "a full eight-chef lobby stops advertising Discord invites");
    capture.Screen("discord-full-room");
    for (int seat = 1; seat < 8; ++seat) s.sim->chefs[size_t(seat)].active = s.sim->chefs[size_t(seat)].present = 0;
    s.sim->SetCrewSize(1);

    // 12345 is the id given to this room above, so nothing may change; 56789 below is another room
    // and must wait in pendingInvite for the player's answer.
    s.TakeInvites(Vorn::Discord::MakeJoinSecret(12345));
    check(!s.presenceLink.inviteHelp && s.presenceLink.pendingInvite == 0 && s.presenceLink.inviteError.empty(), "invites to the current room are ignored");
    s.presenceLink.inviteHelp = true;
    s.TakeInvites(Vorn::Discord::MakeJoinSecret(56789));
    check(s.presenceLink.pendingInvite == 56789 && !s.presenceLink.inviteHelp && s.room.Online() == 1,
          "accepting another room invite replaces help with confirmation without silently abandoning the room");
    s.TakeInvites("pim:0:ABC234");
    check(!s.presenceLink.inviteError.empty() && s.room.Online() == 1, "invalid invite produces a notice without changing the session");
    capture.Screen("discord-invalid");
}

void Translations(Session& s, const fs::path& file, Check check) {
    // RoomsAndInvites ends with the invite notice open and the staged host in place; both are
    // taken down here.
    s.DismissInvite();
    RoomProbe::Host(s.room).relay.roomId = 0;
    RoomProbe::Host(s.room).relay.valid = false;
    RoomProbe::Host(s.room).lobby = false;
    s.room.SetRole(0);
    RoomProbe::Options(s.room).roomSize = 4;
    // 1 is Arabic and 0 English. The setting is global, so it holds until GoalFixtures changes it.
    UI::Language = 1;
    s.localCrew = 1;
    s.CloseSettings();
    s.paused = false;
    s.screen = Screen::Title;
    check(Vorn::Text::IsolateNumbers(LanguageCatalogue::Translate("Settings")) != "Settings",
          "Arabic menu uses the language catalog");
    for (const RecipeDef& r : s.data.recipes) check(Translated(r.name), "every recipe has an Arabic name");
    for (const StationDef& d : s.data.stations) check(Translated(d.name), "every station has an Arabic name");
    for (const std::string& day : s.PlayableShifts()) {
        const DataSet& d = s.ShiftData(day);
        check(Translated(d.shift.name), "every campaign day has an Arabic name");
        if (!d.shift.brief.empty()) check(Translated(d.shift.brief), "every day description has an Arabic translation");
        for (const std::string& text : d.shift.intro)
            check(Translated(text), "every new-mechanic introduction has an Arabic translation");
    }

    s.profile.chef_name = kArabicChef;
    s.ApplyChefProfile();
    check(CampaignProfile::Load(file).chef_name == kArabicChef, "Arabic chef name survives campaign save and reload");

    s.shiftPath = "shifts/b03.lua";
    s.StartShift();
    s.loop.windowCountdown = 0;
    s.sim->clockHeld = 0;
    const int kind = s.data.shift.customerTypes.empty() ? 0 : s.data.shift.customerTypes[0];
    for (int i = 0; i < 4; ++i) s.sim->AdmitCustomer(kind);
    StandAtSpots(*s.sim);
    s.sim->chefs[0].name = kArabicChef;
    s.sim->chefs[0].target = FindStation(*s.sim, s.data, "kettle");
    // A round trip without a socket: the snapshot is written to bytes and read into a second sim
    // started from the same data and run id.
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, *s.sim);
    Sim copy;
    copy.StartShift(s.data, 1, {}, s.sim->runId, nullptr);
    Vorn::Net::ByteReader r(bytes);
    KitchenSnapshot::Read(r, copy);
    check(copy.chefs[0].name == kArabicChef, "Arabic chef identity survives the existing multiplayer protocol");
}

// Crews of 1 and 4 play on this machine with role 0; for 8 the session is the host, with one local
// chef and seven reserved seats. The chefs are then made active by hand, as nobody is connected.
void GoalFixtures(Session& s, Capture& capture, Check check) {
    for (const int n : {1, 4, 8}) {
        s.room.SetRole(n == 8 ? 1 : 0);
        RoomProbe::Options(s.room).roomSize = 8;
        s.localCrew = n == 8 ? 1 : n;
        RoomProbe::Host(s.room).maxPeers = 7;
        s.seats = Session::InitInput();
        s.seats.padSeat[0] = 0;
        InputFrames::Clear(s.seats.frames);
        s.shiftPath = "shifts/b04.lua";
        s.StartShift();
        s.loop.windowCountdown = 0;
        s.sim->clockHeld = 0;
        s.recipeBook = false;
        s.toasts.clear();
        check(s.sim->chefCount == n, "event render fixture reserves the requested number of seats");

        Sim& sim = *s.sim;
        // The chance of 1 and a next tick of 10801 make the goal due on the single Tick below, far
        // from the deadline at 36000.
        s.data.football.chance = 1.0f;
        sim.phase = 1;
        sim.tick = 10800;
        sim.phaseDeadline = 36000;
        for (int i = 0; i < n; ++i) {
            Chef& c = sim.chefs[size_t(i)];
            c.active = c.present = 1;
            c.target = -1;
        }
        sim.SetCrewSize(n);
        sim.events.clear();
        sim.footballNextTick = sim.tick + 1;
        const int kind = s.data.shift.customerTypes.empty() ? 0 : s.data.shift.customerTypes[0];
        for (int i = 0; i < (n == 1 ? 1 : 4); ++i) sim.AdmitCustomer(kind);
        StandAtSpots(sim);
        Frames frames{};
        sim.Tick(frames);
        s.IncidentToasts();
        check(!sim.finished && sim.phase == 1 && sim.goalStart >= 1 && sim.goalStart <= sim.tick && sim.tick < sim.goalWindowEnd,
              "render fixture activates the actual goal event");
        UI::Language = 0;
        capture.Screen("en-goal-" + std::to_string(n));
        UI::Language = 1;
        capture.Screen("ar-goal-" + std::to_string(n));
        if (n == 1) {
            // A paused update of 0.1 s must leave both the tick and the window's end alone; this
            // is tried for the crew of one, outside a room.
            const int64_t tick = sim.tick, end = sim.goalWindowEnd;
            s.paused = true;
            s.Update(0.1f, Vorn::Input::PlayerInput{}, true);
            check(s.sim->tick == tick && s.sim->goalWindowEnd == end, "session pause freezes the celebration clock");
            s.paused = false;
            s.AddToast("Something burned!", 2.0f);
            capture.Screen("goal-priority-warning");
            s.toasts.clear();
        }
    }
    UI::Language = 0;
}

void DeveloperGatesAndSettings(Session& s, GLFWwindow* window, Check check) {
    s.room.SetRole(0);
    s.spec.dev = false;
    s.screen = Screen::Title;
    s.paused = false;
    s.CloseSettings();
    s.OpenTestKitchen();
    s.OpenStudio();
    check(!s.studio.open && s.screen == Screen::Title, "developer entry points are gated in normal launches");

    RoomProbe::Options(s.room).roomSize = 4;
    RoomProbe::Host(s.room).maxPeers = 3;
    s.seats = Session::InitInput();
    s.seats.padSeat[0] = 0;
    InputFrames::Clear(s.seats.frames);
    s.localCrew = 1;
    UI::Language = 0;
    s.StartShift();
    if (s.screen == Screen::Title) s.screen = Screen::Lobby;
    s.paused = true;
    s.screenTime = 0;
    // The input state is shared by the whole process, so it is reset before the staged key press
    // and again at the end.
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.Reset();
    s.OpenSettings();
    // Picks a mode that differs from the current one, 1 becoming 0 and the rest 1, so there is a
    // change to revert.
    s.settings.pendingDisplay.mode = s.slots.display.mode != 1 ? 1 : 0;
    s.ApplySettingsNow(glfwGetTime());
    const Vorn::Settings::DisplaySettings kept = s.settings.previousDisplay;
    // HandleKeys must spend this Escape on the preview alone: the settings stay open, which is why
    // settingsModal is part of the check.
    in.keyDown[GLFW_KEY_ESCAPE] = true;
    in.keyPressed[GLFW_KEY_ESCAPE] = true;
    ++in.keyPresses;
    s.HandleKeys(window);
    in.keyDown[GLFW_KEY_ESCAPE] = false;
    in.keyPressed[GLFW_KEY_ESCAPE] = false;
    const Vorn::Settings::DisplaySettings& d = s.slots.display;
    check(!s.settings.displayTrial && d.mode == kept.mode && d.width == kept.width && d.height == kept.height &&
              d.vsync == kept.vsync && d.frameLimit == kept.frameLimit && d.msaa == kept.msaa &&
              d.brightness == kept.brightness && d.softLighting == kept.softLighting && d.crt == kept.crt &&
              s.settings.settingsModal,
          "Escape reverts a pending display preview before closing settings");
    in.Reset();
}

}  // namespace

// Needs a current OpenGL context. ImGui runs without its GLFW back end, so the size, frame time
// and key map are filled by hand. The sections share one session and run in a fixed order, as
// Translations clears up what RoomsAndInvites left.
void UiCapture(const Vorn::Games::GameSpec& spec, Check check) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 900);
    io.DeltaTime = 1.0f / 60;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // Keyboard navigation needs the key map the GLFW back end would fill.
    const std::pair<int, int> keys[] = {
        {ImGuiKey_Tab, GLFW_KEY_TAB},         {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},   {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
        {ImGuiKey_UpArrow, GLFW_KEY_UP},      {ImGuiKey_DownArrow, GLFW_KEY_DOWN},   {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
        {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},     {ImGuiKey_End, GLFW_KEY_END},
        {ImGuiKey_Insert, GLFW_KEY_INSERT},   {ImGuiKey_Delete, GLFW_KEY_DELETE},    {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
        {ImGuiKey_Space, GLFW_KEY_SPACE},     {ImGuiKey_Enter, GLFW_KEY_ENTER},      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},
        {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER}, {ImGuiKey_A, GLFW_KEY_A},         {ImGuiKey_C, GLFW_KEY_C},
        {ImGuiKey_V, GLFW_KEY_V},             {ImGuiKey_X, GLFW_KEY_X},              {ImGuiKey_Y, GLFW_KEY_Y},
        {ImGuiKey_Z, GLFW_KEY_Z},
    };
    for (const auto& [key, glfw] : keys) io.KeyMap[key] = glfw;
    ImGui_ImplOpenGL3_Init("#version 330");

    Capture capture;
    capture.folder = fs::path(Vorn::Util::GetEnvOr("TAMSEK_UI_CAPTURE_DIR", ""));
    capture.filter = Vorn::Util::GetEnvOr("TAMSEK_UI_CAPTURE_FILTER", "");
    capture.window = glfwGetCurrentContext();
    // Kept to restore the window, which Screen resizes and strips of its frame; without a folder
    // it does neither, so the restore below is skipped.
    int width = 0, height = 0, decorated = GLFW_TRUE;
    if (capture.window) {
        glfwGetWindowSize(capture.window, &width, &height);
        decorated = glfwGetWindowAttrib(capture.window, GLFW_DECORATED);
    }

    const fs::path file = TempFolder() / "tamsek_ui_020_test.ini";
    fs::remove(file);
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the session is built on this path.
    std::ofstream(file, std::ios::binary) << "wexnet_server=127.0.0.1:1\n";
    {
        // Declared in this block so that post and then the session are destroyed while ImGui's
        // back end and context still exist.
        auto session = std::make_unique<Session>(false, Vorn::Games::GameSpec(spec), file.string());
        Session& s = *session;
        s.StartShift();
        Vorn::Post::PostProcess post;
        post.retro = false;
        capture.post = &post;
        capture.session = &s;
        RoomsAndInvites(s, capture, check);
        Translations(s, file, check);
        GoalFixtures(s, capture, check);
        DeveloperGatesAndSettings(s, capture.window, check);
        fs::remove(file);
        capture.session = nullptr;
    }
    // The language outlives the suite, so English is put back for whatever runs next.
    UI::Language = 0;
    if (capture.window && !capture.folder.empty()) {
        glfwSetWindowAttrib(capture.window, GLFW_DECORATED, decorated);
        glfwSetWindowSize(capture.window, width, height);
        glfwPollEvents();
    }
    // The back end still uses the context as it shuts down, so the context goes last.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

}  // namespace Tamsek::Tests
