// The in-shift HUD's frame: the anchored surfaces, the shift and goal panels, the practice and
// lesson panels, the shared banner slot, the buttons, the modal intro tip and revive cards, the
// chef tags and emotes and the tutorial step panel.
#include "Games/Tamsek/Play/PlayHudScreen.h"

#include "Games/Tamsek/Play/PlayHud.h"
#include "Games/Tamsek/Play/RecipeSteps.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Labels.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

using UI::Theme;

// A surface anchored to a point of the screen, the compact zoom applied in the compact layout.
UI::Canvas Anchored(float fx, float fy, float cx, float cy, float zoom = -1) {
    UI::ViewRecord view;
    view.enabled = 1;
    view.anchorX = fx;
    view.anchorY = fy;
    view.panX = cx;
    view.panY = cy;
    // A zoom of zero or less, such as the default -1, asks for the layout's own: the compact zoom
    // in the compact layout, otherwise 1.
    view.zoom = zoom > 0 ? zoom : (UI::Compact ? UI::CompactZoom : 1.0f);
    UI::Restore<UI::ViewRecord> keep(UI::View, view);
    // The canvas is constructed before keep leaves scope, so it is built while the anchored view
    // is in force.
    return UI::Canvas(true);
}

// Mixes the three colour channels and keeps the alpha of a. t has to stay within 0 to 1, or a
// channel could pass 255 and spill into its neighbour. Channels 0 and 255 at 0.55 give 140.
uint32_t Blend(uint32_t a, uint32_t b, float t) {
    auto channel = [&](int shift) {
        const float x = float((a >> shift) & 0xFF), y = float((b >> shift) & 0xFF);
        return uint32_t(std::lround(x * (1 - t) + y * t)) << shift;
    };
    return channel(0) | channel(8) | channel(16) | (a & 0xFF000000u);
}

void Heart(const UI::Canvas& c, float x, float y, uint32_t colour) {
    if ((colour >> 24) == 0) return;
    // Circles with a radius under half a pixel are skipped; the triangle is still drawn, so a tiny
    // heart does not vanish.
    if (6 * c.scale >= 0.5f) {
        c.list->AddCircleFilled(c.Map(x - 4, y - 3), 6 * c.scale, colour);
        c.list->AddCircleFilled(c.Map(x + 4, y - 3), 6 * c.scale, colour);
    }
    c.list->AddTriangleFilled(c.Map(x - 10, y), c.Map(x + 10, y), c.Map(x, y + 11), colour);
}

bool SkinOn() { return UI::SkinReady(UI::Sprite("panel")); }

}  // namespace

