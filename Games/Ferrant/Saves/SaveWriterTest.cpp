// The background save writer: what reaches the disk, when, and what a failure prints.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Saves/SaveWriter.h"

namespace fs = std::filesystem;
using Ferrant::SaveWriter;

namespace {

// A write that records its text and holds the first one until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    // The worker sets `entered` and the test sets `open`, both under `m`. Neither is set back, so
    // only the first write is held and later ones pass straight through.
    bool entered = false, open = false;
    std::vector<std::string> written;

    // The returned function keeps a pointer to this Gate, so the Gate must outlive the writer that
    // calls it. The tests declare it first for that reason.
    SaveWriter::WriteFn Fn() {
        return [this](const fs::path&, const std::string& text) {
            std::unique_lock<std::mutex> hold(m);
            entered = true;
            cv.notify_all();
            // Waiting gives up `m`, which lets Open take it. The predicate also covers an Open
            // that came before this wait.
            cv.wait(hold, [this] { return open; });
            written.push_back(text);
            return true;
        };
    }
    // Once this returns, the worker has already taken its first text, so a later Submit can no
    // longer replace that one.
    void WaitEntered() {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [this] { return entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(m);
        open = true;
        cv.notify_all();
    }
};

// The result of ReadFile is dropped, so a failed read shows up only in the comparison the caller
// makes.
std::string Read(const fs::path& path) {
    std::string text;
    Vorn::Package::ReadFile(path, text);
    return text;
}

}  // namespace

TEST(SaveWriter, TextsHandedOverDuringAWriteCollapseIntoTheNewest) {
    Gate gate;
    SaveWriter writer("unused.txt", gate.Fn());
    writer.Submit("first");
    // Without this wait "a" could replace "first" before the worker picked it up, and the expected
    // list would depend on timing.
    gate.WaitEntered();
    writer.Submit("a");
    writer.Submit("b");
    writer.Submit("c");
    gate.Open();
    writer.WaitIdle();
    // While "first" is held, "b" replaces "a" and "c" replaces "b", which leaves two writes.
    // Reading the list without its mutex is fine here because no write runs after WaitIdle.
    EXPECT_EQ(gate.written, (std::vector<std::string>{"first", "c"}));
    EXPECT_EQ(writer.Writes(), 2);
}

