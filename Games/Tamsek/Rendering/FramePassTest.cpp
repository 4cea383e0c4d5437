// The kitchen frame pass and the chef line-up, drawn into an offscreen window and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <epoxy/gl.h>

#include "Engine/Graphics/GlTestFixture.h"
#include "Games/Tamsek/Rendering/FrameTestSupport.h"
#include "Games/Tamsek/Rendering/Renderer.h"

using namespace Tamsek;
namespace fs = std::filesystem;

namespace {

// Runs the renderer on small or busy scenes and checks what comes out: pixels, vertex lists, point
// lights and restored GL state. The fixture makes a new Renderer for each test. Pixel tests go
// through Window in a fixed order: Clear binds the framebuffer and fills it with magenta, a render
// call draws, and Read copies the picture that the lookups then use. WorldToScreen and the
// viewport fields describe the latest render, so positions must be worked out before the next one.
// The light and event tests need no picture and inspect the renderer's lists directly.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

// An offscreen "window" with colour and depth, read back from the top left.
struct Window {
    int w, h;
    GLuint fbo = 0, colour = 0, depth = 0;
    // Empty until Read fills it. Rows are stored bottom first, as GL delivers them.
    std::vector<uint8_t> pixels;
    Window(int width, int height) : w(width), h(height) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    ~Window() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
    }
    // Leaves the framebuffer bound, which is how the render call that follows comes to draw into
    // this window. glClear obeys the scissor test, so a scissor left on by earlier drawing would
    // keep old pixels outside its box.
    void Clear() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void Read() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        pixels.resize(static_cast<size_t>(w * h * 4));
        // Keeps rows exactly w * 4 bytes apart, which the index in At relies on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Flips y because the stored rows start at the bottom: in a 960 x 540 window y = 0 reads row
    // 539. Coordinates are not checked, so callers must stay inside the window and call Read
    // first.
    glm::ivec3 At(int x, int y) const {  // from the top left
        const size_t i = static_cast<size_t>(((h - 1 - y) * w + x) * 4);
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // An exact comparison works because the clear colour's channels, 0 and 1, become exactly 0 and
    // 255 in an 8-bit target. A pixel drawn in that same magenta would count as untouched.
    bool Clear(int x, int y) const { return At(x, y) == glm::ivec3(255, 0, 255); }
    // With TAMSEK_FRAME_DUMP naming a folder, keeps the read-back picture there to look at.
    void Dump(const char* name) const {
        const char* folder = std::getenv("TAMSEK_FRAME_DUMP");
        if (!folder) return;
        FILE* f = std::fopen((fs::path(folder) / (std::string(name) + ".ppm")).string().c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        // PPM stores the top row first, and At already counts from the top, so the picture comes
        // out upright.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const glm::ivec3 p = At(x, y);
                std::fputc(p.x, f), std::fputc(p.y, f), std::fputc(p.z, f);
            }
        std::fclose(f);
    }
};

// The tolerance is inclusive and applies to each channel separately. A channel of 0.78 becomes
// 199, so a tolerance of 3 accepts 196 to 202.
bool Matches(const glm::ivec3& p, const glm::vec3& c, int tol) {
    const glm::ivec3 want(glm::round(c * 255.0f));
    return std::abs(p.x - want.x) <= tol && std::abs(p.y - want.y) <= tol && std::abs(p.z - want.z) <= tol;
}

Vorn::Games::GameSpec GameSpecAt(const fs::path& dir) {
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = dir;
    return spec;
}

class TamsekFramePass : public Vorn::Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // Without a context no renderer is made, and r stays null.
        if (!context_) return;
        r = std::make_unique<Renderer>();
        r->Init(GameSpecAt(fs::path(VORN_SOURCE_DIR) / "Games/Tamsek"));
    }
    void TearDown() override {
        // The renderer goes first, so whatever GL objects it frees are freed before the base
        // fixture tears down.
        r.reset();
        GlFixture::TearDown();
    }
    std::unique_ptr<Renderer> r;
};

}  // namespace

