// The start-up steps of a run in their fixed order, then the frame loop. Each step is one block
// or function below; a mode that returns never reaches the steps after it.
#include "Engine/App/Start.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "Engine/App/CommandLine.h"
#include "Engine/App/CompileTool.h"
#include "Engine/App/FrameLoop.h"
#include "Engine/App/GameFactoryStyle.h"
#include "Engine/App/LoadingScreen.h"
#include "Engine/App/MemoryTrace.h"
#include "Engine/App/GameFactory.h"
#include "Engine/App/GameResolve.h"
#include "Engine/App/GameResolveCrash.h"
#include "Engine/App/GameResolveStartup.h"
#include "Engine/App/PackTool.h"
#include "Engine/App/ReleaseIdentity.h"
#include "Engine/App/SelfTest.h"
#include "Engine/App/SettingsStartup.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/AppIcon.h"
#include "Engine/Assets/Package.h"
#include "Engine/Audio/AudioTestMode.h"
#include "Engine/Graphics/BitmapText.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Online/Crash.h"
#include "Engine/Online/PlayerIdentity.h"
#include "Engine/Online/Steam.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Present.h"
#include "Engine/Platform/Process.h"
#include "Engine/Platform/Refusal.h"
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
    if (!options.game.empty() && options.game != identity->gameId) throw Vorn::Util::UsageError(kDevelopmentOnly);
    if (!options.assetRoot.empty() || !options.mod.empty() || options.dev || options.editor ||
        !options.compileScripts.empty() || !options.packSource.empty() || options.selfTest) {
        throw Vorn::Util::UsageError(kDevelopmentOnly);
    }
    options.game = identity->gameId;
    const fs::path exe = Vorn::Util::ExePath();
    std::error_code ec;
    if (exe.empty() || !exe.is_absolute() || !fs::exists(exe, ec))
        throw Vorn::Util::Refusal("Cannot locate the installed game.");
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

