// `--ui-screen` fixtures: the game opened on one screen in a prepared state, for screenshots,
// captures and visual checks. Every fixture is built with the session's ordinary operations.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "Engine/Platform/Ascii.h"
#include "Engine/Platform/Refusal.h"
#include "Games/Tamsek/Session/ChefProfile.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

const char* const kFixtureList =
    " (title, settings[-tab], lobby, arrange, chef, help, upgrades[-N], credits, trophies, trophy-sheet-N, food-sheet, "
    "multiplayer, tests, intro, play, orders[-held], hands-salad[-cutN]|ful|sauce, crew8[-hands|-lobby], results, "
    "pause)";

[[noreturn]] void Unknown(const std::string& name) {
    throw Vorn::Util::UsageError("Unknown --ui-screen " + name + kFixtureList);
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return Vorn::Util::IsAsciiDigit(c); });
}

// A decimal number of digits with at most one point.
bool IsDecimal(const std::string& s) {
    if (s.empty() || !Vorn::Util::IsAsciiDigit(static_cast<unsigned char>(s[0]))) return false;
    int points = 0;
    for (unsigned char c : s) {
        if (c == '.') ++points;
        else if (!Vorn::Util::IsAsciiDigit(c)) return false;
    }
    return points <= 1;
}

// A film's name becomes part of a script path: letters, digits, "_" and "-" only.
bool IsFilmName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return Vorn::Util::IsAsciiAlnum(c) || c == '_' || c == '-';
    });
}

int32_t StationIndex(const Sim& sim, const std::string& id) {
    for (size_t i = 0; i < sim.stations.size(); ++i)
        if (sim.DefOf(sim.stations[i]).id == id) return int32_t(i);
    return -1;
}

void FixtureSoloSeat(Session& session) {
    session.localCrew = 1;
    SeatMap& seats = session.seats;
    seats.Reset();
    if (seats.lastMode >= 1 && seats.lastMode <= 3 && seats.lastPad >= 0 && seats.lastPad < kPadSlots)
        seats.padSeat[size_t(seats.lastPad)] = 0;
    else
        seats.keyboardSeat = 0;
}

void FixtureQuickShift(Session& session) {
    session.flow.quickStart = true;
    session.StartShift();
    session.flow.introTip = -1;
    session.sim->handsOnDone = 1;
    session.sim->clockHeld = 0;
}

void FixtureBusyKitchen(Sim& sim) {
    const std::array<InputFrame, kSeats> none{};
    for (int i = 0; i < 14400; ++i) {
        int32_t waiting = 0;
        for (const Customer& c : sim.customers) waiting += c.state == 1 || c.state == 2;
        if (waiting > 2 || sim.finished) break;
        sim.Tick(none);
    }
    sim.events.clear();
}

void FixtureStandAt(Sim& sim, int32_t seat, int32_t station) {
    Chef& c = sim.chefs[size_t(seat)];
    const Station& s = sim.stations[size_t(station)];
    c.position = c.previousPosition = {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
    c.velocity = {};
    c.facing = s.facing + 3.14159f;
    c.target = station;
}

bool FixtureBatch(Sim& sim, int32_t seat, int32_t station, int32_t cuts) {
    Station& s = sim.stations[size_t(station)];
    if (!sim.HandsOnBatch(s, 7200)) return false;
    s.state = uint8_t(CookState::Cooking);
    s.deadline = sim.tick + 119880;
    s.beat = 3600;
    s.window = 1200;
    s.cueChef = seat;
    s.cueActive = 1;
    if (cuts < 0) {
        s.cueStart = sim.tick - 3720;
        s.triedBits = s.hitBits = 1;
    } else {
        s.cueStart = sim.tick - cuts * 3600 - 120;
        s.triedBits = s.hitBits = uint8_t((2 << cuts) - 1);
    }
    s.cueEnd = s.cueStart + int64_t(s.steps) * 3600;
    return true;
}

void GiveRoll(Sim& sim, const DataSet& data, int32_t seat, bool withFul) {
    const int32_t roll = IndexOf(data.containerIndex, "roll");
    if (roll < 0) return;
    Dish& d = sim.CreateDish(roll, 0);
    const int32_t ful = IndexOf(data.componentIndex, "ful");
    if (withFul && ful >= 0) d.AddCount(ful, 1);
    Chef& c = sim.chefs[size_t(seat)];
    if (c.hands[0] >= 0) sim.DestroyDish(c.hands[0]), c.hands[0] = -1;
    sim.MoveDish(d.id, ItemPlace{ItemPlace::Chef, int16_t(seat), 0});
}

}  // namespace

