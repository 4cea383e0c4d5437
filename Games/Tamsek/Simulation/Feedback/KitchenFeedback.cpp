/*
 * Turns simulation state into what the player reads, hears and sees: prompt texts, timed sounds,
 * short animations and the count-up of takings. The prompt functions only read the Sim, while
 * KitchenFeedback keeps start times and counters and measures them against the session clock. The
 * Track methods and CountUpTakings set that state, and the drawing and playing methods work out
 * the current frame from it. AudioRecorder stands apart: it gathers rendered samples and writes
 * them as a WAV file.
 */
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "Games/Tamsek/Data/LanguageCatalogue.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Engine/Platform/AtomicFile.h"

namespace Tamsek {

namespace {

// One chef target number covers several ranges: station indexes at the bottom, items from 1000,
// four special targets from 2000 and tables from 2100. As 2000 and up also pass the item test,
// ChefPrompt must check the special targets and tables first.
constexpr int32_t kBreakerTarget = 2000, kToolTarget = 2001, kKidTarget = 2002, kMachineTarget = 2003;
constexpr int32_t kTableTarget = 2100;
constexpr int32_t kItemTarget = 1000;

std::string Shown(const std::string& text, bool arabic) { return arabic ? LanguageCatalogue::Translate(text) : text; }

std::string Seconds(double t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", t);
    return buffer;
}

const Dish* MainItem(const Sim& sim, const Chef& chef) { return chef.hands[0] >= 0 ? sim.Item(chef.hands[0]) : nullptr; }

std::string TablePrompt(uint8_t state) {
    switch (state) {
        case 5: return "Empty hands / Hold E / A: clear table";
        case 3: return "E / A: serve optional extra";
        case 1: return "E / A: serve this table";
        case 2: return "Enjoy your meal!";
        default: return "Ready for neighbors";
    }
}

// Only the first hand decides between the empty-handed and the carrying texts here.
std::string CookingPrompt(const Sim& sim, const Chef& chef, const Station& s, const StationDef& def) {
    const bool emptyMain = chef.hands[0] < 0;
    const auto state = CookState(s.state);
    switch (state) {
        case CookState::Idle: return emptyMain ? def.name + " needs a refill" : "E / A: load";
        case CookState::Loaded: return def.manual > 0 ? "Hold E / A: keep chopping" : "Hold E / A: start " + def.name;
        case CookState::Burnt: return "Hold E / A: clean";
        case CookState::Cooking: return def.name;
        case CookState::Ready:
        case CookState::Burning:
            // Only a burning fryer offers the rescue, and only to an empty first hand; other
            // burning stations get the same texts as ready ones.
            if (state == CookState::Burning && def.kind == StationKind::Fryer && emptyMain)
                return "Hold E / A: rescue batch to tray";
            if (emptyMain) return def.name + " ready";
            // A station without a valid component has nothing to name, so the prompt stays empty.
            if (def.component < 0 || size_t(def.component) >= sim.data->components.size()) return "";
            return "E / A: add " + sim.data->components[size_t(def.component)].name;
    }
    return def.name;
}

std::string KindPrompt(const Sim& sim, const Chef& chef, const Station& s) {
    const StationDef& def = sim.DefOf(s);
    const Dish* item = MainItem(sim, chef);
    const bool emptyHands = chef.HandsEmpty();
    switch (def.kind) {
        case StationKind::Supply: return "E / A: take " + def.name;
        case StationKind::Prep: return "Hold E / A: prep";
        case StationKind::Assembly:
            if (emptyHands || !item) return "Serving Board / Bring a dish to finish";
            if (item->finished) {
                // The latch picks the text: while it is set the player is told to release the
                // button, and only afterwards is the next hold offered.
                if (item->boxed)
                    return chef.workLatch ? "Boxed! Release E / A before another action" : "Boxed / Hold E / A again to unbox";
                return chef.workLatch ? "Ready! Release E / A, then take to the window"
                                      : "Take to window / Hold E / A only to box";
            }
            return "Hold E / A: finish dish";
        case StationKind::Service: {
            if (emptyHands || !item) return "Bring a finished dish to the window";
            const int32_t guest = sim.ServeTarget(*item);
            return guest >= 0 ? "E / A: serve guest #" + std::to_string(guest) : "No matching order - keep your dish";
        }
        case StationKind::Counter: return emptyHands ? "E / A: take" : "E / A: place";
        case StationKind::Trash: {
            if (emptyHands || !item) return "";
            const Shift& shift = sim.data->shift;
            // A cost is announced only for a finished or filled item, with the clock running and
            // outside tutorial and sandbox. It is capped at the revenue: a waste cost of 12 with 5
            // earned shows 5 EGP, and with 0 earned the plain discard text appears.
            if ((item->finished || !item->contents.empty()) && !sim.clockHeld && !shift.tutorial && !shift.sandbox) {
                const int32_t cost = std::min(sim.WasteCost(*item), sim.revenue);
                if (cost > 0) return "Hold E / A: discard  /  costs " + std::to_string(cost) + " EGP";
            }
            return "Hold E / A: discard";
        }
        case StationKind::Pot:
        case StationKind::Fryer:
        case StationKind::Oven:
        case StationKind::Drinks: return CookingPrompt(sim, chef, s, def);
    }
    return "";
}

}  // namespace

// Names what is carried, from the most special case to the plainest: loose supplies, finished
// recipe, cup with tea, filled container, bare container. Indexes are checked against the data
// tables before use, so an unknown component yields an empty name.
std::string CarriedLabel(const Sim& sim, const Dish& item, bool arabic) {
    const DataSet& data = *sim.data;
    auto componentName = [&](int32_t c) -> std::string {
        return c >= 0 && size_t(c) < data.components.size() ? data.components[size_t(c)].name : "";
    };
    // An item without a valid container is a bag, named after its first component alone.
    if (item.container < 0 || size_t(item.container) >= data.containers.size()) {
        if (item.contents.empty()) return "supplies";
        return componentName(item.contents.front().component) + " bag";
    }
    const ContainerDef& container = data.containers[size_t(item.container)];
    if (item.finished && item.recipe >= 0 && size_t(item.recipe) < data.recipes.size())
        return data.recipes[size_t(item.recipe)].name + (item.boxed ? " (boxed)" : "");
    // The index is negative when the data has no tea, and the test below then skips this case.
    // This label is translated piece by piece because the number sits in the middle: 1 uses the
    // singular text, 2 the plural.
    const int32_t tea = IndexOf(data.componentIndex, "tea");
    if (container.id == "cup" && tea >= 0 && item.CountOf(tea) > 0) {
        const int32_t n = item.CountOf(tea);
        return Shown(container.name, arabic) + " / " + std::to_string(n) + " " +
               Shown(n == 1 ? "tea portion" : "tea portions", arabic);
    }
    if (!item.contents.empty()) return container.name + " +";
    return container.name;
}

std::string StationPrompt(const Sim& sim, int32_t seat) {
    if (seat < 0 || seat >= kSeats) return "";
    return ChefPrompt(sim, sim.chefs[size_t(seat)], seat);
}

// The first matching case wins, so the order is the priority: incidents and the tools for them
// come before the chef's status, the work in hand and the ordinary station prompt. The seat serves
// only to tell whether this chef carries the machine or holds the extinguisher.
std::string ChefPrompt(const Sim& sim, const Chef& chef, int32_t seat) {
    const int32_t target = chef.target;
    const bool hasStation = target >= 0 && size_t(target) < sim.stations.size();

    // Comes before the general test for the machine's station, which would otherwise tell the
    // carrier to go and lift the machine.
    if (sim.machineCarrier == seat && sim.machineStation >= 0)
        return target == sim.machineStation ? "E / A: place machine back" : "Return to the marked counter / F / B: set down";
    if (target == kMachineTarget) {
        if (sim.tick < sim.machineFallEnd) return "Wait for it to settle";
        return chef.HandsEmpty() && sim.toolHolder != seat ? "E / A: lift machine" : "Empty your hands to lift the machine";
    }
    if (sim.machineStation >= 0 && target == sim.machineStation)
        return sim.machineLock ? "Putting it back..." : "Lift the fallen machine and return it here";
    if (sim.toolHolder == seat) return "Face the fire / Hold E / A: spray / F / B: set down";
    if (target == kBreakerTarget)
        return chef.hands[0] < 0 ? "Tap E / A in the marked interval, or hold to reset" : "Set your dish down to repair";
    if (target == kToolTarget)
        return chef.HandsEmpty() ? "E / A: take extinguisher" : "Set your dish down to take the extinguisher";
    if (target == kKidTarget) return "E / A: Oi! No football here!";
    // The table index is the distance from 2100, so target 2103 is table 3.
    if (target >= kTableTarget && size_t(target - kTableTarget) < sim.tables.size())
        return TablePrompt(sim.tables[size_t(target - kTableTarget)].state);

    // A stopped station outranks the chef's own status message, which is shown only until its tick
    // is reached.
    if (hasStation && sim.IsStationStopped(sim.stations[size_t(target)])) return "Machine stopped - check the incident";
    if (!chef.status.empty() && chef.statusUntil > sim.tick) return chef.status;
    if (chef.work == uint8_t(WorkKind::Finish)) return "Finishing... keep holding E / A";
    if (chef.work == uint8_t(WorkKind::Box)) {
        const Dish* item = MainItem(sim, chef);
        return item && item->boxed ? "Unboxing... keep holding E / A" : "Boxing... keep holding E / A";
    }
    // With no target, the only action left to offer is setting down what is held.
    if (target < 0) return chef.HandsEmpty() ? "" : "F / B: set down";
    if (target >= kItemTarget) return "E / A: pick up";
    if (!hasStation) return "";
    return KindPrompt(sim, chef, sim.stations[size_t(target)]);
}

int SoundIndex(const std::string& name) { return FindSound(name); }

// Throws at the first feel sound that is not in the sound list. PlayFeel skips an unknown name
// without a word, so this check is what makes a misspelt one show up.
void CheckFeelRules(const DataSet& data) {
    const Feel& feel = data.feel;
    if (!feel.read) throw std::runtime_error("Tamsek rules [game.lua]: the `feel` table was not read");
    const FeelSound* order[] = {&feel.line,  &feel.goal,      &feel.allStars, &feel.failed,   &feel.hover,
                                &feel.press, &feel.pressMain, &feel.stars[0], &feel.stars[1], &feel.stars[2]};
    for (const FeelSound* sound : order)
        if (SoundIndex(sound->name) < 0)
            throw std::runtime_error("Tamsek rules [game.lua]: feel names the sound '" + sound->name +
                                     "', which is not in the game's sound list");
}

// The environment is read once, at the first call, so a later change has no effect. Any value
// switches the log on, even an empty one.
bool FeelLogOn() {
    static const bool on = std::getenv("TAMSEK_FEEL_LOG") != nullptr;
    return on;
}

// The log line is written even when there is no device, so the timing can be followed without
// sound.
void KitchenFeedback::PlayFeel(const FeelSound& sound) {
    const int index = SoundIndex(sound.name);
    if (index < 0) return;
    if (device) {
        Vorn::Audio::PlayRequest request;
        request.sound = index;
        request.variant = sound.take;
        request.left = request.right = sound.loudness;
        request.pitch = sound.speed;
        device->Play(request);
    }
    if (FeelLogOn())
        std::cout << "feel " << sound.name << " take=" << sound.take << " at " << Seconds(session.clock)
                  << "s on screen " << session.screen << "\n";
}

// Plays each results sound when its moment has come, using counters that TrackResultsScreen
// resets. The loops catch up after a long frame: if two lines fell due since the last call, both
// sounds play now.
void KitchenFeedback::PlayResultsFeel(const ResultsTiming& timing, bool goalShown, bool failed, bool forcedOneStar) {
    if (timing.fixed || session.suppressed || timing.time > 10000) return;
    const Feel& feel = data.feel;
    const double t = timing.time;
    if (firstPending) {
        firstPending = false;
        if (failed) PlayFeel(feel.failed);
    }
    const int32_t stars = forcedOneStar ? 1 : timing.stars;
    // A star sounds at 80% of its landing time, just before it settles. With firstStar 1.0,
    // starGap 0.5 and starLand 0.5, the second star is heard from 1.0 + 0.5 + 0.4 = 1.9 s.
    while (starsPlayed < stars && t - (starsPlayed * feel.starGap + timing.firstStar) >= 0.8 * feel.starLand) {
        // Stars beyond the third reuse the third sound, as the index stops at 2.
        PlayFeel(feel.stars[size_t(std::min(starsPlayed, 2))]);
        ++starsPlayed;
        if (starsPlayed == 3) PlayFeel(feel.allStars);
    }
    while (linesPlayed < timing.lines && t - (linesPlayed * feel.lineGap + timing.firstLine) >= 0) {
        PlayFeel(feel.line);
        ++linesPlayed;
    }
    if (goalShown)
        while (goalsPlayed < std::min(timing.goals, 3) && t - (goalsPlayed * feel.goalGap + timing.firstGoal) >= 0) {
            PlayFeel(feel.goal);
            ++goalsPlayed;
        }
}

// Gives the pose of a landing element t seconds after its start; at zero or before, the default
// LandingFeel is returned. Halfway to the landing, d = 0.5 gives scale 1 + 1.5 x 0.125 = 1.1875,
// offset -0.275 and full alpha.
LandingFeel KitchenFeedback::ResultsFeelAt(float t) const {
    LandingFeel f;
    if (t <= 0) return f;
    const float land = data.feel.starLand;
    f.active = true;
    f.settle = std::max(0.0f, t - land);
    // A landing time of zero counts as landed at once, which also avoids dividing by it.
    const float d = land > 0 && t / land < 1 ? t / land : 1.0f;
    if (d < 1) {
        const float u = 1 - d;
        f.scale = 1 + 1.5f * u * u * u;
    } else {
        // After the landing a fading wobble follows. It starts at sin(0) = 0, so the scale passes
        // through 1 without a jump.
        f.scale = 1 - 0.11f * std::exp(-8 * f.settle) * std::sin(24 * f.settle);
    }
    f.offset = -0.55f * (1 - d);
    f.alpha = std::min(2.5f * d, 1.0f);
    return f;
}

// Draws the burst at age h: a flash that shrinks away in alpha until 0.16, and squares that fly
// out until 0.48, or 0.62 for a big one. It keeps no state, so the same arguments give the same
// picture.
void KitchenFeedback::DrawSparkBurst(ImDrawList* draw, ImVec2 centre, float size, float h, bool big, float phase,
                                     ImU32 colourA, ImU32 colourB) const {
    if (!draw || h < 0) return;
    auto withAlpha = [](ImU32 rgb, float alpha) {
        return (rgb & 0x00FFFFFFu) | (ImU32(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f) << 24);
    };
    if (h < 0.16f) {
        // 0xD0F6FF as red, green, blue.
        draw->AddCircleFilled(centre, (2.4f * h + 1) * size, withAlpha(IM_COL32(0xD0, 0xF6, 0xFF, 0), 0.75f * (1 - h / 0.16f)));
    }
    const float duration = big ? 0.62f : 0.48f;
    if (h >= duration) return;
    const float p = h / duration;
    const int n = data.feel.sparks * (big ? 2 : 1);
    for (int i = 0; i < n; ++i) {
        const float angle = float(i) * 6.28319f / float(n) + 0.9f * phase;
        // Fast at first, then slowing. For a small burst of size 10 at h = 0.24, p is 0.5 and
        // square 0 stands at 60 x 0.75 + 9 = 54 from the centre, while odd squares fly only 78% of
        // the way out.
        const float radius = (big ? 96.0f : 60.0f) * (i % 2 ? 0.78f : 1.0f) * (1 - (1 - p) * (1 - p)) + 0.9f * size;
        const float side = (1 - p) * (i % 3 == 0 ? 9.0f : 6.0f) + 1;
        const ImVec2 c(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle) + 14 * p * p);
        draw->AddRectFilled(ImVec2(c.x - side / 2, c.y - side / 2), ImVec2(c.x + side / 2, c.y + side / 2),
                            withAlpha(i % 2 ? colourB : colourA, 1 - p * p));
    }
}

