/*
 * Drives whole game sessions through their public steps and checks what the player, the save file
 * and the shell would see. A test gets its session from Make(), which leaves it on the title, or
 * from Playing(), which has a shift running. It then sets state directly, feeds keys or pad
 * buttons through HandleKeys or PollSeats, and lets Update carry the result into the kitchen, the
 * profile and the toasts. Order matters: spec is read when a session is made, so arguments are set
 * before Make(). The simulation runs 120 ticks a second, which the tick counts below rely on.
 */
#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "Engine/Platform/Window.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/SessionFiles.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

using namespace Tamsek;
using TamsekTest::SessionTest;
namespace fs = std::filesystem;

namespace {

// Neutral input handed to each Update here, so that whatever moves a chef comes from the seat
// frames or keys a test has set.
const Vorn::Input::PlayerInput kInput;

// Counts the logged events of one kind; each comparison adds 0 or 1.
int CountKind(const std::vector<SimEvent>& events, uint8_t kind) {
    int n = 0;
    for (const SimEvent& e : events) n += e.kind == kind;
    return n;
}

}  // namespace

TEST_F(SessionTest, StartsOnTheTitleWithTheBackdropKitchen) {
    auto s = Make();
    // The pattern fixes the form of the line, with at least one character in the name and no quote
    // inside it. The equality after it ties the name and the counts to the data really loaded.
    const std::regex ready(R"(shift b01 '[^']+', \d+ station kinds, \d+ recipes, \d+ customer types\.)");
    EXPECT_TRUE(std::regex_match(s->slots.ReadyText(), ready)) << s->slots.ReadyText();
    EXPECT_EQ(s->slots.ReadyText(), "shift b01 '" + s->data.shift.name + "', " +
                                        std::to_string(s->data.stations.size()) + " station kinds, " +
                                        std::to_string(s->data.recipes.size()) + " recipes, " +
                                        std::to_string(s->data.customers.size()) + " customer types.");
    EXPECT_EQ(s->slots.TitleSuffix(), s->data.shift.name);
    EXPECT_EQ(s->screen, Screen::Title);
    EXPECT_TRUE(s->IsPaused());
    EXPECT_FALSE(s->slots.CapturesMouse());

    // Every cooking station simmers forever behind the menus.
    ASSERT_TRUE(s->sim);
    // Counted so that the loop cannot pass on a kitchen where no station holds anything to cook.
    int cooking = 0;
    for (const Station& st : s->sim->stations) {
        EXPECT_NE(st.state, uint8_t(CookState::Ready));
        EXPECT_NE(st.state, uint8_t(CookState::Burning));
        if (st.component >= 0 && st.kind != uint8_t(StationKind::Supply)) {
            EXPECT_EQ(st.state, uint8_t(CookState::Cooking));
            // 1199880 ticks / 120 per second = 9999 seconds, far enough away that no pot gets
            // ready while the menus are open.
            EXPECT_EQ(st.deadline, 1199880);
            ++cooking;
        }
    }
    EXPECT_GT(cooking, 0);
    EXPECT_FLOAT_EQ(s->sim->chefs[0].facing, 0.8f);

    // The shipped cursors with their hot spots, the shift list and the relay of network.cfg.
    const Vorn::Window::CursorSlot& arrow = Vorn::Window::CursorSlots()[0];
    const Vorn::Window::CursorSlot& hand = Vorn::Window::CursorSlots()[7];
    EXPECT_EQ(arrow.width, 32);
    EXPECT_FLOAT_EQ(arrow.hotX, 4.5f);
    EXPECT_FLOAT_EQ(hand.hotX, 25.5f);
    EXPECT_FLOAT_EQ(hand.hotY, 4.5f);
    ASSERT_FALSE(s->shiftList.empty());
    // shiftIndex is a signed position in shiftList, so the list has to be known to hold something
    // before this lookup.
    EXPECT_EQ(s->shiftList[size_t(s->shiftIndex)], "shifts/b01.lua");
    EXPECT_TRUE(std::is_sorted(s->shiftList.begin(), s->shiftList.end()));
    EXPECT_EQ(RoomProbe::Options(s->room).relayAddress, "rooms.vorn.invalid:47100");
    EXPECT_FALSE(fs::exists(dir / "campaign.ini")) << "nothing is saved at start";
}

// Two sessions start over the same save. The second one begins with an empty profile, yet the file
// must keep its bytes: asking for a new game does not by itself erase the old one.
TEST_F(SessionTest, CampaignIsReadUnlessANewGameIsAsked) {
    // The trophies this save earns are in it already, so that start-up has nothing to save.
    const std::string saved = "chef_name=Mona\nstars.b01=2\ntrophy.first_cup=1\ntrophy.new_apron=1\n";
    Vorn::Testing::WriteBytes(dir / "campaign.ini", saved);
    // The temporary session is gone at the end of this statement, before the second one opens the
    // same folder.
    EXPECT_EQ(Make()->profile.chef_name, "Mona");
    spec.newGame = true;
    auto fresh = Make();
    EXPECT_TRUE(fresh->profile.chef_name.empty());
    EXPECT_TRUE(fresh->profile.stars.empty());
    EXPECT_EQ(Vorn::Testing::ReadBytes(dir / "campaign.ini"), saved);
}