// Paints back to front inside one screen window, so later calls cover earlier ones. Button presses
// act at once through the view's callbacks and references, which lets a press change what is drawn
// further down in the same frame.
void PlayHud::Draw(const PlayHudView& v) {
    const Sim* sim = &v.sim;
    const DataSet& data = v.data;
    UI::BeginScreenWindow("##tamsek_play", false);
    const UI::Canvas plain(true);
    const UI::Canvas topLeft = Anchored(0, 0, 0, 0);
    const UI::Canvas topRight = Anchored(1, 0, 0, 0);
    const UI::Canvas topCentre = Anchored(0.5f, 0, 0, 96);
    const UI::Canvas bottom = Anchored(0.5f, 1, 0, 0);
    const UI::Canvas centre = Anchored(0.5f, 0.5f, 0, 0);
    const UI::Canvas tickets = Anchored(1, 0, 0, 0);
    const float zoom = UI::Compact ? UI::CompactZoom : 1.0f;
    // The book is held to 1.15 even where the compact zoom is larger. A zoom that is not positive
    // goes through as it is, and Anchored then picks the layout's own.
    const UI::Canvas book = Anchored(0, 0, 0, 0, std::min(1.15f, zoom) > 0 ? std::min(1.15f, zoom) : zoom);
    const UI::DesignFit fit = UI::FitDesignSpace(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);

    const bool tutorial = data.shift.tutorial;
    const bool testKitchen = data.shift.sandbox;
    const bool client = v.online == 2;
    const bool compactLayout = UI::Compact;

    // The tips are modal: returning here means no other HUD surface or button exists this frame.
    // Each early return has to close the window opened above first.
    if (v.introTip >= 0) {
        DrawIntroTips(centre, v);
        UI::EndScreenWindow();
        return;
    }
    // Any state but 0 shows the card; DrawRevivePrompt treats 2 as an ad being loaded.
    if (v.reviveState != 0) {
        DrawRevivePrompt(centre, v);
        UI::EndScreenWindow();
        return;
    }

    // While the hands-on view is up, the kitchen labels, tickets, chef cards and chef tags are
    // skipped; the shift and goal panels and the buttons stay.
    const bool dimmed = v.handsOnShown;
    if (dimmed) centre.FillRect(0, 0, UI::kDesignWidth, UI::kDesignHeight, UI::WithAlpha(0x96));

    // Shift panel.
    {
        // Raises the Arabic text in the regular layout: the title goes from 32 to 27 and the line
        // below from 65 to 57.
        const float d = UI::Language == 1 && !compactLayout ? 5.0f : 0.0f;
        if (compactLayout)
            topLeft.Panel(24, 20, 390, 60, Theme.HudPanel);
        else
            topLeft.Panel(24, 24, 390, 70, Theme.HudPanel);
        const std::string title = tutorial ? "Your first cup" : data.shift.name;
        UI::DrawText(topLeft, 43, (compactLayout ? 26 : 32) - d, title, compactLayout ? 22.0f : 23.0f, Theme.HudText,
                     350, true);
        std::string line;
        if (testKitchen)
            line = "Test kitchen / No progress saved";
        else if (tutorial)
            line = "Learning at your own pace";
        else if (sim->clockHeld)
            line = "Untimed preparation";
        else
            line = Hud::ClockText(sim->phaseDeadline, sim->tick) + "  /  " + UI::Localize(Hud::PhaseWord(sim->phase));
        UI::DrawText(topLeft, 43, (compactLayout ? 55 : 65) - 1.6f * d, line, compactLayout ? 19.0f : 20.0f,
                     Blend(Theme.Border, Theme.Ink, 0.55f), 350, false);
    }

    // Host paused.
    if (client && v.hostPaused) {
        topCentre.Panel(510, 112, 580, 52, Theme.PanelFill);
        topCentre.CenteredText(510, 124, 580, UI::Localize("Your host has paused the kitchen"), 23, Theme.Accent, true);
    }

    // Test kitchen and practice panels.
    if (testKitchen) {
        topCentre.Panel(440, 24, 780, 70, Theme.Accent);
        UI::HudText(topCentre, 460, 37, v.lessonText(), 22, SkinOn() ? Theme.Ink : Theme.PanelFill, 735, true);
    } else if (sim->clockHeld) {
        const int32_t stage = sim->HandsOnStage();
        // The wording follows the control mode of the last local chef, with seat 0 as the floor
        // when there is no local crew. Mode 4 gets the touch texts and 0 the keyboard ones; the
        // rest get the stick.
        const int mode = v.controlMode(std::max(0, v.localCrew - 1));
        const bool touch = mode == 4, keyboard = mode == 0;
        const bool practising = stage >= 0 && stage <= 4;
        std::string headline;
        if (v.windowCountdown > 0)
            headline = UI::Localize("Opening in ") + std::to_string(int(std::ceil(v.windowCountdown))) + "...";
        else
            headline = practising ? "Cooking practice / No rush" : "Take your time. Get to know this kitchen.";
        // During practice the headline wraps at 565, ending at 1025, to leave room for the skip
        // button that starts at 1030.
        const float w = practising ? 565.0f : 740.0f;
        std::string step;
        switch (stage) {
            case 0: step = "Collect the highlighted refill with E / A."; break;
            case 1: step = "Load the highlighted station with E / A."; break;
            case 2: step = touch ? "Tap the highlighted station to start cooking." : "Hold E / A to start cooking."; break;
            case 3: step = touch ? "Tap the station again to play." : "Release E / A, then hold again to play."; break;
            case 4:
                step = touch      ? "Swipe through the food in the gold zone. Get three perfect hits."
                       : keyboard ? "Tap A or D in the gold zone. Get three perfect hits."
                                  : "Flick the right stick in the gold zone. Get three perfect hits.";
                break;
            default:
                step = sim->IsLessonDone() ? "Prep safely. No clock, no burned batches."
                                           : "Finish the practice task before opening. No patience is lost.";
        }
        // Both texts are measured before the panel is drawn, with the same sizes and widths used
        // below, since translated text may wrap. Heights of 30 and 26 put the step at 76 and the
        // panel's lower edge at 119.
        const float h1 = UI::WrappedTextSize(headline, 24, w, true).y;
        const float stepY = h1 + 46;
        const float h2 = UI::WrappedTextSize(step, 22, 740, false).y;
        const float panelBottom = stepY + h2 + 17;
        topCentre.Panel(440, 24, 780, panelBottom - 24, Theme.Accent);
        // NoteSteps sets the end of this flash, on the same clock as v.clock.
        if (v.clock < stepFlashUntil) topCentre.StrokeRect(440, 24, 780, panelBottom - 24, Theme.Highlight, 16, 2);
        UI::HudText(topCentre, 460, 38, headline, 24, SkinOn() ? Theme.Ink : Theme.PanelFill, w, true);
        UI::HudText(topCentre, 460, stepY, step, 22, SkinOn() ? Theme.Ink : Theme.Paper, 740, false);
        if (practising && !client && UI::Button(topCentre, "skipCooking", 1030, 33, 176, 32, "Skip practice  /  Enter / Y", false))
            v.skipPractice();
        // Offered to the host or a solo player once the lesson is done. The countdown test hides
        // the button after the press, so the three seconds cannot be started again while they run.
        if (!client && v.windowCountdown <= 0 && sim->IsLessonDone() &&
            UI::Button(topCentre, "openWindow", 600, panelBottom + 12, 400, 52, "Open the window  /  Enter / Y", true))
            v.windowCountdown = 3.0f;
    }

    // Goal panel and hearts.
    if (!tutorial && !testKitchen) {
        // Zero stands for an ordinary shift judged by its takings; a goal lesson counts happy
        // guests instead. The gain shown under the panel is tied to the same test.
        const int32_t happyGoal = data.shift.goalLesson ? data.shift.goalServes : 0;
        float pulse = 0;
        std::string text;
        if (happyGoal > 0) {
            text = std::to_string(sim->served) + " / " + std::to_string(happyGoal) + UI::Localize(" happy guests");
        } else {
            const int32_t shown = v.feel.CountUpTakings(sim->runId, sim->revenue, &pulse);
            text = std::to_string(shown) + " / " + std::to_string(sim->profile.revenue1) + " EGP";
        }
        // CountUpTakings fills in the pulse; a negative one is cut to 0 so the text is not drawn
        // below its normal size.
        pulse = std::max(0.0f, pulse);
        const float b = compactLayout ? 22.0f : 23.0f, t = compactLayout ? 20.0f : 24.0f;
        const float h = UI::TextSize(text, b, 222, true).y;
        // The heart row sits below the measured text but never higher than 66 or 76. The panel's
        // height then follows from it, so a text that wraps pushes both down.
        const float a = compactLayout ? std::max(h + 26, 66.0f) : std::max(h + 42, 76.0f);
        const float panelH = compactLayout ? std::max(a + 14 - t, 60.0f) : std::max(a + 18 - t, 70.0f);
        topRight.Panel(1244, t, 332, panelH, Theme.HudPanel);
        const float size = b * (1 + pulse);
        // The colour starts to shift above a pulse of 0.02 and reaches the full highlight at 0.25.
        const uint32_t colour = pulse > 0.02f ? Blend(Theme.HudText, Theme.Highlight, std::min(4 * pulse, 1.0f)) : Theme.HudText;
        // The palette's HUD ink, made readable on the panel (the pixel look's gold read poorly on it).
        UI::DrawText(topRight, 1263, t + 10 - (size - b) / 2, text, size, topRight.PanelInk(colour, Theme.HudPanel), 222, true);
        for (int i = 0; i < 3; ++i) {
            // Arabic lays the hearts out from the right, at 1477, 1449 and 1421, so the lost ones
            // empty from the left end.
            const float x = UI::Language == 1 ? 1477.0f - 28 * i : 1271.0f + 28 * i;
            Heart(topRight, x, a, i < sim->hearts ? Theme.HudHeart : Theme.HudHeartEmpty);
        }
        const ImVec2 at = topRight.Map(1263, t + panelH + 6);
        v.feel.DrawFloatingGain(topRight.list, at.x, at.y, happyGoal <= 0, Theme.Highlight, Theme.Accent);
    }

    // Buttons.
    {
        const bool pressed = compactLayout ? UI::Button(topRight, "pause", 1482, 20, 84, 58, "Esc", false)
                                           : UI::Button(topRight, "pause", 1490, 34, 70, 48, "Esc", false);
        if (pressed) v.pause();
    }
    // The open book has its own close button. A press here sets the flag before the book is drawn
    // below, so it opens in the same frame.
    if (!v.recipeBook) {
        const UI::Canvas recipes = Anchored(0, 0, 0, 0);
        const bool pressed = compactLayout ? UI::Button(recipes, "recipes", 24, 84, 200, 52, "Recipes  /  R", false)
                                           : UI::Button(recipes, "recipes", 24, 110, 200, 46, "Recipes  /  R", false);
        if (pressed) v.recipeBook = true;
    }

    if (!dimmed) {
        v.pointerMarks(centre);
        v.kitchenLabels();
        v.minigamePrompt(fit);
        // The tickets get the same page, customer and line that the book reads further down.
        orderTickets.Draw(tickets, {data, *sim, v.feel, v.clock, v.localSeat, v.allOrders, v.recipeBook, v.recipePage,
                                    bookCustomer, bookLine, v.stripRect, v.chooseTicket});
        v.feel.DrawTicketExits(tickets.list, Theme.TicketPaper, UI::WithAlpha(0x1E), Theme.TicketReady, Theme.Alert);
    }
    v.handsOnPanels(fit);
    if (v.recipeBook)
        Tamsek::DrawRecipeBook(book, {data, *sim, v.localSeat, v.recipePage, bookCustomer, bookLine, v.recipeBook});

    // One banner at a time shares the space at the top, in order of weight: tutorial, goal,
    // incident, message. An incident during the goal window therefore stays hidden until the
    // window closes.
    if (tutorial) {
        DrawTutorialStep(topRight, v);
    } else if (!sim->finished && sim->phase == 1 && sim->GoalWindowOpen()) {
        DrawGoalCelebration(topCentre, v);
    } else if (sim->incident != 0 && !sim->clockHeld && !testKitchen) {
        DrawIncidentHud(topCentre, v);
    } else if (v.hasToast && !testKitchen && !sim->clockHeld) {
        topCentre.Panel(545, 28, 510, 55, Theme.Accent);
        topCentre.CenteredText(545, 42, 510, UI::Localize(v.toast), 23,
                               topCentre.PanelInk(Theme.PanelFill, Theme.Accent), true);
    }

    if (!dimmed) {
        Tamsek::DrawChefCards(bottom,
                              {data, *sim, v.online, v.clientSlot, v.padLost ? v.lostPadSeat : -1, v.controlMode});
        const ImVec2 a = topCentre.Map(405, 24), b = topCentre.Map(1195, 150);
        // The banner area is entered as a taken label before the chef tags are placed, so that
        // tags dodge it. DrawChefLabels also gets the line at 168 as the highest point a tag may
        // start from.
        UI::PlacedLabels().push_back({a.x, a.y, b.x, b.y});
        DrawChefLabels(centre, v, topCentre.Map(0, 168).y);
    }

    if (v.padLost) {
        centre.FillScreen(UI::WithAlpha(0xB4));
        centre.Panel(450, 310, 700, 250, Theme.PanelFill);
        std::string name;
        // The seat is checked before it indexes the chefs; a chef without a name is called by seat
        // number, counted from 1.
        if (v.lostPadSeat >= 0 && v.lostPadSeat < kSeats && !sim->chefs[size_t(v.lostPadSeat)].name.empty())
            name = sim->chefs[size_t(v.lostPadSeat)].name;
        else
            name = UI::Localize("Chef ") + std::to_string(v.lostPadSeat + 1);
        std::string line = name + UI::Localize(" is disconnected");
        UI::DrawText(centre, 490, 349, line, 34, Theme.Accent, 620, true);
        UI::DrawText(centre, 490, 419,
                     "Press A on a controller, or Enter on the keyboard, to take over. Your dish is safe.", 26,
                     Theme.Ink, 620, false);
    }

    // Emotes and touch controls come after the lost-controller card, so they are painted over it.
    DrawEmotes(centre, v);
    v.touchControls();
    UI::EndScreenWindow();
}

