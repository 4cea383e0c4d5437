/*
 * Keeps user settings in a text file of key=value lines, from per-name defaults through loading to
 * saving. One table of keys and member pointers drives comparison, writing and parsing, so these
 * three cannot disagree about which members exist. SettingsFile starts from the defaults it is
 * given, lays the file's values over them and clamps the result. From then on its dirty flag
 * decides whether Save writes anything, and the flag falls only after a successful read or write.
 * A failed save is kept as a message and does not stop the run.
 */
#include "Engine/App/Settings.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <variant>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Vorn::Settings {

namespace fs = std::filesystem;

namespace {

// NaN compares false against both bounds, so it is caught first and replaced.
void ClampFloat(float& v, float lo, float hi, float fallback) {
    if (std::isnan(v)) v = fallback;
    else if (v < lo) v = lo;
    else if (v > hi) v = hi;
}

void ClampInt(int& v, int lo, int hi) {
    if (v < lo) v = lo;
    else if (v > hi) v = hi;
}

// Only the letters A to Z change, whatever the locale; the bytes of UTF-8 characters pass through
// untouched.
std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

using FieldRef = std::variant<float*, int*, bool*>;
// The reference points into one particular UserSettings object, so a Field must not outlive that
// object.
struct Field {
    const char* key;
    FieldRef ref;
};

// Every stored member with its key, in the order the file lists them.
std::array<Field, 34> Fields(UserSettings& s) {
    DisplaySettings& d = s.display;
    // A member without a row here is not compared, written or read. The array size has to grow
    // with the list: one row too many does not compile, and one too few leaves an entry with a
    // null key that the parser would compare against.
    return {{
        {"volume", &s.volume},
        {"sensitivity", &s.sensitivity},
        {"ambience_volume", &s.ambienceVolume},
        {"music_volume", &s.musicVolume},
        {"effects_volume", &s.effectsVolume},
        {"view_zoom", &s.viewZoom},
        {"view_tilt", &s.viewTilt},
        {"fov", &s.fov},
        {"hand_size", &s.handSize},
        {"auto_bhop", &s.autoBhop},
        {"retro", &s.retro},
        {"wireframe", &s.wireframe},
        {"render_height", &s.renderHeight},
        {"color_levels", &s.colorLevels},
        {"invert_y", &s.invertY},
        {"camera_assist", &s.cameraAssist},
        {"window_mode", &d.mode},
        {"window_width", &d.width},
        {"window_height", &d.height},
        {"vsync", &d.vsync},
        {"frame_limit", &d.frameLimit},
        {"msaa_samples", &d.msaa},
        {"brightness", &d.brightness},
        {"soft_lighting", &d.softLighting},
        {"crt", &d.crt},
        {"ui_scale", &s.uiScale},
        {"screen_shake", &s.screenShake},
        {"reduced_effects", &s.reducedEffects},
        {"guides", &s.guides},
        {"vibration", &s.vibration},
        {"touch_stick", &s.touchStick},
        {"touch_stick_size", &s.touchStickSize},
        {"touch_stick_right", &s.touchStickRight},
        {"language", &s.language},
    }};
}

// The variant's type decides the conversion: 2.9 becomes 2 in an int member, and any value but
// zero makes a bool true. The caller must keep the value within the range of int, since converting
// a larger one is undefined.
void Store(const FieldRef& ref, double value) {
    if (auto f = std::get_if<float*>(&ref)) **f = static_cast<float>(value);
    else if (auto i = std::get_if<int*>(&ref)) **i = static_cast<int>(value);  // toward zero
    else **std::get_if<bool*>(&ref) = value != 0.0;
}

}  // namespace