TEST(TamsekSessionFiles, ShiftListAndCursorSpots) {
    Vorn::Testing::TempDir d("tamsek-files");
    EXPECT_TRUE(ListShiftFiles(d / "absent").empty());
    // Written out of order so that sorting shows. The dot file, the other extension and the
    // upper-case .LUA must all be left out.
    for (const char* name : {"b02.lua", "b01.lua", ".b03.lua", "notes.txt", "b10.LUA"})
        Vorn::Testing::WriteBytes(d / "shifts" / name, "");
    // The entries start at "shifts/" and not at the temporary folder, which is the form shiftPath
    // takes.
    EXPECT_EQ(ListShiftFiles(d / "shifts"), (std::vector<std::string>{"shifts/b01.lua", "shifts/b02.lua"}));

    struct Case {
        const char* text;
        CursorSpots want;
    };
    // The order of the records does not matter, "pointer" also sets the arrow, and a spot that is
    // not given keeps its default: arrow 4.5 4.5, hand 25.5 4.5. In the third case the hand stays
    // at 3 5, as "hand 9 9" comes after the record that stopped the reading.
    const Case cases[] = {
        {"hand 3 5\narrow 1 2\n", {1, 2, 3, 5}},
        {"pointer 7 7\n", {7, 7, 25.5f, 4.5f}},
        {"hand 3 5\narrow\nhand 9 9\n", {4.5f, 4.5f, 3, 5}},  // a record without numbers ends the reading
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Vorn::Testing::WriteBytes(d / "cursor.txt", c.text);
        const CursorSpots got = ReadCursorSpots(d / "cursor.txt");
        EXPECT_FLOAT_EQ(got.arrowX, c.want.arrowX);
        EXPECT_FLOAT_EQ(got.arrowY, c.want.arrowY);
        EXPECT_FLOAT_EQ(got.handX, c.want.handX);
        EXPECT_FLOAT_EQ(got.handY, c.want.handY);
    }
    // A missing file gives the same defaults as an empty one.
    EXPECT_FLOAT_EQ(ReadCursorSpots(d / "none.txt").handX, 25.5f);
}

TEST_F(SessionTest, GameArguments) {
    // The check is on although the value is "0": giving the argument is what counts, not its text.
    spec.gameArgs["tamsek.online-check"] = "0";
    // Text that does not start with a number gives 0 seconds, while "1.5s" further down gives 1.5
    // because the trailing unit is ignored.
    spec.gameArgs["tamsek.transition"] = "soon";
    auto s = Make();
    EXPECT_TRUE(RoomProbe::Options(s->room).onlineCheck);
    EXPECT_FLOAT_EQ(s->transitionSeconds, 0.0f);
    // The check itself binds its fixed port: its run is the online check's own end-to-end test.
    s.reset();

    // Assigning the whole map drops the earlier arguments too, so the online check is off for this
    // session.
    spec.gameArgs = {{"tamsek.transition", "1.5s"}, {"tamsek.audio-record", (dir / "a.wav").string()}};
    s = Make();
    EXPECT_FLOAT_EQ(s->transitionSeconds, 1.5f);
    // Ten frames of 0.02 s give the recorder 0.2 s of game time before the report writes the file.
    for (int i = 0; i < 10; ++i) s->Update(0.02f, kInput, true);
    // The recording is written at the run's end, where a failed write can fail the run.
    s->RunReport();
    s.reset();
    // A WAV file opens with the four letters RIFF, so this tells a real recording from an empty or
    // missing file.
    EXPECT_EQ(Vorn::Testing::ReadBytes(dir / "a.wav").substr(0, 4), "RIFF");

    // With the sound device running there is nothing to record from.
    const char* before = std::getenv("VORN_AUDIO");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    setenv("VORN_AUDIO", "null", 1);
    try {
        Make(true);
        // Reached only if Make returns normally; the expected path leaves the block through the
        // exception.
        ADD_FAILURE() << "a running device cannot record";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "tamsek.audio-record is for hidden runs (--hidden), where the sound device is off");
    }
    // The environment belongs to the whole process, so the variable goes back to its old value, or
    // to being unset, for the tests that follow.
    if (before) setenv("VORN_AUDIO", saved.c_str(), 1);
    else unsetenv("VORN_AUDIO");
}

