#pragma once
// Start-up step: load the run's user settings.
#include <string>

#include "Engine/App/CommandLine.h"
#include "Engine/App/GameSpec.h"
#include "Engine/App/Settings.h"

namespace Vorn::App {

struct SettingsRun {
    bool hidden = false;
    bool selfTest = false;
    bool audioTest = false;
    std::string settingsFile;   // --settings-file, empty when not given
    int languageOverride = -1;  // --language: -1 none, 0 English, 1 Arabic
};

SettingsRun SettingsRunFor(const Options& options);

// "VornStudio" for Studio-mode runs, else the spec's id.
std::string SettingsNameFor(const Vorn::Games::GameSpec& spec);

// Self-test and audio-test runs never touch a settings file; hidden runs only with --settings-file.
bool SettingsPersist(const SettingsRun& run);

// Loads the settings (when they persist) from --settings-file or the per-user path, starting
// from the game's defaults, then applies the language override.
Vorn::Settings::SettingsFile LoadRunSettings(const Vorn::Games::GameSpec& spec, const SettingsRun& run);

}  // namespace Vorn::App
