// The progress file "save.ini": key=value lines read forgivingly (anything odd is skipped or
// clamped) and written whole through an atomic replace.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/NivoSave.h"

namespace Nivo {

namespace fs = std::filesystem;

namespace {

// Turns the text of the progress file into a NivoSave and back. ReadText splits the lines and
// hands numbers to ApplyNumber, which stores them within their limits or parks in Aside those
// whose meaning depends on other lines. Finish runs once after the last line, since keys may come
// in any order, and settles the parked values and the rules between fields. Text writes the fields
// out, and ReadText also uses it to find values that did not survive reading. Read, ReadAtStart
// and Write add the file access around this.
constexpr int64_t kLimit = 1000000000;
// A progress file is a few kilobytes; anything near this is no progress file.
constexpr uint64_t kProgressCap = 1u << 20;

// Leading blanks, an optional sign and at least one digit; whatever follows is ignored.
std::optional<int64_t> ParseNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    uint64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
        if (v > 9223372036854775808ull) return std::nullopt;  // beyond 64 bits
    }
    // The magnitude 9223372036854775808 passes the loop because it is valid with a minus sign;
    // without one it does not fit.
    if (!negative && v > 9223372036854775807ull) return std::nullopt;
    // The negation happens in unsigned arithmetic, where the lowest 64-bit value does not
    // overflow.
    return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

// Nothing but an optional sign and digits (a "\r" of a line end aside): what the writer writes.
bool WholeNumber(std::string_view text) {
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // Stricter than ParseNumber on purpose of the caller: " 12x" parses as 12 there but fails
    // here, so ReadText can use the value and still note the line.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A single trailing digit 0..max after prefix, as in "level3".
int32_t DigitAfter(std::string_view key, std::string_view prefix, int32_t max) {
    // The exact length keeps longer keys out: "mission_seen3" does not match "mission", and
    // "stars10" does not match "stars". A digit above max gives -1 like a wrong prefix.
    if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) return -1;
    const char c = key.back();
    if (c < '0' || c > '9' || c - '0' > max) return -1;
    return c - '0';
}

// Accepts up to 64 lowercase hex digits and dashes. Empty text passes too, so an id line without a
// value is no damage.
bool IdText(const std::string& value) {
    if (value.size() > 64) return false;
    for (char c : value)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
    return true;
}

// A mask of the lowest count bits: 3 gives 7. Stopping at 31 keeps the shift defined and the sign
// bit clear.
int32_t LowMask(size_t count) {
    const size_t n = std::min<size_t>(count, 31);
    return static_cast<int32_t>((1u << n) - 1u);
}

// Finds a look by its id, or gives -1. The kLookSlots bound also limits the index that ApplyNumber
// uses on ads_toward and aura_ads.
template <class Looks>
int32_t LookIndex(const Looks& looks, std::string_view name) {
    for (size_t i = 0; i < looks.size() && i < static_cast<size_t>(kLookSlots); ++i)
        if (name == looks[i].id) return static_cast<int32_t>(i);
    return -1;
}

// What the lines said but cannot be stored yet, because its meaning depends on whether certain
// other keys appear. It lives for one ReadText and is consumed by Finish.
struct Aside {
    int32_t upgrades = 0, upgradesOff = 0;
    bool anyLevel = false, anyMissionSeen = false, newerPicks = false;
    // Picks under their number in the file. Finish decides which slot a number stands for, and
    // picked tells a pick that was read from an untouched 0.
    std::array<int32_t, 16> picks{};
    std::array<bool, 16> picked{};
};

// One key=value with a numeric value d already clamped to +-1e9 (v is the raw value).
bool ApplyNumber(NivoSave& s, Aside& aside, const GameData& data, std::string_view key, int64_t v) {
    // The clamp makes the narrowing to 32 bits lossless: 5000000000 becomes 1000000000. Below, a
    // return of true means the key was recognised, even if its value was cut.
    const int32_t d = static_cast<int32_t>(std::clamp<int64_t>(v, -kLimit, kLimit));
    const int32_t pos = std::max(0, d);
    // Keys that need no limit beyond this one. Rule 0 lets a negative number stand, rule 1 raises
    // it to 0.
    struct Plain {
        const char* key;
        int32_t NivoSave::*field;
        int rule;  // 0 as read, 1 max(0, d)
    };
    static const Plain plain[] = {
        {"runs", &NivoSave::runs, 0},
        {"wins", &NivoSave::wins, 0},
        {"best_nights", &NivoSave::best_nights, 0},
        {"best_rescued", &NivoSave::best_rescued, 0},
        {"endless_best", &NivoSave::endless_best, 0},
        {"bonus_ads", &NivoSave::bonus_ads, 0},
        {"daily_last", &NivoSave::daily_last, 0},
        {"free_day", &NivoSave::free_day, 0},
        {"storm_week", &NivoSave::storm_week, 0},
        {"storm_won", &NivoSave::storm_won, 0},
        {"first_day", &NivoSave::first_day, 0},
        {"open_last", &NivoSave::open_last, 0},
        {"gift_last", &NivoSave::gift_last, 0},
        {"embers", &NivoSave::embers, 1},
        {"embers_total", &NivoSave::embers_total, 1},
        {"endless_goals", &NivoSave::endless_goals, 1},
        {"total_rescued", &NivoSave::total_rescued, 1},
        {"total_built", &NivoSave::total_built, 1},
        {"total_chopped", &NivoSave::total_chopped, 1},
        {"total_nights", &NivoSave::total_nights, 1},
        {"total_games_won", &NivoSave::total_games_won, 1},
        {"daily_streak", &NivoSave::daily_streak, 1},
        {"daily_best", &NivoSave::daily_best, 1},
        {"daily_wins", &NivoSave::daily_wins, 1},
        {"baths3", &NivoSave::baths3, 1},
        {"pin_wins", &NivoSave::pin_wins, 1},
        {"board_pend_nights", &NivoSave::board_pend_nights, 1},
        {"board_pend_people", &NivoSave::board_pend_people, 1},
        {"board_week_rank", &NivoSave::board_week_rank, 1},
        {"board_all_rank", &NivoSave::board_all_rank, 1},
        {"storm_wins", &NivoSave::storm_wins, 1},
    };
    for (const Plain& p : plain)
        if (key == p.key) {
            s.*(p.field) = p.rule == 0 ? d : pos;
            return true;
        }

    // Any nonzero number sets the flag, but Text writes 1, so a 2 in the file shows up as a
    // changed value in ReadText.
    struct Flag {
        const char* key;
        bool NivoSave::*field;
    };
    static const Flag flags[] = {
        {"coached", &NivoSave::coached},       {"stats_off", &NivoSave::stats_off},
        {"deep_on", &NivoSave::deep_on},       {"remind_asked", &NivoSave::remind_asked},
        {"remind_off", &NivoSave::remind_off}, {"prologue", &NivoSave::prologue},
        {"lite_auto", &NivoSave::lite_auto},
    };
    for (const Flag& f : flags)
        if (key == f.key) {
            s.*(f.field) = d != 0;
            return true;
        }

    // Takes the raw v, because d would cut this 64-bit field at a billion. The comma stores first
    // and then returns true.
    if (key == "board_week_ends") return s.board_week_ends = std::max<int64_t>(0, v), true;
    // The masks drop unknown high bits instead of limiting the number: 5 & 3 leaves 1.
    if (key == "endless_seen") return s.endless_seen = d & 3, true;
    if (key == "intro_seen") return s.intro_seen = d & 0xFFFF, true;
    if (key == "feats") return s.feats = d & 0xFFFF, true;
    if (key == "feats_claimed") return s.feats_claimed = d & 0xFFFF, true;
    if (key == "frost") return s.frost = d & 0xFF, true;
    if (key == "upgrades") return aside.upgrades = d & 31, true;
    if (key == "upgrades_off") return aside.upgradesOff = d & 31, true;
    if (int32_t c = DigitAfter(key, "stars", 8); c >= 0) return s.stars[static_cast<size_t>(c)] = d & 7, true;
    // Matches "valley0_wins" to "valley8_wins": six letters, one digit and five more characters
    // make 12.
    if (key.size() == 12 && key.substr(0, 6) == "valley" && key.substr(7) == "_wins" && key[6] >= '0' && key[6] <= '8')
        return s.valley_wins[static_cast<size_t>(key[6] - '0')] = pos, true;
    // The highest level comes from the current data; an index past head_starts has the limit 0.
    // anyLevel is set even for a level of 0, since the mere presence of such a line makes Finish
    // ignore the parked upgrades.
    if (int32_t c = DigitAfter(key, "level", 4); c >= 0) {
        const int32_t n = static_cast<size_t>(c) < data.head_starts.size() ? data.head_starts[static_cast<size_t>(c)].levels : 0;
        s.level[static_cast<size_t>(c)] = std::clamp(d, 0, n);
        aside.anyLevel = true;
        return true;
    }
    if (int32_t c = DigitAfter(key, "kit", 4); c >= 0) {
        const int32_t n = static_cast<size_t>(c) < data.kit_tools.size()
                              ? static_cast<int32_t>(data.kit_tools[static_cast<size_t>(c)].levels.size())
                              : 0;
        s.kit[static_cast<size_t>(c)] = std::clamp(d, 0, n);
        return true;
    }
    if (int32_t c = DigitAfter(key, "mission", 6); c >= 0) return s.mission[static_cast<size_t>(c)] = std::clamp(d, 0, 4), true;
    // Remembered because Finish derives the seen steps from the statistics when a file has none of
    // these lines.
    if (int32_t c = DigitAfter(key, "mission_seen", 6); c >= 0) {
        s.mission_seen[static_cast<size_t>(c)] = std::clamp(d, 0, 4);
        aside.anyMissionSeen = true;
        return true;
    }
    if (key == "board_off") return s.board_off = std::clamp(d, 0, 2), true;
    if (key == "storm_ch") return s.storm_ch = std::clamp(d, 0, 8), true;
    if (key == "gifts") return s.gifts = std::clamp(d, 0, 100), true;
    // The upper limit is read from live data and must not be negative, as clamp needs ordered
    // bounds.
    if (key == "free_used") return s.free_used = std::clamp(d, 0, LiveFreeEmbers().per_day), true;
    if (key.substr(0, 11) == "ads_toward_") {
        const int32_t i = LookIndex(data.coats, key.substr(11));
        // An id missing from the data stores nothing and returns false, which ReadText reports as
        // an unknown key.
        if (i >= 0) s.ads_toward[static_cast<size_t>(i)] = std::clamp(d, 0, 1000);
        return i >= 0;
    }
    if (key.substr(0, 9) == "aura_ads_") {
        const int32_t i = LookIndex(data.auras, key.substr(9));
        if (i >= 0) s.aura_ads[static_cast<size_t>(i)] = std::clamp(d, 0, 1000);
        return i >= 0;
    }

    struct Worn {
        const char* key;
        const char* mask;
        int32_t NivoSave::*worn;
        int32_t NivoSave::*owned;
        size_t count;
    };
    // Built on every call, unlike the static tables above, because the counts belong to the
    // GameData passed in.
    const Worn worn[] = {
        {"coat", "coats", &NivoSave::coat, &NivoSave::coats, data.coats.size()},
        {"hat", "hats", &NivoSave::hat, &NivoSave::hats, data.hats.size()},
        {"fire", "fires", &NivoSave::fire, &NivoSave::fires, data.fires.size()},
        {"cabin", "cabins", &NivoSave::cabin, &NivoSave::cabins, data.cabins.size()},
        {"banner", "banners", &NivoSave::banner, &NivoSave::banners, data.banners.size()},
        {"aura", "auras", &NivoSave::aura, &NivoSave::auras, data.auras.size()},
    };
    for (const Worn& w : worn) {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(w.count, kLookSlots));
        // The inner max keeps the bounds ordered when a list is empty; the worn look is then 0.
        if (key == w.key) return s.*(w.worn) = std::clamp(d, 0, std::max(0, count - 1)), true;
        // Bits beyond the existing looks are dropped and look 0 is put in. With three looks, 12
        // becomes 12 & 7 = 4, then 5.
        if (key == w.mask) return s.*(w.owned) = (d & LowMask(w.count)) | 1, true;
    }

