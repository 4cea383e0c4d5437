// The store shot writer on tiny shots: the PPM file, its provenance row, the filter and a file
// that cannot be written.
#include <imgui.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Games/Tamsek/Capture/StoreCapture.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Capture/CaptureInterface.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;
namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;

// The bytes are numbered so that a swap shows: the bottom row, 1 to 6, arrives first and has to
// come out last, after 7 to 12.
TEST(StorePpm, RowsTopFirstFromABottomUpReadBack) {
    Vorn::Testing::TempDir dir("tamsek-ppm");
    // Two rows of two pixels as OpenGL reads them: the bottom row first.
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(WritePpm((dir / "a.ppm").string(), 2, 2, rgb));
    EXPECT_EQ(ReadBytes(dir / "a.ppm"), std::string("P6\n2 2\n255\n") + std::string("\x07\x08\x09\x0a\x0b\x0c\x01\x02\x03\x04\x05\x06", 12));
    // The parent folder does not exist, so the file cannot be opened, and that is reported as
    // false rather than thrown.
    EXPECT_FALSE(WritePpm((dir / "missing" / "b.ppm").string(), 2, 2, rgb));
    // Three by two pixels need 18 bytes and the buffer holds 12.
    EXPECT_FALSE(WritePpm((dir / "c.ppm").string(), 3, 2, rgb));  // too few pixels
}

class StoreShots : public TamsekTest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A skip inside the base SetUp returns here as usual, so it has to be asked for; without
        // this the interface and the shift would be set up for a skipped test.
        if (IsSkipped()) return;
        ui.emplace(1.0f / 60.0f);
        session = Playing("shifts/b01.lua");
    }
    // The session goes first, while the interface it was made under still exists. After a skipped
    // SetUp there is no interface and nothing to drop.
    void TearDown() override {
        if (ui) {
            session.reset();
            ui.reset();
        }
        SessionTest::TearDown();
    }
    std::optional<CaptureInterface> ui;
    Vorn::Testing::TempDir out{"tamsek-store"};
    std::unique_ptr<Session> session;
};

TEST_F(StoreShots, ShotFileProvenanceFilterAndAFailedWrite) {
    {
        // The capture lives in its own scope so that its provenance stream is flushed and closed
        // before the file is read below.
        StoreCapture capture(*session, nullptr, out.Path().string(), "tiny");
        HandsOnCapture::AdvanceTour(*session, 30);
        capture.WriteShot("tiny-hud", true, 64, 36);
        capture.WriteShot("skipped", false, 64, 36);
        capture.WriteShot("tiny-bare", false, 48, 32);
        // The folder is removed and then made the target, so opening the shot fails while the
        // provenance stream stays with the first folder.
        fs::remove_all(out / "gone");
        capture.folder = (out / "gone").string();
        std::string message;
        try {
            capture.WriteShot("tiny-lost", true, 64, 36);
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "Store capture could not write " + (out / "gone" / "tiny-lost.ppm").string());
    }
    // The header is 3 + 6 + 4 = 13 bytes and the pixels are 64 * 36 * 3 = 6912, so the file has
    // 6925.
    EXPECT_EQ(fs::file_size(out / "tiny-hud.ppm"), 13u + 64u * 36u * 3u);  // "P6\n64 36\n255\n" and the pixels
    EXPECT_EQ(ReadBytes(out / "tiny-bare.ppm").substr(0, 12), "P6\n48 32\n255");
    EXPECT_FALSE(fs::exists(out / "skipped.ppm"));
    // Writing a shot does not advance the simulation, so the tick read here fits both rows.
    const std::string tick = std::to_string(session->sim->tick);
    // Neither the filtered shot nor the one whose write failed may leave a row.
    EXPECT_EQ(ReadBytes(out / "provenance.tsv"),
              "file\tshift\tplayers\ttick\tserved\torders\thud\n"
              "tiny-hud\tb01\t1\t" + tick + "\t0\t" + std::to_string(session->sim->WaitingCount()) + "\t1\n"
              "tiny-bare\tb01\t1\t" + tick + "\t0\t" + std::to_string(session->sim->WaitingCount()) + "\t0\n");
}

