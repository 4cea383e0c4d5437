// The simulation's events turned into what the player sees, hears and feels.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// The index wraps round the list, so any non-negative number gets a name. In endless play the
// lists of every chapter are joined in order first: with lists of 5 and 7 names, index 13 gives 13
// % 12 = 1, the second name of the first chapter. An unknown chapter, an empty list or a negative
// index gives an empty string.
std::string SurvivorNameOf(int32_t chapter, bool endless, int32_t index) {
    const auto& lists = CurrentData().survivor_names;
    if (endless) {
        std::vector<const char*> all;
        for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
        if (all.empty() || index < 0) return "";
        return all[static_cast<size_t>(index) % all.size()];
    }
    // The range tests come before the list is indexed, and the order matters because || stops at
    // the first true test. A negative index is refused because the cast to size_t would turn it
    // into a huge number and pick an arbitrary name.
    if (chapter < 0 || static_cast<size_t>(chapter) >= lists.size() || lists[size_t(chapter)].empty() || index < 0)
        return "";
    const auto& l = lists[size_t(chapter)];
    return l[static_cast<size_t>(index) % l.size()];
}

// Wraps like the names do, so the caller may pass a number well beyond the list; an empty list
// gives an empty line instead of a modulo by zero.
std::string ThanksLineOf(int32_t index) {
    const auto& t = CurrentData().thanks;
    if (t.empty() || index < 0) return "";
    return t[static_cast<size_t>(index) % t.size()];
}

// The five numbers are centre values, not final ones: SpawnParticles scales speed, rise, life and
// size at random for each particle and uses only the height as given. Without a colour the
// particles carry opaque black.
ParticleParams Pp(double speed, double rise, double height, double life, double size,
                  CRgba colour = CRgba::Floats(0, 0, 0, 1)) {
    ParticleParams p;
    p.speed = speed;
    p.rise = rise;
    p.height = height;
    p.life = life;
    p.size = size;
    p.colour = colour;
    return p;
}

// Sets only volume and pitch and leaves the other cue fields at their defaults, for sounds that
// are not tied to a spot in the camp.
CueParams Flat(double volume, double pitch) {
    CueParams p;
    p.volume = volume;
    p.pitch = pitch;
    return p;
}

std::string KindName(int32_t kind) { return std::string(BuildKindName(kind)); }

}  // namespace

// With reduced effects no ring is stored at all. Otherwise it stays in the list until UpdateCamera
// has aged it to its duration.
void Session::AddBurst(double x, double y, double r0, double r1, double duration, const CRgba& colour) {
    if (user.reducedEffects) return;
    Burst b;
    b.x = x;
    b.y = y;
    b.r0 = r0;
    b.r1 = r1;
    b.duration = duration;
    b.colour = colour;
    bursts.push_back(b);
}

// Counts the hearths that have no fuel, have residents and have been cold for long enough. Both
// outputs are optional indices into sim.buildings, and the caller must set them to -1 first, since
// a negative value is read as "none yet" and any other value is used as an index. HandleSimEvents
// asks for the shortest cold, CurrentObjective for the longest.
int32_t Session::ColdDistrictHearths(int32_t* longest, int32_t* shortest) const {
    const Tuning& T = LiveTuning();
    int32_t n = 0;
    for (size_t i = 0; i < sim.buildings.size(); ++i) {
        const Building& b = sim.buildings[i];
        if (b.kind != BuildKind::hearth || b.fuel > 0 || b.residents <= 0) continue;
        // By day the cold time is capped by the time since the day began, so a hearth that went
        // out during the night does not count at once in the morning: with b.cold at 100 and
        // phase_t at 10 it is judged as 10. At night the full time counts.
        const bool cold = sim.phase == 1 ? b.cold >= T.fires_hearth_cold_night
                                         : std::min(b.cold, sim.phase_t) >= T.fires_hearth_cold_day;
        if (!cold) continue;
        const int32_t k = static_cast<int32_t>(i);
        // The strict comparison keeps the earlier building when two have been cold for equally
        // long.
        if (longest && (*longest < 0 || b.cold > sim.buildings[size_t(*longest)].cold)) *longest = k;
        if (shortest && (*shortest < 0 || b.cold < sim.buildings[size_t(*shortest)].cold)) *shortest = k;
        ++n;
    }
    return n;
}

