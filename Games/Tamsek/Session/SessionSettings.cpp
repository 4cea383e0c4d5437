// The settings window's session side: the values it edits, the driver's MSAA limit and the
// profile choices it saves, handed to the screen in Games/Tamsek/Menus/Settings.h.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <string>

#include "Engine/Platform/Window.h"
#include "Engine/Online/DiscordPresence.h"
#include "Games/Tamsek/Menus/Settings.h"
#include "Games/Tamsek/Session/SessionSettings.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

// Zero counts as an answer too: only a negative value lets the driver query run.
int ForcedMaxSamples = -1;

int Session::SettingRow(UI::Canvas& canvas, const std::string& id, const std::string& label, const std::string& hint,
                        float y, const std::string& value, bool enabled) {
    return SettingsScreen::SettingRow(canvas, id, label, hint, y, value, enabled);
}

// Builds a new view from the session's current values on each call. The screen changes the session
// through the callbacks below, which capture this session and so must not outlive it.
void Session::DrawSettings(GLFWwindow* window, const std::string& saveError) {
    int fbw = 0, fbh = 0;
    if (window) Vorn::Window::FramebufferSize(window, fbw, fbh);
    else {
        fbw = int(ImGui::GetIO().DisplaySize.x);
        fbh = int(ImGui::GetIO().DisplaySize.y);
    }
    GLint maxSamples = 0;
    // The query runs only while tab 1 is open, and it needs a current OpenGL context unless a
    // forced value is set; the other tabs get 0.
    if (settings.settingsTab == 1) {
        if (ForcedMaxSamples >= 0) maxSamples = ForcedMaxSamples;
        else glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    }
    // A failed save changes only the status text. The choice made just before it stays in the
    // profile in memory.
    auto saveProfile = [this](const char* ok) {
        std::string error;
        settings.settingsStatus = profile.Save(savePath, &error) ? std::string(ok) : "Could not save: " + error;
    };
    SettingsView v{.display = slots.display,
                   .overPlay = screen == Screen::Play,
                   .framebufferWidth = fbw,
                   .framebufferHeight = fbh,
                   .now = glfwGetTime(),
                   .maxSamples = maxSamples,
                   .saveError = saveError,
                   .volume = slots.volume,
                   .ambienceVolume = settingValues.ambienceVolume,
                   .musicVolume = settingValues.musicVolume,
                   .viewZoom = settingValues.viewZoom,
                   .viewTilt = settingValues.viewTilt,
                   .language = settingValues.language,
                   .touchMode = IsTouchMode(),
                   .pointClick = profile.point_click,
                   .discordPresence = profile.discord_presence,
                   .discordConfigured = Vorn::Discord::IsValidApplicationId(presenceLink.presence.config.applicationId),
                   .discordStatus = presenceLink.presence.status.load(),
                   .inRoom = room.Online() != 0};
    v.setMasterVolume = [this](float level) { sound.masterVolume.store(level); };
    v.switchControlMode = [this, saveProfile] {
        // The new value comes from the mode in effect, not from the stored number: touch on gives
        // 0, touch off gives 1.
        profile.control_mode = IsTouchMode() ? 0 : 1;
        // Drops the pointer's walk, so that one begun under the old control mode does not carry on
        // under the new one.
        pointer.walk = PointerWalk{};
        saveProfile("Control preference saved.");
    };
    v.togglePointClick = [this, saveProfile] {
        profile.point_click = !profile.point_click;
        pointer.walk = PointerWalk{};
        saveProfile("Mouse preference saved.");
    };
    v.toggleDiscord = [this, saveProfile] {
        profile.discord_presence = !profile.discord_presence;
        saveProfile("Discord preference saved.");
        // Runs whether or not the save worked, so the presence follows the choice held in memory.
        PublishPresence();
    };
    v.resetProgress = [this] { ResetProgress(); };
    v.keep = [this] { KeepDisplaySettings(); };
    v.revert = [this] { CancelDisplayTrial(); };
    v.back = [this] { CloseSettings(); };
    // Reads the clock when the callback runs, not the time stored in the view.
    v.apply = [this] { ApplySettingsNow(glfwGetTime()); };
    settings.Draw(v);
}

}  // namespace Tamsek
