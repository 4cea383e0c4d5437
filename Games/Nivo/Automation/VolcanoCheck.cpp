// The Ember Peak check: the bonus chapter's opening rules, stars and saves on throw-away records,
// its chapter select and ad path, then a run of it whose volcano is driven one mechanic at a time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Games/Nivo/Automation/Checks.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

// A star value of 7 is three bits, so all three stars. The range test stands before the index and
// also keeps chapter 8 out, however many stars it has.
bool DeepWinterOn(const NivoSave& s, int32_t c) {
    return s.valley_wins[7] > 0 && c >= 0 && c <= 7 && s.stars[static_cast<size_t>(c)] == 7;
}

// Counts chapters 0 to 7, each once however often it was won; the bonus chapter is number 8 and is
// left out.
int32_t ChaptersDone(const NivoSave& s) {
    int32_t n = 0;
    for (int32_t c = 0; c < 8; ++c) n += s.valley_wins[static_cast<size_t>(c)] > 0;
    return n;
}

// Compares x with the middle of each lane: for a lane from 100 to 300 the middle is 200, so x =
// 230 is 30 away. On a tie the lower lane wins, as a later one must be strictly nearer.
int32_t NearestLaneOf(double x) {
    const Tuning& t = LiveTuning();
    int32_t best = 0;
    double bestD = 1e300;
    for (int32_t lane = 0; lane < 5; ++lane) {
        const auto& l = t.avalanche_lanes[static_cast<size_t>(lane)];
        const double d = std::abs((l.x0 + l.x1) / 2 - x);
        if (d < bestD) bestD = d, best = lane;
    }
    return best;
}

}  // namespace

void CheckDriver::CheckPass(const std::string& text) { volcano.passed.push_back(text); }
// A failure is recorded and the check goes on, so one verdict can list several; a stage that times
// out is what ends it early.
void CheckDriver::CheckFail(const std::string& text) { volcano.failures.push_back(text); }
// Both texts are built before the condition is looked at. A failure text must therefore read
// nothing that might be missing when the check passes or fails, which is why some of them test a
// pointer or use a count.
void CheckDriver::CheckThat(bool condition, const std::string& pass, const std::string& fail) {
    if (condition) CheckPass(pass);
    else CheckFail(fail);
}

void CheckDriver::MovePlayerTo(double x, double y) {
    session.sim.player.x = x;
    session.sim.player.y = y;
    // Without this the player would drift off the spot with the speed from before the move.
    session.sim.player.vx = session.sim.player.vy = 0;
}

// Adds a stone directly, without an eruption, to land on the given spot after duration seconds.
// Whether a wall stops it is worked out here from the lane nearest to x; y plays no part.
void CheckDriver::DropStoneAt(double x, double y, double duration) {
    Stone s;
    s.x = x;
    s.y = y;
    s.flight = duration;
    s.wall = session.sim.PadBuilt(NearestLaneOf(x));
    session.sim.stones.push_back(s);
}

// Restarting the stage's clock here makes the time limits count from the moment a stage is
// entered, not from the start of the check.
void CheckDriver::NextVolcanoStage(int32_t stage) {
    volcano.stage = stage;
    volcano.stageStart = session.clock;
}

// At exactly the limit the stage still waits; past it the text is recorded and the whole check
// finishes. VolcanoCheck returns early from then on, so a timeout is recorded once.
bool CheckDriver::VolcanoTimeOut(double since, double after, const std::string& text) {
    if (since <= after) return false;
    CheckFail(text);
    volcano.finished = true;
    return true;
}

