#pragma once
// Per-user settings: the record a session reads and writes, its per-game defaults, and the
// key=value file it lives in.
//
//   DisplaySettings    window mode, size, vsync, frame limit, anti-aliasing, brightness, effects
//                      (Engine/Platform/DisplaySettings.h, so that the window can take it)
//   UserSettings       volumes, view and control options, interface scale, language, display
//   DefaultsFor        the defaults of one game's settings name
//   SettingsPath       where a settings name keeps its file
//   SettingsFile       the loaded file: read once at start-up, saved by the frame loop
//   SettingsText       the file's text for a record (what Save writes)
#include <cstdint>
#include <filesystem>
#include <string>

#include "Engine/Platform/DisplaySettings.h"

namespace Vorn::Settings {

struct UserSettings {
    float volume = 0.25f;
    float sensitivity = 0.1f;
    float fov = 82.0f;
    float handSize = 1.2f;
    float ambienceVolume = 0.65f;
    float musicVolume = 0.45f;
    float effectsVolume = 1.0f;
    float viewZoom = 1.0f;
    float viewTilt = 1.0f;
    float uiScale = 1.0f;
    float screenShake = 1.0f;
    float touchStickSize = 1.0f;
    bool reducedEffects = false;
    bool guides = true;
    bool vibration = true;
    bool touchStickRight = false;
    int touchStick = 0;
    bool autoBhop = true;
    bool retro = true;
    bool wireframe = false;
    bool invertY = false;
    bool cameraAssist = true;
    int language = 0;      // 0 English, 1 Arabic
    int renderHeight = 0;  // 0: native height
    int colorLevels = 32;
    DisplaySettings display;

    UserSettings() = default;
    // Brings every member into its range. A float that is not a number takes its base default,
    // so a record never stays unequal to itself (which would save the file every frame).
    void Clamp();
    // Every member equal; a NaN float is unequal to everything.
    bool Equals(const UserSettings& other) const;
};

// The base defaults changed by the lower-cased settings name (a game id, or "VornStudio").
UserSettings DefaultsFor(const std::string& name);

// <user data folder of the upper-cased name>/settings.ini, or ./user-settings.ini when no
// absolute per-user folder is known.
std::filesystem::path SettingsPath(const std::string& name);

// The file's text: a comment line, then one key=value line per member in a fixed order.
std::string SettingsText(const UserSettings& settings);

// Applies the key=value lines of a settings text on top of `settings` (unknown keys and bad
// lines are skipped) and clamps the result.
void ParseSettingsText(const std::string& text, UserSettings& settings);

// A settings file is a few hundred bytes; a larger one is not read.
inline constexpr uint64_t kMaxSettingsBytes = 64 * 1024;

struct SettingsFile {
    std::filesystem::path path;
    UserSettings settings;  // the last state known to be on disk or about to be written
    bool persist = false;   // the file is read and written at all
    bool dirty = false;     // `settings` differs from the file
    double lastChange = 0;  // GLFW seconds of the last change
    std::string saveError;  // message of the last failed save; empty after a good one
    std::string notice;     // the file refused at start (too large, not a regular file), once

    // Loads the file when `persist`; a missing or unreadable file leaves the defaults and
    // marks the record dirty so that the first save creates it. A file larger than
    // kMaxSettingsBytes or one that is not a regular file (a pipe, say) is moved aside as
    // "<name>.damaged", said once on the error stream and in `notice`, and the defaults stand.
    SettingsFile(std::filesystem::path path, bool persist, const UserSettings& defaults);

    // True when nothing had to be written or the write succeeded; false with `saveError` set.
    bool Save();
};

}  // namespace Vorn::Settings