// Forgets the ticket the book was opened from and the tickets already seen. The step memory can
// stay, since NoteSteps compares run ids itself.
void PlayHud::Reset() {
    bookCustomer = bookLine = -1;
    orderTickets.seen.clear();
}

void PlayHud::NoteSteps(uint64_t run, int32_t tutorialStep, int32_t practiceStage, float clock) {
    // Flashes for 1.3 seconds when either count rises within the same run. The first call and a
    // new run just set the baseline, so a fresh shift does not flash, and a step going back does
    // not either.
    if (seenAny && run == seenRun && (tutorialStep > seenStep || practiceStage > seenStage))
        stepFlashUntil = clock + 1.3f;
    // Recorded after the comparison above; storing the new values first would leave nothing to
    // compare.
    seenAny = true;
    seenRun = run;
    seenStep = tutorialStep;
    seenStage = practiceStage;
}

// ---- intro tips and the revive offer ----

void PlayHud::DrawIntroTips(const UI::Canvas& c, const PlayHudView& v) {
    const auto& tips = v.data.shift.intro;
    const int32_t introTip = v.introTip;
    // Guards the lookup below: with an index past the last tip no card is drawn.
    if (introTip < 0 || introTip >= int32_t(tips.size())) return;
    const int n = int(tips.size());
    const std::string& tip = tips[size_t(introTip)];
    const std::string note = "No rush. Guests wait until you open the window.";
    const float hTitle = UI::WrappedTextSize("NEW TODAY", 19, 660, true).y;
    const float hTip = std::max(UI::WrappedTextSize(tip, 27, 620, false).y, 140.0f);
    const float hNote = UI::WrappedTextSize(note, 22, 620, false).y;
    // The 210 is the fixed spacing: 30, 28, 26 and 98 above the note and 28 under it. A gap
    // changed below has to be changed here as well, or the card no longer fits its contents.
    const float H = hTitle + hTip + hNote + 210, T = (900 - H) / 2;
    const float titleY = T + 30, tipY = titleY + hTitle + 28, dotsY = tipY + hTip + 26;
    c.FillRect(0, 0, UI::kDesignWidth, UI::kDesignHeight, UI::WithAlpha(0x78));
    c.Panel(430, T, 740, H, Theme.PanelFill);
    c.LayoutText(470, titleY, 660, UI::Localize("NEW TODAY"), 19, Theme.Accent);
    UI::HudText(c, 490, tipY, tip, 27, Theme.Ink, 620, false);
    for (int i = 0; i < n; ++i)
        c.list->AddCircleFilled(c.Map(800 - 11.0f * float(n - 1) + 22.0f * float(i), dotsY), 5 * c.scale,
                                i <= introTip ? Theme.Accent : Theme.Muted);
    const std::string label = introTip + 1 < n ? "Next tip  /  E / A" : "Explore the kitchen  /  E / A";
    if (UI::Button(c, "introNext", 600, dotsY + 22, 400, 56, label, true)) v.nextIntroTip();
    UI::HudText(c, 490, dotsY + 98, note, 22, Theme.Accent, 620, false);
}

