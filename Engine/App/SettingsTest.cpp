/*
 * Checks the settings record, its text form, the file behind it and the choice of file for a run.
 * The tests on text go through Parse, which needs no disk; those on files load, change and save a
 * SettingsFile inside a TempDir. Tests that depend on the per-user folder redirect it with EnvVar,
 * since the environment is shared by the whole process and must be put back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "Engine/App/Settings.h"
#include "Engine/App/SettingsStartup.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Settings;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Sets (or unsets) an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into old_ before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // An empty old_ means the variable did not exist, so it is removed again rather than left
    // behind as an empty string.
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Takes the base by value and returns the changed copy. A line that is skipped therefore shows up
// as the base value, such as volume 0.25.
UserSettings Parse(const std::string& text, UserSettings base = {}) {
    ParseSettingsText(text, base);
    return base;
}

}  // namespace

TEST(Settings, DefaultsPerGame) {
    const UserSettings base;
    struct Case {
        std::string name;
        float volume, fov, viewZoom;
        bool retro, autoBhop, crt;
        int mode, width, height, msaa;
    };
    // The mixed case is deliberate: "TamSek" and "VEYL" must find the same defaults as their
    // lower-case forms. The last row has a trailing space, so it gets the base fov of 82 and not
    // 90.
    const Case cases[] = {
        {"Corvane", 0.25f, 82, 1.0f, true, true, false, -1, 1280, 720, 0},
        {"TamSek", 0.25f, 90, 1.12f, false, false, true, -1, 1280, 720, 4},
        {"nivo", 1.0f, 82, 1.0f, false, false, false, -1, 1280, 720, 0},
        {"Launcher", 0.25f, 82, 1.0f, false, true, false, -1, 1180, 760, 0},
        {"VornStudio", 0.25f, 82, 1.0f, false, true, false, 0, 1440, 860, 0},
        {"studio", 0.25f, 82, 1.0f, false, true, false, 0, 1440, 860, 0},
        {"VEYL", 0.7f, 82, 1.0f, false, true, false, -1, 1280, 720, 0},
        {"tamsek ", 0.25f, 82, 1.0f, true, true, false, -1, 1280, 720, 0},  // whole-string match only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserSettings s = DefaultsFor(c.name);
        EXPECT_FLOAT_EQ(s.volume, c.volume);
        EXPECT_FLOAT_EQ(s.fov, c.fov);
        EXPECT_FLOAT_EQ(s.viewZoom, c.viewZoom);
        EXPECT_EQ(s.retro, c.retro);
        EXPECT_EQ(s.autoBhop, c.autoBhop);
        EXPECT_EQ(s.display.crt, c.crt);
        EXPECT_EQ(s.display.mode, c.mode);
        EXPECT_EQ(s.display.width, c.width);
        EXPECT_EQ(s.display.height, c.height);
        EXPECT_EQ(s.display.msaa, c.msaa);
    }
    // Members that have no column in the table above.
    UserSettings tamsek = DefaultsFor("tamsek"), nivo = DefaultsFor("nivo");
    EXPECT_FLOAT_EQ(tamsek.handSize, 1.0f);
    EXPECT_FALSE(tamsek.cameraAssist);
    EXPECT_FLOAT_EQ(nivo.ambienceVolume, 1.0f);
    EXPECT_FLOAT_EQ(nivo.musicVolume, 0.6f);
    EXPECT_FALSE(nivo.cameraAssist);
    // Compares the whole record, so a change to any member of Corvane's defaults fails here even
    // if the table does not list it.
    EXPECT_TRUE(DefaultsFor("Corvane").Equals(base));
}

// Pins the key names, their order and the number format. Floats carry up to nine significant
// digits, enough to restore any float exactly: 0.1f is written as 0.100000001, while 0.25f is
// exact and stays short.
TEST(Settings, FileTextOfTheBaseDefaults) {
    EXPECT_EQ(SettingsText(UserSettings{}),
              "# user settings\n"
              "volume=0.25\nsensitivity=0.100000001\nambience_volume=0.649999976\nmusic_volume=0.449999988\n"
              "effects_volume=1\nview_zoom=1\nview_tilt=1\nfov=82\nhand_size=1.20000005\nauto_bhop=1\nretro=1\n"
              "wireframe=0\nrender_height=0\ncolor_levels=32\ninvert_y=0\ncamera_assist=1\nwindow_mode=-1\n"
              "window_width=1280\nwindow_height=720\nvsync=1\nframe_limit=0\nmsaa_samples=0\nbrightness=1\n"
              "soft_lighting=1\ncrt=0\nui_scale=1\nscreen_shake=1\nreduced_effects=0\nguides=1\nvibration=1\n"
              "touch_stick=0\ntouch_stick_size=1\ntouch_stick_right=0\nlanguage=0\n");
}

TEST(Settings, EveryKeyRoundTripsThroughTheFile) {
    UserSettings s;  // every member moved off its default, inside its range
    s.volume = 0.5f; s.sensitivity = 0.2f; s.fov = 100.5f; s.handSize = 1.5f;
    s.ambienceVolume = 0.3f; s.musicVolume = 0.7f; s.effectsVolume = 0.9f; s.viewZoom = 1.3f;
    s.viewTilt = 0.9f; s.uiScale = 1.25f; s.screenShake = 0.125f; s.touchStickSize = 1.3f;
    s.reducedEffects = true; s.guides = false; s.vibration = false; s.touchStickRight = true;
    s.touchStick = 1; s.autoBhop = false; s.retro = false; s.wireframe = true; s.invertY = true;
    s.cameraAssist = false; s.language = 1; s.renderHeight = 360; s.colorLevels = 12;
    // Filled by position, so reordering the members of DisplaySettings changes what these values
    // mean.
    s.display = {1, 1920, 1080, false, 144, 8, 0.8f, false, true};
    ASSERT_FALSE(s.Equals(UserSettings{}));

    TempDir dir;
    // The folder "sub" does not exist yet, so Save has to create it before it can write.
    SettingsFile out(dir / "sub" / "settings.ini", true, s);
    EXPECT_TRUE(out.dirty);  // no file yet
    ASSERT_TRUE(out.Save()) << out.saveError;
    EXPECT_FALSE(out.dirty);
    // Loaded on top of the base defaults, not of `s`: a key lost in writing or reading comes back
    // as its base value and makes the comparison below fail.
    SettingsFile in(dir / "sub" / "settings.ini", true, UserSettings{});
    EXPECT_FALSE(in.dirty);
    EXPECT_TRUE(in.settings.Equals(s));
    EXPECT_EQ(SettingsText(in.settings), SettingsText(s));
}

TEST(Settings, ReadingClampsAndSkipsBadLines) {
    struct Case {
        std::string line;
        std::function<bool(const UserSettings&)> check;
    };
    // Compares exactly, which works because the values used (0, 0.25, 0.5, 0.75 and 1) have exact
    // float forms.
    auto vol = [](float v) { return [v](const UserSettings& s) { return s.volume == v; }; };
    // A number out of range is clamped, while text that is no finite number leaves the value as it
    // was: volume=2 gives 1, volume=inf gives 0.25. Sample counts go down to a supported one, so 3
    // becomes 2 and 7 becomes 4. A frame limit of -5 becomes 0 but one of 10 becomes 30; a render
    // height of -5 becomes 180, as only 0 itself is kept below that. A switch is on for any value
    // but zero, even 0.0001, whereas language=1.9 is cut to 1.
    const Case cases[] = {
        {"volume=2", vol(1.0f)},
        {"volume=-3", vol(0.0f)},
        {"volume=abc", vol(0.25f)},
        {"volume=nan", vol(0.25f)},
        {"volume=inf", vol(0.25f)},
        {"volume=0.5xyz", vol(0.5f)},  // trailing text ignored
        {"volume =0.5", vol(0.25f)},   // the key would be "volume "
        {"volume= 0.5", vol(0.5f)},
        {"volume=0.5\nvolume=0.75", vol(0.75f)},
        {"VOLUME=0.5", vol(0.25f)},
        {"volume", vol(0.25f)},
        {"fov=10", [](auto& s) { return s.fov == 70.0f; }},
        {"msaa_samples=3", [](auto& s) { return s.display.msaa == 2; }},
        {"msaa_samples=7", [](auto& s) { return s.display.msaa == 4; }},
        {"msaa_samples=64", [](auto& s) { return s.display.msaa == 8; }},
        {"frame_limit=10", [](auto& s) { return s.display.frameLimit == 30; }},
        {"frame_limit=-5", [](auto& s) { return s.display.frameLimit == 0; }},
        {"frame_limit=1000", [](auto& s) { return s.display.frameLimit == 360; }},
        {"render_height=100", [](auto& s) { return s.renderHeight == 180; }},
        {"render_height=0", [](auto& s) { return s.renderHeight == 0; }},
        {"render_height=-5", [](auto& s) { return s.renderHeight == 180; }},
        {"vsync=0", [](auto& s) { return !s.display.vsync; }},
        {"vsync=0.0001", [](auto& s) { return s.display.vsync; }},
        {"language=1.9", [](auto& s) { return s.language == 1; }},
        {"window_width=1e9", [](auto& s) { return s.display.width == 7680; }},
        {"window_height=12", [](auto& s) { return s.display.height == 540; }},
        {"window_mode=5", [](auto& s) { return s.display.mode == 1; }},
        {"brightness=9", [](auto& s) { return s.display.brightness == 1.3f; }},
        {"color_levels=1", [](auto& s) { return s.colorLevels == 4; }},
        {"touch_stick=-2", [](auto& s) { return s.touchStick == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(c.check(Parse(c.line + "\n")));
    }
}

TEST(Settings, ClampLeavesNoNaNOrInfinity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    UserSettings s;
    // The list is written by hand: a new float member has to be added here, or its NaN handling
    // goes unchecked.
    for (float* f : {&s.volume, &s.sensitivity, &s.fov, &s.handSize, &s.ambienceVolume, &s.musicVolume,
                     &s.effectsVolume, &s.viewZoom, &s.viewTilt, &s.uiScale, &s.screenShake, &s.touchStickSize,
                     &s.display.brightness})
        *f = nan;
    ASSERT_FALSE(s.Equals(s));  // NaN is unequal even to itself
    s.Clamp();
    // Only the floats were changed, so equality with a fresh record shows that each one fell back
    // to its own base default.
    EXPECT_TRUE(s.Equals(UserSettings{}));
    EXPECT_TRUE(s.Equals(s));

    // Infinity is not treated like NaN throughout: fov and volume go to the nearer limit, 110 and
    // 0, but brightness returns to its default of 1.0 and not to its upper limit of 1.3.
    UserSettings big;
    big.fov = inf;
    big.volume = -inf;
    big.display.brightness = inf;
    big.Clamp();
    EXPECT_EQ(big.fov, 110.0f);
    EXPECT_EQ(big.volume, 0.0f);
    EXPECT_EQ(big.display.brightness, 1.0f);
}

TEST(Settings, CrlfFileAndUnknownKeysAreDroppedOnSave) {
    TempDir dir;
    const fs::path path = dir / "settings.ini";
    WriteBytes(path, "# user settings\r\nvolume=0.5\r\nfuture_key=3\r\n\r\nfov=95\r\nlanguage=1\r\n");
    SettingsFile file(path, true, UserSettings{});
    EXPECT_FLOAT_EQ(file.settings.volume, 0.5f);
    EXPECT_FLOAT_EQ(file.settings.fov, 95.0f);
    EXPECT_EQ(file.settings.language, 1);
    // A successful load leaves the record clean, and Save would then write nothing, so the old
    // bytes would still be there to fail the checks below.
    file.dirty = true;
    ASSERT_TRUE(file.Save());
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.find("future_key"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The leading newline ties the match to a whole key; without it "ambience_volume=0.5" would
    // match too.
    EXPECT_NE(text.find("\nvolume=0.5\n"), std::string::npos);
}

TEST(Settings, FileThatDoesNotPersistIsNeverReadOrWritten) {
    TempDir dir;
    const fs::path path = dir / "settings.ini";
    WriteBytes(path, "volume=0.9\n");
    SettingsFile file(path, false, UserSettings{});
    // The file says 0.9, so the default of 0.25 proves that it was not read.
    EXPECT_FLOAT_EQ(file.settings.volume, 0.25f);
    file.settings.volume = 0.1f;
    file.dirty = true;
    // Save reports success here although the record is dirty: a run that does not persist has
    // nothing to write.
    EXPECT_TRUE(file.Save());
    EXPECT_EQ(ReadBytes(path), "volume=0.9\n");

    SettingsFile clean(path, true, UserSettings{});
    EXPECT_FALSE(clean.dirty);
    // Changed behind the object's back. A Save that wrote anyway would put 0.9, the value loaded
    // earlier, over this 0.8.
    WriteBytes(path, "volume=0.8\n");
    EXPECT_TRUE(clean.Save());  // nothing to write: the file is left alone
    EXPECT_EQ(ReadBytes(path), "volume=0.8\n");
}

TEST(Settings, FailedSavesKeepTheMessageAndStayDirty) {
    TempDir dir;
    // A plain file stands where a folder is needed. This stops the save even for root, which
    // permission bits would not.
    WriteBytes(dir / "plain-file", "x");
    SettingsFile blocked(dir / "plain-file" / "sub" / "settings.ini", true, UserSettings{});
    EXPECT_FALSE(blocked.Save());
    EXPECT_NE(blocked.saveError.find("plain-file"), std::string::npos) << blocked.saveError;
    EXPECT_TRUE(blocked.dirty);

    // A folder in the way of the file: the temporary file is written but cannot replace it.
    WriteBytes(dir / "taken" / "inside.txt", "keep");
    SettingsFile taken(dir / "taken", true, UserSettings{});
    EXPECT_FALSE(taken.Save());
    // rfind with position 0 tests whether the message starts with this text.
    EXPECT_EQ(taken.saveError.rfind("Could not replace settings (", 0), 0u) << taken.saveError;
    EXPECT_TRUE(taken.dirty);
    EXPECT_EQ(ReadBytes(dir / "taken" / "inside.txt"), "keep");

    fs::remove_all(dir / "taken");
    // The same object is saved again without touching `dirty`. This works only because the failed
    // save left the flag set; had it been cleared, Save would return true and write nothing.
    EXPECT_TRUE(taken.Save());  // a later attempt succeeds and clears the message
    EXPECT_EQ(taken.saveError, "");
    EXPECT_FALSE(taken.dirty);
}

TEST(Settings, PathFollowsThePerUserFolder) {
    TempDir dir;
    {
        EnvVar local("LOCALAPPDATA", dir.Path().string());
        EXPECT_EQ(SettingsPath("Tamsek"), dir / "TAMSEK" / "settings.ini");
        EXPECT_EQ(SettingsPath("VornStudio"), dir / "VORNSTUDIO" / "settings.ini");
    }
    // All three are removed together, since any one left set could still supply a per-user folder
    // and hide the fallback to the working folder.
    EnvVar local("LOCALAPPDATA", std::nullopt), xdg("XDG_DATA_HOME", std::nullopt), home("HOME", std::nullopt);
    EXPECT_EQ(SettingsPath("Tamsek"), fs::current_path() / "user-settings.ini");
}

TEST(Settings, WhichRunsReadAndWriteTheUsersFile) {
    TempDir dir;
    // Points the per-user folder into the TempDir, so that the runs below cannot reach the real
    // settings of whoever runs the tests.
    EnvVar local("LOCALAPPDATA", dir.Path().string());
    const fs::path users = dir / "TAMSEK" / "settings.ini";
    const fs::path own = dir / "own.ini";
    WriteBytes(users, "volume=0.9\n");
    Vorn::Games::GameSpec spec;
    spec.id = "Tamsek";

    struct Case {
        const char* what;
        Vorn::App::SettingsRun run;
        bool persist;
        fs::path path;
    };
    // The run's fields are hidden, selfTest, audioTest, settingsFile and languageOverride. The
    // self-test row shows that a given settings file does not win over selfTest; the path is still
    // filled in when nothing persists.
    const Case cases[] = {
        {"visible", {false, false, false, "", -1}, true, users},
        {"hidden", {true, false, false, "", -1}, false, users},
        {"hidden with --settings-file", {true, false, false, own.string(), -1}, true, own},
        {"self-test", {true, true, false, own.string(), -1}, false, own},
        {"audio test", {true, false, true, "", -1}, false, users},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what an earlier row may have saved, or the exists check below would see a stale
        // file. Removing a missing file is no error.
        fs::remove(own);
        SettingsFile file = Vorn::App::LoadRunSettings(spec, c.run);
        EXPECT_EQ(file.persist, c.persist);
        EXPECT_EQ(file.path, c.path);
        // The change and the dirty flag make Save write wherever it may, so an untouched file
        // means that `persist` held it back.
        file.settings.volume = 0.3f;
        file.dirty = true;
        EXPECT_TRUE(file.Save());
        // The && binds before the ?:, so the new text is expected only when the run persists and
        // uses this file; otherwise the original line must still be there.
        EXPECT_EQ(ReadBytes(users), c.persist && c.path == users ? SettingsText(file.settings) : "volume=0.9\n");
        EXPECT_EQ(fs::exists(own), c.persist && c.path == own);
        WriteBytes(users, "volume=0.9\n");
    }
    // A visible run reads the user's file on top of the game's defaults.
    SettingsFile visible = Vorn::App::LoadRunSettings(spec, {false, false, false, "", 1});
    // Three sources meet here: 0.9 comes from the file, 90 from Tamsek's defaults because the file
    // has no fov line, and language 1 from the override.
    EXPECT_FLOAT_EQ(visible.settings.volume, 0.9f);
    EXPECT_FLOAT_EQ(visible.settings.fov, 90.0f);
    EXPECT_EQ(visible.settings.language, 1);

    spec.studioMode = true;
    EXPECT_EQ(Vorn::App::SettingsNameFor(spec), "VornStudio");
}

TEST(Settings, CommandLinesThatPersist) {
    struct Case {
        std::vector<std::string> args;
        bool persist;
    };
    // SettingsPersist sees only the fields that SettingsRunFor copies, so for --benchmark and
    // --list-pads to give false, parsing must set one of them. "own.ini" only has to be non-empty;
    // the decision does not open it.
    const Case cases[] = {
        {{}, true},
        {{"--hidden"}, false},
        {{"--benchmark"}, false},
        {{"--list-pads"}, false},
        {{"--hidden", "--settings-file", "own.ini"}, true},
        {{"--self-test", "--settings-file", "own.ini"}, false},
        {{"--audio-test", "--settings-file", "own.ini"}, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(Vorn::App::SettingsPersist(Vorn::App::SettingsRunFor(Vorn::App::ParseOptions(c.args))), c.persist);
    }
}

TEST(Settings, PlantedLinksAreNeverWrittenThrough) {
    TempDir dir;
    // Set up before the SettingsFile, so that the links are already in place when it loads and
    // saves.
    Vorn::Testing::PlantedLinks links(dir / "sub" / "settings.ini");
    UserSettings s;
    s.volume = 0.25f;
    SettingsFile out(dir / "sub" / "settings.ini", true, s);
    // Forces a write whatever the constructor found at the path; a clean record would pass without
    // testing anything.
    out.dirty = true;
    ASSERT_TRUE(out.Save()) << out.saveError;
    EXPECT_EQ(links.Damage(), "");
}