    // The two named picks must be tested before the numbered ones, whose branch would refuse them
    // as too long. They also tell Finish how to read the numbers.
    if (key == "kit_pick_endless") return s.kit_pick[9] = std::clamp(d, -1, 5), aside.newerPicks = true, true;
    if (key == "kit_pick_storm") return s.kit_pick[10] = std::clamp(d, -1, 5), aside.newerPicks = true, true;
    if (key.size() > 8 && key.substr(0, 8) == "kit_pick") {
        const std::string_view digits = key.substr(8);
        // A leading zero is refused, so "kit_pick3" has no second spelling "kit_pick03". Two
        // digits at most also keep n small.
        if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return false;
        int32_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        if (n > 15) return false;
        aside.picks[static_cast<size_t>(n)] = std::clamp(d, -1, 5);
        aside.picked[static_cast<size_t>(n)] = true;
        return true;
    }
    return false;
}

// The order matters: levels are settled before upgrades_off is judged, and the owned masks are
// completed before the worn looks are checked against them.
void Finish(NivoSave& s, const Aside& aside, const GameData& data) {
    for (int32_t n = 0; n < 16; ++n) {
        if (!aside.picked[static_cast<size_t>(n)]) continue;
        const int32_t pick = aside.picks[static_cast<size_t>(n)];
        // With a named pick in the file, numbers 0 to 8 are the slots themselves. Without one, 8
        // and 9 stand for slots 9 and 10: a lone kit_pick8=2 fills slot 9 and leaves slot 8 as it
        // was. Other numbers are dropped.
        if (aside.newerPicks) {
            if (n <= 8) s.kit_pick[static_cast<size_t>(n)] = pick;
        } else if (n <= 7) {
            s.kit_pick[static_cast<size_t>(n)] = pick;
        } else if (n == 8) {
            s.kit_pick[9] = pick;
        } else if (n == 9) {
            s.kit_pick[10] = pick;
        }
    }
    // Without level lines, a set bit in upgrades means level 1: 5 sets levels 0 and 2.
    if (!aside.anyLevel)
        for (size_t i = 0; i < s.level.size(); ++i)
            if ((aside.upgrades >> i) & 1) s.level[i] = 1;
    // One flag out of a mask: it holds if the mask is not 0 and covers each upgrade with a level.
    // With levels 0 and 2 held, 5 turns them off, but 3 does not, since bit 2 is missing.
    bool off = aside.upgradesOff != 0;
    for (size_t i = 0; i < s.level.size(); ++i)
        if (s.level[i] > 0 && !((aside.upgradesOff >> i) & 1)) off = false;
    s.upgrades_off = off;

    // Looks that cost nothing belong to everybody.
    for (size_t i = 0; i < data.coats.size() && i < static_cast<size_t>(kLookSlots); ++i)
        if (data.coats[i].earn == LookEarn::price && data.coats[i].value == 0) s.coats |= 1 << i;
    for (size_t i = 0; i < data.auras.size() && i < static_cast<size_t>(kLookSlots); ++i)
        if (data.auras[i].earn == LookEarn::price && data.auras[i].value == 0) s.auras |= 1 << i;

    // Stars need a win in the same valley. This waits until here because the win line may come
    // after the stars line.
    for (size_t c = 0; c < s.stars.size(); ++c)
        if (s.valley_wins[c] <= 0) s.stars[c] = 0;

    s.UnlockEarnedCoats(false);
    s.UnlockEarnedAuras(false);

    // The range test comes first, because it keeps the shift within the mask. A look that is not
    // owned is replaced by look 0.
    auto wornOwned = [](int32_t& worn, int32_t owned) {
        if (worn < 0 || worn > 30 || !((static_cast<uint32_t>(owned) >> worn) & 1u)) worn = 0;
    };
    wornOwned(s.aura, s.auras);
    wornOwned(s.coat, s.coats);
    wornOwned(s.hat, s.hats);
    wornOwned(s.fire, s.fires);
    wornOwned(s.cabin, s.cabins);
    wornOwned(s.banner, s.banners);

    const auto& milestones = NewestScripts().trophies.milestones;
    for (size_t k = 0; k < s.mission.size(); ++k) {
        // Counts the goals that the statistic has already met: goals 10, 50 and 100 with a
        // statistic of 60 give 2.
        int32_t reached = 0;
        if (!aside.anyMissionSeen && k < milestones.size()) {
            const int32_t stat = s.MissionStat(static_cast<int32_t>(k));
            for (int32_t goal : milestones[k].goals) reached += stat >= goal;
        }
        // The largest of the three wins, so seen steps are never lowered and never fall behind
        // mission.
        s.mission_seen[k] = std::max({s.mission_seen[k], s.mission[k], reached});
    }
    // A feat cannot stay claimed unless it is also held.
    s.feats_claimed &= s.feats;
}

}  // namespace

