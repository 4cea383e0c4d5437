// The `host` entries that reach outside the scripts: the save text, screenshots, the crash
// report's state, the clipboard, links, the display effect and the window mode.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Platform/Util.h"
#include "Games/Ferrant/Saves/SaveWriter.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

std::optional<std::string> TextArg(const sol::object& value) {
    if (value.get_type() == sol::type::string) return value.as<std::string>();
    return std::nullopt;
}

}  // namespace

void BindHostServices(Session& s, sol::table host) {
    Session* session = &s;
    host.set_function("save", [session](std::string text) {
        std::string refusal;
        const bool ok = session->SaveText(std::move(text), &refusal);
        return std::make_tuple(ok, ok ? std::optional<std::string>() : std::optional<std::string>(refusal));
    });
    host.set_function("load", [session] { return session->LoadText(); });
    host.set_function("capture", [session](const std::string& path) { session->RequestCapture(path); });
    host.set_function("log", [](const std::string& text) {
        std::printf("FERRANT: %s\n", text.c_str());
        std::fflush(stdout);
    });
    host.set_function("crash_state", [](const std::string& screen, sol::object level, sol::object action) {
        Vorn::Crash::SetState(screen, TextArg(level), TextArg(action));
    });
    host.set_function("crash_crumb", [](const std::string& text) { Vorn::Crash::AddCrumb(text); });
    host.set_function("clip_set", [](const std::string& text) {
        GLFWwindow* window = glfwGetCurrentContext();
        if (!window) return false;
        glfwSetClipboardString(window, text.c_str());
        return true;
    });
    host.set_function("clip_get", [] {
        GLFWwindow* window = glfwGetCurrentContext();
        const char* text = window ? glfwGetClipboardString(window) : nullptr;
        return std::string(text ? text : "");
    });
    host.set_function("open_url", [session](const std::string& url) {
        std::string refusal;
        const bool ok = session->linkOpener.Open(url, &refusal);
        return std::make_tuple(ok, ok ? std::optional<std::string>() : std::optional<std::string>(refusal));
    });
    host.set_function("presence", [session](sol::object activity) { session->SetPresence(activity); });
    host.set_function("presence_join", [session] { return session->TakePresenceJoin(); });
    host.set_function("crt", [session] { return session->display.crt; });
    host.set_function("set_crt", [session](bool on) { session->display.crt = on; });
    host.set_function("crt_mix", [session](double strength) {
        session->crtStrength = float(strength > 0 ? std::min(strength, 1.0) : 0.0);  // NaN reads as 0
    });
    host.set_function("fullscreen", [session] { return session->display.mode == 1; });
    host.set_function("set_fullscreen", [session](bool on) { session->display.mode = on ? 1 : 0; });
    host.set_function("quit", [session] { session->RunAction("quit"); });
}

bool Session::SaveText(std::string text, std::string* refusal) {
    if (text.size() > kMaxSaveBytes) {
        if (refusal) *refusal = "the save is larger than " + std::to_string(kMaxSaveBytes >> 20) + " MiB";
        std::fprintf(stderr, "FERRANT: save refused: %zu bytes is larger than %zu MiB\n", text.size(), kMaxSaveBytes >> 20);
        std::fflush(stderr);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    // The write runs later on the writer's thread; a failure of the one before is told now, so
    // the script hears of a disk that refuses without the frame waiting on it.
    const std::string failed = saveWriter->LastError();
    saveWriter->Submit(std::move(text));
    times.saves += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++savesThisFrame;
    if (!failed.empty()) {
        if (refusal) *refusal = failed;
        return false;
    }
    return true;
}

std::string Session::LoadText() {
    saveWriter->WaitIdle();
    std::string text;
    // A save over the cap is never read: the scripts would run out of budget on it.
    if (Vorn::Util::ReadWholeFileCapped(savePath, kMaxSaveBytes, text) != Vorn::Util::CappedRead::Read) return "";
    return text;
}

std::optional<std::filesystem::path> ShotPath(const std::string& shotsFolder, const std::string& path) {
    namespace fs = std::filesystem;
    if (shotsFolder.empty() || path.size() < 5 || path.compare(path.size() - 4, 4, ".ppm") != 0) return std::nullopt;
    if (path.find('\0') != std::string::npos) return std::nullopt;
    std::error_code ec;
    const fs::path folder = fs::absolute(fs::path(shotsFolder), ec).lexically_normal();
    if (ec) return std::nullopt;
    fs::path wanted(path);
    if (wanted.is_relative()) wanted = folder / wanted;
    wanted = wanted.lexically_normal();
    // Inside the folder: the relative path from it neither climbs out nor is empty.
    const fs::path inside = wanted.lexically_relative(folder);
    if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
    // Nor may a linked folder or file inside lead the picture out of it.
    std::string refusal;
    if (Vorn::Scripts::FileInFolder(folder, inside.string(), refusal).empty()) return std::nullopt;
    return wanted;
}

void Session::RequestCapture(const std::string& path) {
    const std::optional<std::filesystem::path> shot = ShotPath(Option("ferrant.shots"), path);
    if (!shot) {
        std::fprintf(stderr, "FERRANT capture refused: %s (only .ppm files inside ferrant.shots)\n", path.c_str());
        std::fflush(stderr);
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(shot->parent_path(), ec);
    screenshotRequest = shot->string();
}

}  // namespace Ferrant