void PlayHud::DrawRevivePrompt(const UI::Canvas& c, const PlayHudView& v) {
    const std::string body =
        "Watch a short ad to win one heart back and keep cooking. Walkouts still count for your stars.";
    const float hBody = UI::WrappedTextSize(body, 25, 620, false).y;
    // The 378 covers everything but the body text: the last button ends 336 units plus the body's
    // height below the top, which leaves 42 as the lower margin.
    const float H = hBody + 378, T = (900 - H) / 2;
    c.FillRect(0, 0, UI::kDesignWidth, UI::kDesignHeight, UI::WithAlpha(0x96));
    c.Panel(430, T, 740, H, Theme.PanelFill);
    c.LayoutText(470, T + 30, 660, UI::Localize("THREE GUESTS WALKED OUT"), 19, Theme.Alert);
    c.LayoutText(470, T + 70, 660, UI::Localize("Not over yet"), 34, Theme.Ink);
    // One full heart out of three pictures what the offer gives back, not the shift's current
    // count.
    for (int i = 0; i < 3; ++i) Heart(c, 772.0f + 28 * i, T + 138, i == 0 ? Theme.HudHeart : Theme.HudHeartEmpty);
    UI::HudText(c, 490, T + 176, body, 25, Theme.Border, 620, false);
    const float watchY = T + 176 + hBody + 30;
    // While the ad loads, both buttons are passed as not enabled, so the offer can be neither
    // repeated nor declined halfway.
    const bool running = v.reviveState == 2;
    if (UI::Button(c, "reviveWatch", 530, watchY, 540, 64,
                   running ? "Loading the ad..." : "Watch an ad: one heart back", true, !running))
        v.watchReviveAd();
    if (UI::Button(c, "reviveNo", 630, watchY + 78, 340, 52, "No thanks", false, !running)) v.declineRevive();
}