TEST(SaveWriter, WaitIdleReturnsWithTheTextOnDiskAndNoTemporaryLeft) {
    Vorn::Testing::TempDir dir("ferrant-save");
    // Nothing in the test creates "deep", so the default write has to make the folder as well.
    const fs::path path = dir / "deep" / "save.txt";
    SaveWriter writer(path);
    writer.Submit("runs=1\n");
    // Whether "runs=1" reaches the disk first depends on timing, so only the final content is
    // checked.
    writer.Submit("runs=2\n");
    writer.WaitIdle();
    EXPECT_EQ(Read(path), "runs=2\n");
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST(SaveWriter, DestroyingTheWriterStillWritesThePendingText) {
    Vorn::Testing::TempDir dir("ferrant-save");
    const fs::path path = dir / "save.txt";
    Gate gate;
    // Declared before the writer, so it still exists while the destructor lets the worker finish.
    std::vector<std::string> onDisk;
    {
        SaveWriter writer(path, [&](const fs::path& p, const std::string& text) {
            if (text == "held") return gate.Fn()(p, text);
            onDisk.push_back(text);
            return true;
        });
        writer.Submit("held");
        gate.WaitEntered();
        writer.Submit("last");
        // The gate must open before the scope ends, or the destructor would wait for a write that
        // cannot return.
        gate.Open();
    }
    EXPECT_EQ(onDisk, std::vector<std::string>{"last"});
}

TEST(SaveWriter, AnUnwritablePathIsReportedAndTheNextSubmissionTriesAgain) {
    Vorn::Testing::TempDir dir("ferrant-save");
    Vorn::Testing::WriteBytes(dir / "file", "x");
    const fs::path path = dir / "file" / "save.txt";  // a folder that is a file
    SaveWriter writer(path);
    testing::internal::CaptureStderr();
    writer.Submit("one");
    writer.WaitIdle();
    // The WaitIdle before this keeps the two texts from collapsing into one, so the count below is
    // exactly 2.
    writer.Submit("two");
    writer.WaitIdle();
    const std::string err = testing::internal::GetCapturedStderr();
    // Said once for the failing stretch, though both submissions were tried.
    EXPECT_EQ(err, "FERRANT: could not save to " + path.generic_string() + "\n");
    EXPECT_EQ(writer.Writes(), 2);
    // LastError holds the bare message, while the printed line adds the "FERRANT: " prefix and a
    // line end.
    EXPECT_EQ(writer.LastError(), "could not save to " + path.generic_string());
}

TEST(SaveWriter, PlantedLinksAreNeverWrittenThrough) {
    Vorn::Testing::TempDir dir("ferrant-save");
    const fs::path path = dir / "data" / "save.txt";
    Vorn::Testing::PlantedLinks links(path);
    {
        SaveWriter writer(path);
        writer.Submit("runs=3\n");
        writer.WaitIdle();
    }
    // The writer is gone by now, so no worker can touch the files during these checks.
    EXPECT_EQ(links.Damage(), "");
    EXPECT_EQ(Read(path), "runs=3\n");
}

TEST(SaveTextDamage, NamesTheDamageAndKeepsTheWholeLines) {
    // A last line without its line end is dropped even when it looks like key=value, since
    // "best.x=4" may be the start of a longer number. The explicit length 22 (7 + 10 + 5 bytes)
    // carries the text past its zero byte. C3 alone lacks its second byte, and ED A0 80 would
    // encode a surrogate, which UTF-8 forbids.
    struct Case {
        std::string text, damage, kept;
    } cases[] = {
        {"", "", ""},
        {"runs=1\nname=caf\xC3\xA9\n", "", "runs=1\nname=caf\xC3\xA9\n"},
        {"runs=1\nbest.x=4", "its last line is cut short", "runs=1\n"},
        {std::string("runs=1\nwal\0let=2\nok=3\n", 22), "it holds bytes that are not text", "runs=1\nok=3\n"},
        {"runs=1\nname=caf\xC3\n", "it holds bytes that are not text", "runs=1\n"},
        {"runs=1\n\xED\xA0\x80=1\n", "it holds bytes that are not text", "runs=1\n"},
        {"runs=1\nno equals\n=x\n", "a line is not key=value", "runs=1\n"},
    };
    for (const Case& c : cases) {
        // Starting from "stale" shows that `kept` is overwritten even when nothing is kept.
        std::string kept = "stale";
        EXPECT_EQ(Ferrant::SaveTextDamage(c.text, &kept), c.damage) << c.text;
        EXPECT_EQ(kept, c.kept) << c.text;
    }
}

TEST(SaveValueDamage, RefusesValuesTheScriptsCannotHoldOneByOne) {
    const std::set<std::string> routes = {"harbour", "market"};
    // Every line here is acceptable, the unknown newer_key included, so this text must come back
    // unchanged in each case.
    const std::string sound = "runs=3\ncrt=1\ncrt_mix=0.75\nsound=0\nbest.harbour=61.20\nnewer_key=anything\n";
    struct Case {
        std::string extra, damage;
    } cases[] = {
        {"", ""},
        {"crt=7\n", "crt=7 is outside what the game allows"},
        {"fullscreen=yes\n", "fullscreen=yes is outside what the game allows"},
        {"crt_mix=1.5\n", "crt_mix=1.5 is outside what the game allows"},
        {"crt_mix=nan\n", "crt_mix=nan is outside what the game allows"},
        {"runs=-4\n", "runs=-4 is outside what the game allows"},
        {"runs=99999999999999\n", "runs=99999999999999 is outside what the game allows"},
        {"best.moon=12.00\n", "best.moon=12.00 is outside what the game allows"},
        {"best.market=-3\n", "best.market=-3 is outside what the game allows"},
    };
    for (const Case& c : cases) {
        std::string kept = "stale";
        // The extra line stands first, and removing it must leave exactly `sound`.
        // "best.moon=12.00" fails for its route alone, as the time is well formed.
        EXPECT_EQ(Ferrant::SaveValueDamage(c.extra + sound, routes, &kept), c.damage) << c.extra;
        EXPECT_EQ(kept, c.damage.empty() ? c.extra + sound : sound) << c.extra;
    }
}