// Cues raised by events go through here so that cueLog holds their names in order. The footstep
// cues in UpdateCamera go straight to the sound and are not logged.
void Session::EventCue(const char* name, const CueParams& p) {
    cueLog.push_back(name);
    sound->PlayCue(name, p);
}

// Shakes do not add up; the strongest wins. UpdateCamera takes 2.2 off per second, so a shake of
// 0.5 is gone after about 0.23 seconds.
void Session::RaiseShake(double strength) { shake = std::max(shake, strength); }

std::string Session::EventText(const std::string& key, std::vector<UiArg> args) {
    return gate.UiTextV("texts", key, false, args.data(), static_cast<int>(args.size()));
}

// The camp's work: chopping, carrying, feeding, building, survivors brought home, finds.
bool Session::ShowWorkEvent(const SimEvent& e, bool run) {
    const bool lantern = sim.params.lantern;
    const bool coal = sim.params.coal;
    const CRgba ice = CRgba::FromHex("#2874AE", 1);
    const double x = e.x, y = e.y;
    // Offsets are from the event's own place, and the last number is the volume.
    auto at = [&](double dx, double dy, double v) { return CueParams::At(x + dx, y + dy, v); };
    switch (e.kind) {
    case Ev::chop:
    case Ev::wchop:
        SpawnParticles(0, x, y + 30, 5, Pp(90, 160, 30, 0.6, 3.5, CRgba::FromHex("#C9935F", 1)));
        SpawnParticles(3, x, y + 20, 3, Pp(30, 40, 60, 0.8, 5));
        if (run) EventCue("chop", e.kind == Ev::chop ? at(0, 34, 1) : at(0, 30, 0.6));
        break;
    case Ev::pick:
        // Each further log sounds a little louder and lower, until both limits are met at e.n =
        // 25. For e.n = 10 the volume is 0.85 + 0.12 = 0.97 and the pitch 1 - 0.04 = 0.96.
        if (run) EventCue("pick", Flat(0.85 + std::min(0.012 * e.n, 0.3), 1 - std::min(0.004 * e.n, 0.1)));
        break;
    case Ev::give:
        if (run) {
            EventCue("give");
            Haptic(0);
        }
        break;
    case Ev::feed:
        // The sparks rise from a fixed point by the camp's origin, where the furnace stands, so
        // the event's own place is not used.
        SpawnParticles(1, 0, -40, 3, Pp(30, 120, 30, 0.9, 2.4));
        SpawnParticles(1, 0, -44, 2, Pp(55, 210, 34, 0.7, 2));
        if (run) EventCue("feed", CueParams::At(0, -20, 1));
        break;
    case Ev::respawn:
        if (run) EventCue("respawn");
        break;
    case Ev::relit:
        SpawnParticles(1, 0, -40, 24, Pp(70, 200, 30, 1.1, 3));
        if (run) {
            EventCue("relit", CueParams::At(0, -20, 1));
            gate.BannerKey("relit");
        }
        break;
    case Ev::kindle:
        SpawnParticles(1, x, y, 6, Pp(30, 90, 6, 0.7, 2));
        if (run) EventCue("kindle", at(0, 0, 1));
        break;
    case Ev::padLog:
        SpawnParticles(3, x, y, 2, Pp(40, 30, 4, 0.5, 5));
        if (run) EventCue("pad_log", at(0, 0, 1));
        break;
    case Ev::built: {
        // The pad may be null. Then the kind is -1, which leaves the building's name in the float
        // text empty while the dust and the ring are still drawn.
        const PadSpec* pad = sim.PadAt(e.n);
        const int32_t kind = pad ? pad->kind : -1;
        const bool hut = kind == BuildKind::hut;
        SpawnParticles(3, x, y + 20, hut ? 26 : 18, Pp(150, 60, 4, 1, 9));
        RaiseShake(0.5);
        AddFloatText(x, y - 90,
                     EventText("built", {UiArg(kind >= 0 ? KindName(kind) : std::string()), UiArg(sim.player.cap2),
                                    UiArg(coal), UiArg(lantern)}),
                     ice);
        if (run) {
            if (kind == BuildKind::pack) EventCue("build_pack");
            else if (kind == BuildKind::furnace || kind == BuildKind::lighthouse || kind == BuildKind::pyre)
                EventCue("build_furnace", at(0, 0, 1));
            else EventCue("build_wood", at(0, 0, 1));
            if (kind == BuildKind::furnace) gate.BannerKey("furnace");
            if (kind == BuildKind::fence) {
                // The fence pads are numbered from 0, three of them, or five on the volcano. The
                // banner's argument is true only when the fence just built was the last one open.
                const int32_t lanes = sim.params.volcano ? 5 : 3;
                bool all = true;
                for (int32_t i = 0; i < lanes; ++i) all = all && sim.PadBuilt(i);
                gate.BannerKey(sim.params.volcano ? "wall_built" : "lane_closed", {UiArg(all)});
            }
            if (kind == BuildKind::lighthouse) gate.BannerKey("lighthouse");
            // When the road was the last pad, its banner is left out.
            if (kind == BuildKind::road && sim.PadsLeft() > 0) gate.BannerKey("road");
            if (kind == BuildKind::pyre) {
                // This replaces the 0.5 raised above instead of adding to it, so the pyre shakes
                // at 0.8, not 1.3.
                RaiseShake(0.8);
                for (int i = 0; i < 3; ++i) SpawnParticles(1, x, y - 40, 30, Pp(160, 300, 60, 2, 4));
                if (user.vibration) Haptic(1);
            }
        }
        AddBurst(x, y, 30, hut ? 190 : 150, 0.7, CRgba(40, 116, 174, 140 / 255.0));
        SpawnParticles(1, x, y - 30, 10, Pp(120, 240, 50, 0.9, 2.6));
        break;
    }
    case Ev::nivoed: {
        // Names and thanks go by the survivor's number, while the event carries an id. The id
        // itself is used only if no survivor in the list has it.
        int32_t number = e.id;
        for (const Survivor& v : sim.survivors)
            if (v.id == e.id) number = v.number;
        SpawnParticles(4, x, y - 40, 26, Pp(160, 220, 20, 1, 6));
        SpawnParticles(3, x, y, 10, Pp(80, 40, 6, 0.9, 7));
        // Each chapter starts five lines further into the thanks, so survivor 3 of chapter 2 gets
        // index 2 * 5 + 3 = 13 before wrapping. The closing 0 is the note's age; UpdateCamera
        // removes the note once it passes 3.4 seconds.
        sights.thanksNotes.push_back({number, SurvivorNameOf(sim.config.chapter, sim.config.endless, number),
                               ThanksLineOf(sim.config.chapter * 5 + number), 0});
        RaiseShake(0.35);
        AddBurst(x, y, 20, 150, 0.8, CRgba(222, 167, 75, 0.6));
        if (run) {
            EventCue("nivo", at(0, 0, 1));
            Haptic(3);
        }
        break;
    }
    case Ev::home:
        SpawnParticles(3, x, y + 16, 6, Pp(40, 30, 4, 0.6, 5));
        if (run) EventCue("home", at(0, 16, 1));
        break;
    case Ev::boat:
        // Starts the boat's clock, which UpdateCamera then advances. StartGame sets it to -1,
        // which means that no boat is being timed.
        boatTime = 0;
        if (run) EventCue("boat", at(0, 0, 1));
        break;
    case Ev::placed:
        if (run) {
            EventCue("build_wood", at(0, 0, 1));
            Rumble(0.3, 0.35);
            gate.BannerKey("placed", {UiArg(e.n)});
        }
        break;
    case Ev::found:
        if (run) {
            EventCue("kindle", at(0, 0, 1));
            AddFloatText(x, y - 90, EventText("float.found", {}), ice);
        }
        break;
    case Ev::boatChoice:
        if (run)
            gate.BannerKey("boat", {UiArg(e.n == 1 ? "survivor" : e.n == 2 ? "tools" : "logs"),
                               UiArg(e.n2 == 1 ? "axes" : e.n2 == 2 ? "coats" : "sledges")});
        break;
    case Ev::milestone:
        if (run) feats.GrowthToast(e.n2, e.n);
        break;
    case Ev::putOut:
        if (run) EventCue("kindle", at(0, 0, 1));
        AddFloatText(x, y - 70, EventText("float.put_out", {}), ice);
        break;
    default:
        // False passes the event on to the next Show function in HandleSimEvents. A kind given a
        // case in two of them would be shown only by the earlier one.
        return false;
    }
    return true;
}