// ---- banners ----

void PlayHud::DrawGoalCelebration(const UI::Canvas& c, const PlayHudView& v) {
    const Sim* sim = &v.sim;
    const int64_t end = sim->goalWindowEnd;
    const float left = std::max(0.0f, float(end - sim->tick) / 120.0f);
    // The floor of 0.01 keeps the time bar's division valid when start and end fall on the same
    // tick.
    const float total = std::max(0.01f, float(end - sim->goalStart) / 120.0f);
    const float age = float(sim->tick - sim->goalStart) / 120.0f;
    const std::string seconds = std::to_string(int(std::ceil(left)));
    if (age < 2.8f) {
        // The card grows from 0.82 to full size in 0.22 seconds, with a small wobble that dies out
        // by the first second. Position, width and text all scale with t, and x = 800 - 330 * t
        // keeps it centred.
        const float t = 0.82f + 0.18f * std::min(age / 0.22f, 1.0f) + 0.05f * std::sin(20 * age) * std::max(1 - age, 0.0f);
        const float w = 660 * t, x = 800 - 330 * t;
        c.Panel(x, 22, w, 116 * t, Theme.Highlight);
        c.CenteredText(x, 22 + 8 * t, w, UI::Localize("GOOOAL!"), 54 * t, Theme.Ink, true);
        c.CenteredText(x, 22 + 76 * t, w,
                       UI::Localize("A goal on the TV! Everyone stops to watch. Patience paused ") + seconds +
                           UI::Localize(" more seconds."),
                       20 * t, Theme.Ink, false);
        return;
    }
    c.Panel(515, 28, 570, 56, Theme.Accent);
    // Two upright bars drawn as a pause sign, since patience stands still during the replay.
    c.FillRect(536, 44, 7, 22, Theme.PanelFill, 2);
    c.FillRect(548, 44, 7, 22, Theme.PanelFill, 2);
    UI::DrawText(c, 570, 40,
                 UI::Localize("Guests are watching the replay  /  ") + seconds + UI::Localize(" seconds left"), 22,
                 c.PanelInk(Theme.PanelFill, Theme.Accent), 0, true);
    // The bar shrinks with the time left: 5 of 20 seconds give 135 of its 540 units.
    c.FillRect(530, 76, 540 * left / total, 4, Theme.Highlight, 2);
}

