#pragma once
// The kitchen game's scripted tours: routes of steps per chef, the driver that turns a step into
// the chef's input frame, the statistics the verdicts read, the grid path the drivers walk and
// the touch tour's state.
//
//   TourStep / TourAct     one step of a route: a station (or a marker such as "@plan") and an act
//   TourDriver             one chef's route and the bookkeeping of the step it is on
//   TourStats              what the tour delivered, cleared and fixed over the run
//   NavGrid::TourPath      a breadth-first path on a uniform grid over the running kitchen
//   TouchTour              the touch tour's state and steps
//   TourState              the session's tours: kind, drivers, statistics, frame and touch tour
//
// Everything here runs on the main thread inside the frame loop.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/NavGrid.h"

struct GLFWwindow;

namespace Tamsek {

class Session;

enum class TourAct : int32_t {
    Press = 0,
    Hold = 1,
    AwaitCooked = 2,
    Wait = 3,
    Serve = 4,
    Visit = 5,
    TakeBowl = 6,
    WorkUntilDone = 7,
    SkipIfBusy = 8,
    ScoopCheck = 9,
};

struct TourStep {
    std::string station;
    int32_t act = 0;
    float value = 0;
};

using TourRoute = std::vector<TourStep>;

// The fixed step of every tour timer: one frame at 60 a second.
inline constexpr float kTourFrame = 1.0f / 60.0f;

struct TourDriver {
    TourRoute route;
    int32_t stepIndex = 0;
    float timer = 0;
    float timeout = 0;
    int32_t actions = 0;
    std::string recipe;
    int32_t presses = 0;
    float pressTimer = 0;
    int32_t heldSnapshot = -2, contentsSnapshot = -2, finishedSnapshot = -2, stateSnapshot = -2, portionsSnapshot = -2;
    int32_t lastAdmitted = -1;
    int32_t pathKey = -1;
    Point pathGoal;
    Point lastPos;
    float stuckTime = 0;
    float sidestepTime = 0;
    float sidestepSign = 1.0f;
    std::vector<Point> path;
    size_t pathIndex = 0;
    int32_t servedTable = -1;
    int32_t servedRecipe = -1;
    uint8_t lastIncident = 0;

    bool Finished() const { return stepIndex >= int32_t(route.size()); }
    // One frame of chef n on its current step.
    void Step(Session& session, int32_t n);
    // Steers chef n toward a point; true once the chef stands there facing the wanted target.
    bool WalkTo(Session& session, int32_t n, int32_t wanted, Point point, int32_t key);
    void ServeStep(Session& session, int32_t n);
    void RespondStep(Session& session, int32_t n);

private:
    void Complete(bool countAction);
};

struct TourStats {
    std::map<std::string, int32_t> servedByRecipe;
    int32_t tableServes = 0;
    int32_t tablesCleared = 0;
    std::array<int32_t, 5> fixed{};  // by incident kind: 1 power cut, 2 kid, 3 fire, 4 spill
    bool toolUsed = false;
    int32_t refused = 0;
    int32_t overfilled = 0;
};

// The tour's walking grid over the running kitchen; built afresh for every path.
struct TourGrid {
    Point origin;
    float cell = 0.25f;
    int32_t columns = 0, rows = 0;
    std::vector<uint8_t> freeCells;  // 1 free, 0 blocked

    Point PointOf(int32_t index) const {
        return {origin.x + float(index % columns) * cell, origin.y + float(index / columns) * cell};
    }
};

// The name shares the simulation's grid search function; qualified names reach this one.
struct NavGrid {
    static TourGrid Build(const Session& session);
    static int32_t NearestFreeCell(const TourGrid& grid, Point p);
    // The cells after the start up to the goal's cell, then the exact goal; empty without a way.
    static std::vector<Point> TourPath(const Session& session, Point start, Point goal);
    static std::vector<Point> TourPath(const TourGrid& grid, Point start, Point goal);
};

// A one-line JSON text: '"' and '\' get a backslash, bytes below 0x20 become \u00XX.
std::string JsonEscape(const std::string& text);
// The running kitchen's layout as one line of JSON (LayoutJson.cpp); empty without a kitchen.
std::string LayoutJsonText(const Session& session);

enum class TouchStep : int32_t {
    TapStation = 0,
    AwaitReady = 2,
    TapServe = 4,
    WalkCancel = 7,
    PauseResume = 8,
    Lifecycle = 9,
    Stick = 10,
    HandButtons = 11,
    Credits = 13,
};

struct TouchTourStep {
    std::string station;
    TouchStep type = TouchStep::TapStation;
};

struct TouchTour {
    int32_t step = 0, tries = 0, stepFrames = 0, frame = 0, retries = 0, swipeRetries = 0, sub = 0;
    float delay = 0;
    int32_t taps = 0, longPresses = 0;
    Point chefStart, swipeStart, leftButton;
    float scrollStart = 0;
    int32_t snapRight = -1, snapLeft = -1, snapContents = 0, snapFinished = 0, snapState = 0, snapTutorial = 0,
            snapServed = 0;
    bool started = false, filmSkipTried = false, filmSkipAnswered = false, pauseTap = false, resumeTap = false,
         longPressCancel = false, touchPrompts = false, stickWalk = false, buttonPickup = false,
         leftButtonUsed = false, creditsSwipe = false, lifecycleInjection = false, lifecycle = false;
    bool suspendSeen = false;
    int32_t suspendFrame = 0;
    int64_t suspendTick = 0;
    std::string failure;
    std::string screenshot;  // asked for this frame

    // The step list, built once; the compact layout of that moment adds the stick and hand steps.
    static const std::vector<TouchTourStep>& Steps(bool compact);
    void Step(Session& session);
    void Verdict(Session& session, GLFWwindow* window);
    void Inject(Point at, int32_t frames);
    // The lifecycle step: a suspension must run no frame and no tick and resume paused.
    void Suspended(int32_t frameNow, int64_t tickNow);
    void Resumed(int32_t frameNow, int64_t tickNow, bool pausedNow);
    static bool FindControl(const std::string& id, Point& centre);
    bool Changed(const Session& session, int32_t station) const;

private:
    void Advance();
    void TakeSnapshot(const Session& session, int32_t station);
    Point StationPoint(const Session& session, int32_t station) const;
    // Step's parts (TouchTour.cpp): the progress line, the start, and one for each kind of step.
    void ReportProgress(Session& session) const;
    void StartTour(Session& session);
    void StepTap(Session& session, const TouchTourStep& st, int32_t station);
    void StepAwaitReady(Session& session, const TouchTourStep& st, int32_t station);
    void StepWalkCancel(Session& session, const TouchTourStep& st, int32_t station);
    void StepPauseResume(Session& session, const TouchTourStep& st, int32_t station);
    void StepLifecycle(Session& session, const TouchTourStep& st, int32_t station);
    void StepStick(Session& session, const TouchTourStep& st, int32_t station);
    void StepHandButtons(Session& session, const TouchTourStep& st, int32_t station);
    void StepCredits(Session& session, const TouchTourStep& st, int32_t station);
};

// The scripted and touch tours' state: the tour of the run (0 none), one driver per seat, what
// was delivered and the frames run.
struct TourState {
    int32_t kind = 0;
    std::array<TourDriver, kSeats> drivers;
    TourStats stats;
    int32_t frame = 0;
    TouchTour touch;
};

}  // namespace Tamsek