// Brightness is applied at once, but a new width or height starts a trial that reverts unless it
// is kept. slots.display holds what is on screen, trial included, while GetDisplaySettings and
// GetSettings give the confirmed values that may be saved.
TEST_F(SessionTest, DisplayTrialPauseAndPalette) {
    auto s = Make();
    // A copy, so it still has the starting values after the session changes its own.
    const auto old = s->slots.display;

    s->OpenSettings();
    s->settings.pendingDisplay.brightness = 1.2f;
    s->ApplySettingsNow(100);
    EXPECT_FALSE(s->settings.displayTrial);
    EXPECT_EQ(s->settings.settingsStatus, "Settings applied.");
    EXPECT_FLOAT_EQ(s->slots.GetDisplaySettings().brightness, 1.2f);

    s->settings.pendingDisplay.width = 1600;
    // The argument is the time in seconds at which the trial starts. It lasts 15 seconds: begun at
    // 200, it is still on at 214.9 and is undone by the first frame at 215.0.
    s->ApplySettingsNow(200);
    EXPECT_TRUE(s->settings.displayTrial);
    EXPECT_EQ(s->slots.display.width, 1600);
    EXPECT_EQ(s->slots.GetDisplaySettings().width, old.width) << "an unconfirmed trial is never saved";
    EXPECT_EQ(s->slots.GetSettings().display.width, old.width);
    s->slots.BeginFrame(214.9);
    EXPECT_TRUE(s->settings.displayTrial);
    s->slots.BeginFrame(215.0);
    EXPECT_FALSE(s->settings.displayTrial);
    EXPECT_EQ(s->slots.display.width, old.width);
    EXPECT_EQ(s->settings.settingsStatus, "Previous display settings restored.");

    s->settings.pendingDisplay.height = 900;
    s->ApplySettingsNow(300);
    // Keeping the trial makes 900 the confirmed height, so the two trials of 1000 below fall back
    // to 900 and not to the height the session started with.
    s->KeepDisplaySettings();
    EXPECT_EQ(s->slots.GetDisplaySettings().height, 900);
    s->settings.pendingDisplay.height = 1000;
    s->ApplySettingsNow(301);
    s->CloseSettings();
    EXPECT_EQ(s->slots.display.height, 900) << "closing the modal ends the trial";
    s->OpenSettings();
    s->settings.pendingDisplay.height = 1000;
    s->ApplySettingsNow(302);
    s->SetPaused(nullptr, false);
    EXPECT_EQ(s->slots.display.height, 900) << "unpausing ends it too";

    // Pausing on the title opens the lobby; every screen but play counts as paused.
    s->SetPaused(nullptr, true);
    EXPECT_EQ(s->screen, Screen::Lobby);
    s->SetPaused(nullptr, false);
    EXPECT_TRUE(s->IsPaused());

    // The index is limited to the two looks, 0 and 1: 5 becomes 1 and -3 becomes 0.
    s->SetPalette(5);
    EXPECT_EQ(s->paletteIndex, 1);
    EXPECT_NE(s->slots.GetPostEffects(), nullptr);
    s->SetPalette(-3);
    EXPECT_EQ(s->paletteIndex, 0);
    EXPECT_EQ(s->slots.GetPostEffects(), nullptr) << "classic has no posterising pass";

    // A round trip: what ApplySettings takes in, GetSettings must give back. Each value differs
    // from the others around it, so that two swapped fields would show.
    Vorn::Settings::UserSettings given;
    given.volume = 0.7f;
    given.sensitivity = 0.3f;
    given.ambienceVolume = 0.2f;
    given.musicVolume = 0.1f;
    given.viewZoom = 1.4f;
    given.viewTilt = 0.8f;
    given.screenShake = 0.5f;
    given.reducedEffects = true;
    given.language = 1;
    given.display.width = 1500;
    given.fov = 100;  // not the kitchen's
    s->ApplySettings(given);
    Vorn::Settings::UserSettings back = s->slots.GetSettings();
    EXPECT_FLOAT_EQ(s->sound.masterVolume.load(), 0.7f);
    Vorn::Settings::UserSettings want = given;
    // The session does not carry a field of view, so the 100 given is lost and the default comes
    // back. The rest must match.
    want.fov = Vorn::Settings::UserSettings().fov;
    EXPECT_TRUE(back.Equals(want));

    // A shift without a name falls back to the fixed title suffix.
    s->data.shift.name.clear();
    EXPECT_EQ(s->slots.TitleSuffix(), "Koshary");
}

// The shell holds the session's own slots, which own the session: the fields the shell writes
// are the ones the session reads, the slots reach the session, and dropping them ends it.
TEST_F(SessionTest, TheShellHoldsTheSlotsThatOwnTheSession) {
    // Hold takes the session over and returns its slots as the shell's IGame. Ownership then runs
    // one way, from slots to session, so the session's own ownedSlots must be null.
    std::unique_ptr<IGame> game = SessionSlots::Hold(Make());
    auto* held = dynamic_cast<SessionSlots*>(game.get());
    ASSERT_NE(held, nullptr);
    Session& s = held->session;
    EXPECT_EQ(&s.slots, held);
    EXPECT_EQ(s.ownedSlots, nullptr);

    // Start-up writes the window's display; the settings modal and the saved settings start from it.
    game->display.width = 1500;
    game->display.height = 844;
    game->display.softLighting = false;
    s.OpenSettings();
    EXPECT_EQ(s.settings.pendingDisplay.width, 1500);
    s.CloseSettings();
    EXPECT_EQ(game->GetDisplaySettings().height, 844);
    EXPECT_EQ(game->GetSettings().display.width, 1500);
    s.Render(64, 36);
    EXPECT_FALSE(s.renderer.softLighting) << "the frame follows the shell's display";

    // The loaded settings reach the session through its slot, and the shell reads the volume back.
    Vorn::Settings::UserSettings given;
    given.volume = 0.4f;
    given.musicVolume = 0.3f;
    game->ApplySettings(given);
    EXPECT_FLOAT_EQ(game->volume, 0.4f);
    EXPECT_FLOAT_EQ(s.sound.masterVolume.load(), 0.4f);
    EXPECT_FLOAT_EQ(s.settingValues.musicVolume, 0.3f);

    // In play F3 opens the engine's settings window the shell draws, and Escape closes it again.
    s.flow.quickStart = true;
    s.StartShift();
    ASSERT_EQ(s.screen, Screen::Play);
    Press(GLFW_KEY_F3);
    game->HandleKeys(Window());
    EXPECT_TRUE(game->settingsOpen);
    EXPECT_TRUE(game->IsPaused());
    // Clears the F3 press, so the next HandleKeys sees Escape alone and does not take the settings
    // key a second time.
    Vorn::Input::State().Reset();
    Press(GLFW_KEY_ESCAPE);
    game->HandleKeys(Window());
    EXPECT_FALSE(game->settingsOpen);
    EXPECT_EQ(game->TitleSuffix(), s.WindowTitleSuffix());

    // The shell's end-of-run report reaches the session it holds: the recording is written there.
    const fs::path wav = dir / "held.wav";
    // Setting the path and 64 silent samples by hand stands for a recording without running any
    // audio.
    s.recorder.path = wav.string();
    s.recorder.samples.assign(64, 0);
    game->ReportRun();
    EXPECT_TRUE(fs::exists(wav));
    // Ends the session along with the slots; held and s refer to nothing from here on.
    game.reset();
}