// Restarts the results sounds when the screen appears or shows another run. A visit to the shop
// keeps resultsShown set, so coming back to the same run does not play them again; leaving for any
// other screen clears it.
void KitchenFeedback::TrackResultsScreen(bool results, bool shop, uint64_t runId) {
    if (results && (!resultsShown || runId != resultsRun)) {
        resultsShown = true;
        resultsRun = runId;
        resultsStart = session.clock;
        starsPlayed = linesPlayed = goalsPlayed = 0;
        firstPending = true;
    } else if (!results && !shop) {
        resultsShown = false;
    }
}

// Finds tickets that were drawn last time but are missing now and starts an exit animation for
// them. A new run drops the old tickets and exits first, so none of them seem to leave.
void KitchenFeedback::TrackTicketFeel(const Sim& sim, const std::vector<TicketRect>& drawn) {
    if (sim.runId != ticketRun) {
        ticketRun = sim.runId;
        tickets.clear();
        exits.clear();
    }
    for (const TicketRect& old : tickets) {
        const bool still = std::any_of(drawn.begin(), drawn.end(), [&](const TicketRect& t) { return t.id == old.id; });
        if (still) continue;
        const Customer* customer = nullptr;
        for (const Customer& c : sim.customers)
            if (c.id == old.id) customer = &c;
        // The customer must still be in the Sim with state 3 (served) or 4 (walked out); otherwise
        // the ticket disappears without an animation.
        if (!customer || (customer->state != 3 && customer->state != 4) || session.suppressed) continue;
        const bool served = customer->state == 3;
        exits.push_back({old.id, old.min, old.max, session.clock, served});
        if (FeelLogOn())
            std::cout << "feel ticket " << old.id << (served ? " served" : " walked out") << " at "
                      << Seconds(session.clock) << "s\n";
    }
    // Stored last, because the loop above needs the previous rectangles: an exit starts where its
    // ticket was last drawn.
    tickets = drawn;
}

