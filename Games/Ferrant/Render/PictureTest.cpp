// Pictures: decoding with ink boxes, the loader's order and hand-over, the upload budget, the
// Art list and the messages.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Render/Renderer.h"

using Ferrant::Renderer;

namespace {

// Drives the renderer's picture code in a small GL context, with a temporary folder as its asset
// root. The fixture writes little PNG files under Art or puts ready pictures straight into the
// renderer's decoded map, and the tests then read its queue, maps and load statistics directly.
// Tests that start the loader thread poll under loaderMutex until it is done, and one test plays
// the loader with a thread of its own. The last part builds large PNG data by hand to exercise the
// size limit.
class FerrantPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(16, 16);
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        renderer = std::make_unique<Renderer>();
        renderer->LoadShaders(Vorn::Testing::SourceDir() / "Games/Ferrant");
        // LoadShaders has just set root to the game folder, so this must come after it. From here
        // on pictures are looked up in the temporary folder.
        renderer->root = dir.Path();
        std::filesystem::create_directories(dir / "Art");
    }
    // The destructor joins the loader and deletes GL objects, so the renderer has to go while the
    // context and the folder still exist. After a skipped SetUp the pointer is null and the reset
    // does nothing.
    void TearDown() override { renderer.reset(); }

    // An RGBA picture, clear but for the given opaque pixels.
    void Png(const std::string& file, int w, int h, std::vector<std::pair<int, int>> opaque = {}) {
        std::vector<uint8_t> px(size_t(w) * h * 4, 0);
        for (auto [x, y] : opaque) {
            // Rows follow each other at four bytes a pixel: (3, 5) in a picture 8 wide starts at
            // byte (5 * 8 + 3) * 4 = 172.
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = 200;
            p[3] = 255;
        }
        ASSERT_NE(stbi_write_png((dir / "Art" / file).c_str(), w, h, 4, px.data(), w * 4), 0);
    }
    // Gives an opaque picture without a file or the decoder, so the ink box is the whole picture.
    static Renderer::DecodedPicture Blank(int w, int h) {
        Renderer::DecodedPicture d;
        d.width = w;
        d.height = h;
        d.pixels.assign(size_t(w) * h * 4, 255);
        d.x1 = w;
        d.y1 = h;
        return d;
    }
    // Gives up after about 2.5 seconds (500 x 5 ms) without failing, so the caller's own
    // expectations must catch a loader that did not finish. loaderDone counts successes; a picture
    // that cannot be decoded would make this run its full time.
    void WaitForLoader(size_t count) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> lock(renderer->loaderMutex);
                if (renderer->loaderDone.size() >= count) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    Vorn::Testing::TempDir dir{"ferrant-pictures"};
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_F(FerrantPictures, InkBoxHoldsTheOpaquePixelsOrTheWholePicture) {
    stbi_set_flip_vertically_on_load(1);  // as the engine's textures leave it
    Png("clear.png", 8, 6);
    // In a picture 9 high, a flipped decode would move row 5 to 9 - 1 - 5 = 3, so the y0 of 5
    // expected below also shows that the flip was off.
    Png("dot.png", 8, 9, {{3, 5}});
    const Renderer::DecodedPicture clear = Renderer::DecodePicture(dir / "Art/clear.png");
    EXPECT_EQ((std::vector<int>{clear.x0, clear.y0, clear.x1, clear.y1}), (std::vector<int>{0, 0, 8, 6}));
    const Renderer::Picture& dot = renderer->LoadPicture("dot");
    EXPECT_EQ((std::vector<int>{dot.width, dot.height, dot.x0, dot.y0, dot.x1, dot.y1}),
              (std::vector<int>{8, 9, 3, 5, 4, 6}));
    EXPECT_NE(dot.texture, 0u);
    // The star marks a picture decoded inside LoadPicture rather than taken from the loader.
    EXPECT_EQ(renderer->pictureStats.names, "dot*");
    // The first row of the file is the top of the picture.
    const Renderer::DecodedPicture raw = Renderer::DecodePicture(dir / "Art/dot.png");
    EXPECT_EQ(raw.pixels[(5 * 8 + 3) * 4 + 3], 255);
}

