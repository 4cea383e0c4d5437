// Clip recording on a small frame: the encoder pipe gives H.264 of the planned length, the checks
// file gets its row, and a missing ffmpeg is a clear error.
#include <imgui.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>

#include "Games/Tamsek/Capture/TrailerCapture.h"
#include "Games/Tamsek/Capture/CaptureInterface.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;
namespace fs = std::filesystem;

namespace {

// The fixture records real clips into a temporary folder at a reduced frame size. The member `ui`
// doubles as the sign that setup ran to the end of its skip check.
class Recording : public TamsekTest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) return;
        ui.emplace(1.0f / 30.0f);
        // An inherited rehearsal variable would stop the run before rendering, and the tests would
        // find no .mp4.
        unsetenv("TAMSEK_TRAILER_REHEARSE");
        session = Make();
        session->tours.kind = 2;
        capture = std::make_unique<TrailerCapture>(*session, Window(), out.Path().string());
        // The size has to be set before RecordAll. 320x180 keeps the 16:9 shape of 1920x1080 with
        // 1/36 of its pixels.
        capture->width = 320;
        capture->height = 180;
    }
    void TearDown() override {
        if (ui) {
            // The capture holds a reference to the session, so it goes first, and the interface
            // goes last. A skipped test has none of the three, hence the test on `ui`.
            capture.reset();
            session.reset();
            ui.reset();
        }
        SessionTest::TearDown();
    }
    // The capture still has both streams open here, so they are flushed before the file is read
    // back; otherwise the last rows could be missing.
    std::string Lines(const std::string& file) {
        capture->events.flush();
        capture->checks.flush();
        return Vorn::Testing::ReadBytes(out / file);
    }

    std::optional<CaptureInterface> ui;
    Vorn::Testing::TempDir out{"tamsek-trailer"};
    std::unique_ptr<Session> session;
    std::unique_ptr<TrailerCapture> capture;
};

}  // namespace

TEST_F(Recording, CookingTakeBecomesAnH264Clip) {
    capture->onlyClips = {"salad"};
    capture->RecordAll();
    // 171 frames at 30 a second make a clip of 5.7 seconds.
    for (const auto& [clip, frames] : {std::pair<std::string, int>{"salad", 171}}) {
        const std::string mp4 = (out / (clip + ".mp4")).string();
        const auto probe = Vorn::Testing::RunProcess({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                                      "-show_entries", "stream=codec_name,width,height,r_frame_rate,nb_read_frames",
                                                      "-of", "csv=p=0", mp4});
        EXPECT_EQ(probe.exitCode, 0) << probe.err;
        EXPECT_EQ(probe.out, "h264,320,180,30/1," + std::to_string(frames) + "\n") << clip;
        EXPECT_TRUE(fs::exists(out / (clip + "-trace.tsv")));
        EXPECT_TRUE(fs::exists(out / (clip + ".log")));
    }
    const std::string checks = Lines("capture-checks.tsv");
    const std::string saladRow = "salad\t171\t0\t" + std::to_string(fs::file_size(out / "salad.mp4")) + "\tpassed\n";
    EXPECT_EQ(checks.rfind("clip\tframes\tdishes\tbytes\tstatus\n", 0), 0u);
    EXPECT_NE(checks.find(saladRow), std::string::npos) << checks;
    const std::string events = Lines("events.tsv");
    EXPECT_EQ(events.rfind("clip\tseconds\tsound\tevent\tchef\n", 0), 0u);
    EXPECT_EQ(events.find("\t19\t10\t"), std::string::npos);  // no guest logging in these clips
    const std::string trace = Vorn::Testing::ReadBytes(out / "salad-trace.tsv");
    EXPECT_EQ(trace.rfind("seconds\tchef\tbeat\tstation\tx\ty\tserved\tfeedback\tgoal_x\tgoal_y\tpath\ttarget\n", 0), 0u);
    // The simulation takes two steps a frame, so 171 frames are 342 steps. A row for every 15th
    // step, starting with step 0, gives (342 + 14) / 15 = 23 rows, and the header makes 24
    // newlines.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1 + (342 + 14) / 15);
}

TEST_F(Recording, MissingEncoderIsAClearError) {
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // With the temporary folder as the whole PATH, no ffmpeg can be found.
    setenv("PATH", out.Path().c_str(), 1);
    capture->onlyClips = {"chef-style"};
    // The text stays empty if nothing is thrown, so the comparison below fails in that case too.
    std::string message;
    try {
        capture->RecordAll();
    } catch (const std::exception& e) {
        message = e.what();
    }
    // PATH is put back after the catch, so that later tests in this process find ffmpeg and
    // ffprobe again.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(message, "Could not start capture encoder");
    EXPECT_FALSE(fs::exists(out / "chef-style.mp4"));
}

TEST_F(Recording, LoadingPreviewCountsItsWorkAndClears) {
    capture->onlyClips = {"made-with"};
    capture->RecordAll();
    const std::string timing = Vorn::Testing::ReadBytes(out / "loading-preview.ini");
    // 120 work units over the first 30 frames, and the one the screen's finish counts itself.
    EXPECT_NE(timing.find("ticks=121\n"), std::string::npos) << timing;
    // 84 frames are 2.8 seconds at 30 a second, and the 0 is the dish count.
    EXPECT_NE(Lines("capture-checks.tsv").find("made-with\t84\t0\t"), std::string::npos);
}
