#pragma once
// The kitchen session's feedback around the simulation:
//
//   CarriedLabel(sim, item, arabic)   what a carried item is called on screen
//   StationPrompt(sim, chef)          the control prompt for a chef's reach target
//   SoundIndex(name)                  a catalogue index, also for an optional "?" entry
//   CheckFeelRules(data)              refuses feel data that was not read or names unknown sounds
//   KitchenFeedback                   feel sounds, results feel, ticket exits and takings counter,
//                                     over the session's FeelSession record
//   AudioRecorder                     the session's mixed sound as a WAV file
#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "Engine/Audio/Device.h"
#include "Engine/Platform/AtomicFile.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

std::string CarriedLabel(const Sim& sim, const Dish& item, bool arabic);
std::string StationPrompt(const Sim& sim, int32_t seat);
// The same prompt for a chef record standing in for the seat's own (a hand swap asked ahead).
std::string ChefPrompt(const Sim& sim, const Chef& chef, int32_t seat);
int SoundIndex(const std::string& name);
// Throws std::runtime_error with the message the session start reports.
void CheckFeelRules(const DataSet& data);

// The session state the feedback reads, kept by the session.
struct FeelSession {
    double clock = 0;       // session time in seconds
    int32_t screen = 0;
    bool arabic = false;
    bool suppressed = false;  // the settings ask for it, or a fixture not ending in "-live" is shown
};

// The results screen's timing, as the screen lays it out.
struct ResultsTiming {
    double time = 0;          // seconds since the results were entered
    bool fixed = false;       // a fixture holds the time
    float firstStar = 0, firstLine = 0, firstGoal = 0;
    int32_t stars = 0;
    int32_t lines = 0;
    int32_t goals = 0;
};

struct LandingFeel {
    bool active = false;
    float scale = 1, alpha = 1, offset = 0, settle = 0;
};

struct TicketRect {
    int32_t id = 0;  // the customer's id
    ImVec2 min, max;
};

class KitchenFeedback {
public:
    KitchenFeedback(FeelSession& session, const DataSet& data, Vorn::Audio::Device* device)
        : session(session), data(data), device(device) {}

    void PlayFeel(const FeelSound& sound);
    void PlayResultsFeel(const ResultsTiming& timing, bool goalShown, bool failed, bool forcedOneStar);
    LandingFeel ResultsFeelAt(float t) const;
    void DrawSparkBurst(ImDrawList* draw, ImVec2 centre, float size, float time, bool big, float phase,
                        ImU32 colourA, ImU32 colourB) const;
    void TrackResultsScreen(bool results, bool shop, uint64_t runId);

    void TrackTicketFeel(const Sim& sim, const std::vector<TicketRect>& drawn);
    void DrawTicketExits(ImDrawList* draw, ImU32 card, ImU32 shadow, ImU32 served, ImU32 walked);

    int32_t CountUpTakings(uint64_t runId, int32_t value, float* bump);
    void DrawFloatingGain(ImDrawList* draw, float x, float y, bool currency, ImU32 colourA, ImU32 colourB) const;

    struct TicketExit {
        int32_t id = 0;
        ImVec2 min, max;
        double start = 0;
        bool served = false;
    };

    FeelSession& session;
    const DataSet& data;
    Vorn::Audio::Device* device;

    // Results feel of the run on show.
    uint64_t resultsRun = 0;
    bool resultsShown = false;
    double resultsStart = 0;
    int32_t starsPlayed = 0, linesPlayed = 0, goalsPlayed = 0;
    bool firstPending = true;
    // Tickets seen last frame and the exits under way.
    uint64_t ticketRun = 0;
    std::vector<TicketRect> tickets;
    std::vector<TicketExit> exits;
    // Takings counter.
    uint64_t takingsRun = 0;
    bool takingsStarted = false;
    double countStart = 0;
    int32_t countBase = 0, countTarget = 0, gain = 0;
};

// Whether TAMSEK_FEEL_LOG is set (looked up once per process).
bool FeelLogOn();

class AudioRecorder {
public:
    std::string path;  // empty: no recording
    int channels = 2;
    std::vector<int16_t> samples;

    // Mixes seconds of play time (44100 frames a second) through the device into the recording.
    void Record(Vorn::Audio::Device& device, double seconds);
    // Writes the recording as every output the user names is (Util::WriteNamedOutputFile); nothing
    // without a path or samples, false when the file cannot be written (the reason in `result`).
    bool WriteWav(Vorn::Util::AtomicResult* result = nullptr) const;

private:
    double owed_ = 0;
};

}  // namespace Tamsek