void KitchenFeedback::DrawTicketExits(ImDrawList* draw, ImU32 card, ImU32 shadow, ImU32 served, ImU32 walked) {
    const float life = data.feel.ticketExit;
    // Finished exits are removed before the check for a draw list, so they do not pile up when
    // nothing is drawn.
    std::erase_if(exits, [&](const TicketExit& e) { return session.clock - e.start > life; });
    if (!draw) return;
    for (const TicketExit& e : exits) {
        const float age = float(session.clock - e.start);
        const float b = life > 0 ? std::clamp(age / life, 0.0f, 1.0f) : 1.0f;
        float dy = 0, dx = 0;
        // A served ticket rises quickly and slows, a walked-out one falls faster and faster. At b
        // = 0.5, a ticketRise of 40 lifts it by 30, and a ticketDrop of 60 lowers it by 15 with a
        // drift of 5 to the right.
        if (e.served) {
            dy = -data.feel.ticketRise * (1 - (1 - b) * (1 - b));
        } else {
            dy = data.feel.ticketDrop * b * b;
            dx = 10 * b;
        }
        const float alpha = 1 - b * b;
        // Scales the colour's own alpha instead of replacing it, so a translucent shadow stays
        // fainter than the card: alpha 120 at b = 0.5 becomes 120 x 0.75 = 90.
        auto fade = [alpha](ImU32 c) {
            const float a = float((c >> 24) & 0xFF) / 255.0f * alpha;
            return (c & 0x00FFFFFFu) | (ImU32(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f) << 24);
        };
        const ImVec2 lo(e.min.x + dx, e.min.y + dy), hi(e.max.x + dx, e.max.y + dy);
        draw->AddRectFilled(ImVec2(lo.x + 4, lo.y + 5), ImVec2(hi.x + 4, hi.y + 5), fade(shadow), 8.0f);
        draw->AddRectFilled(lo, hi, fade(card), 8.0f);
        // The badge shrinks from 1.4 times its size to its final radius of 26 during the first
        // fifth of the exit.
        const float grow = std::min(5 * b, 1.0f);
        const float r = 26 * (1.4f - 0.4f * grow);
        const ImVec2 badge((lo.x + hi.x) / 2, lo.y);
        const ImU32 colour = fade(e.served ? served : walked);
        draw->AddCircleFilled(badge, r, colour);
        const ImU32 mark = fade(IM_COL32(255, 255, 255, 255));
        if (e.served) {
            const ImVec2 pts[] = {{badge.x - r * 0.45f, badge.y}, {badge.x - r * 0.1f, badge.y + r * 0.35f},
                                  {badge.x + r * 0.5f, badge.y - r * 0.35f}};
            draw->AddPolyline(pts, 3, mark, 0, r * 0.18f);
        } else {
            const float k = r * 0.4f;
            draw->AddLine(ImVec2(badge.x - k, badge.y - k), ImVec2(badge.x + k, badge.y + k), mark, r * 0.18f);
            draw->AddLine(ImVec2(badge.x - k, badge.y + k), ImVec2(badge.x + k, badge.y - k), mark, r * 0.18f);
        }
    }
}