// Ember Peak's rules on throw-away records: locked until The Long Night is won or an ad is
// watched, stars apart from the story's, no Deep Winter or weekly storm there, and an old save's
// kit picks moved to their cards and kept through a write.
void CheckDriver::CheckEmberPeakRecords() {
    // This replaces the session's own record, and a later stage expects the result on disk, so the
    // check has to run with a save path of its own.
    session.save = NivoSave{};
    session.save.coached = true;
    // Sets the sixteen lowest intro bits, among them 256 (1 << 8), the one for chapter 8.
    session.save.intro_seen = 0xFFFF;
    CheckThat(!session.save.Unlocked(8) && !session.ChapterOpen(8) && session.ChapterAdUnlock(8),
              "locked at first, an ad opens it",
              "a new player's Ember Peak is not locked, or its ad doesn't open it");
    NivoSave won7;
    won7.valley_wins[7] = 1;
    CheckThat(won7.Unlocked(8), "winning The Long Night opens it", "winning The Long Night did not open Ember Peak");
    NivoSave all;
    for (int32_t c = 0; c <= 8; ++c) {
        all.valley_wins[static_cast<size_t>(c)] = 1;
        all.stars[static_cast<size_t>(c)] = 7;
    }
    // Nine chapters with three stars each would be 27; without the bonus chapter's three it is 24.
    CheckThat(all.TotalStars() == 24, "its stars stand apart",
              "Ember Peak's stars count toward the story's (" + std::to_string(all.TotalStars()) + ")");
    CheckThat(DeepWinterOn(all, 7) && !DeepWinterOn(all, 8), "no Deep Winter there", "Deep Winter opened on Ember Peak");
    CheckThat(ChaptersDone(all) == 8, "the chapters trophy counts the story", "ChaptersDone counts the bonus chapter");
    NivoSave storm;
    // Both a story chapter and the bonus chapter are won, so a storm that merely looked for won
    // chapters could land on 8.
    storm.valley_wins[0] = storm.valley_wins[8] = 1;
    bool below = true;
    // Tries 40 weeks, days 20000 to 20273 in steps of 7. The stored week is cleared before each,
    // so no pick is carried over from the week before.
    for (int32_t day = 20000; day < 20280; day += 7) {
        storm.storm_week = -1;
        below = below && storm.WeeklyStorm(day).chapter < 8;
    }
    CheckThat(below, "storms stay on the story's chapters", "a weekly storm picked Ember Peak");
    const std::filesystem::path old = std::filesystem::path(session.savePath).parent_path() / "volcano-old.ini";
    {
        // The block closes the stream, so the lines are on disk before they are read. Binary mode
        // keeps the line ends as written on Windows too.
        std::ofstream out(old, std::ios::binary | std::ios::trunc);
        out << "kit_pick0=2\nkit_pick8=3\nkit_pick9=4\nvalley0_wins=1\n";
    }
    NivoSave read = NivoSave::Read(old);
    // In the old numbering slot 8 was the endless card and 9 the storm card. Both move up by one
    // (8 to 9, 9 to 10), and slot 8, now Ember Peak's, starts without a pick at -1.
    const int32_t p0 = read.kit_pick[0], endless = read.kit_pick[9], stormPick = read.kit_pick[10],
                  p8 = read.kit_pick[8];
    CheckThat(p0 == 2 && endless == 3 && stormPick == 4 && p8 == -1, "old saves' kit picks move to their cards",
              "an old save's kit picks landed on the wrong cards (" + std::to_string(p8) + ", " +
                  std::to_string(endless) + ", " + std::to_string(stormPick) + ")");
    read.bonus_ads = 256;
    read.stars[8] = 5;
    read.valley_wins[8] = 2;
    read.intro_seen = 256;
    // Writing over the old file and reading it again also shows that the move happens once: a
    // second shift would take the 3 and the 4 out of slots 9 and 10.
    read.Write(old);
    const NivoSave back = NivoSave::Read(old);
    CheckThat(back.kit_pick[9] == 3 && back.kit_pick[10] == 4 && back.bonus_ads == 256 && back.stars[8] == 5 &&
                  back.valley_wins[8] == 2 && (back.intro_seen & 256) != 0,
              "the save keeps it all",
              "a save written and read back lost Ember Peak's opening, stars, wins or intro, or the kit's picks");
    std::error_code ec;
    std::filesystem::remove(old, ec);
    // A file that can't be removed stops the check with an exception and is not passed over.
    if (ec) throw std::filesystem::filesystem_error("remove", old, ec);
}

