#pragma once
// Capture scenarios and ad clips: a driver that plays a session from outside, one step of its
// scenario a frame, and draws the clip's caption and touch marker over it.
//
//   CaptureDriver capture(session);
//   capture.ReadCapture("clips.txt#intro", "out");   the session is in capture mode from here
//   capture.StepCapture();                           once a frame
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// A number as the checks and clips print it: six decimals ("%.6f").
std::string SixDecimals(double x);

// One step of a capture scenario.
struct CaptureStep {
    std::string op, name, type, policy, code, event, cond, text;
    double sec = 0, idle = 0, x = 0, y = 0, dt = 1.0 / 60, lead = 0, to = 0, fps = 0, min = 0, max = 0, far = 260;
    int32_t seed = 0, n = 0, lvl = 0, i = 0, night = 0, valley = 0;
    bool bot = true, rec = true, started = false, endless = false;
};

// The steps of one section of a capture scenario; a value that does not convert throws the
// standard conversion error.
std::vector<CaptureStep> ParseCapture(std::istream& in, const std::string& name);

class CaptureDriver {
public:
    explicit CaptureDriver(Session& session) : session(session) {}

    void ReadCapture(const std::string& option, const std::string& outDir);
    void StepCapture();
    // The random source of a capture's run: the Mulberry32 stream of captureRandomState.
    std::function<double()> CaptureRandomSource();

    // Ad clips (CaptureClip.cpp): what a clip shows over the run.
    struct ClipState {
        bool hud = false, look = false;
        double lookX = 0, lookY = 0;
        double zoom = 1, zoomFrom = 1, zoomTo = 1, zoomElapsed = 0, zoomDuration = 0;
        std::string caption;
        double captionElapsed = 0, captionDuration = 0, captionY = 0.14;
        double idle = 0;
        bool dig = false, hammer = false;
        double hammerTimer = 0;
        double momentX = 0, momentY = 0;
        bool touch = false, endVariant = false;
        int32_t pin = -1;
        double markerX = -1, markerY = -1;
        double pressTimer = -1;
        bool markerMoving = false;
        double stickX = 0, stickY = 0, smoothX = 0, smoothY = 0;
    } clip;
    int32_t clipFrames = 0;
    bool clipRecording = true;
    // The scripted digger of bath games: the path and point it walks, and whether it presses.
    struct Digger {
        bool on = false, pressing = false;
        size_t path = 0, point = 0;
        double x = 0, y = 0;
    } digger;
    int32_t StepClipOp(CaptureStep& step, double frameStep);
    double FindAdMoment(const CaptureStep& step);
    void FastForward(double dt, double idle);
    // The idle test of capture runs: idle stretches last whole three-second windows.
    static bool IdleAt(double t, double idle);
    bool RescueRunning() const;
    void SetRescuePolicy(const std::string& policy);
    void AutoDig(double dt);
    void UpdateTouchMarker(double dt);
    void DrawTouchMarker();
    void DrawCaption();
    double CaptionSpot(double& x, double& y) const;

    std::vector<CaptureStep> captureSteps;
    size_t captureIndex = 0;
    std::string captureOut, captureName;
    bool captureStarted = false;
    uint32_t captureRandomState = 0;

private:
    Session& session;
};

}  // namespace Nivo