void PlayHud::DrawIncidentHud(const UI::Canvas& c, const PlayHudView& v) {
    const Sim* sim = &v.sim;
    const int kind = sim->incident;
    // Other kinds draw nothing, which leaves kind 4, the spill, as the one case that reaches the
    // default branch below.
    if (kind < 1 || kind > 4) return;
    // Stays empty when the station index is out of range; the titles are then shown without a
    // name.
    std::string name;
    if (sim->incidentStation >= 0 && size_t(sim->incidentStation) < sim->stations.size())
        name = UI::Localize(sim->DefOf(sim->stations[size_t(sim->incidentStation)]).name);
    auto T = [](const char* text) { return UI::Localize(text); };
    std::string title, hint;
    // A negative toolHolder means nobody carries the extinguisher, so the hint sends the chef to
    // fetch it first.
    const std::string fireHint = sim->toolHolder < 0 ? "Grab the red extinguisher from the patio rack."
                                                     : "Face the fire and hold E / A to spray.";
    switch (kind) {
        case 1:
            title = T("Power cut!");
            hint = "Reset the breaker outside: tap E / A in the teal zone or hold it. The fryers and kettle wait.";
            break;
        case 2: {
            const int stage = sim->incidentStage;
            // In these stages there is something to say only while someone carries the machine.
            // Draw has already given the banner slot to the incident, so no message takes its
            // place.
            if ((stage == 2 || stage == 3 || stage == 5) && sim->machineCarrier < 0) return;
            if (sim->ballImpacted) {
                title = T("The ball hit the ") + name + "!";
                hint = "When its ring turns teal, carry it back to the marked counter with empty hands.";
            } else {
                title = T("A kid is aiming at the ") + name + "!";
                hint = "Get to him first and tap E / A to shoo him away.";
            }
            break;
        }
        case 3:
            title = (sim->incidentStage == 0 ? T("Sparks at the ") : T("Fire at the ")) + name + "!";
            hint = fireHint;
            break;
        default:
            title = T("Spill by the ") + name + "!";
            hint = "It slows chefs. With empty hands, hold E / A in it to mop.";
    }
    c.Panel(470, 24, 660, 86, Theme.PanelFill);
    c.FillRect(470, 24, 10, 86, Theme.Alert, 4);
    UI::DrawText(c, 496, 34, title, 25, Theme.Alert, 610, true);
    UI::DrawText(c, 496, 70, hint, 19, Theme.Ink, 610, false);
}

// ---- chef tags and emotes ----