// The chapter select: the story row first, the bonus row holding Ember Peak alone; then its
// card is played, which asks for an ad.
void CheckDriver::CheckEmberPeakSelect() {
    session.chaptersScreen.ShowChapters();
    CheckThat(session.pick.tab == 0 && session.pick.chapter != 8, "the chapter select opens on the story",
              "the chapter select opened on the bonus row");
    session.chaptersScreen.ChapterTab(1);
    CheckThat(session.pick.tab == 1 && session.pick.chapter == 8 && session.chaptersScreen.ChapterList(1).size() == 1,
              "the bonus row shows Ember Peak", "the bonus row is wrong");
    // One step forward and one back in a row with a single card; the check looks at where both
    // together end up.
    session.chaptersScreen.MoveChapter(1);
    session.chaptersScreen.MoveChapter(-1);
    CheckThat(session.pick.chapter == 8, "moving stays in the row", "moving left the bonus row");
    session.chaptersScreen.ChapterTab(0);
    CheckThat(session.pick.tab == 0 && session.pick.chapter < 8, "back to the story row",
              "the story row didn't come back");
    session.chaptersScreen.ChapterTab(1);
    // This has to come last: the chapter is still locked, so playing it brings up the ad break
    // that stage 1 waits for.
    session.PlayChapter(8);
}

// The ad path: a watched ad opens the chapter and is saved; with no ad to be had it opens
// anyway, and the run starts.
void CheckDriver::VolcanoAdPath(double since) {
    switch (volcano.stage) {
        case 1:
            if (session.screen == "adbreak" && session.adService.adPending &&
                session.adService.adPlacement == "unlock") {
                // The first argument says the ad was watched, the second that there was none to
                // show.
                session.adService.OnAdOutcome(true, false);
                CheckThat((session.save.bonus_ads & 256) != 0 && session.ChapterOpen(8), "a watched ad opens it",
                          "the rewarded ad did not open Ember Peak");
                // Reads the file again, because the record in memory would say yes even if nothing
                // had been written.
                CheckThat((NivoSave::Read(session.savePath).bonus_ads & 256) != 0, "and that is saved",
                          "Ember Peak's opening was not saved");
                // Locks the chapter again in memory, so the second press has to ask for an ad once
                // more.
                session.save.bonus_ads = 0;
                session.PlayChapter(8);
                NextVolcanoStage(2);
            } else {
                VolcanoTimeOut(since, 3, "the locked card's button showed no ad break (screen " + session.screen + ")");
            }
            break;
        case 2:
            if (session.screen == "adbreak" && session.adService.adPending) {
                session.adService.OnAdOutcome(false, true);
                CheckThat(session.ChapterOpen(8), "no ad to be had opens it anyway",
                          "with no ad to show, Ember Peak stayed locked");
                session.playChapter = 8;
                // Clears the two other kinds of play, so the new run is a plain run of chapter 8.
                session.endlessPlay = session.stormPlay = false;
                session.NewRun();
                NextVolcanoStage(3);
            } else {
                VolcanoTimeOut(since, 3, "the second ad break never came");
            }
            break;
        default: break;
    }
}