// Returns the takings to show this frame, running from the old amount to the new one. It also sets
// gain and countStart, which DrawFloatingGain reads, so it has to be called first for a new gain
// to appear.
int32_t KitchenFeedback::CountUpTakings(uint64_t runId, int32_t value, float* bump) {
    const double now = session.clock;
    const float count = data.feel.kitchenCount;
    auto shown = [&]() {
        const double c = count > 0 ? std::clamp((now - countStart) / count, 0.0, 1.0) : 1.0;
        // Eased out: halfway through a count from 10 to 25 it gives 10 + 15 x 0.75 = 21.25, shown
        // as 21.
        const double v = countBase + (countTarget - countBase) * (1 - (1 - c) * (1 - c));
        return int32_t(std::round(v));
    };
    if (!takingsStarted || runId != takingsRun || value < countTarget || session.suppressed) {
        // A new run, a lower value or suppressed feel: shown at once, never counted down.
        takingsStarted = true;
        takingsRun = runId;
        countStart = now;
        countBase = countTarget = value;
        gain = 0;
    } else if (value > countTarget) {
        // Must run before countStart and countTarget change, as shown() reads both. A second rise
        // during a count thus goes on from the number on screen, while gain holds only the newest
        // increase.
        countBase = shown();
        gain = value - countTarget;
        countStart = now;
        countTarget = value;
    }
    // The bump fades to zero within 0.3 s of the last count start, whatever the length of the
    // count.
    if (bump) *bump = std::max(0.0f, data.feel.bump * float(1 - (now - countStart) / 0.3));
    return shown();
}

