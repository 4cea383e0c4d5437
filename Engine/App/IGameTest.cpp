/*
 * Checks what a session inherits from IGame when it overrides only the required methods. The first
 * test reads the starting fields and optional answers through a stub, then changes display fields
 * to see the getter follow. The second compares the default input record byte by byte, so a moved
 * choice field fails it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Engine/App/IGame.h"

namespace {

// A session that implements only what it must.
class MinimalSession : public IGame {
public:
    std::string TitleSuffix() override { return ""; }
    std::string ReadyText() override { return "ok"; }
    void ApplySettings(const Vorn::Settings::UserSettings&) override {}
    Vorn::Settings::UserSettings GetSettings() override { return {}; }
    bool IsPaused() override { return false; }
    void HandleKeys(GLFWwindow*) override {}
    void Update(float, const Vorn::Input::PlayerInput&, bool) override {}
    void RenderWorld(int, int) override {}
    void DrawUi() override {}
};

}  // namespace

TEST(IGame, DefaultsOfASessionThatKeepsThem) {
    MinimalSession s;
    EXPECT_FLOAT_EQ(s.volume, 1.0f);
    EXPECT_FALSE(s.settingsOpen);
    EXPECT_FLOAT_EQ(s.crtStrength, 1.0f);
    EXPECT_EQ(s.display.mode, -1);
    EXPECT_EQ(s.display.width, 1280);
    EXPECT_EQ(s.display.height, 720);
    EXPECT_TRUE(s.display.vsync);
    EXPECT_TRUE(s.display.softLighting);
    EXPECT_FALSE(s.display.crt);

    // Both new values differ from the defaults checked above (1280 and false), so a getter
    // returning a fresh record would fail.
    s.display.width = 1600;
    s.display.crt = true;
    EXPECT_EQ(s.GetDisplaySettings().width, 1600);  // a copy of the member, as it is now
    EXPECT_TRUE(s.GetDisplaySettings().crt);

    EXPECT_FALSE(s.TourFlagA());
    EXPECT_FALSE(s.TourFlagB());
    EXPECT_FALSE(s.IdleTick(10.0));
    EXPECT_FALSE(s.IsAirborne());
    EXPECT_TRUE(s.CapturesMouse());
    EXPECT_EQ(s.ShotCount(), 0);
    EXPECT_EQ(s.TakeScreenshotPath(), "");
    EXPECT_EQ(s.GetPostEffects(), nullptr);
    EXPECT_NO_THROW(s.VerifyTour(2, 3600, 0, 0));

    Vorn::Input::PlayerInput adjusted;
    adjusted.choice = 7;
    s.BenchmarkInput(1, 5, adjusted);
    EXPECT_EQ(adjusted.choice, 7);  // left as it was
    EXPECT_EQ(s.ReadInput(nullptr).choice, -1);
    EXPECT_EQ(s.TourInput(1, 0).choice, -1);
}

TEST(IGame, DefaultInputIsTheSharedRecord) {
    const Vorn::Input::PlayerInput in = Vorn::Input::DefaultPlayerInput();
    unsigned char bytes[32];
    // The copy below takes exactly 32 bytes; a record of another size stops the build instead of
    // being read past its end or only in part.
    static_assert(sizeof(in) == sizeof(bytes));
    std::memcpy(bytes, &in, sizeof(bytes));
    int32_t choice;
    std::memcpy(&choice, bytes + 20, 4);
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(offsetof(Vorn::Input::PlayerInput, choice), 20u);
    EXPECT_EQ(bytes[8], 1);
    // Bytes 20 to 23 hold choice, where -1 is 0xFF in each, and byte 8 was checked above; the rest
    // must be zero.
    for (int i = 0; i < 32; ++i)
        if (i != 8 && (i < 20 || i > 23)) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}