// A folder that is not absolute, an empty one included, is not used; the file then goes to the
// current directory under a name of its own.
fs::path NivoSave::Path() {
    const fs::path folder = Vorn::Util::UserDataFolder("NIVO");
    if (folder.is_absolute()) return folder / "save.ini";
    return fs::current_path() / "nivo-save.ini";
}

// Every result but a full read is treated as empty text, so the caller gets a fresh save and no
// word about the reason.
NivoSave NivoSave::Read(const fs::path& path) {
    std::string text;
    if (Vorn::Util::ReadWholeFileCapped(path, kProgressCap, text) != Vorn::Util::CappedRead::Read) text.clear();
    return ReadText(text);
}

// Reads like Read, but also has damage reported and returns the message in notice, which stays
// empty if there was nothing to report.
NivoSave NivoSave::ReadAtStart(const fs::path& path, std::string& notice) {
    notice.clear();
    std::string text, damage;
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(path, kProgressCap, text);
    // A file that cannot be read says nothing about its content, so it is not reported as damaged.
    if (read == Vorn::Util::CappedRead::Unreadable) return ReadText("");
    const NivoSave s = ReadText(read == Vorn::Util::CappedRead::Read ? text : "", &damage);
    // Must follow ReadText, which overwrites damage with its own finding, here for empty text.
    if (read == Vorn::Util::CappedRead::TooLarge) damage = "larger than 1 MiB, not read";
    if (damage.empty()) return s;
    // Kept before the game writes its next progress over it.
    notice = Vorn::Util::ReportDamagedSave(path, read == Vorn::Util::CappedRead::Read ? &text : nullptr, "NIVO",
                                           "progress file", damage);
    return s;
}

