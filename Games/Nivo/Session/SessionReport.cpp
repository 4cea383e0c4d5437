/*
 * Turns the state of a session into text for tools and for the end of a run. StateJson builds one
 * JSON line from the simulation, the save, the menus and the HUD and appends it to the trace,
 * while ProbeUi answers with a short line on screen, mode and focus. ReportRun closes the run: it
 * finishes the trace, has EndSummary write the report, saves any recorded sound and then prints
 * the closing line. An output that cannot be written throws an OutputRefusal, so the steps after
 * it do not run.
 */
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Refusal.h"

namespace Nivo {

// The quotes are part of the returned text because callers paste it straight into JSON, where null
// must stand bare. The closing console line therefore shows them too, as in result="win". A value
// other than 1 or 2 reads as null.
std::string Session::ResultText() const {
    return sim.result == 1 ? "\"win\"" : sim.result == 2 ? "\"over\"" : "null";
}

std::string Session::ProbeUi() {
    std::string focus;
    // Focus is named only while keys or pad drive the menus, and the index is checked against the
    // current layout because it may be -1 or left from a longer one. With two buttons, index 2
    // gives an empty focus.
    if ((keysInUse || padInUse) && focusIndex >= 0 && focusIndex < static_cast<int32_t>(layout.size()))
        focus = layout[static_cast<size_t>(focusIndex)].id;
    // An empty screen name means that no menu is open and is written as "world". In a run with the
    // sheet open and nothing focused the answer is "screen=world+sheet mode=1 focus=".
    return "screen=" + (screen.empty() ? std::string("world") : screen) + (sheetOpen ? "+sheet" : "") +
           " mode=" + std::to_string(mode) + " focus=" + focus;
}

void Session::ReportRun() {
    // The trace's lines are all written; one that could not be is said, and the file is gone.
    if (const Vorn::Util::AtomicResult traced = trace.Finish(); !traced.Ok())
        throw Vorn::Util::OutputRefusal("--game-arg nivo.trace", "trace", trace.Path().string(), traced.code,
                                        traced.message);
    // This may throw as well, and then neither the recording nor the closing line is produced, so
    // a printed "NIVO: frames=" line means that the outputs before it went through.
    EndSummary();
    // Both a path and captured samples are needed: a run that captured no sound writes no
    // recording and does not fail for it.
    if (!audioRecord.empty() && !sound->captured.empty()) {
        const Vorn::Lifecycle::Doing doing("writing the sound recording to " + audioRecord);
        Vorn::Util::AtomicResult written;
        if (!Sound::Front::WriteWav(audioRecord, sound->captured, &written))
            throw Vorn::Util::OutputRefusal("--game-arg nivo.audio-record", "sound recording", audioRecord, written.code,
                                            written.message);
    }
    std::cout << "NIVO: frames=" << frame << " mode=" << mode << " result=" << ResultText() << " day=" << sim.day
              << " night=" << sim.night << " rescued=" << sim.counters.rescued << " built=" << sim.counters.built
              << " perks=" << PerkDigits() << " audio=" << sound->StatusLine() << std::endl;
}

void Session::EndSummary() {
    if (reportPath.empty()) return;
    std::ostringstream out;
    // The perks are uint8_t, which a stream prints as characters, so int() is what makes a 1 come
    // out as the digit 1 and not as a control byte.
    out << "{\"frames\":" << frame << ",\"mode\":" << mode << ",\"result\":" << ResultText()
        << ",\"summary\":" << sim.StateJson() << ",\"perks\":{\"coat\":" << int(perks[0]) << ",\"axe\":" << int(perks[1])
        << ",\"coals\":" << int(perks[2]) << ",\"shoes\":" << int(perks[3]) << "}"
        << ",\"rescues\":{\"games\":" << rescues.games << ",\"won\":" << rescues.won << ",\"lost\":" << rescues.lost
        << ",\"retries\":" << rescues.retries << ",\"insta\":" << rescues.insta << ",\"baths\":" << rescues.baths
        << ",\"bath_embers\":" << rescues.bathEmbers << "}"
        << ",\"ads\":{\"shown\":" << adService.ads.shown << ",\"rewarded\":" << adService.ads.rewarded << ",\"closed\":" << adService.ads.closed << "}"
        << ",\"events\":" << CountsJson(eventCounts) << ",\"audio\":" << sound->StatusJson() << "}\n";
    // The run's status says a report that could not be written, as for any output the user named.
    const Vorn::Lifecycle::Doing doing("writing the run report to " + reportPath);
    // The whole report is built in memory first and handed over in one call, as a single line that
    // ends in a newline.
    const Vorn::Util::AtomicResult written = Vorn::Util::WriteNamedOutputFile(reportPath, out.str());
    if (!written.Ok())
        throw Vorn::Util::OutputRefusal("--game-arg nivo.report", "run report", reportPath, written.code, written.message);
}

// Returns nothing: the line goes to the trace. Text that could hold quotes or control characters
// passes through JsonEscape, and floating-point values pass through JsonNumber, which writes NaN
// and infinity as null so that the line stays valid JSON. Integers are streamed directly, and most
// flags are written as 0 or 1.
void Session::StateJson() {
    const double cap = sim.FuelCap();
    std::ostringstream o;
    o << "{\"frame\":" << frame << ",\"clock\":" << JsonNumber(clock) << ",\"mode\":" << mode << ",\"screen\":\""
      << JsonEscape(screen) << "\",\"x\":" << JsonNumber(sim.player.x) << ",\"y\":" << JsonNumber(sim.player.y)
      << ",\"joy\":0,\"moved\":" << (sim.moved ? 1 : 0) << ",\"muted\":" << (sound->IsMuted() ? 1 : 0)
      << ",\"dpr\":" << JsonNumber(ratio) << ",\"w\":" << JsonNumber(viewW) << ",\"h\":" << JsonNumber(viewH)
      << ",\"pile\":" << sim.pile << ",\"cap\":" << JsonNumber(cap) << ",\"embers\":" << save.embers
      << ",\"chapter\":" << sim.config.chapter << ",\"endless\":" << (sim.config.endless ? 1 : 0)
      << ",\"spring\":" << (sim.spring ? 1 : 0) << ",\"pads_left\":" << (simLive ? sim.PadsLeft() : 0)
      << ",\"scripts\":{\"reloads\":" << reloads << ",\"error\":\"" << JsonEscape(lastScriptError) << "\"}"
      << ",\"rules\":{\"stopped\":" << (rulesFailed ? 1 : 0) << "}"
      << ",\"t\":" << JsonNumber(sim.t) << ",\"built\":" << sim.counters.built << ",\"rescued\":" << sim.counters.rescued
      << ",\"night\":" << (sim.phase == 1 ? 1 : 0) << ",\"stack\":" << sim.player.stack
      << ",\"warmth\":" << JsonNumber(sim.player.warmth) << ",\"retain\":{\"prologue\":" << (save.prologue ? 1 : 0)
      << ",\"gifts\":" << save.gifts << ",\"gift_last\":" << save.gift_last << ",\"first_day\":" << save.first_day
      << ",\"open_last\":" << save.open_last << ",\"lite_auto\":" << (save.lite_auto ? 1 : 0) << ",\"day\":" << today << "}";
    // No comma is written here, so this text has to bring its own leading comma when it is not
    // empty. SettingsJson on the next line is different: it supplies just the value after the key.
    o << substitutes.SubstitutesJson(save);
    o << ",\"set\":" << settingsScreen.SettingsJson();
    o << ",\"menu\":{\"hearth_tab\":" << hearthTab << ",\"sheet\":" << (sheetOpen ? 1 : 0) << ",\"sel\":[" << hearthKind
      << "," << hearthIndex << "],\"scroll\":" << JsonNumber(scroll) << ",\"toasts\":" << toasts.size() << "}";
    o << ",\"look\":" << (lookOn ? 1 : 0) << ",\"camera\":[" << JsonNumber(cameraX) << "," << JsonNumber(cameraY) << "]";
    o << ",\"buttons\":[";
    // Where each button is, in the view's logical pixels (the unit of "w" and "h"), so that a
    // tool can point at it.
    for (size_t i = 0; i < menus.buttons.size(); ++i) {
        const Menus::Button& b = menus.buttons[i];
        // Only buttons inside the scrolled area move with the scroll, and the shift is made before
        // zooming because both are in UI units. With b.y 300, scroll 120 and a zoom of 2, the
        // reported y is (300 - 120) * 2 = 360.
        const double z = UiZoom(), y = b.scrolls ? b.y - scroll : b.y;
        o << (i ? "," : "") << "{\"id\":\"" << JsonEscape(b.id) << "\",\"label\":\"" << JsonEscape(b.label)
          << "\",\"x\":" << JsonNumber(b.x * z) << ",\"y\":" << JsonNumber(y * z) << ",\"w\":" << JsonNumber(b.w * z)
          << ",\"h\":" << JsonNumber(b.h * z) << "}";
    }
    o << "]";
    o << ",\"hud\":[";
    // Unlike the buttons, the slots are written as they are stored, with no zoom or scroll
    // applied.
    for (size_t i = 0; i < hudState.hudSlots.size(); ++i) {
        const HudSlot& h = hudState.hudSlots[i];
        o << (i ? "," : "") << "{\"id\":\"" << JsonEscape(h.name) << "\",\"x\":" << JsonNumber(h.x) << ",\"y\":"
          << JsonNumber(h.y) << ",\"w\":" << JsonNumber(h.w) << ",\"h\":" << JsonNumber(h.h) << "}";
    }
    o << "]";
    o << ",\"cuts\":[";
    // The separator carries the opening quote: the first text gets a quote alone, later ones a
    // comma and a quote, so an empty list stays "[]".
    for (size_t i = 0; i < Ui::CutTexts.size(); ++i) o << (i ? ",\"" : "\"") << JsonEscape(Ui::CutTexts[i]) << '"';
    o << "]";
    o << ",\"arrow\":" << (guideShown ? "true" : "false") << ",\"edge_marks\":" << edgePinCount << ",\"labels\":[";
    for (size_t i = 0; i < worldLabelHits.size(); ++i) {
        const WorldLabelHit& l = worldLabelHits[i];
        o << (i ? "," : "") << "{\"x\":" << JsonNumber(l.x) << ",\"y\":" << JsonNumber(l.y) << ",\"w\":" << JsonNumber(l.w)
          << ",\"h\":" << JsonNumber(l.h) << ",\"a\":" << JsonNumber(l.alpha) << ",\"pri\":" << l.priority
          << ",\"g\":" << l.group << "}";
    }
    o << "]}";
    // The newline is part of the appended text, so a reader following the file while the run goes
    // on can split it by line.
    o << '\n';
    trace.Append(o.str());
}

}  // namespace Nivo
