#pragma once
// The game playing and checking itself: a driver that holds a session from outside and runs,
// once a frame, autoplay's button presser, the controller tour, the lifecycle check and the
// Ember Peak check, and gives the verdicts the shell asks for when a tour ends.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Nivo/Automation/Capture.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

class CheckDriver {
public:
    CheckDriver(Session& session, CaptureDriver& capture) : session(session), capture(capture) {}

    int32_t pressCalls = 0, pinWindow = -1;
    struct ControllerTour {
        int32_t stage = 0;
        bool endSeen = false, pinConfirmed = false, retryVerified = false, crowdMoved = false, done = false;
        bool shotTaken = false, installed = false;
        int32_t pinsCounted = 0, hold = 0;
        size_t path = 0, point = 0;
        int32_t endLogs = -1, stageWins = 0;
    } controller;
    struct LifecycleState {
        int32_t stage = 0;
        double stageStart = 0, savedClock = 0;
        double suspendAt = -1, resumeAt = -1, resumedAt = -1;  // session clock; -1 none
        std::vector<std::string> failures;
        bool finished = false;
    } life;
    struct VolcanoState {
        int32_t stage = 0;
        double stageStart = 0;
        int32_t remembered = 0;
        double marker = 0;
        std::vector<std::string> passed, failures;
        bool finished = false;
    } volcano;
    void AutoPress();
    bool LaidOut(const std::string& id) const;
    void ControllerTourCheck();
    void ControllerPads();
    void LifecycleCheck();
    void LifecycleVerdict();
    // The Ember Peak check (VolcanoCheck.cpp).
    void VolcanoCheck();
    void VolcanoVerdict();
    void VerifyTour(int tourKind, int frames, int flagACount, int flagBCount);
    void CheckPass(const std::string& text);
    void CheckFail(const std::string& text);
    void CheckThat(bool condition, const std::string& pass, const std::string& fail);
    void MovePlayerTo(double x, double y);
    void DropStoneAt(double x, double y, double duration);

private:
    // The Ember Peak check's parts, each a run of its stages.
    void NextVolcanoStage(int32_t stage);
    bool VolcanoTimeOut(double since, double after, const std::string& text);
    void CheckEmberPeakRecords();
    void CheckEmberPeakSelect();
    void VolcanoAdPath(double since);
    void VolcanoRunStart(double since);
    void VolcanoStones(double since);
    void VolcanoFires(double since);
    void VolcanoLava(double since);
    void VolcanoWalls(double since);
    void VolcanoVent(double since);

    Session& session;
    CaptureDriver& capture;
};

}  // namespace Nivo