// Gives a usable save for whatever text comes in; damage, if asked for, receives the first problem
// or an empty string. The corrections are applied whether or not damage is passed.
NivoSave NivoSave::ReadText(const std::string& text, std::string* damage) {
    const GameData& data = CurrentData();
    NivoSave s;
    Aside aside;
    // The first sign that the writer did not write this text; values are still taken as far as
    // the rules allow.
    std::string problem;
    auto note = [&](const std::string& what) {
        if (problem.empty()) problem = what;
    };
    // The accepted keys with their uncut values, kept for the comparison with Text below.
    std::vector<std::pair<std::string, int64_t>> numbers;
    // Text ends every line with a newline, so a missing last one points to a file that was cut
    // off.
    if (!text.empty() && text.back() != '\n') note("it ends inside a line");

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // The cast keeps bytes above 0x7F, as in UTF-8, from counting as negative and so as
        // control characters. The line is noted but still read.
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
                note("it holds bytes that are not text");
                break;
            }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            if (!line.empty() && line[0] != '#' && line != "\r") note("a line is not key=value");
            continue;
        }
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);

        if (key == "player_id" || key == "board_run" || key == "board_pend_run") {
            std::string v(value);
            while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.pop_back();
            // A refused id leaves the field as it was, while the rest of the file is read on.
            if (!IdText(v)) {
                note(std::string(key) + " is not an id");
                continue;
            }
            (key == "player_id" ? s.player_id : key == "board_run" ? s.board_run : s.board_pend_run) = v;
            continue;
        }
        const std::optional<int64_t> v = ParseNumber(value);
        // "12abc" is noted and still used as 12; text without a leading number is noted and
        // skipped.
        if (!v || !WholeNumber(value)) note(std::string(key) + " is not a whole number");
        if (!v) continue;
        if (!ApplyNumber(s, aside, data, key, *v)) note("unknown key " + std::string(key));
        else numbers.emplace_back(key, *v);
    }
    // A value the rules refused or cut (an unknown look, a count past what exists) reads back
    // otherwise than the file has it. Keys the writer derives or reads aside are left out.
    if (damage && problem.empty()) {
        // Taken before Finish, which changes fields by rules of its own and would make good values
        // look refused.
        const std::string back = s.Text();
        for (const auto& [key, v] : numbers) {
            if (key == "upgrades" || key == "upgrades_off" || key.rfind("kit_pick", 0) == 0) continue;
            // The leading newline anchors the search to a whole key, so "coat=" is not found
            // inside another one. It works for the first key as well, because Text opens with a
            // comment line.
            const size_t at = back.find("\n" + key + "=");
            if (at == std::string::npos) continue;
            const size_t from = at + key.size() + 2;
            const std::string kept = back.substr(from, back.find('\n', from) - from);
            // With three coats, coats=12 was stored as 5 and is noted here. Of two lines with the
            // same key the last one counts, so a differing earlier one is noted too.
            if (kept != std::to_string(v)) {
                note(key + "=" + std::to_string(v) + " is outside what the game allows");
                break;
            }
        }
    }
    Finish(s, aside, data);
    // A look earned by a count is owned only once its count is reached. A refused look can lower
    // another's count (looks owned), so this runs until nothing changes.
    auto earnedWithout = [&](const auto& looks, int32_t& owned) {
        bool changed = false;
        for (size_t i = 0; i < looks.size() && i < static_cast<size_t>(kLookSlots); ++i) {
            const uint32_t bit = 1u << i;
            // Looks with a price or earned by ads are left alone; the file's word for them cannot
            // be checked against a count.
            if ((static_cast<uint32_t>(owned) & bit) && looks[i].earn != LookEarn::price && looks[i].earn != LookEarn::ads &&
                s.CountOf(looks[i].stat) < looks[i].value) {
                owned = static_cast<int32_t>(static_cast<uint32_t>(owned) & ~bit);
                changed = true;
            }
        }
        return changed;
    };
    const int32_t coatsRead = s.coats, aurasRead = s.auras;
    // The single | runs both lists in every pass, where || would skip the auras after a change in
    // the coats. The loop ends because bits are only cleared.
    while (earnedWithout(data.coats, s.coats) | earnedWithout(data.auras, s.auras)) {
    }
    if (s.coats != coatsRead) note("coats=" + std::to_string(coatsRead) + " is outside what the game allows");
    if (s.auras != aurasRead) note("auras=" + std::to_string(aurasRead) + " is outside what the game allows");
    // Worn again after the refusals, since Finish checked these two against masks that may have
    // lost bits since.
    if (!((static_cast<uint32_t>(s.coats) >> s.coat) & 1u)) s.coat = 0;
    if (!((static_cast<uint32_t>(s.auras) >> s.aura) & 1u)) s.aura = 0;
    if (damage) *damage = problem;
    return s;
}