void PlayHud::DrawChefLabels(const UI::Canvas& c, const PlayHudView& v, float topLimit) {
    if (!v.onPlayScreen) return;
    const Sim* sim = &v.sim;
    const int32_t online = v.online, local = v.localSeat;
    auto& placed = UI::PlacedLabels();
    for (const Chef& chef : sim->chefs) {
        if (!sim->Seated(chef)) continue;
        if (chef.target == 2000 || sim->toolHolder == chef.seat) continue;
        bool busy = false;
        // A chef counts as busy through the first active cue that names the seat, or else through
        // the station the chef is targeting.
        for (const Station& s : sim->stations)
            if (s.cueActive && s.cueChef == chef.seat) {
                busy = s.id >= 0;
                break;
            }
        if (!busy) busy = sim->CueTargetStation(chef) >= 0;
        // Offline, busy chefs lose their tag; online, that holds for the local chef alone and the
        // others keep theirs. Skipping here also skips the emote bubble further down.
        if (busy && (online == 0 || chef.seat == local)) continue;
        // The result is already a screen position, so the code below does not use c.Map and
        // multiplies its own sizes by c.scale.
        const glm::vec2 anchor = v.renderer.WorldToScreen(glm::vec3(chef.position.x, chef.position.y, 2.06f));
        std::string text = chef.name;
        if (text.empty()) {
            text = UI::Localize("Chef ") + std::to_string(chef.seat + 1);
            // Isolating the number keeps right-to-left text from moving it around; a name the
            // player chose is left as it is.
            if (UI::Language == 1) text = Vorn::Text::IsolateNumbers(text);
        }
        const ImVec2 size = UI::MeasureText(UI::TextFont(), 17 * c.scale, text, 0, false);
        // The tag stands above the point over the hat, so the hat never covers it.
        const float x = anchor.x;
        const float y = std::max(anchor.y - size.y, topLimit);
        const UI::LabelRect rect{x - size.x / 2, y, x + size.x / 2, y + size.y};
        // The shift d is added to y for the paper, the text and the bubble alike, so they move
        // together when a tag has to dodge.
        const float d = UI::LabelDodge(placed, rect, 2 * c.scale, 3 * size.y);
        // On a paper tag, the name reads the same over the dark back wall as over the floor.
        const float pad = 4 * c.scale;
        c.list->AddRectFilled(ImVec2(x - size.x / 2 - pad, y + d - 1), ImVec2(x + size.x / 2 + pad, y + d + size.y + 1),
                              UI::Alpha(Theme.PanelFill, 0xF0), 3 * c.scale);
        UI::DrawTextRun(c.list, UI::TextFont(), 17 * c.scale, ImVec2(x - size.x / 2, y + d),
                        UI::Readable(Theme.Ink, Theme.PanelFill), text, 0, false);
        // The time test is strict, so at least one tick is left here and the alpha does not start
        // from zero or below.
        if (chef.emote >= 1 && chef.emote <= 8 && sim->tick < chef.emoteUntil) {
            const uint32_t alpha = uint32_t(Hud::EmoteAlpha(chef.emoteUntil - sim->tick));
            const std::string emote = Hud::EmoteText(chef.emote);
            const float s = c.scale;
            const ImVec2 te = UI::MeasureText(UI::TextFont(), 21 * s, emote, 0, false);
            const float cy = y + d - 52 * s;
            // Half the bubble's width: the text plus 22 units, but at least 52 in all, so short
            // emotes get a bubble of one common size.
            const float R = std::max(22 * s + te.x, 52 * s) / 2;
            const float top = cy - te.y / 2 - 8 * s, bottomY = cy + te.y / 2 + 8 * s;
            const uint32_t fill = IM_COL32(0xFF, 0xFC, 0xF0, alpha);
            c.list->AddRectFilled(ImVec2(x - R, top), ImVec2(x + R, bottomY), fill, 12 * s);
            const float b = cy + te.y / 2;
            // The tail starts at 7 units under the text while the bubble ends at 8, and that
            // overlap keeps a gap from showing between them.
            c.list->AddTriangleFilled(ImVec2(x - 6 * s, b + 7 * s), ImVec2(x + 6 * s, b + 7 * s), ImVec2(x, b + 16 * s), fill);
            UI::DrawTextRun(c.list, UI::TextFont(), 21 * s, ImVec2(x - te.x / 2, cy - te.y / 2),
                            IM_COL32(0x27, 0x39, 0x36, alpha), emote, 0, false);
        }
    }
}