// The day and night, the weather and the fires: banners, cues and the rescue zoom.
bool Session::ShowNightEvent(const SimEvent& e, bool run) {
    const bool lantern = sim.params.lantern;
    const bool coal = sim.params.coal;
    const bool noDay = sim.params.no_day;
    const double x = e.x, y = e.y;
    auto at = [&](double dx, double dy, double v) { return CueParams::At(x + dx, y + dy, v); };
    switch (e.kind) {
    case Ev::freeze:
        // Freezes during a gust, in fog or on a white night are tallied separately, and only in a
        // played run, so the title camp cannot raise the count.
        if (run && (sim.gust_left > 0 || sim.params.fog || sim.white_night)) ++darkFreezes;
        SpawnParticles(4, x, y - 30, 18, Pp(120, 160, 20, 0.9, 5));
        if (run) {
            EventCue("freeze");
            Rumble(0.6, 0.8);
            gate.BannerKey("froze", {UiArg(e.n)});
        }
        break;
    case Ev::revealed:
        if (run) {
            // e.n2 is used both as a pad number and, when it is 1, as a yes or no for the text.
            // Outside 0 to 39 no pad is looked up and the name stays empty.
            const PadSpec* pad = e.n2 >= 0 && e.n2 < 40 ? sim.PadAt(e.n2) : nullptr;
            int32_t hidden = 0;
            // Each comparison adds 0 or 1, so the banner gets the number of survivors who are
            // still hidden.
            for (const Survivor& v : sim.survivors) hidden += v.state == SurvivorState::hidden;
            gate.BannerKey("revealed", {UiArg(e.n), UiArg(e.n2 == 1), UiArg(pad ? KindName(pad->kind) : std::string()),
                                   UiArg(hidden)});
        }
        break;
    case Ev::gust:
        if (run) {
            EventCue("gust", Flat(0.9, 1));
            Rumble(0.15, 0.25);
            if (e.flag) gate.BannerKey("gust");
        }
        break;
    case Ev::dusk:
        if (run) gate.BannerKey("dusk");
        break;
    case Ev::night:
        if (run) {
            // The temperature is worded by its own text first, and the finished string then goes
            // into whichever night banner is chosen.
            const std::string temp = EventText("temp", {UiArg(e.value), UiArg(false)});
            if (sim.config.endless) {
                const char* twist = sim.twist == 1 ? "wolves" : sim.twist == 2 ? "whiteout" : sim.twist == 3 ? "dark" : "calm";
                gate.BannerKey("endless_night", {UiArg(e.n), UiArg(temp), UiArg(twist), UiArg(std::string()),
                                            UiArg(sim.goal_target), UiArg(std::string())});
            } else {
                gate.BannerKey("night", {UiArg(e.n), UiArg(temp), UiArg(noDay)});
            }
        }
        break;
    case Ev::dawn:
        SaveRunOnLeave();
        if (run) {
            leaderboard.SubmitBoardScore();
            if (sim.config.endless) {
                // Above zero the goal was met and at zero it was missed; a negative result gives
                // an empty word, for a night that has neither outcome.
                const char* result = sim.goal_result > 0 ? "met" : sim.goal_result == 0 ? "missed" : "";
                gate.BannerKey("endless_dawn", {UiArg(e.n), UiArg(result), UiArg(std::string()), UiArg(std::string())});
            } else {
                gate.BannerKey("dawn", {UiArg(e.n)});
            }
            EventCue("dawn");
        }
        break;
    case Ev::low:
        if (run) {
            EventCue("fire_low");
            gate.BannerKey("low");
        }
        break;
    case Ev::out:
        if (run) {
            EventCue("fire_out");
            gate.BannerKey("out");
        }
        break;
    case Ev::tutDone:
        if (run) gate.BannerKey("first_worker", {UiArg(noDay)});
        break;
    case Ev::spring:
        if (run) {
            EventCue("dawn");
            EventCue("nivo", CueParams::At(0, 0, 1));
            gate.BannerKey("spring");
            Rumble(0.25, 0.35);
        }
        for (int i = 0; i < 3; ++i) SpawnParticles(1, 0, -60, 26, Pp(140, 260, 40, 1.8, 3.5));
        break;
    case Ev::rescue:
        if (run && !rescuesOff) {
            rescueZoom = true;
            rescueZoomT = 0;
            // The index is cleared before the search, so an id that matches nobody cannot leave
            // the camera on the survivor of an earlier rescue. UpdateCamera checks it against the
            // list's size in each frame before it aims.
            rescueIndex = -1;
            for (size_t i = 0; i < sim.survivors.size(); ++i)
                if (sim.survivors[i].id == e.n) rescueIndex = static_cast<int32_t>(i);
            EventCue("rescue_sting", at(0, 0, 1));
            Rumble(0.3, 0.5);
        }
        break;
    case Ev::fireLow:
        if (!run) break;
        // A hearth running low is only heard, quietly and without a banner. A torch running low by
        // day, in a camp without the lantern, falls into the empty branch below and shows nothing.
        // Other fires get both cue and banner.
        if (e.n == BuildKind::hearth) EventCue("fire_low", at(0, 0, 0.45));
        else if (e.n == BuildKind::torch && sim.phase == 0 && !lantern) {
        } else {
            EventCue("fire_low", at(0, 0, 0.6));
            gate.BannerKey("fire_low", {UiArg(KindName(e.n)), UiArg(lantern), UiArg(coal)});
        }
        break;
    case Ev::fireOut:
        if (!run) break;
        if (e.n == BuildKind::hearth) {
            EventCue("fire_out", at(0, 0, 0.5));
            // A camp can lose many hearths, so the banner comes once per run while the cue plays
            // each time. StartGame clears the flag.
            if (!hearthOutShown) gate.BannerKey("fire_out", {UiArg(KindName(e.n)), UiArg(lantern)});
            hearthOutShown = true;
        } else if (e.n != BuildKind::lighthouse) {
            EventCue("fire_out", at(0, 0, 0.7));
            gate.BannerKey("fire_out", {UiArg(KindName(e.n)), UiArg(lantern)});
        }
        break;
    case Ev::lightOut:
        if (run) {
            EventCue("fire_out", at(0, 0, 0.7));
            gate.BannerKey("light_out");
        }
        break;
    case Ev::torchNight:
        if (run) {
            EventCue("dawn");
            gate.BannerKey("torch_night", {UiArg(sim.torch_nights)});
        }
        break;
    case Ev::lantern:
        if (run) {
            EventCue("lantern_low");
            gate.BannerKey("lantern");
        }
        break;
    default:
        return false;
    }
    return true;
}