// The run plays by Ember Peak's rules, with five stone walls to build; the first eruption is
// brought close.
void CheckDriver::VolcanoRunStart(double since) {
    VolcanoState& v = volcano;
    const Tuning& tune = LiveTuning();
    switch (volcano.stage) {
        case 3:
            if (session.mode == 1 && session.simLive) {
                CheckThat(session.sim.params.volcano && !session.sim.params.avalanches &&
                              session.sim.config.chapter == 8 && session.sim.survivors.size() == 16,
                          "the run plays by Ember Peak's rules", "the run isn't Ember Peak's (volcano, 16 survivors)");
                // Chapter 8 can't be reported under its own number, since 8 already stands for
                // endless play, so its code is 9.
                CheckThat(session.ChapterCode() == 9, "its stats say chapter 9",
                          "the stats number Ember Peak " + std::to_string(session.ChapterCode()) + " (8 is endless)");
                // The upper bound catches a timer that was not set for a real eruption; 1000000 is
                // also the value stage 5 uses to put the next one off.
                CheckThat(session.sim.eruption_timer > 30 && session.sim.eruption_timer < 1000000,
                          "the first eruption waits (rules/ember_peak.lua's setup)",
                          "the first eruption isn't a while away (" + SixDecimals(session.sim.eruption_timer) + " s)");
                session.sim.tut = 5;
                session.sim.tut_done = true;
                session.sim.OpenOutlines();
                int32_t walls = 0;
                bool labelled = true;
                for (const Outline& o : session.sim.outlines)
                    if (o.kind == 9) {
                        ++walls;
                        labelled = labelled && std::string(o.label) == tune.volcano_wall_label;
                    }
                CheckThat(walls == 5 && labelled, "five stone walls to build",
                          "the outlines aren't five stone walls (" + std::to_string(walls) + ")");
                MovePlayerTo(-900, 500);
                // Six logs and a warmth of 80 give the coming stone something to take, and the
                // scorch count is kept so that the hit can be recognised.
                session.sim.player.stack = 6;
                session.sim.player.warmth = 80;
                v.remembered = session.sim.scorched;
                session.sim.eruption_timer = 0.3;
                NextVolcanoStage(4);
            } else {
                VolcanoTimeOut(since, 3, "the Ember Peak run did not start");
            }
            break;
        default: break;
    }
}

// An eruption's stone on the player knocks the stack away, takes warmth, throws and scorches;
// then one is dropped on the woodpile.
void CheckDriver::VolcanoStones(double since) {
    VolcanoState& v = volcano;
    const Tuning& tune = LiveTuning();
    switch (volcano.stage) {
        case 4:
            // The first stone seen is aimed at the player, with its wall flag cleared so that it
            // comes down. The marker makes this happen once; the stones after it fly as thrown.
            if (!session.sim.stones.empty() && v.marker == 0) {
                session.sim.stones[0].x = session.sim.player.x;
                session.sim.stones[0].y = session.sim.player.y;
                session.sim.stones[0].wall = false;
                v.marker = 1;
                CheckPass("an eruption throws stones (rules/eruptions.lua)");
            }
            if (v.marker == 1 && session.sim.scorched > v.remembered) {
                const double speed = std::hypot(session.sim.player.vx, session.sim.player.vy);
                // The player started at 80, so 81 leaves one point for warmth gained before the
                // hit. The scorch count must be up by exactly one, which ties the losses to a
                // single stone.
                CheckThat(session.sim.player.stack == 0 && session.sim.player.warmth <= 81 - tune.volcano_hit &&
                              speed > 50 && session.sim.scorched == v.remembered + 1,
                          "a stone knocks the stack away, takes warmth, throws you",
                          "a stone hit didn't take the stack, the warmth or throw the player (stack " +
                              std::to_string(session.sim.player.stack) + ", warmth " +
                              SixDecimals(session.sim.player.warmth) + ")");
                CheckThat(!session.sim.lava.empty(), "it leaves a lava stone",
                          "the stone left nothing where it landed");
                NextVolcanoStage(5);
            } else {
                // The eight seconds cover both the wait for the eruption and the stone's flight;
                // the marker tells which of the two didn't come.
                VolcanoTimeOut(since, 8, v.marker == 0 ? "the eruption threw no stone" : "the stone on the player never hit");
            }
            break;
        case 5:
            // Waits for the stones still to be thrown as well as those in the air, so that no
            // stray one lands in the next stages.
            if (session.sim.stones_left == 0 && session.sim.stones.empty()) {
                session.sim.eruption_timer = 1000000;
                session.sim.pile = 10;
                // A full furnace with nothing on its way should draw no logs, which leaves the
                // fire as the cause when the pile of 10 shrinks.
                session.sim.fuel = session.sim.FuelCap();
                session.sim.furnace_incoming = 0;
                // Far from the pile, so the player neither puts the fire out nor takes logs from
                // it.
                MovePlayerTo(700, 700);
                // Fires left by the eruption would spoil the count of exactly one in stage 6.
                session.sim.smoulders.clear();
                DropStoneAt(tune.camp_pile_x, tune.camp_pile_y, 0.2);
                NextVolcanoStage(6);
            } else {
                VolcanoTimeOut(since, 20, "the eruption never ended");
            }
            break;
        default: break;
    }
}

