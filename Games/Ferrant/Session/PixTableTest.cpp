// The pix table from Lua: shapes read back from their targets, numbers clamped before they turn
// into integers, pictures by name, and the frame set-up around the draw hook.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <chrono>

#include "Games/Ferrant/Session/FerrantTestSupport.h"

using Ferrant::Testing::FerrantTest;

namespace {

// The usual path through a test: StartDrawing writes the script and starts the session, Frame runs
// its draw hook once, and At reads the pixels back from a named target.
class FerrantPix : public FerrantTest {
protected:
    // A session whose draw hook runs the given Lua body.
    void StartDrawing(const std::string& body) {
        // The newline before the closing "end" keeps a body that finishes with a Lua comment from
        // swallowing it.
        Script("main.lua", "return { frame = function() end, ui = function() end, draw = function()\n" + body +
                               "\nend }");
        Start();
    }
    void Frame(int w = 64, int h = 64) {
        // Assigning straight over the old target would build the new one first and destroy the old
        // one afterwards, and that unbinding would hit the new target.
        screen.reset();  // the old one unbinds as it goes
        screen = std::make_unique<Ferrant::Testing::Target>(w, h);
        session->RenderWorld(w, h);
        // A failed ASSERT only leaves this helper; the test that called it goes on to its own
        // checks.
        ASSERT_TRUE(session->scriptError.empty()) << session->scriptError;
    }
    // A target's pixel as 0xRRGGBBAA, x and y from the top left.
    uint32_t At(const std::string& name, int x, int y) {
        const Ferrant::Renderer::Target* t = session->renderer.Find(name);
        // A marker for a missing target, unlike any colour these tests expect.
        if (!t) return 0xDEADBEEF;
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer());
        uint8_t p[4] = {};
        // GL counts rows from the bottom, so the row is flipped: y = 4 in a target 16 high reads
        // row 11.
        glReadPixels(x, t->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // Writes a picture of one colour, given as 0xRRGGBBAA like the values At returns. The highest
    // byte becomes the first one in the file's pixel, red.
    void Png(const std::string& name, int w, int h, uint32_t rgba) {
        std::filesystem::create_directories(dir / "Art");
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4)
            for (int c = 0; c < 4; ++c) px[i + c] = uint8_t(rgba >> (24 - 8 * c));
        ASSERT_NE(stbi_write_png((dir / "Art" / (name + ".png")).c_str(), w, h, 4, px.data(), w * 4), 0);
    }
    // Kept after Frame returns so that a test can still read what was presented.
    std::unique_ptr<Ferrant::Testing::Target> screen;
};

}  // namespace

// Checks the smallest shapes, where a rounding slip of one pixel would show.
TEST_F(FerrantPix, DiscsRingsAndLinesLandOnTheirPixels) {
    StartDrawing(R"(
      pix.target("t", 16, 16)
      pix.clear(0x000000)
      pix.disc(4, 4, 0, 0xff0000)     -- one pixel
      pix.disc(10, 4, -1, 0x00ff00)   -- nothing
      pix.ring(8, 11, 3, 0x0000ff)
      pix.line(12.5, 1.5, 12.5, 1.5, 0xffffff, 1, 1)
    )");
    Frame();
    EXPECT_EQ(At("t", 4, 4), 0xFF0000FFu);
    // Four neighbours of the one-pixel disc, then the centre of the disc with radius -1: all must
    // still be background.
    for (auto [x, y] : {std::pair{3, 4}, {5, 4}, {4, 3}, {4, 5}, {10, 4}}) EXPECT_EQ(At("t", x, y), 0x000000FFu);
    // The first four points lie 3 pixels from the centre (8, 11) along the axes. The last two are
    // the diagonal step (2, 2), mirrored.
    for (auto [x, y] : {std::pair{11, 11}, {5, 11}, {8, 8}, {8, 14}, {10, 13}, {6, 9}})
        EXPECT_EQ(At("t", x, y), 0x0000FFFFu) << x << "," << y;
    EXPECT_EQ(At("t", 8, 11), 0x000000FFu) << "a ring is hollow";
    EXPECT_EQ(At("t", 8, 12), 0x000000FFu);
    // The line starts and ends at the same point, the middle of pixel (12, 1), and still has to
    // mark it.
    EXPECT_EQ(At("t", 12, 1), 0xFFFFFFFFu);
}