void UserSettings::Clamp() {
    // Replacements for NaN come from the plain defaults, not from those of DefaultsFor. Infinities
    // need no replacement, as they fall to the nearer bound.
    static const UserSettings base;
    ClampFloat(volume, 0.0f, 1.0f, base.volume);
    ClampFloat(sensitivity, 0.025f, 0.25f, base.sensitivity);
    ClampFloat(fov, 70.0f, 110.0f, base.fov);
    ClampFloat(handSize, 0.8f, 1.7f, base.handSize);
    ClampFloat(ambienceVolume, 0.0f, 1.0f, base.ambienceVolume);
    ClampFloat(musicVolume, 0.0f, 1.0f, base.musicVolume);
    ClampFloat(effectsVolume, 0.0f, 1.0f, base.effectsVolume);
    ClampFloat(viewZoom, 0.85f, 1.35f, base.viewZoom);
    ClampFloat(viewTilt, 0.8f, 1.3f, base.viewTilt);
    ClampFloat(uiScale, 0.85f, 1.5f, base.uiScale);
    ClampFloat(screenShake, 0.0f, 1.0f, base.screenShake);
    ClampFloat(touchStickSize, 0.7f, 1.4f, base.touchStickSize);
    ClampInt(touchStick, 0, 1);
    ClampInt(language, 0, 1);
    // Zero is a value of its own here and is kept. Any other height is brought into range, so 100
    // becomes 180.
    if (renderHeight != 0) ClampInt(renderHeight, 180, 4320);
    ClampInt(colorLevels, 4, 64);
    display.Clamp();
}

bool UserSettings::Equals(const UserSettings& other) const {
    // Fields hands out writable pointers and so needs non-const objects; the comparison works on
    // copies.
    UserSettings a = *this, b = other;
    auto fa = Fields(a), fb = Fields(b);
    for (size_t i = 0; i < fa.size(); ++i) {
        // Both tables come from Fields, so entry i has the same type on both sides and std::get
        // cannot fail. Floats are compared exactly, and a NaN would make two records unequal.
        bool same = std::visit(
            [&](auto* pa) { return *pa == *std::get<decltype(pa)>(fb[i].ref); }, fa[i].ref);
        if (!same) return false;
    }
    return true;
}

// Names match in any letter case. Each branch overrides only what differs, and an unknown name
// gets the plain defaults.
UserSettings DefaultsFor(const std::string& name) {
    UserSettings s;
    const std::string id = AsciiLower(name);
    DisplaySettings& d = s.display;
    if (id == "tamsek") {
        s.autoBhop = false;
        s.retro = false;
        s.cameraAssist = false;
        s.handSize = 1.0f;
        s.fov = 90.0f;
        d.msaa = 4;
        d.crt = true;
        s.viewZoom = 1.12f;
    } else if (id == "nivo") {
        s.autoBhop = false;
        s.retro = false;
        s.cameraAssist = false;
        s.volume = 1.0f;
        s.ambienceVolume = 1.0f;
        s.musicVolume = 0.6f;
        d.msaa = 0;
    } else if (id == "launcher") {
        s.retro = false;
        d.msaa = 0;
        d.width = 1180;
        d.height = 760;
    } else if (id == "vornstudio" || id == "studio") {
        d.mode = 0;
        s.retro = false;
        d.msaa = 0;
        d.width = 1440;
        d.height = 860;
    } else if (id == "veyl") {
        s.retro = false;
        s.volume = 0.7f;
        d.msaa = 0;
    }
    return s;
}

fs::path SettingsPath(const std::string& name) {
    // The name is put in capitals, so spellings that differ only in ASCII case share one folder.
    // An empty or relative folder is not absolute, and the file then goes to the current directory
    // under another name.
    const fs::path folder = Vorn::Util::UserDataFolder(AsciiUpper(name));
    if (folder.is_absolute()) return folder / "settings.ini";
    return fs::current_path() / "user-settings.ini";
}

std::string SettingsText(const UserSettings& settings) {
    UserSettings copy = settings;
    std::ostringstream out;
    // The classic locale keeps a decimal point and no digit grouping, whatever the global locale
    // is. With a decimal comma, 0.5 would be written as 0,5 and read back as 0.
    out.imbue(std::locale::classic());
    // Nine significant digits are enough for every float to come back as the same value.
    out.precision(9);  // general notation: 0.1f is written 0.100000001
    out << "# user settings\n";
    for (const Field& f : Fields(copy)) {
        out << f.key << '=';
        if (auto p = std::get_if<float*>(&f.ref)) out << static_cast<double>(**p);
        else if (auto i = std::get_if<int*>(&f.ref)) out << **i;
        else out << (**std::get_if<bool*>(&f.ref) ? 1 : 0);
        out << '\n';
    }
    return out.str();
}