// Draws the last gain next to the takings for gainFloat seconds, moving down by up to 26 pixels.
// Nothing appears after a reset, since that sets gain to 0.
void KitchenFeedback::DrawFloatingGain(ImDrawList* draw, float x, float y, bool currency, ImU32 colourA,
                                       ImU32 colourB) const {
    if (!draw || gain <= 0 || data.feel.gainFloat <= 0) return;
    const double f = (session.clock - countStart) / data.feel.gainFloat;
    if (f < 0 || f >= 1) return;
    std::string text = "+" + std::to_string(gain);
    if (currency) text += " " + Shown("EGP", session.arabic);
    // Opaque for the first 70% of the time, then fading evenly: at f = 0.85 alpha is 0.5.
    const float alpha = f < 0.7 ? 1.0f : float(1 - (f - 0.7) / 0.3);
    const float py = y + 26 * float(1 - (1 - f) * (1 - f));
    ImFont* font = ImGui::GetFont();
    const ImU32 dark = IM_COL32(0x12, 0x1A, 0x28, ImU32(230 * alpha));
    // The same text drawn in dark at small offsets forms an outline, so it has to come before the
    // coloured text.
    const ImVec2 offsets[] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {2, 2}};
    for (ImVec2 o : offsets) draw->AddText(font, 32.0f, ImVec2(x + o.x, py + o.y), dark, text.c_str());
    auto mix = [](ImU32 a, ImU32 b, float t, int shift) {
        return ImU32(float((a >> shift) & 0xFF) * (1 - t) + float((b >> shift) & 0xFF) * t + 0.5f) << shift;
    };
    // Each colour channel lies 35% of the way from A to B: 200 and 100 give 165. The alpha is set
    // separately from the fade.
    const ImU32 colour = mix(colourA, colourB, 0.35f, 0) | mix(colourA, colourB, 0.35f, 8) |
                         mix(colourA, colourB, 0.35f, 16) | (ImU32(255 * alpha + 0.5f) << 24);
    draw->AddText(font, 32.0f, ImVec2(x, py), colour, text.c_str());
}