TEST_F(TamsekFramePass, BusyKitchenDrawsIntoItsRectangleOnly) {
    const DataSet& data = Testing::Shipped("lab");
    auto sim = Testing::BusySim(data);
    const Kitchen& k = sim->Layout();
    ASSERT_TRUE(k.streetBackdrop);
    r->BuildKitchen(data, k);
    ASSERT_TRUE(r->kit && r->kit->ready);

    Window win(960, 540);
    win.Clear();
    // The rectangle is centred: 160 + 640 + 160 = 960 and 90 + 360 + 90 = 540. The outside count
    // therefore checks clipping on all four sides.
    const Renderer::Rect rect{160, 90, 640, 360};
    r->Render(data, k, *sim, win.w, win.h, 1.0f / 60, rect);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    // Render has to put the viewport back to the full window although it drew into a 640 x 360
    // part of it.
    EXPECT_EQ(glm::ivec4(vp[0], vp[1], vp[2], vp[3]), glm::ivec4(0, 0, 960, 540));
    EXPECT_TRUE(r->kitActive);
    EXPECT_EQ(r->viewportWidth, 640);
    win.Read();
    win.Dump("busy");

    size_t outsideDrawn = 0, inside = 0, insideDrawn = 0;
    for (int y = 0; y < win.h; y += 3) {
        for (int x = 0; x < win.w; x += 3) {
            const bool in = x >= 160 && x < 800 && y >= 90 && y < 450;
            if (in) ++inside, insideDrawn += !win.Clear(x, y);
            else outsideDrawn += !win.Clear(x, y);
        }
    }
    EXPECT_EQ(outsideDrawn, 0u);
    // Every third pixel both ways gives 213 x 120 = 25560 samples inside, of which more than 23004
    // must be drawn. Outside, a single drawn sample fails the test.
    EXPECT_GT(insideDrawn, inside * 9 / 10);

    // each chef's floor ring shows its crew colour where the camera sees it, in front of the chef
    for (int seat = 0; seat < kSeats; ++seat) {
        const Chef& c = sim->chefs[static_cast<size_t>(seat)];
        // The offset goes 0.247 along both axes, which is 0.349 from the chef's centre along the
        // diagonal, where the ring is expected.
        const glm::vec2 s = r->WorldToScreen({c.position.x + 0.247f, c.position.y + 0.247f, 0.025f});
        // the overlay pulses with the program's "pulse"
        const glm::vec3 want = glm::min(glm::vec3(1), ChefColors[static_cast<size_t>(seat)] *
                                                          (1 + 0.25f * (0.5f + 0.5f * std::sin(5 * r->time))));
        // The pulse scales the crew colour by 1 to 1.25, capped at 1 per channel, using the time
        // of the frame just drawn. A 7 x 7 pixel search allows for rounding in the projected
        // point.
        bool found = false;
        for (int dy = -3; dy <= 3 && !found; ++dy)
            for (int dx = -3; dx <= 3 && !found; ++dx) found = Matches(win.At(int(s.x) + dx, int(s.y) + dy), want, 3);
        EXPECT_TRUE(found) << "seat " << seat << " at " << s.x << "," << s.y;
    }

    // a width of 0 fills the window
    win.Clear();
    // The offset of 40, 40 is ignored along with the zero size, so the border that had to stay
    // untouched above must now be mostly drawn.
    r->Render(data, k, *sim, win.w, win.h, 1.0f / 60, {40, 40, 0, 0});
    win.Read();
    size_t around = 0, aroundDrawn = 0;
    for (int y = 0; y < win.h; y += 4)
        for (int x = 0; x < win.w; x += 4)
            if (!(x >= 160 && x < 800 && y >= 90 && y < 450)) ++around, aroundDrawn += !win.Clear(x, y);
    EXPECT_GT(aroundDrawn, around * 9 / 10);
    EXPECT_EQ(r->viewportWidth, 960);
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 960);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(TamsekFramePass, SixLightsFireFirst) {
    DataSet data;
    data.stations.resize(2);
    data.stations[0].id = "fryer_onions";
    data.stations[0].kind = StationKind::Fryer;
    data.stations[1].id = "grill_kofta";
    auto sim = MakeSim();
    // Station 0 is the fryer and the other four are grills. Station 1 is cooking (state 2), the
    // rest are idle, which gives a bright and a dim grill to compare.
    for (int i = 0; i < 5; ++i) {
        Station s;
        s.id = i;
        s.def = i == 0 ? 0 : 1;
        s.position = {1.0f + i, 2};
        s.state = i == 1 ? 2 : 0;
        sim->stations.push_back(s);
    }
    sim->machineStation = 4;  // the wandering grill gives no light
    sim->incident = 3;
    sim->incidentStage = 1;
    sim->incidentStation = 0;
    Kitchen k;
    k.exterior = true;
    k.streetBackdrop = true;
    // High enough to switch the lamps on, while the 0.1 used further down is too low.
    r->evening = 0.5f;
    VertexList over;
    Builder o{&over};
    FrameLight l;
    r->AddPointLights(l, data, k, *sim, &o);
    ASSERT_EQ(l.lightCount, 6);  // fire, three grills, ceiling, patio: the street lamp is the seventh
    // The fire takes slot 0 and sits over station 0 at (1, 2). Since the list holds six lights,
    // the order in which they are added decides which one is dropped.
    EXPECT_EQ(glm::vec3(l.lightPos[0]), glm::vec3(1, 2, 1.45f));
    EXPECT_FLOAT_EQ(l.lightPos[0].w, 4.2f);
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(l.lightPos[i].w, 1.7f);
    EXPECT_GT(l.lightColor[1].x, l.lightColor[2].x * 1.4f);  // the cooking grill glows brighter
    // The heights tell the two lamps apart: the ceiling lamp at 2.9 comes before the patio lamp at
    // 2.6.
    EXPECT_FLOAT_EQ(l.lightPos[4].z, 2.9f);
    EXPECT_FLOAT_EQ(l.lightPos[5].z, 2.6f);

    // by day: no lamps; without the burning stage: no fire light
    sim->incidentStage = 0;
    r->evening = 0.1f;
    FrameLight day;
    r->AddPointLights(day, data, k, *sim, &o);
    // With the fire out the fryer adds nothing and the lamps are off, so the three standing grills
    // remain and move up to slot 0.
    EXPECT_EQ(day.lightCount, 3);
    EXPECT_FLOAT_EQ(day.lightPos[0].w, 1.7f);
}