// A reset has to pass three gates in turn: no online room, a confirmation, and a save that
// succeeds. Stars are dropped only after the save, so a failure at any gate leaves the profile
// whole. The chef's name survives even a successful reset.
TEST_F(SessionTest, ResetProgress) {
    auto s = Playing();
    s->profile.stars["b01"] = 3;
    s->profile.chef_name = "Mona";
    s->room.SetRole(1);
    EXPECT_FALSE(s->ResetProgress());
    EXPECT_EQ(s->settings.settingsStatus, "Leave the online room before resetting progress.");
    s->room.SetRole(0);
    EXPECT_FALSE(s->ResetProgress()) << "not confirmed";
    EXPECT_EQ(s->profile.stars.size(), 1u);

    s->settings.resetConfirm = true;
    // The save path is made a directory with something in it, which a file cannot replace, so
    // writing the save fails.
    s->savePath = dir / "taken";
    fs::create_directories(dir / "taken" / "x");
    EXPECT_FALSE(s->ResetProgress());
    EXPECT_EQ(s->settings.settingsStatus, "Could not reset progress. Your progress has been kept.");
    EXPECT_EQ(s->profile.stars.size(), 1u);

    s->savePath = dir / "campaign.ini";
    s->settings.resetConfirm = true;
    EXPECT_TRUE(s->ResetProgress());
    EXPECT_TRUE(s->profile.stars.empty());
    EXPECT_EQ(s->profile.chef_name, "Mona");
    EXPECT_EQ(s->screen, Screen::Title);
    // The shift in progress is ended as well and its result voided, so it cannot put stars back
    // into the emptied profile.
    EXPECT_TRUE(s->sim->finished);
    EXPECT_TRUE(s->sim->result.voided);
    EXPECT_EQ(CampaignProfile::Load(dir / "campaign.ini").chef_name, "Mona");
}

TEST_F(SessionTest, ShiftStarts) {
    struct Crew {
        const char* value;
        int want;
    };
    // An absent value gives 0, which is distinct from any crew asked for. Given text is limited to
    // 1 to 8: "12" becomes 8, "0" and "-2" become 1, and so does "x", which has no number in it.
    for (const Crew& c : {Crew{nullptr, 0}, Crew{"3", 3}, Crew{"12", 8}, Crew{"0", 1}, Crew{"-2", 1}, Crew{"x", 1}})
        EXPECT_EQ(CrewFromText(c.value), c.want) << (c.value ? c.value : "(absent)");

    auto s = Playing();
    EXPECT_EQ(s->screen, Screen::Play);
    EXPECT_FALSE(s->IsPaused());
    // The flag is off again once the shift runs, so it serves one start and has to be set anew for
    // the next.
    EXPECT_FALSE(s->flow.quickStart);
    EXPECT_FALSE(s->flow.campaignPlay);
    // Two ordinary starts must differ in seed; a tour's seed depends only on how many shifts have
    // been started, so the same sequence of starts plays out alike.
    const uint64_t first = s->flow.lastRunSeed;
    s->StartShift();
    EXPECT_NE(s->flow.lastRunSeed, first);
    s->tours.kind = 1;
    s->StartShift();
    EXPECT_EQ(s->flow.lastRunSeed, s->flow.runCounter) << "a tour's seed is 0 plus the start count";

    // Crew of three: the sous chefs get their names.
    s->tours.kind = 0;
    s->localCrew = 3;
    s->flow.quickStart = true;
    s->StartShift();
    // Chef 0 is the player, so the sous chefs' names sit one place lower than the chefs: chef 1
    // takes name 0 and chef 2 takes name 1.
    EXPECT_EQ(s->sim->chefs[1].name, kSousChefNames[0]);
    EXPECT_EQ(s->sim->chefs[2].name, kSousChefNames[1]);
    EXPECT_TRUE(s->sim->chefs[2].twoHands);

    // The tutorial opens its film.
    s->localCrew = 1;
    s->shiftPath = "shifts/tutorial.lua";
    s->StartShift();
    EXPECT_EQ(s->screen, Screen::Story);
    EXPECT_EQ(s->story.scene, "cinematics/opening.lua");
}

