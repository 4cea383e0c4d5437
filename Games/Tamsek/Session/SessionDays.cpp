// The days a player may pick, whether each is open, their stars, their data (read once) and
// what each campaign day brings first.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// Answers the day list's questions: which days exist, which are open, how many stars they hold and
// what each introduces. Campaign order drives both unlocking and novelty: a day opens through the
// one before it, and its new things are those no earlier day had. Day data is loaded on demand
// into a cache shared by these queries, so the first NewOnDay call for a late day may load every
// day before it.
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

int32_t IncidentMask(const Shift& shift) {
    int32_t mask = shift.incidents;
    // The lesson counts from 1, so lesson 3 sets bit 2 (value 4). The limit of 31 keeps the shift
    // off the sign bit, and 0 adds nothing.
    if (shift.incidentLesson > 0 && shift.incidentLesson <= 31) mask |= 1 << (shift.incidentLesson - 1);
    return mask;
}

bool HasRush(const Shift& shift) {
    // Power cuts share the event list with rushes, so a day holding nothing but power cuts has no
    // rush.
    return std::any_of(shift.events.begin(), shift.events.end(), [](const ShiftEvent& e) { return !e.powerCut; });
}

}  // namespace

// The campaign's day paths, then every shift path holding "endless".
std::vector<std::string> Session::PlayableShifts() const {
    std::vector<std::string> list;
    for (const std::string& id : data.campaign) list.push_back("shifts/" + id + ".lua");
    for (const std::string& path : shiftList)
        if (path.find("endless") != std::string::npos) list.push_back(path);
    return list;
}

bool Session::ShiftUnlocked(const std::string& path) const {
    if (spec.dev) return true;
    const std::string id = Stem(path);
    const auto at = std::find(data.campaign.begin(), data.campaign.end(), id);
    if (at != data.campaign.end()) {
        if (at == data.campaign.begin()) return true;
        // Stepping back is valid because the first day has already returned. The day's own stars
        // are asked next, so a day once completed stays open even if the one before it has none.
        if (ShiftStars(*(at - 1)) > 0) return true;
        return ShiftStars(id) > 0;
    }
    if (id.size() >= 7 && id.find("endless") != std::string::npos && !profile.endless) return ShiftStars("g06") > 0;
    return true;
}

int Session::ShiftStars(const std::string& id) const {
    const auto it = profile.stars.find(id);
    return it == profile.stars.end() ? 0 : it->second;
}

int Session::CampaignStarTotal() const {
    int total = 0;
    for (const auto& [id, stars] : profile.stars) total += stars;
    return total;
}

// A day's data, read once per session; a failed load throws and is tried again next time.
const DataSet& Session::ShiftData(const std::string& path) {
    const auto it = dayCache.find(path);
    if (it != dayCache.end()) return it->second;
    DataSet day;
    // Loads into a local first, so an exception leaves no half-filled entry in the cache.
    DataSet::Load(day, spec, path);  // throws; nothing is kept for a failed path
    return dayCache.emplace(path, std::move(day)).first->second;
}

// What a campaign day brings first: new recipes, guests, incidents, tables and rushes.
std::vector<std::string> Session::NewOnDay(const std::string& path) {
    std::vector<std::string> out;
    const std::string id = Stem(path);
    // Compares the full path too, since a file elsewhere with the same stem would otherwise pass
    // as a campaign day. This runs before any data is loaded.
    if (path != "shifts/" + id + ".lua" ||
        std::find(data.campaign.begin(), data.campaign.end(), id) == data.campaign.end())
        return out;
    // This reference is held while the loop below may add more days to the cache, so dayCache must
    // be a container whose references survive insertion.
    const DataSet& day = ShiftData(path);
    const auto at = std::find(data.campaign.begin(), data.campaign.end(), day.shift.id);
    if (at == data.campaign.end()) return out;

    std::set<int32_t> recipes, customers;
    int32_t incidents = 0, tables = 0;
    bool extras = false, friends = false, rush = false;
    // Gathers everything seen before this day; for the first day it stays empty and all its
    // content counts as new. Recipes and customers are compared by index, which requires the same
    // numbering in each day's data.
    for (auto earlier = data.campaign.begin(); earlier != at; ++earlier) {
        const Shift& s = ShiftData("shifts/" + *earlier + ".lua").shift;
        recipes.insert(s.recipes.begin(), s.recipes.end());
        customers.insert(s.customerTypes.begin(), s.customerTypes.end());
        incidents |= IncidentMask(s);
        tables = std::max(tables, s.tables);
        extras = extras || s.tableExtras;
        friends = friends || s.tableGroups;
        rush = rush || HasRush(s);
    }

    const Shift& d = day.shift;
    for (int32_t r : d.recipes)
        if (!recipes.count(r) && r >= 0 && size_t(r) < day.recipes.size()) out.push_back(day.recipes[size_t(r)].name);
    static const std::unordered_map<std::string, std::string> kGroups = {{"rider", "Delivery riders"},
                                                                         {"office", "Office workers"},
                                                                         {"picky", "Picky regulars"},
                                                                         {"group", "Groups"},
                                                                         {"elder", "Elders"}};
    for (int32_t c : d.customerTypes) {
        if (customers.count(c) || c < 0 || size_t(c) >= day.customers.size()) continue;
        const auto label = kGroups.find(day.customers[size_t(c)].id);
        // Customer types without a label here are passed over silently.
        if (label != kGroups.end()) out.push_back(label->second);
    }
    static const char* const kIncidents[4] = {"Power cuts", "The football kid", "Kitchen fires", "Spilled tea"};
    const int32_t mask = IncidentMask(d);
    // If earlier days gave mask 2 and this one has 6, only bit 2 is new and "Kitchen fires" is
    // listed.
    for (int bit = 0; bit < 4; ++bit)
        if ((mask & (1 << bit)) && !(incidents & (1 << bit))) out.push_back(kIncidents[bit]);
    // Compared with the largest earlier count: going from 2 to 4 tables still adds one line, and
    // the first tables of all are announced as the patio's.
    if (d.tables > tables) out.push_back(tables > 0 ? "Another table" : "Patio tables");
    if (d.tableExtras && !extras) out.push_back("Table extras");
    if (d.tableGroups && !friends) out.push_back("Friends at the table");
    if (!rush && HasRush(d)) out.push_back("Rush hour");
    return out;
}

}  // namespace Tamsek
