#include "Engine/App/InterfaceLayout.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Vorn::App::Layout {

namespace {

struct State {
    std::filesystem::path file;
    std::string written;  // what the file holds as far as this run knows
    bool held = false;    // the file holds `written` (read or written by this run)
    bool failing = false;
};

State& Current() {
    static State state;
    return state;
}

void Write(State& s) {
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    std::string layout(text ? text : "", text ? size : 0);
    if (s.held && layout == s.written) return;
    // The library writes more than it reads (every window gets each of its fields), so a layout
    // read from near the cap can come back over it: never written then, the last one is kept.
    std::string error;
    const bool written = Util::WriteCappedFileAtomic(s.file, layout, kMaxLayoutBytes, &error);
    // Said once a failing stretch; the run goes on with the layout in memory.
    if (!written && !s.failing)
        std::fprintf(stderr, "Interface: window layout not saved to %s: %s\n", s.file.string().c_str(), error.c_str());
    s.failing = !written;
    if (written) s.written = std::move(layout);
    s.held = written;
}

}  // namespace

void Load(const std::filesystem::path& file) {
    State& s = Current();
    s = State{};
    s.file = file;
    ImGui::GetIO().IniFilename = nullptr;
    if (file.empty()) return;
    std::string text;
    const Util::CappedRead read = Util::ReadWholeFileCapped(file, kMaxLayoutBytes, text);
    if (read == Util::CappedRead::Read) {
        ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
        s.written = std::move(text);
        s.held = true;
        return;
    }
    // A huge file or a pipe is the program's to move aside; anything else there stays as it is.
    std::error_code ec;
    if (read == Util::CappedRead::TooLarge || std::filesystem::is_fifo(file, ec))
        Util::ReportDamagedSave(file, nullptr, "Interface", "window layout",
                                read == Util::CappedRead::TooLarge
                                    ? "larger than " + std::to_string(kMaxLayoutBytes) + " bytes"
                                    : "not a regular file");
}

void SaveWhenWanted() {
    ImGuiIO& io = ImGui::GetIO();
    if (!io.WantSaveIniSettings) return;
    io.WantSaveIniSettings = false;
    if (!Current().file.empty()) Write(Current());
}

void SaveAtEnd() {
    if (!Current().file.empty() && ImGui::GetCurrentContext()) Write(Current());
}

}  // namespace Vorn::App::Layout