int Run(int argc, char** argv, const Vorn::Games::GameCatalog& games) {
    // 1. Options.
    Options options = Vorn::App::ParseOptions(argc, argv);
    if (options.help) {
        std::fputs(Vorn::App::HelpText(games.Ids()).c_str(), stdout);
        return 0;
    }
    Vorn::App::CheckOutputPaths(options, games.OutputArgs(), games.OutputCompanions());
    // 2. Release identity.
    const ReleaseSetup release = ApplyReleaseIdentity(options);
    // 3-4. Tools.
    if (std::optional<int> toolExit = RunTools(options)) return *toolExit;
    // --studio alone names no game to edit: say which --project to give, before anything (a
    // crash report included) is made.
    if (options.studio && options.project.empty()) {
        const std::string hint = Vorn::Games::StudioProjectHint(games.StudioFolders());
        std::fprintf(stderr, "Vorn: --studio needs --project with the folder of the game to edit%s\n",
                     hint.empty() ? "" : (", e.g. " + hint).c_str());
        return 2;
    }
    // 5. Asset root and packages.
    MountAssets(options, release, argc > 0 ? argv[0] : nullptr);

    // 6. Fonts: the asset root's Fonts folder goes first in the font finder.
    if (std::error_code ec; fs::is_directory(Vorn::Package::AssetRoot / "Fonts", ec))
        Vorn::Fonts::RegisterFolder(Vorn::Package::AssetRoot / "Fonts");
    // 7. GameSpec from the options.
    const Vorn::Games::GameSpec spec = Vorn::App::BuildRunSpec(options, games.Ids());
    // A project folder is a game's by its name; any other would be taken for the Launcher's.
    if (!options.project.empty() && !games.Holds(spec.id)) {
        throw Vorn::Util::UsageError("--project " + options.project + " holds no game: looked for a folder named after one (" +
                                     Vorn::Games::GameIdList(games.FolderNames()) + "), found " + spec.id);
    }
    // 8. Version and crash reporter.
    Vorn::App::InstallCrashReporting(spec, Vorn::App::CrashSetupFor(spec, options));
    crashReporterInstalled = true;
    // 9. User settings.
    auto settingsFile = std::make_unique<Vorn::Settings::SettingsFile>(
        Vorn::App::LoadRunSettings(spec, Vorn::App::SettingsRunFor(options)));
    Vorn::Settings::SettingsFile& settings = *settingsFile;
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
    // The sign-in ticket stays in memory only, so that no child (the link opener, say) inherits it.
    Vorn::Online::PlayerIdentity();
    unsetenv("VORN_PLAYER_TICKET");
    // 12. Window and the init stages.
    Vorn::Window::AppIconLoader = &Vorn::Window::SetAppIcon;
    auto window = std::make_unique<Vorn::Window::Window>();
    window->Create(!options.hidden, borderless, forcedSize ? options.windowWidth : savedDisplay.width,
                   forcedSize ? options.windowHeight : savedDisplay.height);
    if (forcedSize) {
        window->forcedWidth = options.windowWidth;
        window->forcedHeight = options.windowHeight;
    }
    Vorn::App::InitStagesPtr initStages(new Vorn::App::InitStages());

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
    if ((!options.hidden || !options.loadingScreen.empty()) && !options.selfTest && !options.audioTest) {
        Vorn::Loading::LoadingConfig loading;
        loading.window = window->handle;
        loading.style = Vorn::Games::LoadingStyleFor(spec);
        if (settings.persist) loading.timingFile = settings.path.parent_path() / "loading.ini";
        loading.screenshotPath = options.loadingScreen;
        Vorn::Loading::LoadingScreen::Instance().Start(loading);
    }
    // 17. "OpenGL: " line; crash reporter GPU text and pending reports.
    const std::string renderer = Vorn::App::GlString(GL_RENDERER);
    std::printf("OpenGL: %s / %s\n", Vorn::App::GlString(GL_VERSION).c_str(), renderer.c_str());
    Vorn::Crash::SetGpu(renderer);
    Vorn::Crash::SendPending(Vorn::Crash::UploadEnabled.load(), "");
    // 18. Bitmap text renderer ("text renderer").
    if (!Vorn::Text::BitmapText::Init()) throw std::runtime_error("Text renderer initialization failed");
    initStages->textRenderer = true;
    Vorn::Loading::Step("text renderer");
    // 19. --self-test: engine self-tests, display transition test, the games' groups; return
    //     Vorn::App::FailureExitCode(failed) (a status keeps 8 bits: 256 failures must not read as 0).
    if (options.selfTest) {
        RunEngineTests(window->handle);
        Vorn::Tests::DisplayTransitionTest(*window);
        return Vorn::App::FailureExitCode(games.RunSelfTests());
    }
    // 20. --audio-test: the audio test, then return 0.
    if (options.audioTest) {
        return Vorn::Audio::RunAudioTest(spec.id, Vorn::Games::AudioFolder(spec).string(),
                                         games.SoundNames(spec));
    }
    // 21. Dear ImGui context, fonts and back ends ("interface setup").
    Vorn::App::StartImGui(window->handle, options.hidden, *initStages,
                          settings.persist ? settings.path.parent_path() / "imgui.ini" : std::filesystem::path());
    Vorn::Loading::Step("interface setup");
    // 22. Cursor and the audio decision.
    const bool editorRun = spec.editor;
    if (options.hidden || editorRun) glfwSetInputMode(window->handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    const bool audio = Vorn::Audio::SessionGetsAudio(options.hidden, options.benchmarkAudio, options.silent);
    // From here a log-out or Ctrl-C ends the session through the frame loop, its saves written.
    Vorn::Lifecycle::InstallStopSignals();
    Vorn::App::StallIfAsked(spec);
    // 23. Session from the game's entry ("game").
    std::unique_ptr<IGame> game = games.Create(audio, spec, options.saveFile);
    Vorn::Loading::Step("game");
    std::function<void()> lifecycle = Vorn::App::SuspendLambda(game.get(), window.get(), settingsFile.get());
    Vorn::App::LifecycleCallback() = lifecycle;
    if (options.benchmarkAudio) game->volume = 0.0f;
    // 24. Window title and the " ready: " line.
    const std::string suffix = game->TitleSuffix();
    const std::string title = suffix.empty() ? spec.title : spec.title + " / " + suffix;
    glfwSetWindowTitle(window->handle, title.c_str());
    std::printf("%s ready: %s\n", title.c_str(), game->ReadyText().c_str());
    if (!game->CapturesMouse()) glfwSetInputMode(window->handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    // 25. Post-processing pass ("post-process").
    auto postProcess = std::make_unique<Vorn::Post::PostProcess>();
    Vorn::Loading::Step("post-process");
    // 26. Settings handed to the session, display applied.
    game->ApplySettings(settings.settings);
    game->display = settings.settings.display;
    game->display.mode = window->borderless ? 1 : 0;
    window->ApplyDisplay(game->display);
    window->StoreWindowedSize(game->display);
    postProcess->retro = settings.settings.retro && options.retroAllowed && !spec.nativeResolution;
    postProcess->renderHeight = settings.settings.renderHeight;
    postProcess->colorLevels = settings.settings.colorLevels;
    const bool wireframe = settings.settings.wireframe;
    // 27. --paused / --show-ui.
    if (options.paused || options.showUi) {
        game->SetPaused(window->handle, true);
        game->settingsOpen = options.showUi;
    }
    // 28. Save persisting settings and print the "Settings: " line.
    if (settings.persist) {
        settings.Save();
        std::printf("Settings: %s | volume %ld%%\n", settings.path.string().c_str(), std::lround(game->volume * 100.0f));
    }
    // 29. ImGui device objects ("interface textures"); finish the loading screen.
    Vorn::App::MakeInterfaceTextures(*initStages);
    Vorn::Loading::Step("interface textures");
    Vorn::Loading::Finish(!options.hidden && window->display.vsync ? 1 : 0);
    // 30. Frame loop (main::LoopState, Vorn::App::Frame).
    Vorn::Input::RestartFrameClock();
    auto loop = std::make_shared<Vorn::App::LoopState>();
    loop->settingsFile = std::move(settingsFile);
    loop->window = std::move(window);
    loop->initStages = std::move(initStages);
    loop->game = std::move(game);
    loop->postProcess = std::move(postProcess);
    loop->spec = spec;
    if (spec.studioMode && games.For(spec.id).studioFolder.empty()) {
        const std::string hint = Vorn::Games::StudioProjectHint(games.StudioFolders());
        loop->studioUnavailable = "Vorn Studio: " + spec.id + " has no Studio bridge, so F9 opens nothing here" +
                                  (hint.empty() ? std::string() : "; the editor opens with " + hint);
    }
    loop->screenshotPath = options.screenshot;
    loop->profilePath = options.profile;
    loop->profileRows.reserve(Vorn::App::ProfileCapacity(!options.profile.empty(), options.frames));
    // Benchmarks only: the main thread's processor time a frame, apart from the driver's.
    if (const char* path = std::getenv("VORN_BENCH_FRAME_CPU"); path && *path) loop->frameCpuPath = path;
    loop->lifecycle = lifecycle;
    loop->hidden = options.hidden;
    loop->showUi = options.showUi;
    loop->demoTour = options.demoTour;
    loop->levelTour = options.levelTour;
    loop->movementTour = options.movementTour;
    loop->courseTour = options.courseTour;
    loop->benchmark = options.benchmark;
    loop->touchTour = options.touchTour;
    loop->nativeResolution = spec.nativeResolution;
    loop->wireframe = wireframe;
    loop->frameLimit = options.frames;
    loop->injectGlErrorFrame = Vorn::App::InjectedGlErrorFrame(spec);
    if (const auto trace = spec.gameArgs.find("test.pointer-trace"); spec.dev && trace != spec.gameArgs.end())
        loop->tracePointer = trace->second == "1";
    loop->memoryEvery = Vorn::App::MemoryTraceEvery(spec);
    loop->scriptedInput = Vorn::App::ScriptedInput::FromSpec(spec);
    loop->startTime = glfwGetTime();
    while (Vorn::App::Frame(loop)) {
    }
    // A signal from here on lets the end-of-run saves finish, each within the stop's grace time.
    Vorn::Lifecycle::StopTaken();
    // 31. End of run: save settings, profile, "Completed N frames without OpenGL errors.", reports.
    {
        const Vorn::Lifecycle::Doing doing("saving the settings to " + loop->settingsFile->path.string());
        loop->settingsFile->Save();
    }
    if (!loop->profilePath.empty()) {
        Vorn::App::WriteProfile(loop->profilePath, loop->profileRows);
        std::printf("Frame profile: %s (%.2f seconds)\n", loop->profilePath.c_str(), glfwGetTime() - loop->startTime);
    }
    if (!loop->frameCpuPath.empty()) Vorn::App::WriteFrameCpu(loop->frameCpuPath, loop->frameCpuRows);
    std::printf("Completed %d frames without OpenGL errors.\n", loop->frameCount);
    {
        const Vorn::Lifecycle::Doing doing("writing the game's run reports");
        loop->game->ReportRun();
    }
    if (const int sig = Vorn::Lifecycle::StopSignal()) {
        // Ended from outside: no tour verdict, and the caller learns which signal ended the run.
        loop.reset();
        Vorn::App::LifecycleCallback() = nullptr;
        return 128 + sig;
    }
    try {
        loop->game->VerifyTour(loop->TourKind(), loop->frameCount, loop->flagACount, loop->flagBCount);
    } catch (const Vorn::Games::FailedVerdict&) {
        throw;
    } catch (const std::exception& e) {
        throw Vorn::Games::FailedVerdict(e.what());
    }
    loop.reset();
    Vorn::App::LifecycleCallback() = nullptr;
    return 0;
}

}  // namespace

int Vorn::App::Start(int argc, char** argv, const Vorn::Games::GameCatalog& games) {
    Vorn::Util::RestartWithHugePages(argv);
    Vorn::Util::KeepFreedHeapTop();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    try {
        return Run(argc, argv, games);
    } catch (const Vorn::Util::Refusal& e) {
        std::fprintf(stderr, "Vorn: %s\n", e.what());
        return e.ExitCode();
    } catch (const Vorn::Games::FailedVerdict& e) {
        std::fprintf(stderr, "Vorn: %s\n", e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        // The machine's memory, not a fault of the program: no report (which would need memory too).
        std::fputs("Vorn: Not enough memory\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        if (crashReporterInstalled) Vorn::Crash::ReportException(e.what());
        std::fprintf(stderr, "Vorn: %s\n", e.what());
        return 1;
    }
}
