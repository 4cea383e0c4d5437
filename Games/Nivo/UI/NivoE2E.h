#pragma once
// Hidden `vorn --game nivo` runs for the end-to-end tests of the UI kit, the screens and the
// session: the null audio device, a private app-data folder, and the trace's last line and the
// screenshot read back.
#include <string>
#include <vector>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

namespace NivoE2E {

// The text's last line without its newline, or "" when there is none.
inline std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = text.rfind('\n', end);
    const size_t from = begin == std::string::npos ? 0 : begin + 1;
    return text.substr(from, end + 1 - from);
}

inline Vorn::Testing::ProcessOptions Quiet(const Vorn::Testing::TempDir& dir) {
    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    return options;
}

struct Shown {
    Vorn::Testing::ProcessResult run;
    std::string last;  // the trace's last line
    Vorn::Testing::Screenshot shot;
    // The ids of the last line's buttons, in order.
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        const std::string key = "{\"id\":\"";
        // The button list ends where the HUD's boxes (which carry ids too) begin.
        const size_t end = last.find(",\"hud\":[");
        for (size_t at = last.find("\"buttons\":["); at != std::string::npos && (at = last.find(key, at)) < end;) {
            at += key.size();
            ids.push_back(last.substr(at, last.find('"', at) - at));
        }
        return ids;
    }
};

// A run at `size` ("WxH") for `frames` frames with `settings` as its settings file, each of
// `gameArgs` as a --game-arg, and the safe-area insets when given.
inline Shown Show(const std::string& size, int frames, const std::vector<std::string>& gameArgs,
                  const std::string& settings = "reduced_effects=1\n", const std::string& insets = "") {
    const Vorn::Testing::TempDir dir("nivo-screens-e2e");
    Vorn::Testing::WriteBytes(dir / "st.ini", settings);
    Vorn::Testing::ProcessOptions options = Quiet(dir);
    if (!insets.empty()) options.env["VORN_SAFE_AREA_INSETS"] = insets;
    std::vector<std::string> args{"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                  "--frames", std::to_string(frames), "--window-size", size, "--settings-file",
                                  (dir / "st.ini").string(), "--save-file", (dir / "s.ini").string(), "--game-arg",
                                  "nivo.trace=" + (dir / "t.jsonl").string(), "--screenshot", (dir / "p.ppm").string()};
    for (const std::string& a : gameArgs) {
        args.push_back("--game-arg");
        args.push_back(a);
    }
    Shown s;
    s.run = Vorn::Testing::RunVorn(args, options);
    s.last = LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    s.shot = Vorn::Testing::ReadScreenshot(dir / "p.ppm");
    return s;
}

}  // namespace NivoE2E