// The wolves, the ice and the slopes.
bool Session::ShowThreatEvent(const SimEvent& e, bool run) {
    const bool coal = sim.params.coal;
    const bool noDay = sim.params.no_day;
    const CRgba terra = CRgba::FromHex("#BB5336", 1);
    const double x = e.x, y = e.y;
    auto at = [&](double dx, double dy, double v) { return CueParams::At(x + dx, y + dy, v); };
    switch (e.kind) {
    case Ev::wolves:
        if (run) {
            EventCue("wolves", Flat(0.75, 1));
            gate.BannerKey("wolves", {UiArg(e.flag), UiArg(noDay)});
        }
        break;
    case Ev::bite:
        if (run) ++bites;
        // UpdateCamera hands this to the wolf poses and then sets it back to -1, so a bite is seen
        // for one frame. A value of 0 is still a bite, one that took nothing. If several bites
        // arrive together, the last one counts.
        stolenLogs = e.n;
        RaiseShake(0.45);
        if (e.n != 0) AddFloatText(x, y - 90, EventText("float.bite", {UiArg(e.n)}), terra);
        if (run) {
            EventCue("wolves", at(0, 0, 1));
            EventCue("ball_hit", at(0, 0, 0.6));
            Rumble(0.5, 0.6);
        }
        break;
    case Ev::crack:
        if (run) {
            EventCue("crack", at(0, 0, 1));
            gate.BannerKey("crack", {UiArg(e.n), UiArg(e.flag)});
        }
        break;
    case Ev::plunge:
        if (run) ++plunges;
        SpawnParticles(4, x, y, 18, Pp(120, 160, 6, 0.9, 6));
        if (run) {
            EventCue("plunge");
            Rumble(0.7, 0.8);
            gate.BannerKey("plunge", {UiArg(e.n)});
        }
        break;
    case Ev::avWarn:
        if (run) {
            // The sound is placed 400 units further along y than the warning itself; the avalanche
            // cue below uses 500.
            EventCue("rumble", at(0, 400, 1));
            Rumble(0.35, 0.2);
            RaiseShake(0.3);
            gate.BannerKey("av_warn", {UiArg(e.flag)});
        }
        break;
    case Ev::avalanche:
        if (run) {
            EventCue("avalanche", at(0, 500, 1));
            RaiseShake(0.7);
            Rumble(0.7, 0.5);
        }
        break;
    case Ev::buried:
        SpawnParticles(3, x, y, 20, Pp(160, 140, 10, 1, 9));
        if (run) {
            EventCue("freeze");
            Rumble(0.8, 0.8);
            gate.BannerKey("buried", {UiArg(e.n), UiArg(coal)});
        }
        break;
    case Ev::padLost:
        AddFloatText(x, y - 60, EventText("float.buried", {UiArg(e.n)}), terra);
        break;
    case Ev::raid:
        if (run) {
            ++raids;
            EventCue("wolves", at(0, 0, 1));
            AddFloatText(x, y - 60, EventText("float.raid", {UiArg(e.n)}), terra);
            gate.BannerKey("raid");
        }
        break;
    case Ev::guard:
        // Shown once per run, until StartGame clears the flag.
        if (run && !guardBanner) {
            guardBanner = true;
            gate.BannerKey("guard");
        }
        break;
    case Ev::threat:
        if (!run) break;
        // Numbers above 10 give a cue without a banner: 11 and 12 rumble, and 13 or more clamps to
        // 2 and plays the lantern cue. Numbers up to 10 rumble and name the threat, the slopes for
        // 1 and the darkest for the rest.
        if (e.n > 10) {
            EventCue(std::clamp(e.n - 11, 0, 2) == 2 ? "lantern_low" : "rumble");
        } else {
            EventCue("rumble");
            gate.BannerKey("threat", {UiArg(e.n == 1 ? "slopes" : "darkest")});
        }
        break;
    default:
        return false;
    }
    return true;
}