void Session::ApplyUiScreen(const std::string& requested) {
    std::string name = requested;
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, "-live") == 0) {
        name.resize(name.size() - 5);
        fixture.live = true;
    }
    static const char* const kTabs[6] = {"display", "graphics", "audio", "controls", "social", "language"};
    for (int tab = 0; tab < 6; ++tab) {
        if (name == std::string("settings-") + kTabs[tab]) {
            OpenSettings();
            settings.settingsTab = tab;
            return;
        }
    }
    if (name == "title") {
        screen = Screen::Title;
        return;
    }
    if (name == "settings") {
        OpenSettings();
        return;
    }
    if (name == "lobby" || name == "crew8-lobby") {
        if (name == "lobby") {
            FixtureSoloSeat(*this);
        } else {
            localCrew = 8;
            seats.Reset();
            seats.keyboardSeat = 0;
        }
        const std::vector<std::string> days = PlayableShifts();
        const auto at = std::find(days.begin(), days.end(), shiftPath);
        if (at != days.end()) shiftIndex = int32_t(at - days.begin());
        screen = Screen::Lobby;
        return;
    }
    if (name == "arrange") {
        FixtureSoloSeat(*this);
        screen = Screen::Lobby;
        LoadShift(shiftPath);
        return;
    }
    if (name == "chef") {
        OpenChefCreator(*this, Screen::Title);
        return;
    }
    if (name == "help") {
        screen = Screen::Help;
        return;
    }
    if (name == "upgrades" || (StartsWith(name, "upgrades-") && AllDigits(name.substr(9)))) {
        OpenShop(Screen::Title);
        if (name.size() > 9) shop.page = std::atoi(name.c_str() + 9);
        return;
    }
    if (name == "credits") {
        OpenCredits(screen, false);
        return;
    }
    if (StartsWith(name, "film-")) {
        std::string film = name.substr(5);
        std::string seconds;
        const size_t dash = film.rfind('-');
        if (dash != std::string::npos && IsDecimal(film.substr(dash + 1))) {
            seconds = film.substr(dash + 1);
            film.resize(dash);
        }
        if (!IsFilmName(film)) Unknown(requested);
        StartStory("cinematics/" + film + ".lua", Screen::Title, false);
        if (screen == Screen::Story && !seconds.empty() && story.stage) {
            story.start = std::atof(seconds.c_str());
            story.seek = true;
            story.time = std::clamp(float(story.start), 0.0f, story.stage->scene.duration);
            story.frozen = true;
        }
        return;
    }
    if (name == "trophies") {
        screen = Screen::Trophies;
        return;
    }
    if (StartsWith(name, "trophy-sheet-") && AllDigits(name.substr(13))) {
        fixture.trophySheetPage = std::atoi(name.c_str() + 13);
        return;
    }
    if (name == "food-sheet") {
        fixture.foodSheet = true;
        return;
    }
    if (name == "multiplayer") {
        profile.chef_created = true;  // a fresh save would meet the chef creator first
        OpenNetwork();
        return;
    }
    if (name == "tests") {
        spec.dev = true;
        OpenTestKitchen();
        return;
    }
    if (name == "play" || name == "intro" || name == "pause") {
        FixtureSoloSeat(*this);
        StartShift();
        if (name != "intro") flow.introTip = -1;
        paused = name == "pause";
        return;
    }
    if (name == "orders" || name == "orders-held") {
        FixtureSoloSeat(*this);
        FixtureQuickShift(*this);
        FixtureBusyKitchen(*sim);
        recipeBook = true;
        if (name == "orders-held") {
            const int32_t pot = StationIndex(*sim, "pot_ful");
            const int32_t roll = IndexOf(data.containerIndex, "roll");
            const int32_t ful = IndexOf(data.componentIndex, "ful");
            if (pot >= 0 && roll >= 0 && ful >= 0) {
                Station& s = sim->stations[size_t(pot)];
                s.state = uint8_t(CookState::Ready);
                s.portions = s.maxPortions;
                GiveRoll(*sim, data, 0, true);
                FixtureStandAt(*sim, 0, pot);
                std::array<InputFrame, kSeats> frames{};
                frames[0].interact = 1;
                sim->Tick(frames);
                sim->chefs[0].statusUntil = 1199880;
                const int32_t recipe = IndexOf(data.recipeIndex, "ful_sandwich");
                const auto& menu = data.shift.recipes;
                const auto at = std::find(menu.begin(), menu.end(), recipe);
                if (recipe >= 0 && at != menu.end()) recipePage = int32_t(at - menu.begin());
            }
        }
        return;
    }
    if (name == "crew8" || name == "crew8-hands") {
        localCrew = 8;
        seats.Reset();
        seats.keyboardSeat = 0;
        FixtureQuickShift(*this);
        FixtureBusyKitchen(*sim);
        const bool hands = name == "crew8-hands";
        for (int32_t l = 0; l < 8; ++l)
            if (l % 4 != 3 && !(hands && l == 5)) GiveRoll(*sim, data, l, l % 2 == 1);
        if (hands) {
            handsOnPlay = true;
            sim->handsOnEnabled = 1;
            const struct {
                int32_t seat;
                const char* station;
            } cooks[] = {{3, "salad_board"}, {5, "pot_ful"}, {7, "pot_sauce"}};
            for (const auto& cook : cooks) {
                const int32_t at = StationIndex(*sim, cook.station);
                if (at < 0 || cook.seat >= sim->chefCount) continue;
                if (FixtureBatch(*sim, cook.seat, at, -1)) FixtureStandAt(*sim, cook.seat, at);
            }
        }
        return;
    }
    if (name == "keyart") {
        localCrew = 2;
        seats.Reset();
        seats.keyboardSeat = 0;
        FixtureQuickShift(*this);
        fixture.keyArt = true;
        FixtureBusyKitchen(*sim);
        for (Station& s : sim->stations) {
            if (s.component < 0 || s.kind == uint8_t(StationKind::Supply)) continue;
            s.state = uint8_t(CookState::Ready);
            s.portions = s.maxPortions;
        }
        return;
    }
    if (name == "revive") {
        FixtureSoloSeat(*this);
        FixtureQuickShift(*this);
        const std::array<InputFrame, kSeats> none{};
        for (int i = 0; i < 108000 && !sim->finished; ++i) sim->Tick(none);
        sim->events.clear();
        const bool inTime = sim->phase <= 1 || sim->tick < sim->phaseDeadline;
        if (sim->finished && sim->hearts <= 0 && !data.shift.endless && inTime) flow.reviveState = 1;
        return;
    }
    if (StartsWith(name, "results")) {
        std::string rest = name.substr(7);
        int kind = 2;
        if (StartsWith(rest, "-three")) kind = 3, rest = rest.substr(6);
        else if (StartsWith(rest, "-failed")) kind = 0, rest = rest.substr(7);
        double start = -1;
        if (!rest.empty()) {
            if (rest.size() < 2 || rest[0] != '-' || !Vorn::Util::IsAsciiDigit(static_cast<unsigned char>(rest[1]))) Unknown(requested);
            start = std::atof(rest.c_str() + 1);
        }
        FixtureSoloSeat(*this);
        FixtureQuickShift(*this);
        ShiftResult& r = sim->result;
        const ShiftProfile& p = sim->profile;
        if (kind == 2) {
            r.stars = 2, r.revenue = p.revenue2 + 12, r.tips = 26, r.served = 14, r.admitted = 16, r.walkouts = 1,
            r.waste = 2, r.passed = 1;
        } else if (kind == 3) {
            r.stars = 3, r.revenue = p.revenue3 + 18, r.tips = 41, r.served = 16, r.admitted = 16, r.walkouts = 0,
            r.waste = 0, r.passed = 1;
        } else {
            r.stars = 0, r.revenue = p.revenue1 / 2, r.tips = 6, r.served = 5, r.admitted = 16, r.walkouts = 3,
            r.waste = 4, r.passed = 0;
            sim->hearts = 0;
        }
        r.runId = sim->runId;
        sim->finished = 1;
        profile.last_stars_gained = r.stars;
        if (start >= 0) results.fixedTime = float(start);
        screen = Screen::Results;
        screenTime = 0;
        return;
    }
    if (StartsWith(name, "hands-")) {
        const std::string what = name.substr(6);
        const char* station = nullptr;
        int32_t cuts = -1;
        if (what == "salad") station = "salad_board";
        else if (what == "ful") station = "pot_ful";
        else if (what == "sauce") station = "pot_sauce";
        else if (StartsWith(what, "salad-cut") && AllDigits(what.substr(9))) {
            station = "salad_board";
            // Only the count matters; a long run of digits is as good as "many".
            const std::string digits = what.substr(9);
            cuts = digits.size() > 2 ? 2 : std::clamp(std::atoi(digits.c_str()), 0, 2);
        }
        if (!station) Unknown(requested);
        FixtureSoloSeat(*this);
        FixtureQuickShift(*this);
        handsOnPlay = true;
        sim->handsOnEnabled = 1;
        const int32_t at = StationIndex(*sim, station);
        if (at < 0) throw Vorn::Util::UsageError("--ui-screen " + requested + ": this day has no " + station);
        if (!FixtureBatch(*sim, 0, at, cuts))
            throw Vorn::Util::UsageError("--ui-screen " + requested + ": no minigame at " + station);
        FixtureStandAt(*sim, 0, at);
        return;
    }
    Unknown(requested);
}

}  // namespace Tamsek
