// The kitchen labels on a staged lab kitchen: what shows with Alt, incident prompts with and
// without the patio, the power-cut gauge's pips, the seconds read-out and the ticket sizes.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>

#include "Games/Tamsek/Menus/KitchenLabels.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace {

using namespace Tamsek;

// Stages a lab kitchen and checks what the labels say by two routes: the texts they record, and
// pixels read back from a rendered frame. Each test changes station, chef, layout or incident
// state directly on the session built in SetUp, then draws a fresh frame through Labels or Drawn,
// so no simulation step runs between a change and its check. Key state and LabelRecord are global
// and must be put back before another test draws. The last test needs no session or graphics,
// since it calls the pure sizing, timing and grouping functions directly.
class KitchenLabels : public TamsekTest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) return;
        imgui_ = ImGui::CreateContext();
        // A null name stops ImGui from loading or saving window settings on disk, so runs don't
        // affect each other.
        ImGui::GetIO().IniFilename = nullptr;
        // No platform backend feeds ImGui here, so the size and a positive frame time must be set
        // by hand before NewFrame. The same 1600 x 900 recurs in the camera aspect, the viewport
        // and the texture in Drawn; change them together.
        ImGui::GetIO().DisplaySize = ImVec2(1600, 900);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        s_ = Playing("shifts/lab.lua");
        s_->SetPalette(0);  // classic: text labels, no pictures
        s_->flow.introTip = -1;
        s_->sim->clockHeld = 0;
        s_->sim->handsOnDone = 1;
        s_->renderer.SetCamera(s_->sim->Layout(), 1600.0f / 900.0f);
        s_->renderer.viewportWidth = 1600;
        s_->renderer.viewportHeight = 900;
    }
    void TearDown() override {
        // imgui_ stays null when the base setup skips, so there is nothing to shut down. Otherwise
        // the session goes first, while the ImGui context still exists, then the backend, then the
        // context it belongs to.
        if (imgui_) {
            s_.reset();
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(imgui_);
        }
        // Input state outlives the fixture, so a test that stops early with the key held would
        // otherwise leak Alt into the next one.
        Vorn::Input::State().keyDown[342] = false;
        SessionTest::TearDown();
    }
    // The texts one frame of labels shows.
    std::vector<std::string> Labels() {
        std::vector<std::string> texts;
        LabelRecord = &texts;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        DrawKitchenLabels(s_->renderer, s_->data, *s_->sim, false);
        ImGui::EndFrame();
        LabelRecord = nullptr;
        return texts;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    Kitchen& Layout() { return const_cast<Kitchen&>(s_->sim->Layout()); }
    // One frame of labels rendered over black; the share of pixels exactly the colour.
    double Drawn(uint32_t rgb) {
        GLuint colour = 0, fbo = 0;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1600, 900, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        DrawKitchenLabels(s_->renderer, s_->data, *s_->sim, false);
        ImGui::Render();
        glViewport(0, 0, 1600, 900);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        std::vector<uint8_t> pixels(size_t(1600) * 900 * 4);
        glReadPixels(0, 0, 1600, 900, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
        size_t same = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            same += (uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]) == rgb;
        return double(same) / (1600.0 * 900.0);
    }

    ImGuiContext* imgui_ = nullptr;
    std::unique_ptr<Session> s_;
};

TEST_F(KitchenLabels, AltShowsEveryStationButTheAssemblyBoards) {
    for (Station& st : s_->sim->stations) {
        st.state = 0;
        st.portions = 0;
    }
    for (Chef& c : s_->sim->chefs) c.target = -1;
    Vorn::Input::State().cursorX = Vorn::Input::kNoCursor;
    EXPECT_TRUE(Labels().empty()) << "idle stations say nothing";
    Vorn::Input::State().keyDown[342] = true;
    const std::vector<std::string> texts = Labels();
    size_t expected = 0;
    for (const Station& st : s_->sim->stations) {
        const bool assembly = st.kind == uint8_t(StationKind::Assembly);
        expected += !assembly;
        EXPECT_EQ(Has(texts, s_->sim->DefOf(st).name), !assembly) << s_->sim->DefOf(st).id;
    }
    // The name checks only prove presence; the equal count also rules out duplicates and extra
    // labels.
    EXPECT_EQ(texts.size(), expected);
    // The bubbles reach the screen in the panel colour; without Alt nothing is drawn.
    EXPECT_GT(Drawn(0xFFFCF0), 0.005);
    Vorn::Input::State().keyDown[342] = false;
    EXPECT_EQ(Drawn(0xFFFCF0), 0.0);
}