// Plays the last day to a pass twice. The ending is recorded in the profile under "story.ending",
// by the same seen marks the intro cards use, and that mark keeps the second pass from starting
// the film again.
TEST_F(SessionTest, TheLastDayShowsTheEndingOnce) {
    auto s = Make();
    s->shiftPath = "shifts/q06.lua";
    for (int round = 0; round < 2; ++round) {
        s->StartShift();
        ASSERT_TRUE(s->flow.campaignPlay);
        // Puts any intro card away, since the kitchen does not step while one is up.
        s->flow.introTip = -1;
        s->sim->finished = 1;
        s->sim->result.passed = 1;
        s->sim->result.stars = 2;
        // Run ids 900 and 901 keep the two results apart, so the second counts as a run of its
        // own.
        s->sim->result.runId = 900 + uint64_t(round);
        // The result fields above were set by hand; this frame is the one that notices the
        // finished shift and takes the stars.
        s->Update(0.01f, kInput, true);
        s->FinishStory();  // the ending counts as seen once it ends
    }
    EXPECT_EQ(std::count(s->story.started.begin(), s->story.started.end(), "cinematics/ending.lua"), 1);
    EXPECT_EQ(s->profile.stars["q06"], 2);
    EXPECT_TRUE(CampaignProfile::Load(dir / "campaign.ini").IntroSeen("story.ending"));
}

TEST_F(SessionTest, FixedStepsAndOneTickPresses) {
    auto s = Playing();
    std::vector<SimEvent> log;
    // The session adds the events of its ticks to this vector, which lets the test count them
    // after the frame has dealt with them.
    s->loop.eventLog = &log;
    int64_t before = s->sim->tick;
    s->Update(0.2f, kInput, true);
    // 0.2 s is cut to 0.05 s, and 0.05 * 120 = 6 ticks. Without the limit a long stall would be
    // answered with 24 ticks at once.
    EXPECT_EQ(s->sim->tick - before, 6) << "at most 0.05 s enters a frame";
    before = s->sim->tick;
    s->Update(0.2f, kInput, false);
    EXPECT_EQ(s->sim->tick, before) << "an inactive window does not step";

    s->flow.timeScale = 2;
    before = s->sim->tick;
    s->Update(1.0f / 60.0f, kInput, true);
    // 1/60 s is 2 ticks, and the time scale of 2 doubles that to 4.
    EXPECT_EQ(s->sim->tick - before, 4);
    s->flow.timeScale = 1;

    // A ping acts on the first of three ticks; a held stick moves the chef on all three.
    s->sim->chefs[0].ticket = 5;
    // The ping is a single press and the stick is a held state, though both sit in the same frame.
    // If the ping were not cleared after the first tick, three ticks would send three pings.
    s->seats.frames[0].pingTicket = 1;
    s->seats.frames[0].moveX = 1;
    const Point start = s->sim->chefs[0].position;
    // Drops the events of the earlier frames, so the count covers just the three ticks below.
    log.clear();
    s->Update(3.0f / 120.0f, kInput, true);
    EXPECT_EQ(s->loop.ticksLastFrame, 3);
    EXPECT_EQ(CountKind(log, EvTicketPing), 1);
    EXPECT_EQ(s->seats.frames[0].pingTicket, 0) << "taken";
    EXPECT_NE(s->sim->chefs[0].position.x, start.x);
}

// Seven events go in and five toasts come out: two walkouts, the rush, the wasted food and the
// power cut. Clearing at no cost and the incident give none.
TEST_F(SessionTest, KitchenEventsBecomeToasts) {
    auto s = Playing();
    s->sim->Emit(EvWalkout, 0, 1, 0);
    s->sim->Emit(EvWalkout, 0, 2, 0);
    s->sim->Emit(EvRush, 0, 0, 0);
    s->sim->Emit(EvCleared, 0, 12, 0);
    s->sim->Emit(EvCleared, 0, 0, 0);
    s->sim->Emit(EvPowerCut, 0, 0, 0);
    s->sim->Emit(EvIncident, 0, 2, 0);  // the clock is not held: no incident toast
    s->IncidentToasts();
    // Two equal messages stay two toasts; they are not merged.
    EXPECT_EQ(std::count_if(s->toasts.begin(), s->toasts.end(),
                            [](const Toast& t) { return t.text == "A customer walked out!"; }),
              2);
    EXPECT_TRUE(HasToast(*s, "Rush incoming!"));
    EXPECT_TRUE(HasToast(*s, "Wasted food  /  -12 EGP"));
    EXPECT_TRUE(HasToast(*s, "Power cut \xE2\x80\x94 fryers down!"));
    EXPECT_EQ(s->toasts.size(), 5u);
    // Reading the events also empties the queue, so the next frame cannot announce them again.
    EXPECT_TRUE(s->sim->events.empty());
    // Toasts age by the full 2.6 s even in an inactive window. The 0.05 s limit holds for the
    // kitchen's ticks only.
    s->Update(2.6f, kInput, false);
    EXPECT_TRUE(s->toasts.empty());
}

