/*
 * Keeps the player's campaign progress and turns it to and from key=value lines. Parse builds a
 * profile from such text, upgrades an old version and pulls numbers into range. Load and
 * LoadAtStart feed it the file's content, and LoadAtStart also reports damage and drops entries
 * outside the given limits. RecordResult and BuyUpgrade change the profile in memory, so a Save
 * must follow for the change to last. Save writes what Text builds, so Text and Parse must agree
 * on key names and number format. The star total is not stored: it is counted from the per-day
 * map.
 */
#include "Games/Tamsek/Story/Campaign.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>

#include "Engine/App/Settings.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Tamsek {

namespace {

// A campaign save is a few kilobytes; a file past this is no save.
constexpr uint64_t kCampaignCap = 4u << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal integer from the start of the text (leading blanks and a sign allowed); false when
// the text does not begin with one. Values beyond 64 bits stop at the limit.
bool ReadInteger(const std::string& text, long long& out) {
    // Text after the last digit is ignored, so "12abc" reads as 12. On failure out is left
    // untouched, and callers rely on that to keep a default they set beforehand.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    unsigned long long v = 0;
    // The negative range reaches one further than the positive one, so the limit depends on the
    // sign.
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = unsigned(text[i] - '0');
        // The test runs before the multiplication, so v cannot wrap. With v at 922337203685477580
        // and the positive limit, a next digit 7 still fits exactly, while 8 gives the limit. Once
        // there, v stays there for further digits.
        v = v > (limit - digit) / 10 ? limit : v * 10 + digit;
    }
    // The lowest 64-bit value has no positive counterpart in long long, so it is returned directly
    // instead of by negating.
    out = negative ? (v == 9223372036854775808ull ? std::numeric_limits<long long>::min() : -(long long)v) : (long long)v;
    return true;
}