TEST_F(FerrantPix, NumbersAreClampedBeforeTheyBecomeIntegers) {
    StartDrawing(R"(
      pix.detail(20)
      pix.target("huge", 1e300, 0 / 0)
      pix.detail(0.5)
      pix.target("a", 0, 5000)
      pix.target("t", 8, 8)
      pix.disc(4, 4, 1e9, 0xff0000)
      pix.ring(4, 4, 1e300, 0xff0000)
      pix.present("t", 1e300, 0)
    )");
    // The time limit guards the radius clamp: a radius of 1e9 would mean two billion rows in Disc,
    // while the clamped 16384 means 32,769.
    const auto t0 = std::chrono::steady_clock::now();
    Frame();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    // Detail 20 gave 8, so the NaN height became 1 and the width 4096.
    EXPECT_EQ(session->renderer.Find("huge")->width, 4096);
    EXPECT_EQ(session->renderer.Find("huge")->height, 1);
    // Detail is back at 1 here, so the limits apply to the script's own numbers: 0 rises to 1 and
    // 5000 falls to 4096.
    EXPECT_EQ(session->renderer.Find("a")->width, 1);
    EXPECT_EQ(session->renderer.Find("a")->height, 4096);
    EXPECT_EQ(session->renderer.pixelScale, 1) << "detail 0.5 gives 1";
    EXPECT_EQ(At("t", 0, 0), 0xFF0000FFu) << "the clamped disc still covers the target";
}

// Runs several targets in one frame and checks each of them afterwards, so state leaking from one
// to the next would show as a wrong pixel.
TEST_F(FerrantPix, ClearClipBlitAndTheFrameAroundTheDrawHook) {
    StartDrawing(R"(
      seen = pix.has("anything") -- no target yet: a rect here is dropped
      pix.rect(0, 0, 4, 4, 0xffffff)
      pix.target("c", 8, 8)
      pix.clear(0xff0000, 0.5)
      pix.target("k", 8, 8)
      pix.clear(0)
      pix.clip(2, 2, 3, 3)
      pix.rect(0, 0, 8, 8, 0x00ff00)
      pix.unclip()
      pix.rect(7, 7, 1, 1, 0x0000ff, "not a number")  -- an optional of another type takes its default
      pix.target("b", 8, 8)
      pix.clear(0)
      pix.blit("k", 1, 2, 2, 2, 2)   -- the green square, stretched over the whole target
      pix.blit("b")                  -- onto itself: nothing
      pix.present("t-not-there", 2, 0x102030)
    )");
    // Blending is off when RenderWorld begins, so the frame can't lean on a state left by earlier
    // drawing.
    glDisable(GL_BLEND);
    Frame();
    const uint32_t half = At("c", 3, 3);
    // Colours are stored multiplied by their alpha: red 255 at 0.5 is 127.5, hence 128 give or
    // take 1 in both red and alpha.
    EXPECT_NEAR(int(half >> 24), 128, 1);
    EXPECT_EQ((half >> 8) & 0xFFFF, 0u);
    EXPECT_NEAR(int(half & 0xFF), 128, 1);
    // The clip starts at 2 and is 3 wide, so it covers pixels 2 to 4; 1 and 5 lie just outside.
    EXPECT_EQ(At("k", 2, 2), 0x00FF00FFu);
    EXPECT_EQ(At("k", 4, 4), 0x00FF00FFu);
    EXPECT_EQ(At("k", 1, 2), 0x000000FFu);
    EXPECT_EQ(At("k", 5, 5), 0x000000FFu);
    // Opaque blue shows two things: the clip is gone, and the string given as alpha counted as 1.
    EXPECT_EQ(At("k", 7, 7), 0x0000FFFFu);
    // Opposite corners are green because the 2 x 2 source lies wholly inside the green square.
    // They also show that the later blit of b onto itself changed nothing.
    EXPECT_EQ(At("b", 0, 0), 0x00FF00FFu);
    EXPECT_EQ(At("b", 7, 7), 0x00FF00FFu);
    EXPECT_EQ(session->renderer.Current(), nullptr) << "the frame ends with no target";
    screen->Read();
    EXPECT_TRUE(screen->Near(32, 32, 0x10, 0x20, 0x30, 1)) << "an unknown target shows only the border";
}