// Escape undoes one layer at a time: the recipe book before the pause, a display trial before the
// settings modal.
TEST_F(SessionTest, EscapeF9AndPaging) {
    auto s = Playing();
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    EXPECT_TRUE(s->paused);
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    EXPECT_FALSE(s->paused);
    s->recipeBook = true;
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    EXPECT_FALSE(s->recipeBook);
    EXPECT_FALSE(s->paused) << "the first Escape only closes the book";

    Press(GLFW_KEY_F9);
    s->HandleKeys(Window());
    EXPECT_FALSE(s->studioState.studioOpen) << "F9 is a developer key";

    // The settings modal showing a trial: Escape brings the old display back and keeps the modal.
    s->OpenSettings();
    const int width = s->slots.display.width;
    s->settings.pendingDisplay.width = width + 100;
    s->ApplySettingsNow(1);
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    EXPECT_TRUE(s->settings.settingsModal);
    EXPECT_EQ(s->slots.display.width, width);
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    EXPECT_FALSE(s->settings.settingsModal);

    // Nine day cards page 0, 1 (index 6), 0 with the right bumper.
    s->screen = Screen::Lobby;
    s->data.campaign = {"b01", "b02", "b03", "b04", "b05", "k01", "g01", "g02", "g06"};
    joysticks.pads[0].present = true;
    // A pass with the pad present and no button down, so the bumper press below is seen as a
    // change from released to pressed.
    s->HandleKeys(Window());
    // A page holds six cards, so nine days make two pages: index 6 opens page 1, and the next
    // press wraps to page 0. The selected shift moves to the first card of the page.
    for (int want : {1, 0}) {
        joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER] = GLFW_PRESS;
        s->HandleKeys(Window());
        EXPECT_EQ(s->seatKeys.dayPage, want);
        EXPECT_EQ(s->shiftIndex, want * 6);
        // The button has to be seen released before it can count as pressed again.
        joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER] = GLFW_RELEASE;
        s->HandleKeys(Window());
    }
    // A hidden window on the title asks for a shift of its own.
    s->screen = Screen::Title;
    s->HandleKeys(Window());
    // The shift starts although the window is inactive, and as a free shift, not as campaign play.
    s->Update(0.01f, kInput, false);
    EXPECT_EQ(s->screen, Screen::Play);
    EXPECT_FALSE(s->flow.campaignPlay);
}

// Esc and a pad's B leave the title's own screens for the title.
TEST_F(SessionTest, EscapeAndBLeaveTheTitlesScreens) {
    auto s = Playing();
    joysticks.pads[0].present = true;
    for (const Screen from : {Screen::Trophies, Screen::Help, Screen::Credits}) {
        for (const bool pad : {false, true}) {
            SCOPED_TRACE(std::to_string(int(from)) + (pad ? " B" : " Esc"));
            s->screen = from;
            // Credits go back to whichever screen is stored here, so it is set to the title for
            // the check to hold.
            s->story.creditsReturn = Screen::Title;
            if (pad) {
                joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_PRESS;
            } else {
                Press(GLFW_KEY_ESCAPE);
            }
            s->HandleKeys(Window());
            // Done for the Escape rounds too, where it changes nothing; after a B round it readies
            // the button for the next press.
            joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_RELEASE;
            s->HandleKeys(Window());
            EXPECT_EQ(s->screen, Screen::Title);
        }
    }
}

// The ready room's day list goes back to the crew, as its own "Back to the crew" does; only then
// does the next back leave the room.
TEST_F(SessionTest, EscapeAndBCloseTheReadyRoomsDayListFirst) {
    auto s = Make();
    joysticks.pads[0].present = true;
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "B" : "Esc");
        s->screen = Screen::ReadyRoom;
        s->readyRoom.dayListOpen = true;
        // One full back action, press and release, so that calling it twice makes two separate
        // presses.
        const auto back = [&] {
            if (pad) joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_PRESS;
            else Press(GLFW_KEY_ESCAPE);
            s->HandleKeys(Window());
            joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_RELEASE;
            s->HandleKeys(Window());
        };
        back();
        EXPECT_EQ(s->screen, Screen::ReadyRoom);
        EXPECT_FALSE(s->readyRoom.dayListOpen);
        back();
        EXPECT_EQ(s->screen, Screen::Title);
    }
}

TEST_F(SessionTest, SuspendAndResumeLines) {
    auto s = Playing();
    s->Update(0.05f, kInput, true);
    // Capturing starts after the first frame, so the text compared below holds the four lines
    // alone.
    testing::internal::CaptureStdout();
    s->slots.OnSuspend();
    // A repeated call prints its line again, and "paused 0" shows that suspending leaves the
    // player's own pause flag untouched.
    s->slots.OnSuspend();
    s->slots.OnResume();
    s->slots.OnResume();
    const std::string out = testing::internal::GetCapturedStdout();
    // No Update runs between the calls and this line, so the tick read here is the one that was
    // printed.
    const std::string tick = std::to_string(s->sim->tick);
    EXPECT_EQ(out, "Tamsek: suspended (tick " + tick + ", paused 0)\nTamsek: suspended (tick " + tick +
                       ", paused 0)\nTamsek: resumed (tick " + tick + ", paused 0)\nTamsek: resumed (tick " + tick +
                       ", paused 0)\n");
    EXPECT_FALSE(s->loop.soundSuspended.load());
    EXPECT_FALSE(s->sound.paused.load());
}

// The classic look draws the lit kitchen over the palette's background.
TEST_F(SessionTest, RendersTheLitKitchen) {
    spec.artStyle = "classic";
    auto s = Playing();
    Context().BindOffscreen();
    glViewport(0, 0, 320, 180);
    s->Render(320, 180);
    const std::vector<uint8_t> px = Context().ReadPixels();
    // The palette stores colours from 0 to 1; scaled to 255 they compare with the bytes read back.
    const glm::vec3 bg = Palettes::All()[0].background * 255.0f;
    int kitchen = 0;
    // Four bytes a pixel, the last one skipped. A pixel counts as kitchen when its three
    // differences add up to more than 30: 12 off in each channel gives 36 and counts, 8 off gives
    // 24 and does not. More than 19200 of the 57600 pixels must count.
    for (size_t i = 0; i < px.size(); i += 4)
        kitchen += std::abs(px[i] - bg.r) + std::abs(px[i + 1] - bg.g) + std::abs(px[i + 2] - bg.b) > 30;
    EXPECT_GT(kitchen, 320 * 180 / 3) << "the kitchen fills the middle of the view";
    const uint32_t middle = Context().Pixel(160, 90);
    // Pixel packs red in the top byte, then green, then blue. Their sum can reach 765, so more
    // than 120 rules out a black or nearly black centre.
    EXPECT_GT(int(middle >> 24) + int((middle >> 16) & 255) + int((middle >> 8) & 255), 120) << std::hex << middle;
}