int32_t ToInt32(long long v) {
    // Saturates instead of wrapping: 3000000000 becomes 2147483647.
    return int32_t(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// An integer field: empty leaves it, a value that is not a number gives 0.
void ReadIntField(const std::string& value, int32_t& field) {
    if (value.empty()) return;
    long long v = 0;
    field = ReadInteger(value, v) ? ToInt32(v) : 0;
}

void ReadBoolField(const std::string& value, bool& field) {
    // Same rule as for integers: empty keeps the default and text that is not a number gives
    // false. Any nonzero number counts as true.
    if (value.empty()) return;
    long long v = 0;
    field = ReadInteger(value, v) && v != 0;
}

// Empty parts are kept, so "a,,b" gives three parts and empty text gives one empty part. Callers
// have to skip the empty ones themselves.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// True with the rest of the key when the key begins with the prefix.
bool Prefixed(const std::string& key, const char* prefix, std::string& rest) {
    const size_t n = std::strlen(prefix);
    // A key shorter than the prefix compares unequal. A key equal to the prefix matches and leaves
    // rest empty.
    if (key.compare(0, n, prefix) != 0) return false;
    rest = key.substr(n);
    return true;
}

std::string FailMessage(const char* what, const std::string& detail) { return std::string(what) + " (" + detail + ")"; }

}  // namespace

// The crew size is part of the key, so each day keeps separate endless records per crew size: day
// "g06" with a crew of 2 gives "g06:2". RefuseImpossible takes this form apart again at the last
// colon.
std::string EndlessKey(const std::string& shiftId, int32_t crewSize) { return shiftId + ":" + std::to_string(crewSize); }

std::filesystem::path CampaignProfile::DefaultPath() {
    return Vorn::Settings::SettingsPath("TAMSEK").parent_path() / "campaign.ini";
}

std::string CampaignProfile::LayoutText(const LayoutOverrides& overrides) {
    std::ostringstream out;
    // The classic locale fixes the decimal point as a dot. A locale with a decimal comma would
    // clash with the commas between the fields.
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    // Positions and facing are rounded to two decimals, so 1.237 is stored as 1.24 and a loaded
    // layout can differ slightly from the one saved.
    out.precision(2);
    for (const auto& [key, o] : overrides) out << key << ',' << o.x << ',' << o.y << ',' << o.facing << ';';
    return out.str();
}

LayoutOverrides CampaignProfile::ParseLayout(const std::string& text) {
    LayoutOverrides out;
    for (const std::string& item : Split(text, ';')) {
        // A station key contains a colon and ends at the first comma, as in "a:1,2.00,3.50,90.00".
        // Items without that shape are skipped, including the empty part after the final
        // semicolon.
        const size_t colon = item.rfind(':');
        const size_t comma = item.find(',');
        if (colon == std::string::npos || comma == std::string::npos || comma < colon) continue;
        std::istringstream in(item.substr(comma + 1));
        in.imbue(std::locale::classic());
        float v[3] = {0, 0, 0};
        in >> v[0];
        // Steps over the comma between two numbers. The character is not checked.
        in.get();
        in >> v[1];
        in.get();
        in >> v[2];
        // One check covers all three reads, because a failed stream stays failed. An item with a
        // missing number is dropped whole, not filled with zeros. For a repeated key the last good
        // item wins.
        if (in.fail() || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) continue;
        out[item.substr(0, comma)] = StationOverride{v[0], v[1], v[2]};
    }
    return out;
}

// Lines with unknown keys or without an equals sign are skipped, so Parse always returns a
// profile. When given, clamped must start empty: it receives the first looks or stars_spent value
// that had to be pulled into range, as key=value.
CampaignProfile CampaignProfile::Parse(const std::string& text, std::string* clamped) {
    CampaignProfile p;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line ending, which would otherwise end up
        // in text values such as chef_name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The line splits at its first equals sign, so a value may contain more of them:
        // "chef_name=a=b" gives the name "a=b".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        long long v = 0;
        std::string rest;

        if (key == "version") ReadIntField(value, p.version);
        else if (key == "wallet") ReadIntField(value, p.wallet);
        else if (key == "total_earned") ReadIntField(value, p.total_earned);
        else if (key == "stars_spent") ReadIntField(value, p.stars_spent);
        else if (key == "chef_hat") ReadIntField(value, p.chef_hat);
        else if (key == "chef_color") ReadIntField(value, p.chef_color);
        else if (key == "chef_skin") ReadIntField(value, p.chef_skin);
        else if (key == "chef_pattern") ReadIntField(value, p.chef_pattern);
        else if (key == "chef_build") ReadIntField(value, p.chef_build);
        else if (key == "chef_style") ReadIntField(value, p.chef_style);
        else if (key == "last_run_id") {
            // Run ids need the full 64 bits, so this skips the 32-bit field helper but follows the
            // same rule for empty and non-numeric values.
            if (!value.empty()) p.last_run_id = ReadInteger(value, v) ? v : 0;
        } else if (key == "net_id") {
            if (!value.empty()) {
                // Unsigned: the digits as written; a negative or non-numeric value is no identity.
                size_t i = 0;
                while (i < value.size() && IsBlank(value[i])) ++i;
                if (i < value.size() && value[i] == '+') ++i;
                uint64_t id = 0;
                bool any = false, overflow = false;
                for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
                    const unsigned digit = unsigned(value[i] - '0');
                    // The value that would overflow is not stored. The flag stays set for the
                    // remaining digits, and the result becomes the largest 64-bit number.
                    if (id > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
                    else id = id * 10 + digit;
                    any = true;
                }
                p.net_id = any ? (overflow ? std::numeric_limits<uint64_t>::max() : id) : 0;
            }
        } else if (key == "star_shop_notice") ReadBoolField(value, p.star_shop_notice);
        else if (key == "chef_created") ReadBoolField(value, p.chef_created);
        else if (key == "tutorial_done") ReadBoolField(value, p.tutorial_done);
        else if (key == "arrange_introduced") ReadBoolField(value, p.arrange_introduced);
        else if (key == "discord_presence") ReadBoolField(value, p.discord_presence);
        else if (key == "point_click") ReadBoolField(value, p.point_click);
        else if (key == "vibration") ReadBoolField(value, p.vibration);
        else if (key == "control_mode") {
            // -1 (automatic) is a stored choice too, so it survives a save and a load.
            long long mode = -1;
            // An empty value keeps the -1 set above, while text that is not a number gives 0.
            if (!value.empty() && !ReadInteger(value, mode)) mode = 0;
            // Clamping comes before narrowing to 8 bits: 300 becomes 1, where a bare cast would
            // give 44.
            p.control_mode = int8_t(std::clamp<long long>(mode, -1, 1));
        } else if (key == "endless") {
            long long e = 0;
            if (!value.empty() && !ReadInteger(value, e)) e = 0;
            p.endless = e != 0;
        } else if (key == "chef_name") p.chef_name = value;
        else if (key == "last_shift") p.last_shift = value;
        else if (key == "upgrades") {
            // Ids are appended, so a second upgrades line adds to the first. An empty value splits
            // into one empty part, which is skipped and leaves the list empty.
            for (const std::string& id : Split(value, ','))
                if (!id.empty()) p.upgrades.push_back(id);
        } else if (Prefixed(key, "stars.", rest)) {
            // Unlike the plain fields, a map entry whose value is not a number is dropped, not
            // stored as 0. The dotted prefix keeps these keys apart from names such as
            // stars_spent.
            if (ReadInteger(value, v)) p.stars[rest] = ToInt32(v);
        } else if (Prefixed(key, "best.", rest)) {
            if (ReadInteger(value, v)) p.best[rest] = ToInt32(v);
        } else if (Prefixed(key, "esurv.", rest)) {
            if (ReadInteger(value, v)) p.esurv[rest] = ToInt32(v);
        } else if (Prefixed(key, "erev.", rest)) {
            if (ReadInteger(value, v)) p.erev[rest] = ToInt32(v);
        } else if (Prefixed(key, "intro.", rest)) {
            if (ReadInteger(value, v) && v != 0) p.intro.insert(rest);
        } else if (Prefixed(key, "trophy.", rest)) {
            if (ReadInteger(value, v) && v != 0) p.trophy.insert(rest);
        } else if (Prefixed(key, "count.", rest)) {
            // Zero and negative counts are not stored, so an absent entry stands for no count.
            if (ReadInteger(value, v) && v > 0) p.count[rest] = ToInt32(v);
        } else if (Prefixed(key, "layout.", rest)) {
            p.layout[rest] = ParseLayout(value);
        }
    }

    p.wallet = std::clamp(p.wallet, 0, 1000000);
    // This runs before the stars_spent check below. A version 1 save with 5 stars, 4 of them
    // spent, comes out with no upgrades, nothing spent, all 5 stars spendable and the shop notice
    // set. The old wallet is emptied, and the refund is not reported as a clamped value.
    if (p.version < 2) {
        // An old save's purchases are refunded: its stars become spendable again.
        if (!p.upgrades.empty() || p.wallet > 0 || !p.stars.empty()) {
            p.upgrades.clear();
            p.star_shop_notice = true;
        } else {
            p.star_shop_notice = false;
        }
        p.stars_spent = 0;
        p.wallet = 0;
        p.version = 2;
    }
    // Each field is corrected, but just the first correction is reported, with the value as it
    // stood before clamping.
    auto clamp = [&](int32_t& field, int32_t low, int32_t high, const char* key) {
        const int32_t kept = std::clamp(field, low, high);
        if (kept != field && clamped && clamped->empty()) *clamped = std::string(key) + "=" + std::to_string(field);
        field = kept;
    };
    // The upper bound comes from the stars map, so this can run only after every line has been
    // read.
    clamp(p.stars_spent, 0, p.StarCount(), "stars_spent");
    clamp(p.chef_skin, 0, 5, "chef_skin");
    clamp(p.chef_pattern, 0, 3, "chef_pattern");
    clamp(p.chef_build, -1, 1, "chef_build");
    clamp(p.chef_style, -1, 1, "chef_style");
    // Out-of-range looks would make every room greeting invalid.
    clamp(p.chef_hat, 0, 5, "chef_hat");
    clamp(p.chef_color, -1, 7, "chef_color");
    // Earned stars imply a finished tutorial, and a name implies a created chef, even where the
    // flag is missing from the save or written as 0.
    if (!p.stars.empty()) p.tutorial_done = true;
    if (!p.chef_name.empty()) p.chef_created = true;
    return p;
}