// Ember Peak: eruptions, stones, scorching and lava.
bool Session::ShowVolcanoEvent(const SimEvent& e, bool run) {
    const CRgba terra = CRgba::FromHex("#BB5336", 1);
    const double x = e.x, y = e.y;
    auto at = [&](double dx, double dy, double v) { return CueParams::At(x + dx, y + dy, v); };
    switch (e.kind) {
    case Ev::erupt:
        if (run) {
            EventCue("rumble");
            EventCue("avalanche", Flat(0.5, 0.8));
            RaiseShake(0.5);
            Rumble(0.4, 0.3);
            gate.BannerKey("erupt", {UiArg(e.flag)});
        }
        break;
    case Ev::stone: {
        // A stone stopped by a wall throws fewer sparks, makes a smaller ring and shakes less than
        // one that lands freely.
        const bool wall = e.flag;
        SpawnParticles(1, x, y - 10, wall ? 8 : 18, Pp(170, 220, 20, 0.9, 3));
        SpawnParticles(3, x, y, wall ? 6 : 12, Pp(120, 80, 6, 0.9, 7));
        AddBurst(x, y, 20, wall ? 90 : 140, 0.5, CRgba(226, 88, 40, 128 / 255.0));
        if (run) {
            EventCue(wall ? "wall_hit" : "wall_smash", at(0, 0, 1));
            // The cue is played at any distance, but shake and rumble need the player within 500
            // units. At an offset of 300 by 400 the distance is exactly 500, so neither happens.
            if (std::hypot(sim.player.x - x, sim.player.y - y) < 500) {
                RaiseShake(wall ? 0.2 : 0.45);
                Rumble(0.3, 0.3);
            }
        }
        break;
    }
    case Ev::scorched:
        if (run) {
            EventCue("ball_hit");
            Rumble(0.8, 0.8);
            gate.BannerKey("scorched", {UiArg(e.n)});
        }
        if (e.n != 0) AddFloatText(x, y - 90, EventText("float.scorched", {UiArg(e.n)}), terra);
        break;
    case Ev::smoulder:
        if (run) {
            EventCue("fire_low", at(0, 0, 1));
            gate.BannerKey("smoulder", {UiArg(e.n < 0)});
        }
        break;
    case Ev::lava:
        if (run) EventCue("pick", at(0, 0, 1));
        AddFloatText(x, y - 60, EventText("float.lava", {UiArg(e.n)}), CRgba::FromHex("#C25E2A", 1));
        break;
    default:
        return false;
    }
    return true;
}