namespace {

// Takes the text before the first tab of each row after the header. Every row has to end in a
// newline, because the next one is looked for just past it.
std::vector<std::string> ShotNames(const std::string& provenance) {
    std::vector<std::string> names;
    size_t at = provenance.find('\n') + 1;
    while (at < provenance.size()) {
        const size_t end = provenance.find('\n', at);
        names.push_back(provenance.substr(at, provenance.find('\t', at) - at));
        at = end + 1;
    }
    return names;
}

}  // namespace

TEST_F(StoreShots, EveryShotInOrderWithItsGesturesChecked) {
    {
        StoreCapture capture(*session, nullptr, out.Path().string(), "");
        capture.sizeScale = 0.25f;  // big enough for the interface to lay out its buttons
        capture.StoreShots();
        capture.HandsOnShots("");
    }
    // This is the order of staging, not of the numbers: 08 and the key art come before 05.
    const std::vector<std::string> expected = {
        "01-first-tea", "02-service-window", "03-breakfast-for-two", "04-four-chefs", "08-arabic-kitchen",
        "keyart-kitchen", "05-preparing-ful", "06-koshary", "07-patio", "qa-hands-on-lobby",
        "qa-hands-on-lobby-arabic", "qa-hands-on-discovery", "qa-hands-on-discovery-arabic", "qa-hands-on-badges",
        "qa-hands-on-get-ready", "qa-hands-on-two-chefs", "qa-hands-on-arabic", "qa-hands-on-cut-feedback",
        "qa-hands-on-stir-feedback", "qa-pixel-online-ful", "qa-pixel-online-ful-arabic", "qa-pixel-local-four-slots",
        "qa-hands-on-full-bonus", "qa-hands-on-full-bonus-arabic", "qa-hands-on-room", "qa-hands-lesson-ingredients",
        "qa-hands-lesson-ingredients-arabic", "qa-hands-lesson-load", "qa-hands-lesson-start", "qa-hands-lesson-hold",
        "qa-hands-lesson-input", "qa-hands-lesson-input-arabic", "qa-hands-lesson-complete",
        "qa-hands-lesson-complete-arabic", "qa-pixel-sauce-pad", "qa-pixel-sauce-arabic", "qa-pixel-pause",
        "qa-pixel-leave-hover", "qa-pixel-leave-press", "qa-pixel-leave-release", "qa-pixel-return-to-kitchen"};
    const std::string provenance = ReadBytes(out / "provenance.tsv");
    EXPECT_EQ(ShotNames(provenance), expected);
    for (const std::string& name : expected) EXPECT_TRUE(fs::exists(out / (name + ".ppm"))) << name;
    // The leading newline and the tabs pin whole fields, here shift b03 with four players.
    EXPECT_NE(provenance.find("\nkeyart-kitchen\tb03\t4\t"), std::string::npos);
    EXPECT_NE(provenance.find("\n07-patio\tq03\t2\t"), std::string::npos);
    // The Arabic shots change the global language and have to put it back.
    EXPECT_EQ(UI::Language, 0);
}

TEST_F(StoreShots, SaladMotionFramesComeFromThreeScoredKeyPresses) {
    {
        StoreCapture capture(*session, nullptr, out.Path().string(), "motion-");
        capture.sizeScale = 0.03f;
        capture.HandsOnShots("salad");
    }
    const std::vector<std::string> names = ShotNames(ReadBytes(out / "provenance.tsv"));
    // The frames count from 0, so 171 of them end at 0170.
    ASSERT_EQ(names.size(), 171u);
    EXPECT_EQ(names.front(), "motion-salad_board-0000");
    EXPECT_EQ(names.back(), "motion-salad_board-0170");
    // The motion run writes its own frames and none of the review shots.
    EXPECT_FALSE(fs::exists(out / "qa-hands-on-lobby.ppm"));
    EXPECT_FALSE(fs::exists(out / "qa-hands-on-discovery.ppm"));
}

// A missing station has to throw rather than give an index, so that no shot is taken of a
// half-staged kitchen.
TEST_F(StoreShots, AShiftWithoutTheStationStopsTheRun) {
    std::string message;
    try {
        HandsOnCapture::LoadStation(*session, "pot_sauce", 0);  // b01 has none
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Missing Hands-On capture station");
}
