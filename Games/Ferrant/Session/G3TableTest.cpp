// The g3 table from Lua: the argument order of the raw entries, the joint-rotation list, the
// defaults of the drawing entries read back from their targets, and what a script load clears.
#include <gtest/gtest.h>

#include "Games/Ferrant/Session/FerrantTestSupport.h"

using Ferrant::Testing::FerrantTest;

namespace {

// Fixture for the drawing and argument checks. StartDrawing makes a script and starts the session,
// Frame draws it once, and At then reads pixels back from a named pix target.
class FerrantG3 : public FerrantTest {
protected:
    void SetUp() override {
        FerrantTest::SetUp();
        // A skip in the base SetUp returns only from that function, so the derived one has to look
        // and leave by itself.
        if (IsSkipped()) return;
        // Without the recursive option only the files directly in Models are copied, not what lies
        // in its subfolders.
        std::filesystem::copy(Vorn::Testing::SourceDir() / "Tests/fixtures/ferrant/Models", dir / "Models");
    }
    // The body becomes the text of the script's draw hook. The newline before `end` keeps a body
    // that finishes in a `--` comment from swallowing it.
    void StartDrawing(const std::string& body) {
        Script("main.lua", "return { frame = function() end, ui = function() end, draw = function()\n" + body +
                               "\nend }");
        Start();
    }
    void Frame() {
        screen = std::make_unique<Ferrant::Testing::Target>(64, 64);
        session->RenderWorld(64, 64);
        // A fatal assertion in a helper leaves only the helper, so after a script error the test
        // still runs its own checks.
        ASSERT_TRUE(session->scriptError.empty()) << session->scriptError;
    }
    // y counts from the top while GL rows count from the bottom: in a target 16 high, y = 4 reads
    // row 11. Red goes in the highest byte and alpha in the lowest, so solid green is 0x00FF00FF.
    // An unknown name gives 0xDEADBEEF, which none of the expected values equals.
    uint32_t At(const std::string& name, int x, int y) {
        const Ferrant::Renderer::Target* t = session->renderer.Find(name);
        if (!t) return 0xDEADBEEF;
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer());
        uint8_t p[4] = {};
        glReadPixels(x, t->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    std::unique_ptr<Ferrant::Testing::Target> screen;
};

}  // namespace

TEST_F(FerrantG3, QuadCornersAndMeshDrawDefaults) {
    // A quad given corner by corner (x, y, z, u, v): only the top-left quarter of the target.
    StartDrawing(R"(
      pix.target("world", 16, 16)
      pix.clear(0x000000)
      g3.flat(1)
      if not mesh then
        g3.mesh_begin()
        g3.quad("", 0, 0, 0, 0, 0,  8, 0, 0, 1, 0,  8, 8, 0, 1, 1,  0, 8, 0, 0, 1, 0x00ff00)
        mesh = g3.mesh_end()
      end
      g3.mesh_draw(mesh)
      g3.mesh_draw(mesh, 8, 8, 0, 0xff0000, 1, 0, 0, 0)
    )");
    Frame();
    EXPECT_EQ(At("world", 4, 4), 0x00FF00FFu);
    // The first draw covers 0..8 on both axes and the shifted one 8..16, so (12, 4) lies in
    // neither and keeps the clear colour.
    EXPECT_EQ(At("world", 12, 4), 0x000000FFu);
    EXPECT_EQ(At("world", 12, 12), 0x000000FFu);  // green tinted red is black, and solid
    EXPECT_EQ(Eval("return tostring(g3.target_tex)"), "true");
    EXPECT_EQ(Eval("return tostring(mesh)"), "1");
}

TEST_F(FerrantG3, ScriptErrorsOfTheRawEntries) {
    Script("main.lua", "return { frame = function() end, ui = function() end, draw = function() end }");
    Start();
    auto error = [&](const std::string& code) {
        const std::string out = Eval(code);
        return out.rfind("error: ", 0) == 0 ? out : "no error: " + out;
    };
    // The picture and five numbers fill places 1 to 6, so reading stops at 7, the x of the second
    // corner.
    EXPECT_NE(error("g3.quad('', 0, 0, 0, 0, 0)").find("bad argument #7"), std::string::npos);
    // All 21 required arguments are present here, so the message comes from the renderer and
    // reaches Lua through Raw.
    EXPECT_NE(error("g3.quad('', 0,0,0,0,0, 0,0,0,0,0, 0,0,0,0,0, 0,0,0,0,0)").find(
                  "g3.quad outside g3.mesh_begin() and g3.mesh_end()"), std::string::npos);
    // Nine values and fifteen nils fill places 1 to 24, so whatever is appended lands in place 25,
    // the turns.
    const std::string figure = "g3.figure('bones48', 'Stand', 0, true, 0, 0, 0, 0, 1, nil, nil, nil, nil, nil, nil, "
                               "nil, nil, nil, nil, nil, nil, nil, nil, nil, ";
    EXPECT_NE(error(figure + "5)").find("expected a list of joint rotations"), std::string::npos);
    EXPECT_NE(error(figure + "{3, 0, 0, 0})").find("expected joint name"), std::string::npos);
    EXPECT_NE(error(figure + "{'Nope', 0, 0, 0})").find("bones48 has no joint Nope"), std::string::npos);
    EXPECT_NE(error(figure + "{'Spine', 0, 0})").find("expected three angles for Spine"), std::string::npos);
    EXPECT_EQ(Eval(figure + "{'Spine', 0, 0, 1, 'rig:Bone3', 1, 0, 0}) return tostring(#'queued')"), "6");
    // The four refused calls threw in ReadTurns, before QueueFigure, so only the last one is in
    // the queue.
    EXPECT_EQ(session->renderer.figureQueue.size(), 1u);
    // The list is read in steps of four: entries 1 and 5 name joints, and the nil at 9 ends it.
    EXPECT_EQ(session->renderer.figureQueue[0].turns.size(), 2u);
    EXPECT_NE(error("g3.model('../x')").find("'../x' is not a model name"), std::string::npos);

    Ferrant::Session::MakeCurrent(nullptr);
    // Quad reads its numbers before Raw looks for a session, so a shorter list would fail with a
    // bad argument instead.
    EXPECT_NE(error("g3.quad('', 0,0,0,0,0, 0,0,0,0,0, 0,0,0,0,0, 0,0,0,0,0)").find("no game"), std::string::npos);
    Ferrant::Session::MakeCurrent(session.get());
}

// The size 2 case can be worked out from the first: Bone5 stands 0.5 up at size 1, so 1.0 up at
// size 2. The spine joint is then at 0.2, and a quarter turn about z swings the 0.8 above it
// towards -x, which gives (-0.8, 0.2, 0).
TEST_F(FerrantG3, JointPositionsFollowPlacementTurnsAndPin) {
    Script("main.lua", "return { frame = function() end, ui = function() end, draw = function() end }");
    Start();
    const std::string base = "g3.joint('bones48', 'Stand', 0, true, ";
    // Placed at (2, 0, 0), not pinned (argument 19 = 0), in perspective.
    Eval("g3.look(0, 0, 10, 0, 0, 0, 60, 0.1, 100)");
    // The answer is in world units, not screen pixels: the x of 2 comes straight from the
    // placement.
    EXPECT_EQ(Eval("local x, y, z = " + base + "2, 0, 0, 0, 1, 0, 0, 1, 1, -1, 'Bone5', nil, 0, true, 0) "
                   "return string.format('%.2f %.2f %.2f', x, y, z)"),
              "2.00 0.50 0.00");
    // Twice the size and the spine turned a quarter about z.
    EXPECT_EQ(Eval("local x, y, z = " + base + "0, 0, 0, 0, 2, 0, 0, 1, 1, -1, 'Bone5', nil, 0, true, 0, "
                   "{'Spine', 0, 0, math.pi / 2}) return string.format('%.2f %.2f %.2f', x, y, z)"),
              "-0.80 0.20 0.00");
    // Pinned (the default) at height 1.5: the hips sit there.
    EXPECT_EQ(Eval("local x, y, z = " + base + "1, 0, 1, 0, 1, 0, 0, 1, 1, 1.5, 'Hips') "
                   "return string.format('%.2f %.2f %.2f', x, y, z)"),
              "1.00 1.50 1.00");
    // select('#') counts the values returned, so this tells no answer at all from a nil.
    EXPECT_EQ(Eval("return tostring(select('#', " + base + "0, 0, 0, 0, 1, 0, 0, 1, 1, -1, 'Tail')))"), "0");
    EXPECT_EQ(Eval("return string.format('%.1f %.1f %.1f', g3.clip_len('bones48', 'Stand'), "
                   "g3.clip_len('bones48', 'ing_l'), g3.clip_len('bones48', 'Run'))"),
              "2.0 3.0 0.0");
}

TEST_F(FerrantG3, SceneStateEntriesAndAScriptLoadClearsTheModels) {
    StartDrawing(R"(
      g3.figure('bones48', 'Stand', 0, true, 0, 0, 0, 0, 1)
      g3.figures('figures')  -- no target: the queue is forgotten
      g3.figure('bones48', 'Stand', 0, true, 0, 0, 0, 0, 1)  -- dropped when draw returns
    )");
    Frame();
    EXPECT_TRUE(session->renderer.figureQueue.empty());
    Eval("g3.fog(-5, 30, 10) g3.bands(0.1, 0.2, 0.3)");
    // The colour -5 is clamped to 0, which is black, while start and end are stored as given, even
    // with the start beyond the end.
    EXPECT_EQ(session->renderer.fogColour, glm::vec3(0.0f));
    EXPECT_EQ(session->renderer.fogStart, 30.0f);
    EXPECT_EQ(session->renderer.fogEnd, 10.0f);
    EXPECT_EQ(session->renderer.bandMid, 0.2f);
    // No g3.look has run in this test, and the point then comes back as 0, 0, -1.
    EXPECT_EQ(Eval("local x, y, w = g3.project(1, 2, 3) return x .. ' ' .. y .. ' ' .. w"), "0 0 -1");
    EXPECT_EQ(Eval("return tostring(g3.model('lit'))"), "1");
    // Models and built meshes draw their ids from one sequence: the model took 1, so even an empty
    // mesh gets 2.
    EXPECT_EQ(Eval("g3.mesh_begin() return tostring(g3.mesh_end())"), "2");
    // Left open on purpose, so that the load has an unfinished mesh to close.
    Eval("g3.mesh_begin()");
    session->LoadScripts();
    EXPECT_TRUE(session->renderer.meshes.empty());
    EXPECT_TRUE(session->renderer.models.empty());
    EXPECT_TRUE(session->renderer.figures.empty());
    EXPECT_FALSE(session->renderer.meshOpen);
    // The load empties the tables but does not restart the ids, so an id kept from before it is
    // not handed out again here.
    EXPECT_EQ(Eval("return tostring(g3.model('lit'))"), "3");
}