void Session::HandleSimEvents() {
    if (!simLive) return;
    // Mode 1 is a run being played and mode 0 the title camp. Most sparks and float texts show in
    // both, while cues, banners and rumble wait for a played run.
    const bool run = mode == 1;
    // The loop holds a reference into sim.events, so nothing called from the Show functions may
    // add to that list or clear it.
    for (const SimEvent& e : sim.events) {
        // The check must come before EvNames is indexed by the kind on the next line.
        if (e.kind < 0 || e.kind >= kEvCount) continue;
        ++eventCounts[EvNames[static_cast<size_t>(e.kind)]];
        // Each kind is shown by exactly one of these.
        if (!ShowWorkEvent(e, run) && !ShowNightEvent(e, run) && !ShowThreatEvent(e, run)) ShowVolcanoEvent(e, run);
    }
    // Only a rise in the number of cold hearths is announced, at the hearth that went cold last.
    // Going from 2 to 3 sounds the cue; falling from 3 to 1 is silent but is stored, so a later
    // rise to 2 is announced again.
    if (run && sim.params.infinite) {
        int32_t shortest = -1;
        const int32_t n = ColdDistrictHearths(nullptr, &shortest);
        if (n > coldHearths && shortest >= 0) {
            const Building& b = sim.buildings[size_t(shortest)];
            EventCue("fire_out", CueParams::At(b.x, b.y, 0.7));
            gate.BannerKey("district_cold", {UiArg(n)});
        }
        coldHearths = n;
    }
    // Without this the next call would show the same events a second time.
    sim.events.clear();
    if (sim.result != 0 && mode == 1 && runActive && screen != "adend") {
        // The first time a run ends with result 2, the player gets the "out" card instead of the
        // end of the run. Mode 3 also keeps this branch from being entered again while the result
        // still stands. Once the fire has been relit, or during a capture, the run ends directly.
        if (sim.result == 2 && !fireRelit && !captureOn) {
            mode = 3;
            ShowCard("out");
            EventCue("fire_out");
        } else {
            EndRun();
        }
    } else if (sim.result != 0 && mode == 0 && !titleCamp) {
        // With Random() between 0 and 1, the seed stays below 1e9 and so fits an int32_t.
        StartGame(static_cast<int32_t>(Random() * 1e9), true, RunConfig());
    }
}

}  // namespace Nivo