// Fires: a hit woodpile burns down and standing by it puts it out; a hit outline loses its
// logs and standing on it puts it out.
void CheckDriver::VolcanoFires(double since) {
    VolcanoState& v = volcano;
    const Tuning& tune = LiveTuning();
    switch (volcano.stage) {
        case 6:
            if (since > 4.5) {
                session.sim.fuel = session.sim.FuelCap();
                const size_t spots = session.sim.smoulders.size();
                // The stone lands after 0.2 s, so the pile has burned for about 4.3 s and should
                // have lost two to four of its 10 logs. Pad -1 marks the woodpile's fire; the
                // count is tested first, so the list isn't indexed when empty.
                CheckThat(
                    spots == 1 && session.sim.smoulders[0].pad == -1 && session.sim.pile >= 6 && session.sim.pile <= 8,
                    "a hit woodpile burns down",
                    "the woodpile didn't burn (" + std::to_string(session.sim.pile) + " logs left, " +
                        std::to_string(spots) + " fires)");
                v.remembered = session.sim.pile;
                // With a full stack the player can't pick logs off the pile, which would look like
                // burning.
                session.sim.player.stack = session.sim.player.cap2;
                session.sim.player.incoming = 0;
                MovePlayerTo(tune.camp_pile_x, tune.camp_pile_y + 30);
                NextVolcanoStage(7);
            }
            break;
        case 7:
            // A full furnace takes nothing from the pile, so only the fire can burn it.
            session.sim.fuel = session.sim.FuelCap();
            if (since > 3) {
                // One more log may burn before the player has put the fire out.
                CheckThat(session.sim.smoulders.empty() && session.sim.pile >= v.remembered - 1,
                          "standing by it puts it out",
                          "standing by the burning woodpile didn't put it out (" +
                              std::to_string(session.sim.smoulders.size()) + " fires, " + std::to_string(v.remembered) +
                              " -> " + std::to_string(session.sim.pile) + " logs)");
                // Empty hands, so that standing on the outline later brings it no logs.
                session.sim.player.stack = 0;
                const Outline* shelter = nullptr;
                for (const Outline& o : session.sim.outlines)
                    if (o.kind == 0) {
                        shelter = &o;
                        break;
                    }
                if (shelter) {
                    // The loop looks at the outlines as const, but the list itself can be changed.
                    // The six logs are what the fire is to eat.
                    const_cast<Outline*>(shelter)->given = 6;
                    // Keeps the pad's number and not the pointer, as the list may change between
                    // frames; stage 8 looks the outline up again each time.
                    v.remembered = shelter->pad;
                    v.marker = 0;
                    MovePlayerTo(700, 700);
                    DropStoneAt(shelter->x, shelter->y, 0.2);
                    NextVolcanoStage(8);
                } else {
                    // Without a shelter the two checks of stage 8 have nothing to work on, so the
                    // check records that and goes on with the lava.
                    CheckFail("no shelter outline to set burning");
                    NextVolcanoStage(9);
                }
            }
            break;
        case 8: {
            const Outline* o = session.sim.FindOutline(v.remembered);
            // At four seconds the damage is judged, once because of the marker, and the player is
            // sent to put the fire out. That leaves two seconds until the second check at six. An
            // outline that is gone counts as a failure.
            if (since > 4 && v.marker == 0) {
                v.marker = 1;
                CheckThat(
                    o && o->given < 6 && !session.sim.smoulders.empty() && session.sim.smoulders[0].pad == v.remembered,
                    "a hit outline loses its logs",
                    "a hit outline didn't burn its logs (" + std::to_string(o ? o->given : -1) + " of 6 left)");
                if (o) MovePlayerTo(o->x, o->y);
            }
            if (since > 6) {
                CheckThat(session.sim.smoulders.empty(), "and standing on it puts it out",
                          "standing on the burning outline didn't put it out");
                NextVolcanoStage(9);
            }
            break;
        }
        default: break;
    }
}

