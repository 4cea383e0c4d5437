#pragma once
// The kitchen game's whole persistent player state and its campaign.ini file.
//
//   CampaignProfile::Load(path)        never fails: a missing file or bad lines give defaults
//   CampaignProfile::Save(path, &err)  atomic replace; false with a message, the old file kept
//   RecordResult                       books a finished shift once
//   LayoutText / ParseLayout           the "layout." value format
//
// The file holds net_id, the player's only room credential, so it is written
// readable by the owner only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

// What the game's data holds: a save naming anything else names what cannot exist.
struct CampaignLimits {
    std::set<std::string> shifts, upgrades, trophies, kitchens;
};

struct CampaignProfile {
    int32_t version = 2;
    int32_t wallet = 0;
    int32_t total_earned = 0;
    int32_t stars_spent = 0;
    std::vector<std::string> upgrades;
    bool star_shop_notice = false;
    int32_t last_stars_gained = 0;  // memory only
    std::map<std::string, int32_t> stars;
    std::map<std::string, int32_t> best;
    std::map<std::string, int32_t> esurv;
    std::map<std::string, int32_t> erev;
    int64_t last_run_id = 0;
    uint64_t net_id = 0;
    std::string chef_name;
    int32_t chef_hat = 0;
    int32_t chef_color = -1;
    int32_t chef_skin = 2;
    int32_t chef_pattern = 0;
    int32_t chef_build = -1;
    int32_t chef_style = -1;
    bool chef_created = false;
    bool tutorial_done = false;
    bool arrange_introduced = false;
    bool discord_presence = true;
    bool point_click = true;
    int8_t control_mode = -1;  // -1 automatic, 0 point and click, 1 on-screen controls
    bool vibration = true;
    bool endless = false;
    std::string last_shift;
    std::set<std::string> intro;
    std::set<std::string> trophy;
    std::map<std::string, int32_t> count;
    std::map<std::string, LayoutOverrides> layout;

    // campaign.ini beside the game's settings file.
    static std::filesystem::path DefaultPath();
    static CampaignProfile Load(const std::filesystem::path& path);
    // Load at start-up: a file over its cap is not read, and one that is not whole or not text is
    // kept as "<name>.damaged" (its sound lines still read); `notice` then says so.
    // With `limits`, values that cannot exist are refused one by one and count as damage too.
    static CampaignProfile LoadAtStart(const std::filesystem::path& path, std::string& notice,
                                       const CampaignLimits* limits = nullptr);
    // Drops each value the limits cannot hold: a day, upgrade, trophy or kitchen the data lacks, an
    // upgrade owned twice, stars past 3, a negative record, an endless crew past the seats.
    // Returns the first value dropped as "key=value" ("" when every value is sound).
    std::string RefuseImpossible(const CampaignLimits& limits);
    bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;
    // The file's text as Save writes it.
    std::string Text() const;
    // Applies the lines of a file's text over the defaults. `clamped`, when given, receives the
    // first value held to its range, as "key=value".
    static CampaignProfile Parse(const std::string& text, std::string* clamped = nullptr);

    int32_t StarCount() const;
    int32_t SpendableStars() const;
    bool BuyUpgrade(const std::string& id, int32_t cost);
    bool IntroSeen(const std::string& id) const { return intro.count(id) != 0; }
    void MarkIntroSeen(const std::string& id) { intro.insert(id); }
    bool RecordResult(ShiftResult& result, const std::string& shiftId);
    CampaignProfile ClearedProgress() const;

    static std::string LayoutText(const LayoutOverrides& overrides);
    static LayoutOverrides ParseLayout(const std::string& text);
};

// "<shift id>:<crew size>", the key of an endless record.
std::string EndlessKey(const std::string& shiftId, int32_t crewSize);

}  // namespace Tamsek