void PlayHud::DrawEmotes(const UI::Canvas& c, const PlayHudView& v) {
    if (!v.emoteOpen) return;
    // The radius of 200 takes in the ring of emotes: centres at 150 plus 44 for the chosen one
    // make 194.
    c.list->AddCircleFilled(c.Map(800, 400), 200 * c.scale, UI::WithAlpha(0x8C), 64);
    for (int i = 0; i < 8; ++i) {
        // Sector 0 points straight up and the rest follow clockwise in steps of 45 degrees, since
        // y grows downwards: sector 0 lies at (800, 250) and sector 2 at (950, 400).
        const float a = float(i) * 3.14159265f / 4 - 3.14159265f / 2;
        const float x = 800 + 150 * std::cos(a), y = 400 + 150 * std::sin(a);
        const bool chosen = v.emoteSector == i;
        c.list->AddCircleFilled(c.Map(x, y), (chosen ? 44 : 36) * c.scale,
                                chosen ? Theme.Accent : IM_COL32(0xFF, 0xFC, 0xF0, 0xEB), 32);
        const float size = chosen ? 26.0f : 22.0f;
        // Sectors count from 0 and emotes from 1, hence the added one.
        const ImVec2 t = UI::TextSize(Hud::EmoteText(i + 1), size, 0, false);
        c.Text(x - t.x / 2, y - t.y / 2, Hud::EmoteText(i + 1), size, chosen ? Theme.PanelFill : Theme.Ink);
    }
    c.CenteredText(650, 385, 300, UI::Localize("emotes"), 24, Theme.PanelFill, true);
}

// ---- tutorial ----

void PlayHud::DrawTutorialStep(const UI::Canvas& c, const PlayHudView& v) {
    const Sim* sim = &v.sim;
    const int32_t step = sim->TutorialStep();
    const bool flash = stepFlashUntil > v.clock;
    const std::string heading = Hud::TutorialHeading(step, flash);
    const std::string text = Hud::TutorialInstruction(step, UI::ControlFamily == 4);
    // The bar reads the tutorialStep field, while the texts use TutorialStep(). Step 3 fills a
    // third of it.
    const float fraction = std::clamp(float(std::clamp(sim->tutorialStep, 0, 9)) / 9.0f, 0.0f, 1.0f);
    if (!UI::Compact) {
        const float hh = UI::WrappedTextSize(heading, 25, 744, true).y;
        const float textY = 38 + hh + 9;
        const float ih = UI::WrappedTextSize(text, 22, 744, false).y;
        // Built up from the measured heights: a heading of 30 and a text of 27 put the text at 77
        // and the lower edge at 125, with the progress bar 9 above it.
        const float panelBottom = textY + ih + 21;
        c.Panel(403, 24, 794, panelBottom - 24, Theme.Accent);
        if (flash) c.StrokeRect(403, 24, 794, panelBottom - 24, Theme.Highlight, 16, 2);
        UI::HudText(c, 423, 38, heading, 25, c.PanelInk(Theme.PanelFill, Theme.Accent), 744, true);
        UI::HudText(c, 423, textY, text, 22, c.PanelInk(Theme.Paper, Theme.Accent), 744, false);
        c.ProgressBar(423, panelBottom - 9, 744, 3, fraction, Theme.Highlight);
        return;
    }
    // The width follows the longer of the two texts, times 1.6 plus the 36 of side margins, within
    // 480 and 880. A text 400 wide gives 676; one of 250 would give 436 and is raised to 480.
    const float width = std::clamp(
        1.6f * std::max(UI::WrappedTextSize(text, 18, 0, false).x, UI::WrappedTextSize(heading, 20, 0, true).x) + 36,
        480.0f, 880.0f);
    const float wrap = width - 36;
    const float hh = UI::WrappedTextSize(heading, 20, wrap, true).y, ih = UI::WrappedTextSize(text, 18, wrap, false).y;
    const float height = hh + 7 + 4 + ih + 11;
    // The right edge is fixed at 1470, just before the compact pause button at 1482, and the panel
    // is centred on 49, that button's middle. A longer text therefore grows to the left.
    const float x = 1470 - width, y = 49 - height / 2;
    c.Panel(x, y, width, height, Theme.Accent);
    if (flash) c.StrokeRect(x, y, width, height, Theme.Highlight, 16, 2);
    UI::HudText(c, x + 18, y + 7, heading, 20, c.PanelInk(Theme.PanelFill, Theme.Accent), wrap, true);
    UI::HudText(c, x + 18, y + 7 + hh + 4, text, 18, c.PanelInk(Theme.Paper, Theme.Accent), wrap, false);
    c.ProgressBar(x + 12, y + height - 5, width - 24, 3, fraction, Theme.Highlight);
}

}  // namespace Tamsek