CampaignProfile CampaignProfile::Load(const std::filesystem::path& path) {
    std::string text;
    // Any result other than a full read gives a default profile without telling the caller why.
    // LoadAtStart is the variant that reports.
    if (Vorn::Util::ReadWholeFileCapped(path, kCampaignCap, text) != Vorn::Util::CappedRead::Read) return CampaignProfile();
    return Parse(text);
}

CampaignProfile CampaignProfile::LoadAtStart(const std::filesystem::path& path, std::string& notice,
                                             const CampaignLimits* limits) {
    notice.clear();
    std::string text, kept;
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(path, kCampaignCap, text);
    // An unreadable file is not treated as damage: the caller gets defaults and an empty notice.
    if (read == Vorn::Util::CappedRead::Unreadable) return CampaignProfile();
    const bool whole = read == Vorn::Util::CappedRead::Read;
    std::string damage = whole ? Vorn::Util::KeyValueDamage(text, true, &kept) : "larger than 4 MiB, not read";
    std::string refused;
    // For a damaged file the profile is built from the part that was kept. For an oversized file
    // kept is still empty, so Parse sees empty text.
    CampaignProfile p = Parse(damage.empty() ? text : kept, &refused);
    if (limits) {
        // This runs even when Parse already reported a value, because it also removes the bad
        // entries. Its message is used only if Parse had none.
        const std::string unknown = p.RefuseImpossible(*limits);
        if (refused.empty()) refused = unknown;
    }
    // Damage to the file itself takes precedence over a value out of range, and the notice names
    // one problem only.
    if (damage.empty() && !refused.empty()) damage = refused + " is outside what the game allows";
    // Kept before the next save writes over it.
    if (!damage.empty()) notice = Vorn::Util::ReportDamagedSave(path, whole ? &text : nullptr, "Tamsek", "campaign save", damage);
    return p;
}