TEST_F(FerrantPix, PicturesByNameFromLua) {
    // The files are written out of order on purpose for the pix.names check below, which expects
    // them sorted, without the name containing a space and without the text file.
    Png("b", 4, 2, 0xFF0000FF);
    Png("a", 2, 2, 0x00FF00FF);
    Png("a b", 2, 2, 0x00FF00FF);
    Vorn::Testing::WriteBytes(dir / "Art/c.txt", "x");
    StartDrawing(R"(
      pix.target("p", 8, 8)
      pix.clear(0)
      pix.image("b", 2, 0, 2, 2, 0, 0, 4, 4, 1, 0x00ffff)  -- the right half, tinted to nothing red
      pix.image("a", 0, 0, 2, 2, 4, 4, 4, 4, 0.5)
    )");
    Frame();
    // The tint multiplies each channel: red 255 times 0 is 0, and the picture has no green or blue
    // to keep.
    EXPECT_EQ(At("p", 1, 1), 0x000000FFu) << "red tinted by cyan";
    // Green at alpha 0.5 over black comes to 127.5.
    EXPECT_NEAR(int((At("p", 6, 6) >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(Eval("return table.concat(pix.names(''), ',')"), "a,b");
    EXPECT_EQ(Eval("return table.concat({pix.info('b')}, ',')"), "4,2,0,0,4,2");
    EXPECT_EQ(Eval("return tostring(pix.has('a b')) .. tostring(pix.has('a')) .. tostring(pix.has('zz'))"),
              "falsetruefalse");
    EXPECT_NE(Eval("pix.image('a b', 0, 0, 1, 1, 0, 0, 1, 1)")
                  .find("'a b' is not a picture name (letters, digits, _ and -)"),
              std::string::npos);
    // Plain Lua arithmetic would turn '1' into a number; the binding refuses the string instead.
    EXPECT_NE(Eval("pix.rect('1', 0, 1, 1, 0)").find("bad argument #1"), std::string::npos);
    Eval("pix.warm({'a', 'b', 'zz', 7, 'a b'}, true)");  // loaded, missing and bad names are skipped
    EXPECT_TRUE(session->renderer.queue.empty());
    EXPECT_FALSE(session->renderer.loaderThread.joinable()) << "nothing queued, so no loader";
}

// Each call of failure() tries a new start and returns the exception's text. A start that succeeds
// returns "started", which matches neither expected prefix.
TEST_F(FerrantPix, ShaderFailuresEndTheStart) {
    Script("main.lua", "return { frame = function() end, draw = function() end, ui = function() end }");
    auto failure = [&] {
        try {
            Start();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("started");
    };
    Vorn::Testing::WriteBytes(dir / "Shaders/near.frag", "#version 330 core\nthis is not glsl\n");
    EXPECT_EQ(failure().rfind("Shader compilation failed: ", 0), 0u);
    // The good shader goes back first, so the second failure can only come from the file removed
    // next.
    std::filesystem::copy_file(Vorn::Testing::SourceDir() / "Games/Ferrant/Shaders/near.frag", dir / "Shaders/near.frag",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(dir / "Shaders/edge.frag");
    EXPECT_EQ(failure().rfind("Cannot open shader: ", 0), 0u);
}
