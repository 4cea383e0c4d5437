// The process entry: the start-up steps of a run in their fixed order, then the frame loop.
// Each step is one block or function below; a mode that returns never reaches the steps after it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Engine/App/CommandLine.h"
#include "Engine/App/CompileTool.h"
#include "Engine/App/GameFactory.h"
#include "Engine/App/GameResolve.h"
#include "Engine/App/GameResolveCrash.h"
#include "Engine/App/GameResolveStartup.h"
#include "Engine/App/PackTool.h"
#include "Engine/App/ReleaseIdentity.h"
#include "Engine/App/SettingsStartup.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
#include "Engine/Audio/AudioTestMode.h"
#include "Engine/Online/PlayerIdentity.h"
#include "Engine/Online/Steam.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Present.h"
#include "Engine/Platform/Util.h"
#include "Engine/Text/Fonts.h"
#include "Engine/Platform/Window.h"

namespace fs = std::filesystem;
using Vorn::App::Options;

namespace {

// Set once step 8 has run, so the top-level handler knows it may file a report.
bool crashReporterInstalled = false;

// What a release identity fixes for the rest of start-up.
struct ReleaseSetup {
    Vorn::Package::PackagePin pin;  // empty for a development build
    fs::path installFolder;          // the asset root candidate of a release build
};

// Step 2: a release build runs only its own game, from its own folder, with its own scripts.
ReleaseSetup ApplyReleaseIdentity(Options& options) {
    ReleaseSetup setup;
    const std::optional<Vorn::Package::Identity> identity = Vorn::Package::ReadIdentity();
    if (!identity) return setup;
    const char* kDevelopmentOnly = "This option requires the development build.";
    if (!options.game.empty() && options.game != identity->gameId) throw std::runtime_error(kDevelopmentOnly);
    if (!options.assetRoot.empty() || !options.mod.empty() || options.dev || options.editor ||
        !options.compileScripts.empty() || !options.packSource.empty() || options.selfTest) {
        throw std::runtime_error(kDevelopmentOnly);
    }
    options.game = identity->gameId;
    const fs::path exe = Vorn::Util::ExePath();
    std::error_code ec;
    if (exe.empty() || !exe.is_absolute() || !fs::exists(exe, ec)) throw std::runtime_error("Cannot locate the installed game.");
    setup.installFolder = exe.parent_path();
    setup.pin = {"Games/" + options.game + "/Scripts/", identity->digest};
    // The crash reporter keeps its built-in endpoint and upload choice.
    options.gameArgs.erase("crash.server");
    options.gameArgs.erase("crash.upload");
    return setup;
}

// Steps 3 and 4: the package and script tools run before anything else exists.
std::optional<int> RunTools(const Options& options) {
    if (!options.packSource.empty()) return Vorn::Package::WriteArchive(options.packSource, options.packOutput);
    if (!options.compileScripts.empty()) {
        const int count = Vorn::App::CompileScripts(options.compileScripts);
        if (count < 0) return 1;
        std::printf("Compiled %d Lua files to bytecode.\n", count);
        return 0;
    }
    return std::nullopt;
}

// Step 5: the asset root and its packages.
void MountAssets(const Options& options, const ReleaseSetup& release, const char* argv0) {
    const fs::path candidate = release.installFolder.empty() ? fs::path(options.assetRoot) : release.installFolder;
    fs::path start = Vorn::Util::ExePath();
    if (start.empty() && argv0) start = argv0;
    Vorn::Package::AssetRoot = Vorn::Package::FindAssetRoot(candidate, start);
    Vorn::Package::MountGamePackages(release.pin);
}

// Shuts the Steam client down on every way out of Run, the failure paths included.
struct SteamShutdown {
    SteamShutdown() = default;
    SteamShutdown(const SteamShutdown&) = delete;
    SteamShutdown& operator=(const SteamShutdown&) = delete;
    ~SteamShutdown() { Vorn::Steam::Shutdown(); }
};

int Run(int argc, char** argv) {
    // 1. Options.
    Options options = Vorn::App::ParseOptions(argc, argv);
    // 2. Release identity.
    const ReleaseSetup release = ApplyReleaseIdentity(options);
    // 3-4. Tools.
    if (std::optional<int> toolExit = RunTools(options)) return *toolExit;
    // 5. Asset root and packages.
    MountAssets(options, release, argc > 0 ? argv[0] : nullptr);

    // 6. Fonts: the asset root's Fonts folder goes first in the font finder.
    if (std::error_code ec; fs::is_directory(Vorn::Package::AssetRoot / "Fonts", ec))
        Vorn::Fonts::RegisterFolder(Vorn::Package::AssetRoot / "Fonts");
    // 7. GameSpec from the options.
    const Vorn::Games::GameSpec spec = Vorn::App::BuildRunSpec(options);
    // 8. Version and crash reporter.
    Vorn::App::InstallCrashReporting(spec, Vorn::App::CrashSetupFor(spec, options));
    crashReporterInstalled = true;
    // 9. User settings.
    Vorn::Settings::SettingsFile settings = Vorn::App::LoadRunSettings(spec, Vorn::App::SettingsRunFor(options));
    // 10. Window mode: the borderless decision.
    const Vorn::Settings::DisplaySettings& savedDisplay = settings.settings.display;
    const bool forcedSize = options.windowWidth > 0 && options.windowHeight > 0;
    Vorn::Window::StartMode startMode;
    startMode.forcedSize = forcedSize;
    startMode.studioMode = spec.studioMode;
    startMode.hidden = options.hidden;
    startMode.modeOverride = options.windowModeOverride;
    startMode.settingsMode = savedDisplay.mode;
    startMode.specBorderless = spec.borderless;
    const bool borderless = Vorn::Window::StartBorderless(startMode);
    // 11. Steam client and the player-name source; every later exit shuts Steam down.
    const bool steamOff = options.hidden || options.selfTest || options.audioTest;
    Vorn::Steam::Start(steamOff ? 0 : spec.steamAppId);
    const SteamShutdown steamShutdown;
    Vorn::Online::InstallName();
    // 12. Window and the init stages.
    //     Seam: Vorn::Window::AppIconLoader = Vorn::Window::SetAppIcon once the texture loader has it.
    auto window = std::make_unique<Vorn::Window::Window>();
    window->Create(!options.hidden, borderless, forcedSize ? options.windowWidth : savedDisplay.width,
                   forcedSize ? options.windowHeight : savedDisplay.height);
    if (forcedSize) {
        window->forcedWidth = options.windowWidth;
        window->forcedHeight = options.windowHeight;
    }

    // 13. Present path: the swap-chain path in a visible run unless "gl", then the "[present] " line.
    const std::string present = Vorn::App::PresentChoice(options);
    if (!options.hidden) {
        if (present != "gl") Vorn::Present::Start(window->handle, savedDisplay.vsync, present == "dxgi");
        std::printf("[present] %s\n", present == "gl" ? "OpenGL SwapBuffers (--present gl)" : Vorn::Present::Status().c_str());
    }
    // 14. Gamepad reader.
    const std::string pads = Vorn::App::PadsChoice(options);
    Vorn::Pads::SetEnabled(pads == "wgi");

    // 15. --list-pads / --watch-pads: the pad report, then return 0.
    if (options.listPads || options.watchPads) {
        const std::string report = options.listPads ? Vorn::Pads::ListPadsReport()
                                                    : Vorn::Pads::WatchPadsReport(window->handle, pads == "wgi");
        std::fputs(report.c_str(), stdout);
        return 0;
    }
    // 16. Loading screen.
    // 17. "OpenGL: " line; crash reporter GPU text and pending reports.
    // 18. Bitmap text renderer ("text renderer").
    // 19. --self-test: engine self-tests, display transition test, kitchen tests; return
    //     Vorn::App::FailureExitCode(failed) (a status keeps 8 bits: 256 failures must not read as 0).
    // 20. --audio-test: the audio test, then return 0.
    if (options.audioTest) {
        return Vorn::Audio::RunAudioTest(spec.id, Vorn::Games::AudioFolder(spec).string(),
                                         Vorn::Games::GameSoundNames(spec));
    }
    // 21. Dear ImGui context, fonts and back ends ("interface setup").
    // 22. Cursor and the audio decision.
    // 23. Session from the game factory ("game").
    // 24. Window title and the " ready: " line.
    // 25. Post-processing pass ("post-process").
    // 26. Settings handed to the session, display applied.
    // 27. --paused / --show-ui.
    // 28. Save persisting settings and print the "Settings: " line.
    // 29. ImGui device objects ("interface textures"); finish the loading screen.
    // 30. Frame loop (main::LoopState, Vorn::App::Frame).
    // 31. End of run: save settings, profile, "Completed N frames without OpenGL errors.", reports.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        if (crashReporterInstalled) Vorn::Crash::ReportException(e.what());
        std::fprintf(stderr, "Vorn: %s\n", e.what());
        return 1;
    }
}
