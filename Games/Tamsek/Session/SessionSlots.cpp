/*
 * Passes the shell's per-frame and lifecycle calls on to the session, holding almost no logic of
 * its own. The session first owns its slots; Hold turns that around, so that the shell keeps one
 * object alive and the session lives inside it. ProbeUi is the exception to plain forwarding: it
 * sums up the visible interface state as one line of text.
 */
#include "Games/Tamsek/Session/SessionSlots.h"

#include <iterator>

#include "Games/Tamsek/Data/Art/BackEndWarmUp.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/UI/Controls.h"

namespace Tamsek {

// Keeps only a reference, so the session has to outlive these slots or be handed to them through
// Hold.
SessionSlots::SessionSlots(Session& owner) : session(owner) {}

// A held session goes first, while the fields it may still read are here.
SessionSlots::~SessionSlots() = default;

// Needs a session that still has its slots. They are taken out first, because owner is null after
// the second move. Emptying ownedSlots also breaks the ownership circle: when the slots later
// destroy the session, it no longer tries to destroy them.
std::unique_ptr<IGame> SessionSlots::Hold(std::unique_ptr<Session> owner) {
    std::unique_ptr<SessionSlots> slots = std::move(owner->ownedSlots);
    slots->held = std::move(owner);
    return slots;
}

Vorn::Settings::DisplaySettings SessionSlots::GetDisplaySettings() { return session.DisplaySettings(); }
void SessionSlots::BeginFrame(double now) { session.DisplayTrialTimeout(now); }
std::string SessionSlots::TitleSuffix() { return session.WindowTitleSuffix(); }
std::string SessionSlots::ReadyText() { return session.ReadyLine(); }
void SessionSlots::ApplySettings(const Vorn::Settings::UserSettings& settings) { session.ApplySettings(settings); }
Vorn::Settings::UserSettings SessionSlots::GetSettings() { return session.ReadSettings(); }
bool SessionSlots::IsPaused() { return session.IsPaused(); }
void SessionSlots::SetPaused(GLFWwindow* window, bool paused) { session.SetPaused(window, paused); }
void SessionSlots::HandleKeys(GLFWwindow* window) { session.HandleKeys(window); }
Vorn::Input::PlayerInput SessionSlots::ReadInput(GLFWwindow* window) { return session.ReadInput(window); }
Vorn::Input::PlayerInput SessionSlots::TourInput(int kind, int frame) { return session.ScriptedInput(kind, frame); }
void SessionSlots::Update(float dt, const Vorn::Input::PlayerInput& input, bool active) {
    session.Update(dt, input, active);
}
void SessionSlots::RenderWorld(int width, int height) { session.Render(width, height); }
void SessionSlots::DrawUi() { session.DrawSheets(); }
void SessionSlots::DrawMenus(GLFWwindow* window, const std::string& saveError) {
    ArtAtlas::WarmBackEnd();  // on the first frame, into the target the interface is drawn to
    session.DrawPause(window, saveError);
}
void SessionSlots::DrawDebugRows() { session.DebugRows(); }
// The measured time is ignored; the session only counts that a frame went by.
void SessionSlots::OnFrameTime(float) { session.CountFrame(); }
bool SessionSlots::CapturesMouse() { return false; }  // the cursor is never captured
void SessionSlots::ReportRun() { session.RunReport(); }

std::string SessionSlots::ProbeUi() {
    // Indexed by the numeric value of Screen, so the order here must match that enum. A screen
    // added in the middle needs its name at the same position, or every later screen is reported
    // wrongly.
    static const char* const kNames[] = {"title",   "lobby",    "starting",  "play",    "results",
                                         "shop",    "help",     "arrange",   "chef",    "network",
                                         "readyRoom", "testKitchen", "story", "credits", "trophies"};
    const int n = int(session.screen);
    std::string out = "screen=";
    // A value outside the table prints "?" instead of reading past its end. A paused game with the
    // settings open begins "screen=play+paused+settings".
    out += n >= 0 && n < int(std::size(kNames)) ? kNames[n] : "?";
    if (session.screen == Screen::Play && session.paused) out += "+paused";
    if (session.settings.settingsModal) out += "+settings";
    if (session.readyRoom.dayListOpen) out += "+days";
    out += " focus=" + UI::RingedControl();
    out += std::string(" chef=") + (session.profile.chef_created ? "1" : "0");
    if (session.studio.open) out += " " + session.studio.ProbeText();
    return out;
}

void SessionSlots::VerifyTour(int kind, int frames, int flagA, int flagB) {
    session.TourVerdict(kind, frames, flagA, flagB);
}
void SessionSlots::OnSuspend() { session.Suspend(); }
void SessionSlots::OnResume() { session.Resume(); }
std::string SessionSlots::TakeScreenshotPath() { return session.TakeScreenshotPath(); }
const Vorn::Post::PostEffects* SessionSlots::GetPostEffects() { return session.PaletteEffects(); }

}  // namespace Tamsek