// Renders as many frames as the elapsed time calls for and appends them. An empty path means
// nothing is recorded, and the negated test also turns away a NaN duration.
void AudioRecorder::Record(Vorn::Audio::Device& device, double seconds) {
    if (path.empty() || !(seconds > 0)) return;
    channels = device.Channels();
    owed_ += seconds * Vorn::Audio::SampleRate;
    const int frames = int(owed_);
    if (frames <= 0) return;
    // The fraction of a frame is carried over, so the recording keeps pace over many calls: 735.5
    // owed frames render 735 and leave 0.5 for the next call.
    owed_ -= frames;
    const size_t at = samples.size();
    // Samples are interleaved, so the buffer grows by frames times channels; two channels and 735
    // frames add 1470 values.
    samples.resize(at + size_t(frames) * size_t(device.Channels()));
    device.Render(samples.data() + at, frames);
}

// Builds a 16-bit PCM WAV in memory and writes it in one go. With no path or no samples it returns
// false and leaves result untouched.
bool AudioRecorder::WriteWav(Vorn::Util::AtomicResult* result) const {
    if (path.empty() || samples.empty()) return false;
    std::ostringstream out;
    auto u32 = [&](uint32_t v) {
        // WAV numbers are little-endian; writing them byte by byte gives that order on any
        // machine.
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // sample data.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(44100);
    // Bytes per second: 44100 samples of 2 bytes make 88200 per channel, so stereo gives 176400.
    u32(uint32_t(channels) * 88200);
    u16(uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (int16_t s : samples) u16(uint16_t(s));
    const Vorn::Util::AtomicResult written = Vorn::Util::WriteNamedOutputFile(path, out.str());
    if (result) *result = written;
    return written.Ok();
}

}  // namespace Tamsek
