// Through the built vorn: medal pictures by kind, and the board screen asking a local board
// service for the week's ranks of the save's player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using NivoE2E::Quiet;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

using Ppm = Vorn::Testing::Screenshot;

Ppm ReadPpm(const fs::path& path) { return Vorn::Testing::ReadScreenshot(path); }

bool Near(uint32_t a, uint32_t b, int tol = 3) { return Vorn::Testing::NearRgb(a, b, tol); }

TEST(MetaE2E, MedalsByKind) {
    struct Case {
        const char* medal;
        uint32_t face, ring;
    } cases[] = {
        {"chapter:3", 0xDEA74B, 0x9C6E22},
        {"board:1", 0x9EADB2, 0x66767C},
        {"x:99", 0xD9643A, 0x8E3A20},
    };
    for (const Case& c : cases) {
        TempDir dir("nivo-medal-kind");
        const fs::path shot = dir / "m.ppm";
        const ProcessResult r = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                         "--window-size", "1280x720", "--frames", "3", "--save-file", (dir / "s.ini").string(),
                                         "--game-arg", "nivo.dpr=1", "--game-arg", std::string("nivo.medal=") + c.medal,
                                         "--screenshot", shot.string()},
                                        Quiet(dir));
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const Ppm p = ReadPpm(shot);
        ASSERT_EQ(p.width, 1280);
        EXPECT_TRUE(Near(p.At(5, 5), 0x9FC2DE)) << c.medal << std::hex << " " << p.At(5, 5);
        EXPECT_TRUE(Near(p.At(790, 317), c.face)) << c.medal << std::hex << " " << p.At(790, 317);
        EXPECT_TRUE(Near(p.At(840, 317), c.ring)) << c.medal << std::hex << " " << p.At(840, 317);
        // A wide view: the radius is 0.3 H (216), so the ring ends between 852 and 860.
        EXPECT_TRUE(Near(p.At(852, 317), c.ring)) << c.medal << std::hex << " " << p.At(852, 317);
        EXPECT_FALSE(Near(p.At(862, 317), c.ring, 24)) << c.medal << std::hex << " " << p.At(862, 317);
        // Beyond 0.47 H of the view's centre only the backdrop shows: no dot lies out there.
        int brighter = 0;
        for (int y = 0; y < 720; y += 2)
            for (int x = 0; x < 1280; x += 2) {
                if (std::hypot(x + 0.5 - 640, y + 0.5 - 360) < 0.47 * 720 + 2) continue;
                const double t = std::min(std::hypot(x + 0.5 - 640, y + 0.5 - 0.42 * 720) / 540, 1.0);
                const double green = 0xF2 + (0xC2 - 0xF2) * t;  // the backdrop's green from E8F2F9 to 9FC2DE
                brighter += int((p.At(x, y) >> 8) & 255) > green + 8;
            }
        EXPECT_EQ(brighter, 0) << c.medal;
    }
}

TEST(MetaE2E, TheBoardAsksForTheWeekOfTheSavesPlayer) {
    TempDir dir("nivo-board-e2e");
    const fs::path server = dir / "board.py";
    Vorn::Testing::WriteBytes(server, R"(import sys
from http.server import BaseHTTPRequestHandler, HTTPServer
class H(BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def answer(self):
        print(self.command + " " + self.path, flush=True)
        body = b'{"rank":2,"ends":1900000000,"rows":[[1,"Ice Fox",12,5],[2,"Quiet Owl",9,4]]}'
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self): self.answer()
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        self.answer()
s = HTTPServer(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)");
    Vorn::Testing::ChildProcess child({"python3", server.string()});
    const std::string port = child.ReadLine();
    ASSERT_FALSE(port.empty());
    const std::string id = "00112233445566778899aabbccddeeff";
    const fs::path save = dir / "s.ini";
    Vorn::Testing::WriteBytes(save, "player_id=" + id + "\n");
    const fs::path shot = dir / "b.ppm";
    const ProcessResult r = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                     "--window-size", "1280x720", "--frames", "90", "--save-file", save.string(),
                                     "--game-arg", "nivo.dpr=1", "--game-arg", "nivo.screen=board", "--game-arg",
                                     "nivo.board-url=http://127.0.0.1:" + port + "/api/hollowmere/board", "--screenshot",
                                     shot.string()},
                                    Quiet(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string line = child.ReadLine(5000);
    EXPECT_EQ(line, "GET /api/hollowmere/board?scope=week&player=" + id);
    child.Stop();
    // The player's own row (rank 2 of the reply) is picked out.
    const Ppm p = ReadPpm(shot);
    ASSERT_EQ(p.width, 1280);
    int own = 0;
    for (int y = 100; y < 300; ++y) own += Near(p.At(700, y), 0xFFF2D6, 2);
    EXPECT_GT(own, 8);
}

TEST(MetaE2E, TheTrophiesScreenIsDrawn) {
    TempDir dir("nivo-trophies-e2e");
    const fs::path shot = dir / "t.ppm";
    // Motion off: the scrolled layer is opaque from the first frame.
    Vorn::Testing::WriteBytes(dir / "st.ini", "reduced_effects=1\n");
    const ProcessResult r = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                     "--window-size", "1280x720", "--frames", "5", "--save-file", (dir / "s.ini").string(),
                                     "--settings-file", (dir / "st.ini").string(),
                                     "--game-arg", "nivo.dpr=1", "--game-arg", "nivo.screen=trophies", "--screenshot",
                                     shot.string()},
                                    Quiet(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Ppm p = ReadPpm(shot);
    ASSERT_EQ(p.width, 1280);
    // The header panel spans the content (150 to 1130) from 74 to 158, under the top bar.
    EXPECT_TRUE(Near(p.At(700, 140), 0xFFFCF0)) << std::hex << p.At(700, 140);
    // The frame's top bar: the back button's paper face at the left, over the shaded veil.
    EXPECT_TRUE(Near(p.At(100, 38), 0xFFFCF0)) << std::hex << p.At(100, 38);
    EXPECT_FALSE(Near(p.At(640, 20), 0xFAF5E6, 40)) << std::hex << p.At(640, 20);
    // The scrolled cards stop at the view's bottom (706): a card cut there shows paper only above.
    EXPECT_TRUE(Near(p.At(400, 700), 0xFFFCF0)) << std::hex << p.At(400, 700);
    EXPECT_FALSE(Near(p.At(400, 712), 0xFFFCF0, 40)) << std::hex << p.At(400, 712);
    // The scroll bar's thumb at the top of its track, 4 right of the view, lighter than beside it.
    const auto green = [&](int x, int y) { return int(p.At(x, y) >> 8 & 0xFF); };
    EXPECT_GT(green(1136, 100), green(1145, 100) + 40);
    // Lower down the track shows no thumb: no lighter than beside it, whatever camp lies behind.
    EXPECT_LT(green(1136, 600) - green(1145, 600), 40);
}

}  // namespace