// Writes one key per line in a fixed order, under names that ApplyNumber and ReadText know. A new
// field needs its line here and its key there.
std::string NivoSave::Text() const {
    const GameData& data = CurrentData();
    std::string out = "# Hollowmere progress\n";
    auto put = [&out](std::string_view key, int64_t v) {
        out += key;
        out += '=';
        out += std::to_string(v);
        out += '\n';
    };
    auto putText = [&out](std::string_view key, const std::string& v) {
        out += key;
        out += '=';
        out += v;
        out += '\n';
    };
    // Puts the index between prefix and suffix, as in "valley0_wins".
    auto putIndexed = [&](const char* prefix, const auto& values, const char* suffix = "") {
        for (size_t i = 0; i < values.size(); ++i) put(std::string(prefix) + std::to_string(i) + suffix, values[i]);
    };

    put("embers", embers);
    put("embers_total", embers_total);
    put("runs", runs);
    put("wins", wins);
    put("best_nights", best_nights);
    put("best_rescued", best_rescued);
    put("endless_best", endless_best);
    // Derived from the levels: Finish uses this mask just for files without level lines, and these
    // follow below.
    int32_t upgrades = 0;
    for (size_t i = 0; i < level.size(); ++i)
        if (level[i] > 0) upgrades |= 1 << i;
    put("upgrades", upgrades);
    // 31 sets the bits of levels 0 to 4, so on reading the mask covers whichever of them are held.
    put("upgrades_off", upgrades_off ? 31 : 0);
    putIndexed("level", level);
    put("coat", coat);
    put("coats", coats);
    put("hat", hat);
    put("hats", hats);
    put("fire", fire);
    put("fires", fires);
    put("cabin", cabin);
    put("cabins", cabins);
    put("banner", banner);
    put("banners", banners);
    putIndexed("valley", valley_wins, "_wins");
    put("total_rescued", total_rescued);
    put("total_built", total_built);
    put("total_chopped", total_chopped);
    put("total_nights", total_nights);
    put("total_games_won", total_games_won);
    put("daily_last", daily_last);
    put("daily_streak", daily_streak);
    put("daily_best", daily_best);
    put("daily_wins", daily_wins);
    put("coached", coached);
    put("intro_seen", intro_seen);
    putIndexed("mission", mission);
    putIndexed("mission_seen", mission_seen);
    put("feats", feats);
    put("feats_claimed", feats_claimed);
    put("baths3", baths3);
    put("pin_wins", pin_wins);
    put("free_day", free_day);
    put("free_used", free_used);
    put("stats_off", stats_off);
    putIndexed("stars", stars);
    put("frost", frost);
    put("deep_on", deep_on);
    put("storm_week", storm_week);
    put("storm_ch", storm_ch);
    put("storm_won", storm_won);
    put("storm_wins", storm_wins);
    put("remind_asked", remind_asked);
    put("remind_off", remind_off);
    put("first_day", first_day);
    put("open_last", open_last);
    put("gifts", gifts);
    put("gift_last", gift_last);
    put("prologue", prologue);
    put("lite_auto", lite_auto);
    // Progress is written by id rather than index, so it still finds its look if the list is
    // reordered.
    for (size_t i = 0; i < data.coats.size() && i < static_cast<size_t>(kLookSlots); ++i)
        if (data.coats[i].earn == LookEarn::ads) put(std::string("ads_toward_") + data.coats[i].id, ads_toward[i]);
    put("aura", aura);
    put("auras", auras);
    for (size_t i = 0; i < data.auras.size() && i < static_cast<size_t>(kLookSlots); ++i)
        if (data.auras[i].earn == LookEarn::ads) put(std::string("aura_ads_") + data.auras[i].id, aura_ads[i]);
    putIndexed("kit", kit);
    // Slots 9 and 10 go out by name, and those names make Finish take the numbers 0 to 8 as plain
    // slots when this text is read.
    for (size_t i = 0; i < 9; ++i) put("kit_pick" + std::to_string(i), kit_pick[i]);
    put("kit_pick_endless", kit_pick[9]);
    put("kit_pick_storm", kit_pick[10]);
    put("bonus_ads", bonus_ads);
    if (endless_seen != 0) put("endless_seen", endless_seen);
    if (endless_goals != 0) put("endless_goals", endless_goals);
    if (!player_id.empty()) putText("player_id", player_id);
    if (!board_run.empty()) putText("board_run", board_run);
    // The pending run's id and counts go together, and are left out when no nights are pending.
    if (board_pend_nights > 0) {
        putText("board_pend_run", board_pend_run);
        put("board_pend_nights", board_pend_nights);
        put("board_pend_people", board_pend_people);
    }
    if (board_week_rank != 0 || board_all_rank != 0) {
        put("board_week_rank", board_week_rank);
        put("board_all_rank", board_all_rank);
        put("board_week_ends", board_week_ends);
    }
    if (board_off != 0) put("board_off", board_off);
    return out;
}

// Returns false on failure and fills error if the caller passed one.
bool NivoSave::Write(const fs::path& path, std::string* error) const {
    const std::string out = Text();
    const fs::path folder = path.parent_path();
    // A bare file name has no parent folder, and there is nothing to create for it.
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            if (error) *error = fs::filesystem_error("create_directories", folder, ec).what();
            return false;
        }
    }
    // The same cap as in reading, so a text too large for Read is not meant to replace the file.
    const Vorn::Util::AtomicResult r = Vorn::Util::ReplaceCappedFileAtomic(path, out, kProgressCap);
    if (r.Ok()) return true;
    if (error) *error = r.stage == Vorn::Util::AtomicStage::Write ? "could not write: " + r.message : r.message;
    return false;
}

}  // namespace Nivo