// Removes entries that do not fit the limits and returns the first one removed as key=value, or an
// empty string when all fit. The profile is changed in place.
std::string CampaignProfile::RefuseImpossible(const CampaignLimits& limits) {
    std::string first;
    auto refuse = [&](const std::string& key, const std::string& value) {
        if (first.empty()) first = key + "=" + value;
    };
    auto known = [](const std::set<std::string>& ids, const std::string& id) { return ids.count(id) != 0; };
    // An endless key is a known day and a crew that fits the seats.
    auto endlessKey = [&](const std::string& key) {
        // The last colon separates day from crew. For "g06:2" the day "g06" must be known and the
        // crew must be one digit from 1 to kSeats, so "g06:" and "g06:02" are refused.
        const size_t colon = key.rfind(':');
        if (colon == std::string::npos || !known(limits.shifts, key.substr(0, colon))) return false;
        const std::string crew = key.substr(colon + 1);
        if (crew.empty() || crew.size() > 1 || crew[0] < '1' || crew[0] > '0' + kSeats) return false;
        return true;
    };
    auto days = [&](std::map<std::string, int32_t>& values, const char* prefix, int32_t most, bool endless) {
        for (auto it = values.begin(); it != values.end();) {
            const bool keyOk = endless ? endlessKey(it->first) : known(limits.shifts, it->first);
            // A bad value removes the entry instead of being clamped: a day with 5 stars loses its
            // entry and counts as no stars.
            if (keyOk && it->second >= 0 && it->second <= most) {
                ++it;
                continue;
            }
            refuse(prefix + it->first, std::to_string(it->second));
            // The entry is reported before it is erased, since erase destroys what the iterator
            // points at. It returns the next entry, so the loop goes on without an increment.
            it = values.erase(it);
        }
    };
    constexpr int32_t kAny = std::numeric_limits<int32_t>::max();
    days(stars, "stars.", 3, false);
    days(best, "best.", kAny, false);
    days(esurv, "esurv.", kAny, true);
    days(erev, "erev.", kAny, true);

    std::vector<std::string> owned;
    // Keeps the first copy of each known id in the original order. A repeated id is refused just
    // like an unknown one.
    for (const std::string& id : upgrades)
        if (known(limits.upgrades, id) && std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
        else refuse("upgrades", id);
    upgrades = std::move(owned);
    for (auto it = trophy.begin(); it != trophy.end();)
        if (known(limits.trophies, *it)) ++it;
        else refuse("trophy." + *it, "1"), it = trophy.erase(it);
    for (auto it = layout.begin(); it != layout.end();)
        if (known(limits.kitchens, it->first)) ++it;
        else refuse("layout." + it->first, LayoutText(it->second)), it = layout.erase(it);
    if (!last_shift.empty() && !known(limits.shifts, last_shift)) refuse("last_shift", last_shift), last_shift.clear();
    // Stars spent cannot pass the stars left.
    stars_spent = std::clamp(stars_spent, 0, StarCount());
    return first;
}

std::string CampaignProfile::Text() const {
    std::ostringstream out;
    // Without the classic locale, digit grouping could write 1000 as "1,000", which ReadInteger
    // would load as 1.
    out.imbue(std::locale::classic());
    auto b = [](bool v) { return v ? "1" : "0"; };
    // Parse skips this line because of the leading #. The wallet is not among the lines below: it
    // matters only when an old save is upgraded.
    out << "# tamsek campaign save\n";
    out << "version=" << version << "\n";
    out << "total_earned=" << total_earned << "\n";
    out << "stars_spent=" << stars_spent << "\n";
    out << "star_shop_notice=" << b(star_shop_notice) << "\n";
    out << "last_run_id=" << last_run_id << "\n";
    out << "net_id=" << net_id << "\n";
    out << "chef_name=" << chef_name << "\n";
    out << "chef_hat=" << chef_hat << "\n";
    out << "chef_color=" << chef_color << "\n";
    out << "chef_skin=" << chef_skin << "\n";
    out << "chef_pattern=" << chef_pattern << "\n";
    out << "chef_build=" << chef_build << "\n";
    out << "chef_style=" << chef_style << "\n";
    out << "chef_created=" << b(chef_created) << "\n";
    out << "tutorial_done=" << b(tutorial_done) << "\n";
    out << "arrange_introduced=" << b(arrange_introduced) << "\n";
    out << "discord_presence=" << b(discord_presence) << "\n";
    out << "point_click=" << b(point_click) << "\n";
    // control_mode is an 8-bit type that a stream would print as a character, so it is widened to
    // print as a number.
    out << "control_mode=" << int(control_mode) << "\n";
    out << "vibration=" << b(vibration) << "\n";
    out << "endless=" << b(endless) << "\n";
    out << "last_shift=" << last_shift << "\n";
    out << "upgrades=";
    // Parse splits this list at commas, so an upgrade id must not contain one.
    for (size_t i = 0; i < upgrades.size(); ++i) out << (i ? "," : "") << upgrades[i];
    out << "\n";
    for (const auto& [k, v] : stars) out << "stars." << k << "=" << v << "\n";
    for (const auto& [k, v] : best) out << "best." << k << "=" << v << "\n";
    for (const auto& [k, v] : esurv) out << "esurv." << k << "=" << v << "\n";
    for (const auto& [k, v] : erev) out << "erev." << k << "=" << v << "\n";
    for (const std::string& k : intro) out << "intro." << k << "=1\n";
    for (const std::string& k : trophy) out << "trophy." << k << "=1\n";
    for (const auto& [k, v] : count) out << "count." << k << "=" << v << "\n";
    for (const auto& [k, v] : layout)
        if (!v.empty()) out << "layout." << k << "=" << LayoutText(v) << "\n";
    return out.str();
}

// Returns false and fills error when the directory cannot be created or the write or replace step
// fails. On success error is cleared, so an old message does not linger.
bool CampaignProfile::Save(const std::filesystem::path& path, std::string* error) const {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    try {
        // A bare file name has no parent path, so there is no directory to create.
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    } catch (const std::filesystem::filesystem_error& e) {
        return fail(e.what());
    }
    // Uses the same size cap as loading. Mode 0600 lets only the file's owner read and write it.
    const Vorn::Util::AtomicResult r = Vorn::Util::ReplaceCappedFileAtomic(path, Text(), kCampaignCap, 0600);
    if (r.stage == Vorn::Util::AtomicStage::Write) return fail(FailMessage("could not write save", r.message));
    if (r.stage == Vorn::Util::AtomicStage::Replace) return fail(FailMessage("could not replace save", r.message));
    if (error) error->clear();
    return true;
}

int32_t CampaignProfile::StarCount() const {
    int32_t total = 0;
    // Each day counts for 0 to 3 stars whatever the map holds: stored values 3, 5 and -2 add up to
    // 6.
    for (const auto& [id, n] : stars) total += std::clamp(n, 0, 3);
    return total;
}

int32_t CampaignProfile::SpendableStars() const { return std::max(0, StarCount() - stars_spent); }

// Refuses an empty id, a cost of zero or less, an upgrade already owned and a price above the
// spendable stars, leaving the profile unchanged. With 9 stars and 4 spent, a cost of 5 succeeds
// and leaves 0.
bool CampaignProfile::BuyUpgrade(const std::string& id, int32_t cost) {
    if (id.empty() || cost <= 0) return false;
    if (std::find(upgrades.begin(), upgrades.end(), id) != upgrades.end()) return false;
    if (SpendableStars() < cost) return false;
    upgrades.push_back(id);
    stars_spent += cost;
    return true;
}

bool CampaignProfile::RecordResult(ShiftResult& result, const std::string& shiftId) {
    // Keeps a result from being credited twice. The voided mark set below stops the same object,
    // and the stored run id stops another copy of the latest run, also after a save and load.
    if (result.voided || int64_t(result.runId) == last_run_id) return false;
    result.voided = 1;
    last_run_id = int64_t(result.runId);
    // Earnings and the last shift are recorded for failed runs too. Stars and records need a pass
    // or an endless run.
    total_earned += result.earned;
    last_stars_gained = 0;
    last_shift = shiftId;
    if (result.endless) {
        const std::string key = EndlessKey(shiftId, result.crewSize);
        // The map creates a missing entry as 0, so the first run on a key sets the record unless
        // its value is negative.
        esurv[key] = std::max(esurv[key], result.survivedSeconds);
        erev[key] = std::max(erev[key], result.revenue);
    } else if (result.passed) {
        int32_t& day = stars[shiftId];
        // The gain is taken before the day's record is raised. Going from 1 star to 3 gains 2. A
        // later run with 2 stars gains 0 and the day stays at 3.
        last_stars_gained = std::max(0, std::clamp(result.stars, 0, 3) - day);
        day = std::max(day, result.stars);
        int32_t& top = best[shiftId];
        top = std::max(top, result.revenue);
        // Passing this one day unlocks endless mode.
        if (shiftId == "g06") endless = true;
    }
    return true;
}

// Starts from a default profile and copies over what outlives a restart, so stars, upgrades,
// records and layouts are gone in the copy. The current profile is not changed, and a new field is
// lost on a restart unless it is added here.
CampaignProfile CampaignProfile::ClearedProgress() const {
    CampaignProfile p;
    p.net_id = net_id;
    // Kept so that the last credited run cannot be recorded again into the cleared profile.
    p.last_run_id = last_run_id;
    p.chef_name = chef_name;
    p.chef_hat = chef_hat;
    p.chef_color = chef_color;
    p.chef_skin = chef_skin;
    p.chef_pattern = chef_pattern;
    p.chef_build = chef_build;
    p.chef_style = chef_style;
    p.chef_created = chef_created;
    p.discord_presence = discord_presence;
    p.point_click = point_click;
    p.vibration = vibration;
    p.trophy = trophy;
    p.count = count;
    return p;
}

}  // namespace Tamsek