TEST_F(TamsekFramePass, EventEffectsAgeOutAndMarkersStayInTheirLists) {
    DataSet data;
    Kitchen k;
    k.streetBackdrop = false;
    k.tables = {{12, 2}, {12, 4}};
    auto sim = MakeSim();
    SimEvent served;
    served.kind = EvServed;
    served.payload = PackPoint({1, 2});
    served.a = 40;
    SimEvent boxed;
    boxed.kind = EvBoxed;
    boxed.payload = PackPoint({3, 4});
    boxed.a = 7;
    boxed.b = 1;
    SimEvent other;
    other.kind = EvPickup;
    r->CollectEvents(served);
    r->CollectEvents(boxed);
    r->CollectEvents(other);
    // Three events went in but the pickup leaves no effect. The boxed event adds a burst and also
    // an entry in boxToggles under its a value, 7.
    ASSERT_EQ(r->effects.size(), 2u);
    EXPECT_EQ(r->effects[0].value, 40);
    EXPECT_TRUE(r->effects[1].burst);
    ASSERT_EQ(r->boxToggles.count(7), 1u);

    // Ages the effects by dt and rebuilds the lists without drawing, so the steps below add up to
    // one running time.
    auto frame = [&](float dt) { r->BuildFrame(data, k, *sim, 16.0f / 9, dt); };
    frame(0.2f);
    EXPECT_EQ(r->boxToggles.count(7), 1u);
    // The served effect takes 8 * 108 = 864 vertices and the burst 8 * 36 = 288, 1152 together.
    // Nothing else may reach the overlay in this bare scene.
    EXPECT_EQ(r->overlayVerts.size(), 8u * 108 + 8 * 36);
    frame(0.05f);  // 0.25 s
    EXPECT_EQ(r->boxToggles.count(7), 0u);
    frame(0.14f);  // 0.39 s
    EXPECT_EQ(r->effects.size(), 2u);
    frame(0.02f);  // 0.41 s
    // The burst ends between 0.39 and 0.41 s, while the served effect lasts until between 1.09 and
    // 1.11 s.
    ASSERT_EQ(r->effects.size(), 1u);
    EXPECT_FALSE(r->effects[0].burst);
    frame(0.68f);  // 1.09 s
    EXPECT_EQ(r->effects.size(), 1u);
    EXPECT_EQ(r->overlayVerts.size(), 8u * 108);
    frame(0.02f);  // drawn a last time as it passes its age, then gone
    EXPECT_TRUE(r->effects.empty());
    EXPECT_EQ(r->overlayVerts.size(), 8u * 108);
    frame(0.01f);
    EXPECT_TRUE(r->overlayVerts.empty());

    // target codes outside their lists mark nothing; the table past the listed ones is computed
    sim->tables.resize(3);
    sim->stations.resize(2);
    sim->floorSpots = {{2, 2}};
    sim->floorItems = {-1};
    Chef& c = sim->chefs[0];
    c.active = 1;
    c.position = {4, 4};
    // Points chef 0 at a target code and returns the centre of the marker drawn for it: the mean
    // of the overlay vertices in the chef's colour at height 0.02. A result of -99 means that no
    // marker was drawn.
    auto rings = [&](int32_t target) {
        c.target = target;
        frame(0.01f);
        const glm::vec3 colour = ChefColorOf(c.look[1], 0);
        glm::vec3 centre(0);
        size_t n = 0;
        for (const Vertex& v : r->overlayVerts)
            if (Near(v.color, colour) && v.position.z == 0.02f) centre += v.position, ++n;
        return n ? centre / float(n) : glm::vec3(-99);
    };
    // Plain codes are station indices, 1000 upwards are floor spots and 2100 upwards are tables.
    // With two stations, one spot and three tables, 2, 1001 and 2103 are each the first code past
    // their list.
    for (int32_t bad : {2, 999, 1001, 1500, 2103, 2150, 1 << 30}) EXPECT_EQ(rings(bad), glm::vec3(-99)) << bad;
    EXPECT_TRUE(Near(rings(2102), {k.x1 + 3.15f, k.y0 + 2 + 5.2f, 0.02f}, 1e-3f));
    EXPECT_TRUE(Near(rings(1000), {2, 2, 0.02f}, 1e-3f));
    EXPECT_TRUE(Near(rings(1), {0.86f, 0, 0.02f}, 1e-3f));
    c.target = -1;
    // Counts the vertices at the height of the station highlight, 0.07. The target was cleared
    // just before, so the marked station is what drives the result.
    auto highlight = [&] {
        size_t n = 0;
        for (const Vertex& v : r->overlayVerts) n += v.position.z == 0.07f;
        return n;
    };
    // There are two stations, so index 5 must be ignored rather than looked up; index 1 then gives
    // 32 * 6 = 192 vertices.
    r->markedStation = 5;
    frame(0.01f);
    EXPECT_EQ(highlight(), 0u);
    r->markedStation = 1;
    frame(0.01f);
    EXPECT_EQ(highlight(), 32u * 6);
}