TEST_F(KitchenLabels, ACookingStationShowsItsSecondsOrItsFullLabelWhenAimedAt) {
    Station* pot = nullptr;
    for (Station& st : s_->sim->stations)
        if (s_->sim->DefOf(st).id == "pot_ful") pot = &st;
    ASSERT_TRUE(pot);
    pot->state = uint8_t(CookState::Cooking);
    pot->batchKind = 0;
    pot->deadline = s_->sim->tick + 300;
    // An aimed-at station shows the longer label, and Has compares whole texts, so a leftover
    // target on the pot would hide the bare "3s".
    for (Chef& c : s_->sim->chefs) c.target = -1;
    EXPECT_TRUE(Has(Labels(), "3s"));
    s_->sim->chefs[0].target = pot->id;
    EXPECT_TRUE(Has(Labels(), s_->sim->DefOf(*pot).name + "  /  3s"));
}

TEST_F(KitchenLabels, IncidentPromptsFollowThePatio) {
    Layout().exterior = true;
    s_->sim->incident = 1;
    std::vector<std::string> texts = Labels();

    EXPECT_TRUE(Has(texts, "Reset the breaker"));
    EXPECT_TRUE(Has(texts, "gauge 2")) << "a solo shift";
    s_->sim->chefCount = 3;
    EXPECT_TRUE(Has(Labels(), "gauge 3")) << "a crew";
    s_->sim->chefCount = 1;
    Layout().exterior = false;
    texts = Labels();
    EXPECT_FALSE(Has(texts, "Reset the breaker"));
    EXPECT_FALSE(Has(texts, "gauge 2"));
    s_->sim->incident = 4;
    // Set while the patio is still off, so this also shows that the spill prompt, unlike the
    // breaker's, doesn't need it.
    s_->sim->incidentPoint = {Layout().x0 + 4, Layout().y0 + 4};
    EXPECT_TRUE(Has(Labels(), "Mop the spill"));
    s_->sim->chefs[0].target = 2004;
    EXPECT_TRUE(Has(Labels(), "Hold E / A to mop"));
}

TEST(KitchenLabelSizes, SecondsAndTickets) {
    // Division truncates toward zero, so -1 still gives 1 + 0 = 1, and the read-out reaches 0 only
    // at -120. At -600 the sum is 1 - 5 = -4, which is clamped to 0.
    struct Case {
        int64_t left, shown;
    } seconds[] = {{300, 3}, {240, 3}, {36, 1}, {0, 1}, {-1, 1}, {-120, 0}, {-600, 0}};
    for (const Case& c : seconds) EXPECT_EQ(SecondsLeft(1000 + c.left, 1000), c.shown) << c.left << " ticks left";

    EXPECT_FLOAT_EQ(TicketSizeFor(5, false).width, 210);
    EXPECT_FLOAT_EQ(TicketSizeFor(5, false).height, 104);
    EXPECT_FLOAT_EQ(TicketSizeFor(1, true).width, 142);
    EXPECT_FLOAT_EQ(TicketSizeFor(1, true).height, 96);
    EXPECT_FLOAT_EQ(TicketSizeFor(1, false).width, 81);

    std::vector<OrderLine> lines(5);
    lines[0].recipe = lines[1].recipe = lines[3].recipe = lines[4].recipe = 2;
    lines[1].served = 1;
    lines[2].recipe = 5;
    lines[4].size = 1;
    const std::vector<TicketEntry> grouped = TicketLines(lines);
    ASSERT_EQ(grouped.size(), 3u);
    EXPECT_EQ(grouped[0].recipe, 2);
    EXPECT_EQ(grouped[0].count, 2) << "the served line is left out";
    EXPECT_EQ(grouped[1].recipe, 5);
    EXPECT_EQ(grouped[2].size, 1);
    lines.assign(2, OrderLine{});
    for (OrderLine& l : lines) l.served = 1;
    EXPECT_TRUE(TicketLines(lines).empty());
}

}  // namespace