// The text is laid over what the record already holds: a key that is absent keeps its value, an
// unknown one is passed over, and of duplicates the last one with a usable number wins.
void ParseSettingsText(const std::string& text, UserSettings& settings) {
    auto fields = Fields(settings);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The heading line has no "=" and is skipped here. The key is everything before the sign,
        // untrimmed, so "volume =1" matches nothing.
        const size_t eq = line.find('=');
        if (line.empty() || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        // Only the number at the start counts: "0.5 # note" gives 0.5, and a carriage return at
        // the end does no harm.
        std::istringstream number(line.substr(eq + 1));
        number.imbue(std::locale::classic());
        double value = 0;
        if (!(number >> value) || !std::isfinite(value)) continue;
        // Bounded before it is stored, so the conversion to int stays defined: 1e300 becomes
        // 100000. The final Clamp then narrows each member to its own range, where a volume of 5
        // ends as 1.
        value = std::fmin(std::fmax(value, -100000.0), 100000.0);
        for (const Field& f : fields)
            if (key == f.key) Store(f.ref, value);
    }
    settings.Clamp();
}

SettingsFile::SettingsFile(fs::path path_, bool persist_, const UserSettings& defaults)
    : path(std::move(path_)), settings(defaults), persist(persist_) {
    // Without persistence the disk is not touched at all: the defaults stand, and Save reports
    // success without writing.
    if (!persist) return;
    // Temporaries of a save killed before its rename never become the file: they only hold space.
    Vorn::Util::RemoveStaleTemporaries(path);
    dirty = true;  // until the file is read, the first save writes it
    std::error_code ec;
    // The overload with an error code does not throw. A status that could not be determined counts
    // as not existing, so the run then starts with the defaults.
    const fs::file_status status = fs::status(path, ec);
    // A folder, device or socket is left as it is: the first save says once that it cannot be written.
    if (!fs::exists(status) || (!fs::is_regular_file(status) && !Vorn::Util::NotOurs(path).empty())) return;
    std::string text;
    // Three outcomes follow. A complete read is parsed and clears the dirty flag. A regular file
    // that cannot be read stays where it is and the defaults are used. Everything else is reported
    // as damaged, with the reason put together below.
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(path, kMaxSettingsBytes, text);
    if (read == Vorn::Util::CappedRead::Read) {
        ParseSettingsText(text, settings);
        dirty = false;
        return;
    }
    // A pipe would hold the start, a huge file its memory: either is moved aside and the run
    // starts with the defaults.
    if (read == Vorn::Util::CappedRead::Unreadable && fs::is_regular_file(status)) return;
    const std::string damage = read == Vorn::Util::CappedRead::TooLarge
                                   ? "larger than " + std::to_string(kMaxSettingsBytes) + " bytes"
                                   : "not a regular file";
    notice = Vorn::Util::ReportDamagedSave(path, nullptr, "Settings", "settings file", damage);
}

bool SettingsFile::Save() {
    // Having nothing to do counts as success, so this can be called often at little cost.
    if (!persist || !dirty) return true;
    try {
        // On a first run the folder may not exist yet. A failure here throws and ends in the same
        // handler as a failed write.
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        auto r = Vorn::Util::ReplaceCappedFileAtomic(path, SettingsText(settings), kMaxSettingsBytes);
        // Failed stages are turned into exceptions, so one handler deals with them and with
        // filesystem errors alike. The stage tells whether the new content could not be written or
        // could not take the old file's place.
        if (r.stage == Vorn::Util::AtomicStage::Write)
            throw std::runtime_error("Could not write settings" + (r.message.empty() ? std::string() : ": " + r.message));
        if (r.stage == Vorn::Util::AtomicStage::Replace)
            throw std::runtime_error("Could not replace settings (error " + std::to_string(r.code) + ": " +
                                     r.message + ")");
        // Cleared only once the file is in place, so a failed save stays due and the next call
        // tries again. Emptying the error text lets a later failure be printed anew.
        dirty = false;
        saveError.clear();
        return true;
    } catch (const std::exception& e) {
        // Said once per failing stretch (a save is retried every few tenths of a second); the run
        // goes on with the settings it has.
        if (saveError.empty())
            std::fprintf(stderr, "Settings: could not save %s (%s); playing on with them unsaved\n",
                         path.string().c_str(), e.what());
        // Stored after the test above, which prints only while this is empty. The newest reason is
        // kept even when it is not printed.
        saveError = e.what();
        return false;
    }
}

}  // namespace Vorn::Settings