TEST_F(TamsekFramePass, ChefLineupReadBack) {
    std::array<Chef, 8> crew;
    for (int i = 0; i < 8; ++i) {
        // One seat is empty in each row of four, at slot 2 in the first row and slot 1 in the
        // second, so showing the wrong row would fail the figure checks.
        crew[i].active = i == 2 || i == 5 ? 0 : 1;
        crew[i].look = {static_cast<uint8_t>(i % 6), static_cast<uint8_t>(i), 2, 1};
        crew[i].build = static_cast<uint8_t>(i % 2);
    }
    const glm::vec3 pedestal(0.78f, 0.73f, 0.59f);
    for (int count : {1, 4, 8}) {
        r->BuildChefLineup(crew.data(), count, 16.0f / 9, 0, 0);
        size_t n = 0;
        for (const Vertex& v : r->dynamicVerts) n += Near(v.color, pedestal);
        // A pedestal has 32 * 12 = 384 vertices, so eight seats need 3072. Empty seats count too:
        // they lose the figure but keep the pedestal.
        EXPECT_EQ(n, static_cast<size_t>(count) * 32 * 12) << count;
        EXPECT_FALSE(r->chefStyleSet);
    }

    Window win(960, 540);
    // figure height in pixels: from the topmost drawn row to the pedestal's front
    auto lineup = [&](int count, int first, Renderer::Rect rect) {
        r->RenderChefLineup(crew.data(), count, win.w, win.h, rect, 1.0f / 60, 0, first);
        GLint vp[4] = {};
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], 960);
        EXPECT_EQ(vp[3], 540);
        EXPECT_FALSE(r->chefStyleSet);
    };
    // World x of a slot in the latest line-up, so it must be called after lineup has set the
    // viewport size. The view is 2 * o * aspect wide: at 960 x 540 with four slots that is 6.22,
    // which puts slot 0 at about -2.37 and the next one 1.63 further right.
    auto slotX = [&](int count, int i) {
        const float o = count == 1 ? 1.2f : 1.75f, aspect = float(r->viewportWidth) / float(r->viewportHeight);
        return count == 1 ? 0.0f : (2 * o * aspect) / 1470 * ((i - 1.5f) * 384 + 16);
    };
    // Checks one row from the last Read: similar pedestal colours, background in the gaps, and a
    // figure at chest height exactly where the seat is active. Slots count from 0 in each row,
    // while first + i picks the crew member.
    auto checkRow = [&](int count, int first) {
        glm::ivec3 front(-1);
        for (int i = 0; i < count; ++i) {
            const float x = slotX(count, i);
            const glm::vec2 p = r->WorldToScreen({x, -0.65f, 0.01f});
            const glm::ivec3 c = win.At(int(p.x), int(p.y));
            EXPECT_FALSE(win.Clear(int(p.x), int(p.y))) << "pedestal " << first + i;
            // The first pedestal becomes the reference for the others. The starting -1 cannot be
            // mistaken for a pixel, whose channels run from 0 to 255.
            if (front.x < 0) front = c;
            EXPECT_LE(glm::length(glm::vec3(c - front)), 4.0f) << "pedestal " << first + i;
            if (i + 1 < count) {
                const glm::vec2 gap = r->WorldToScreen({(x + slotX(count, i + 1)) / 2, -0.65f, 0.01f});
                EXPECT_TRUE(win.Clear(int(gap.x), int(gap.y))) << "gap after " << first + i;
            }
            const glm::vec2 chest = r->WorldToScreen({x, 0, 1.0f});
            EXPECT_EQ(!win.Clear(int(chest.x), int(chest.y)), crew[first + i].active != 0) << "figure " << first + i;
        }
    };
    // Distance between the topmost and lowest drawn rows within columns x0 up to but not including
    // x1. With nothing drawn it returns a negative number.
    auto extent = [&](int x0, int x1) {
        int top = win.h, bottom = -1;
        for (int y = 0; y < win.h; ++y)
            for (int x = x0; x < x1; ++x)
                if (!win.Clear(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom - top;
    };

    win.Clear();
    lineup(1, 0, {0, 0, 960, 540});
    win.Read();
    checkRow(1, 0);
    int left = win.w, right = 0;
    for (int y = 0; y < win.h; y += 2)
        for (int x = 0; x < win.w; ++x)
            if (!win.Clear(x, y)) left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR((left + right) / 2.0, 480, 4);
    const int single = extent(0, win.w);

    win.Clear();
    lineup(4, 0, {0, 0, 960, 540});
    win.Read();
    checkRow(4, 0);
    const glm::vec2 slot0 = r->WorldToScreen({slotX(4, 0), 0, 0});
    // Slots are about 251 pixels apart, so 80 pixels to either side takes in the first figure
    // without its neighbour.
    const int inRow = extent(int(slot0.x) - 80, int(slot0.x) + 80);
    // Both pictures are 540 pixels high, so figure size goes inversely with the visible height:
    // 1.75 / 1.2 is about 1.46.
    EXPECT_NEAR(double(single) / inRow, 1.75 / 1.2, 0.06);

    // eight seats as the ready room shows them: two rows of four
    win.Clear();
    lineup(4, 0, {0, 0, 960, 270});
    win.Read();
    // The first row is checked before the second is drawn, because the next line-up changes the
    // rectangle that WorldToScreen works with. The window is not cleared in between, so the dump
    // holds both rows.
    checkRow(4, 0);
    lineup(4, 4, {0, 270, 960, 270});
    win.Read();
    checkRow(4, 4);
    win.Dump("lineup8");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