TEST_F(FerrantPictures, UrgentNamesGoAheadOfThoseWaiting) {
    for (const char* n : {"x", "y", "z"}) Png(std::string(n) + ".png", 4, 4);
    renderer->queue.push_back("z");  // waiting before the loader starts
    // The second x and the waiting z are duplicates and "bad name" has a space, so x and y are
    // kept and go in front of z in the order given. The loader thread starts in this call, so it
    // cannot have taken z earlier.
    renderer->QueuePictures({"x", "y", "x", "bad name", "z"}, true);
    WaitForLoader(3);
    std::lock_guard<std::mutex> lock(renderer->loaderMutex);
    EXPECT_EQ(renderer->loaderDone, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(renderer->decoded.size(), 3u);
}

TEST_F(FerrantPictures, LoadWaitsForThePictureTheLoaderIsDecoding) {
    Png("slow.png", 4, 4, {{1, 1}});
    {
        std::lock_guard<std::mutex> lock(renderer->loaderMutex);
        // LoadPicture blocks for as long as this equals the name it was asked for.
        renderer->loading = "slow";
    }
    // Stands in for the loader: finishes the picture a little later.
    Renderer::DecodedPicture finished = Renderer::DecodePicture(dir / "Art/slow.png");
    std::thread loader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        Renderer::DecodedPicture d = std::move(finished);
        // The picture is stored and loading cleared within one lock hold, as LoaderMain does it. A
        // woken LoadPicture then finds the picture and does not decode it again.
        std::lock_guard<std::mutex> lock(renderer->loaderMutex);
        renderer->decoded["slow"] = std::move(d);
        renderer->loading.clear();
        renderer->pictureDone.notify_all();
    });
    const Renderer::Picture& p = renderer->LoadPicture("slow");
    loader.join();
    EXPECT_EQ(p.x0, 1);
    EXPECT_EQ(renderer->pictureStats.count, 1);
    EXPECT_EQ(renderer->pictureStats.names, "slow");
    EXPECT_TRUE(renderer->decoded.empty());
}

TEST_F(FerrantPictures, UploadsTakeAtLeastOnePictureAndStopPast4MiB) {
    renderer->decoded["b"] = Blank(2, 2);
    renderer->decoded["a"] = Blank(2, 2);
    // A budget of 0 ms is already spent when it is checked, but the check comes after the upload,
    // so one picture still goes up.
    renderer->UploadReadyPictures(0);
    EXPECT_EQ(renderer->pictures.count("a"), 1u);  // the smallest name first
    EXPECT_EQ(renderer->decoded.size(), 1u);
    // If b stayed, it would be uploaded as well and the count of pictures below would be 6.
    renderer->decoded.clear();

    for (int i = 0; i < 6; ++i) renderer->decoded["p" + std::to_string(i)] = Blank(512, 512);  // 1 MiB each
    // The fourth picture brings the sum to 4 * 1048576 = 4194304 bytes, one above the cap, and the
    // loop stops with p4 and p5 left. The time budget is 100 seconds, so it plays no part.
    renderer->UploadReadyPictures(100000);
    EXPECT_EQ(renderer->pictures.size(), 1u + 4u);
    EXPECT_EQ(renderer->decoded.size(), 2u);
}

TEST_F(FerrantPictures, NamesAreListedOnceInByteOrderAndMissingOnesAreRemembered) {
    for (const char* f : {"car.png", "car_red.png", "Car.png", "bus.PNG", "a b.png", "bike.png"}) Png(f, 1, 1);
    Vorn::Testing::WriteBytes(dir / "Art/car.txt", "x");
    EXPECT_EQ(renderer->ListPictures("car"), (std::vector<std::string>{"car", "car_red"}));
    // bus.PNG fails the exact suffix, "a b" fails the name check and car.txt is no picture.
    // Capitals have lower byte values than small letters, so Car comes before bike.
    EXPECT_EQ(renderer->ListPictures(""), (std::vector<std::string>{"Car", "bike", "car", "car_red"}));
    Png("cart.png", 1, 1);  // the list is not refreshed
    EXPECT_EQ(renderer->ListPictures("car").size(), 2u);

    EXPECT_FALSE(renderer->HasPicture("later"));
    Png("later.png", 1, 1);
    // The first query put the name in missing, which is consulted before the disk.
    EXPECT_FALSE(renderer->HasPicture("later"));
    EXPECT_TRUE(renderer->HasPicture("bike"));
    EXPECT_FALSE(renderer->HasPicture("a b"));
    renderer->QueuePictures({"later"}, false);  // a missing name is not queued
    // Nothing was kept, so no loader thread was started and the queue can be read without the
    // lock.
    EXPECT_TRUE(renderer->queue.empty());
}

