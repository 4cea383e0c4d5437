/*
 * Boils the parsed options down to the few fields that decide which settings file a run uses,
 * whether it is read and written, and which language wins.
 */
#include "Engine/App/SettingsStartup.h"

namespace Vorn::App {

SettingsRun SettingsRunFor(const Options& o) {
    return {o.hidden, o.selfTest, o.audioTest, o.settingsFile, o.languageOverride};
}

std::string SettingsNameFor(const Vorn::Games::GameSpec& spec) {
    return spec.studioMode ? "VornStudio" : spec.id;
}

bool SettingsPersist(const SettingsRun& run) {
    if (run.selfTest || run.audioTest) return false;
    return !run.hidden || !run.settingsFile.empty();
}

Vorn::Settings::SettingsFile LoadRunSettings(const Vorn::Games::GameSpec& spec, const SettingsRun& run) {
    const std::string name = SettingsNameFor(spec);
    const auto path = run.settingsFile.empty() ? Vorn::Settings::SettingsPath(name)
                                               : std::filesystem::path(run.settingsFile);
    Vorn::Settings::SettingsFile file(path, SettingsPersist(run), Vorn::Settings::DefaultsFor(name));
    // Applied after the load, so it beats the file's language; `dirty` is not touched, so the
    // override alone asks for no save.
    if (run.languageOverride >= 0) file.settings.language = run.languageOverride;
    return file;
}

}  // namespace Vorn::App
