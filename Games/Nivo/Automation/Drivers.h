#pragma once
// The drivers a session of the game is played with from outside, behind the one seam the
// session calls at fixed points of its frame.
//
//   InstallDrivers();   every session made from here on gets its drivers
#include "Games/Nivo/Automation/Capture.h"
#include "Games/Nivo/Automation/Checks.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

class Drivers : public SessionDriver {
public:
    explicit Drivers(Session& session) : capture(session), checks(session, capture) {}

    void ReadCapture(const std::string& option, const std::string& outDir) override;
    void StepCapture() override;
    void DrawTouchMarker() override;
    void DrawCaption() override;
    double ClipZoom() const override;
    bool ClipLook(double& x, double& y) const override;
    void AutoPress() override;
    void ControllerTourCheck() override;
    void LifecycleCheck() override;
    void VolcanoCheck() override;
    void VerifyTour(int tourKind, int frames, int flagACount, int flagBCount) override;

    CaptureDriver capture;
    CheckDriver checks;
};

// Sets the session's driver maker to these drivers.
void InstallDrivers();
// A session's drivers (a session made after InstallDrivers).
Drivers& DriversOf(Session& session);

}  // namespace Nivo