TEST_F(SessionTest, OwnedUpgradesAndHouses) {
    auto s = Make();
    // "nosuch" is an id the data does not have; it is passed over in both lists without an error.
    s->profile.upgrades = {"patio_table", "nosuch", "fast_kettle", "first_bite"};
    const IdIndex& at = s->data.upgradeIndex;
    ASSERT_EQ(s->data.shift.tables, 0) << "the first day has no tables, so the patio table does not apply";
    // The shift's list drops upgrades that do not apply and has an order of its own, while the
    // owned list below keeps the profile's order.
    EXPECT_EQ(s->ShiftUpgrades(), (std::vector<int32_t>{IndexOf(at, "first_bite"), IndexOf(at, "fast_kettle")}));
    EXPECT_EQ(s->OwnedUpgradeIndices(),
              (std::vector<int32_t>{IndexOf(at, "patio_table"), IndexOf(at, "fast_kettle"), IndexOf(at, "first_bite")}));
    UpgradeDef u;
    u.opens = "qada";
    EXPECT_EQ(Session::RestaurantName(u), "El Qa'da");
    u.opens = "grill";
    EXPECT_EQ(Session::RestaurantName(u), "the Grill");
    u.opens = "house";
    // The house itself has no restaurant name but counts as unlocked; an unknown name is locked.
    EXPECT_EQ(Session::RestaurantName(u), "");
    EXPECT_TRUE(s->HouseUnlocked(u));
    u.opens = "breakfast";
    EXPECT_TRUE(s->HouseUnlocked(u));
    u.opens = "nowhere";
    EXPECT_FALSE(s->HouseUnlocked(u));
}

// A save that fails says so, on standard error and on screen; the result stays in memory.
TEST_F(SessionTest, AFailedSaveIsReported) {
    auto s = Make();
    s->shiftPath = "shifts/b02.lua";
    s->StartShift();
    s->flow.introTip = -1;
    s->savePath = dir / "blocked";
    // A directory that is not empty cannot be replaced by the save file, so the write fails at its
    // last step.
    std::filesystem::create_directories(dir / "blocked" / "x");
    s->sim->finished = 1;
    s->sim->result.passed = 1;
    s->sim->result.stars = 3;
    s->sim->result.runId = 77;
    testing::internal::CaptureStderr();
    s->Update(0.01f, kInput, true);
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 tests for a prefix. The text after the bracket comes from the system
    // and may differ between machines.
    EXPECT_EQ(err.rfind("Tamsek: campaign not saved: could not replace save (", 0), 0u) << err;
    EXPECT_EQ(s->screen, Screen::Results);
    EXPECT_EQ(s->profile.stars["b02"], 3);
    ASSERT_FALSE(s->toasts.empty());
    EXPECT_EQ(s->toasts.back().text.rfind("Campaign not saved: ", 0), 0u);
    // The toast still has all of its 3 seconds after a frame of 0.01 s, so it was added after that
    // frame had aged the others.
    EXPECT_FLOAT_EQ(s->toasts.back().seconds, 3.0f);
}

// Holding T opens the wheel and the direction keys choose a sector; letting go turns the sector
// into a request, which the next tick hands to the chef.
TEST_F(SessionTest, EmoteWheel) {
    auto s = Playing();
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[GLFW_KEY_T] = true;
    in.keyDown[GLFW_KEY_D] = true;
    s->PollSeats();
    EXPECT_TRUE(s->seatKeys.emoteOpen);
    EXPECT_EQ(s->seatKeys.emoteSector, 2);
    // D is also the key that walks right, so without this hold the chef would wander off while the
    // player chooses.
    EXPECT_EQ(s->seats.frames[0].moveX, 0) << "the wheel holds the chef";
    in.keyDown[GLFW_KEY_S] = true;
    s->PollSeats();
    EXPECT_EQ(s->seatKeys.emoteSector, 3);
    in.keyDown[GLFW_KEY_T] = in.keyDown[GLFW_KEY_D] = in.keyDown[GLFW_KEY_S] = false;
    s->PollSeats();
    EXPECT_FALSE(s->seatKeys.emoteOpen);
    // The request is the sector plus one, here 3 + 1 = 4, because 0 means that nothing is asked
    // for. The sector last shown counts, even though the direction keys go up together with T.
    EXPECT_EQ(s->seatKeys.emoteRequest, 4);
    s->Update(1.0f / 120.0f, kInput, true);
    EXPECT_EQ(s->sim->chefs[0].emote, 4);
    EXPECT_EQ(s->seatKeys.emoteRequest, 0);
}