// A cooled lava stone, laid on a free spot, is carried away as logs.
void CheckDriver::VolcanoLava(double since) {
    VolcanoState& v = volcano;
    const Tuning& tune = LiveTuning();
    switch (volcano.stage) {
        case 9: {
            if (session.sim.lava.empty()) {
                CheckFail("no lava stone to carry");
                // Skips stage 10 and leaves the stage's clock running, which makes no difference,
                // as stage 11 acts at once without looking at the time.
                v.stage = 11;
                break;
            }
            // Used when none of the 96 spots below is free.
            double px = 0, py = 900;
            for (int32_t n = 0; n < 96; ++n) {
                // Four rings of 24 spots, 15 degrees apart, with radii 450, 600, 750 and 900. For
                // n = 30 the whole division gives ring 1, so r = 600, and the angle is 450
                // degrees, the same as 90: the spot (0, 600).
                const double a = n * 2 * 3.141592653589793 / 24, r = 150.0 * (n / 24 + 3);
                const double x = std::cos(a) * r, y = std::sin(a) * r;
                bool free = true;
                // The spot keeps 200 from survivors, 150 from outlines and 110 from trees that
                // still have logs, so nothing nearby mixes into the count of logs carried. A tree
                // without logs doesn't matter.
                for (const Survivor& s : session.sim.survivors) free = free && std::hypot(s.x - x, s.y - y) >= 200;
                for (const Outline& o : session.sim.outlines) free = free && std::hypot(o.x - x, o.y - y) >= 150;
                for (const Tree& t : session.sim.trees)
                    free = free && (t.logs <= 0 || std::hypot(t.x - x, t.y - y) >= 110);
                if (free) {
                    px = x;
                    py = y;
                    break;
                }
            }
            // One stone, laid already cooled, takes the place of whatever lava was left, so the
            // list must be empty once it is picked up.
            session.sim.lava.assign(1, LavaPatch{px, py, 0});
            session.sim.player.stack = session.sim.player.incoming = 0;
            session.sim.thrown.clear();
            v.remembered = session.sim.lava_taken;
            // Room for the stone's logs and no more, so a tree grown beside the spot is not chopped.
            v.marker = session.sim.player.cap2;
            session.sim.player.cap2 = tune.volcano_lava_logs;
            MovePlayerTo(px, py);
            NextVolcanoStage(10);
            break;
        }
        case 10:
            if (since > 1.5) {
                // Logs still on their way to the stack count as carried too.
                const int32_t carried = session.sim.player.stack + session.sim.player.incoming;
                CheckThat(session.sim.lava_taken == v.remembered + 1 && carried == tune.volcano_lava_logs &&
                              session.sim.lava.empty(),
                          "a cooled stone is carried as two logs",
                          "walking over a cooled stone didn't pick it up as " + std::to_string(tune.volcano_lava_logs) +
                              " logs (taken " + std::to_string(session.sim.lava_taken - v.remembered) + ", carrying " +
                              std::to_string(carried) + ", " + std::to_string(session.sim.lava.size()) + " left)");
                session.sim.player.cap2 = static_cast<int32_t>(v.marker);
                v.marker = 0;
                NextVolcanoStage(11);
            }
            break;
        default: break;
    }
}