TEST_F(FerrantPictures, BadNamesAndBadFilesGiveTheirMessages) {
    auto message = [&](const std::string& name) {
        try {
            renderer->LoadPicture(name);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message("a b"), "'a b' is not a picture name (letters, digits, _ and -)");
    // 64 characters is one over the limit. The 63 used next pass the name check and fail at
    // reading the file instead.
    EXPECT_EQ(message(std::string(64, 'q')),
              "'" + std::string(64, 'q') + "' is not a picture name (letters, digits, _ and -)");
    const std::string long63(63, 'q');
    // rfind with position 0 tests how the message starts, which leaves the reason in brackets
    // open.
    EXPECT_EQ(message(long63).rfind("cannot load the picture " + (dir / "Art" / (long63 + ".png")).generic_string() +
                                        " (",
                                    0),
              0u);
    Vorn::Testing::WriteBytes(dir / "Art/broken.png", "not a png at all");
    // The loader drops what it cannot decode; the load on the main thread reports it.
    renderer->QueuePictures({"broken"}, false);
    // loaderDone records successes, so WaitForLoader cannot serve here. The loader pops a name and
    // sets loading within one lock hold, so finding both empty means the name has been dealt with.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> lock(renderer->loaderMutex);
            if (renderer->queue.empty() && renderer->loading.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(renderer->decoded.empty());
    const std::string broken = message("broken");
    EXPECT_EQ(broken.rfind("cannot load the picture ", 0), 0u) << broken;
    EXPECT_EQ(broken.back(), ')');
    EXPECT_GT(broken.find(" ("), 0u);
}

namespace {

// A real PNG (zlib's deflate, zlib's CRC) of w x h grey pixels, all black: a few hundred
// kilobytes that inflate to w * h bytes.
std::string BlackPng(uint32_t w, uint32_t h) {
    // PNG stores integers with the high byte first: 4096 becomes the bytes 0, 0, 16, 0.
    auto be = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const char* type, const std::string& data) {
        // The length counts the data alone while the CRC covers type and data, hence the joined
        // body.
        std::string body = std::string(type, 4) + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        return be(uint32_t(data.size())) + body + be(uint32_t(crc));
    };
    std::string ihdr = be(w) + be(h) + std::string{8, 0, 0, 0, 0};  // 8-bit grey
    z_stream z{};
    // EXPECT, since ASSERT needs a function that returns void.
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::string idat, row(size_t(w) + 1, '\0');  // filter byte 0, then the row
    std::vector<unsigned char> out(1 << 16);
    // Runs h + 1 rounds: one for each row, then one without input that makes deflate write out
    // what it still holds and end the stream.
    for (uint32_t y = 0; y <= h; ++y) {
        const bool last = y == h;
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer may mean that deflate has more to give, so it is called again until
        // it leaves room.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

}  // namespace

// A small file that inflates past the engine's pixel cap (16000 x 16000 here, 1 GB of pixels as
// the four channels the decode asks for) is refused before it is decoded; one at the cap's side
// still decodes.
TEST_F(FerrantPictures, APictureBeyondThePixelCapIsRefusedBeforeItIsDecoded) {
    const std::string huge = BlackPng(16000, 16000);
    // The decoded pixels would take 16000 * 16000 * 4 = 1024000000 bytes, so the size of the file
    // gives no hint of the cost.
    ASSERT_LT(huge.size(), size_t(1) << 20);
    Vorn::Testing::WriteBytes(dir / "Art/huge.png", huge);
    const Renderer::DecodedPicture refused = Renderer::DecodePicture(dir / "Art/huge.png");
    EXPECT_EQ(refused.error, "picture of 16000x16000 is larger than 8192x8192 pixels");
    EXPECT_TRUE(refused.pixels.empty());

    Vorn::Testing::WriteBytes(dir / "Art/wide.png", BlackPng(4096, 64));
    const Renderer::DecodedPicture wide = Renderer::DecodePicture(dir / "Art/wide.png");
    EXPECT_EQ(wide.error, "");
    EXPECT_EQ(wide.width, 4096);
    EXPECT_EQ(wide.height, 64);
}