// A pad's start pauses and resumes; its B resumes only a paused shift (in play B drops).
TEST_F(SessionTest, PadStartAndB) {
    auto s = Playing();
    joysticks.pads[0].present = true;
    // One press and release, with a pass of HandleKeys after each, so every tap is a fresh press.
    auto tap = [&](int button) {
        joysticks.pads[0].state.buttons[button] = GLFW_PRESS;
        s->HandleKeys(Window());
        joysticks.pads[0].state.buttons[button] = GLFW_RELEASE;
        s->HandleKeys(Window());
    };
    tap(GLFW_GAMEPAD_BUTTON_B);
    EXPECT_FALSE(s->paused);
    tap(GLFW_GAMEPAD_BUTTON_START);
    EXPECT_TRUE(s->paused);
    tap(GLFW_GAMEPAD_BUTTON_START);
    EXPECT_FALSE(s->paused);
    // Pauses once more, so that B can be tried on a paused shift; the B at the top was tried in
    // play and must not pause.
    tap(GLFW_GAMEPAD_BUTTON_START);
    tap(GLFW_GAMEPAD_BUTTON_B);
    EXPECT_FALSE(s->paused);
}

// The last intro card marks the day as seen and holds the clock until the window opens; a day
// already seen saves nothing new but still holds it.
TEST_F(SessionTest, IntroCards) {
    auto s = Make();
    s->shiftPath = "shifts/b01.lua";
    s->StartShift();
    ASSERT_FALSE(s->data.shift.intro.empty()) << "the first day has intro cards";
    // introTip is the index of the card on show, and -1 means none.
    ASSERT_EQ(s->flow.introTip, 0);
    const int64_t tick = s->sim->tick;
    // 0.05 s would be 6 ticks if no card were up.
    s->Update(0.05f, kInput, true);
    EXPECT_EQ(s->sim->tick, tick) << "the kitchen waits behind a card";
    for (size_t i = 0; i < s->data.shift.intro.size(); ++i) {
        Press(GLFW_KEY_ENTER);
        s->HandleKeys(Window());
    }
    EXPECT_EQ(s->flow.introTip, -1);
    EXPECT_TRUE(s->sim->clockHeld);
    EXPECT_TRUE(CampaignProfile::Load(dir / "campaign.ini").IntroSeen("b01"));
    const std::string saved = Vorn::Testing::ReadBytes(dir / "campaign.ini");

    s->StartShift();
    EXPECT_EQ(s->flow.introTip, -1) << "seen once is enough";
    // Puts the last card back up by hand and releases the clock, so NextIntroTip has to hold it
    // again on a day already marked as seen.
    s->flow.introTip = int32_t(s->data.shift.intro.size()) - 1;
    s->sim->clockHeld = 0;
    s->NextIntroTip();
    EXPECT_TRUE(s->sim->clockHeld);
    // Same bytes as before: the second time through had nothing new to write.
    EXPECT_EQ(Vorn::Testing::ReadBytes(dir / "campaign.ini"), saved);
}

// As host the kitchen has seats for the room: the peers' chefs play with their names and looks,
// the empty seats do not, and snapshots go out 15 times a second while the kitchen steps.
TEST_F(SessionTest, AHostSeatsItsPeers) {
    auto s = Make();
    s->room.SetRole(1);
    // Three peers and the host make the four chefs expected below, whether or not a seat is taken.
    RoomProbe::Host(s->room).maxPeers = 3;
    RoomPeer peer;
    peer.seat = 2;
    peer.name = "Posy";
    peer.look.headwear = 4;
    peer.look.apron = 6;
    peer.look.build = true;
    peer.confirmed = true;
    // The list takes a copy, so the peer must be filled in before this line.
    RoomProbe::Host(s->room).peers.push_back(peer);
    // Movement left over from before the start. StartShift has to clear it, or the peer's chef
    // would walk off on the first tick.
    RoomProbe::Host(s->room).liveFrames[2].moveX = 1;
    s->flow.quickStart = true;
    s->StartShift();
    ASSERT_EQ(s->sim->chefCount, 4);
    EXPECT_TRUE(s->sim->chefs[0].active);
    EXPECT_FALSE(s->sim->chefs[1].active);
    EXPECT_FALSE(s->sim->chefs[3].present);
    const Chef& posy = s->sim->chefs[2];
    EXPECT_TRUE(posy.active && posy.present);
    EXPECT_EQ(posy.name, "Posy");
    // Headwear goes to look[0] and the apron to look[1]; the build has a field of its own.
    EXPECT_EQ(posy.look[0], 4);
    EXPECT_EQ(posy.look[1], 6);
    EXPECT_TRUE(posy.build);
    // Counts the chefs who play, the host and Posy, and not the four seats.
    EXPECT_EQ(s->sim->crewSize, 2);
    EXPECT_EQ(RoomProbe::Host(s->room).peers[0].receiverRun, s->sim->runId);
    EXPECT_EQ(RoomProbe::Host(s->room).liveFrames[2].moveX, 0);
    EXPECT_TRUE(RoomProbe::Host(s->room).handsOn);

    const uint32_t before = RoomProbe::Host(s->room).hostPacketNumber;
    // 15 frames of 1/60 s make 0.25 s, and 15 snapshots a second give 3.75. So 3 or 4 go out,
    // depending on how far the send timer had already run.
    for (int i = 0; i < 15; ++i) s->Update(1.0f / 60.0f, kInput, true);
    const uint32_t sent = RoomProbe::Host(s->room).hostPacketNumber - before;
    EXPECT_GE(sent, 3u);
    EXPECT_LE(sent, 4u);
}