// Walls built in every lane break every stone of the next eruption.
void CheckDriver::VolcanoWalls(double since) {
    VolcanoState& v = volcano;
    const Tuning& tune = LiveTuning();
    switch (volcano.stage) {
        case 11: {
            for (int32_t lane = 0; lane < 5; ++lane) {
                const int32_t pad = tune.avalanche_lanes[static_cast<size_t>(lane)].fence;
                // PadBuilt is asked by lane, while the outline and the hooks go by the lane's
                // fence pad. A lane that is built already, or has no outline, is left alone, and
                // the check below judges the result.
                if (session.sim.PadBuilt(lane) || !session.sim.FindOutline(pad)) continue;
                session.sim.RunBuiltHooks(pad);
            }
            bool closed = true;
            for (int32_t lane = 0; lane < 5; ++lane) closed = closed && session.sim.PadBuilt(lane);
            CheckThat(closed, "the walls close every lane", "the walls didn't close every lane");
            // Old lava is cleared, so a stone on the ground after the eruption can only come from
            // a missed wall.
            session.sim.lava.clear();
            MovePlayerTo(-500, 300);
            session.sim.player.warmth = 90;
            v.remembered = session.sim.scorched;
            v.marker = 0;
            session.sim.eruption_timer = 0.2;
            NextVolcanoStage(12);
            break;
        }
        case 12:
            for (const Stone& s : session.sim.stones)
                if (!s.wall) v.marker = 1;
            // The eruption starts 0.2 s into the stage. Until then both lists are empty, which
            // would look like an eruption that is over, so the first second is not judged.
            if (since > 1 && session.sim.stones_left == 0 && session.sim.stones.empty()) {
                CheckThat(v.marker == 0 && session.sim.scorched == v.remembered && session.sim.lava.empty(),
                          "every stone breaks on the walls", "a stone got past the walls (or hit, or left lava)");
                NextVolcanoStage(13);
            } else {
                VolcanoTimeOut(since, 20, "the walled eruption never ended");
            }
            break;
        default: break;
    }
}

// A warm vent warms the player at night; the check ends.
void CheckDriver::VolcanoVent(double since) {
    VolcanoState& v = volcano;
    const Tuning& tune = LiveTuning();
    switch (volcano.stage) {
        case 13:
            session.sim.phase = 1;
            // Starting from 30, the player has to gain more than 10 points in the two seconds
            // before stage 14 looks.
            session.sim.player.warmth = 30;
            if (!tune.volcano_vents.empty()) MovePlayerTo(tune.volcano_vents[0].first, tune.volcano_vents[0].second);
            NextVolcanoStage(14);
            break;
        case 14:
            if (since > 2) {
                CheckThat(
                    session.sim.player.warmth > 40 && session.sim.player.warm, "a warm vent warms you",
                    "standing on a warm vent didn't warm the player (" + SixDecimals(session.sim.player.warmth) + ")");
                // Stage 15 has no case of its own; the finished flag is what stops the check.
                NextVolcanoStage(15);
                v.finished = true;
            }
            break;
        default: break;
    }
}

// Does one step per call and leaves the rest to later frames, so the game runs on between steps
// and the stages can wait for its effects. Each group of stages sets up what the next one reads,
// so their order matters.
void CheckDriver::VolcanoCheck() {
    VolcanoState& v = volcano;
    if (v.finished) return;
    // Taken before the switch, so a stage entered in this call is first looked at in the next one,
    // with its own clock.
    const double since = session.clock - v.stageStart;
    switch (v.stage) {
        case 0:
            CheckEmberPeakRecords();
            CheckEmberPeakSelect();
            NextVolcanoStage(1);
            break;
        case 1:
        case 2: VolcanoAdPath(since); break;
        case 3: VolcanoRunStart(since); break;
        case 4:
        case 5: VolcanoStones(since); break;
        case 6:
        case 7:
        case 8: VolcanoFires(since); break;
        case 9:
        case 10: VolcanoLava(since); break;
        case 11:
        case 12: VolcanoWalls(since); break;
        case 13:
        case 14: VolcanoVent(since); break;
        default: break;
    }
    // While the run is played, a pick on offer or a rescue that is due is dropped each frame, as
    // either could interrupt the stage being timed.
    if (session.mode == 1) {
        session.sim.pending_pick = -1;
        session.rescuePending = false;
    }
}

}  // namespace Nivo
