/*
 * Passes each call a session makes on its driver to the capture member or the checks member, and
 * registers the maker that gives new sessions such a driver.
 */
#include "Games/Nivo/Automation/Drivers.h"

namespace Nivo {

void Drivers::ReadCapture(const std::string& option, const std::string& outDir) { capture.ReadCapture(option, outDir); }
void Drivers::StepCapture() { capture.StepCapture(); }
void Drivers::DrawTouchMarker() { capture.DrawTouchMarker(); }
void Drivers::DrawCaption() { capture.DrawCaption(); }
double Drivers::ClipZoom() const { return capture.clip.zoom; }

// Without a look set, x and y are left as they were, so they count only when this returns true.
bool Drivers::ClipLook(double& x, double& y) const {
    if (!capture.clip.look) return false;
    x = capture.clip.lookX;
    y = capture.clip.lookY;
    return true;
}

void Drivers::AutoPress() { checks.AutoPress(); }
void Drivers::ControllerTourCheck() { checks.ControllerTourCheck(); }
void Drivers::LifecycleCheck() { checks.LifecycleCheck(); }
void Drivers::VolcanoCheck() { checks.VolcanoCheck(); }
void Drivers::VerifyTour(int tourKind, int frames, int flagACount, int flagBCount) {
    checks.VerifyTour(tourKind, frames, flagACount, flagBCount);
}

void InstallDrivers() {
    Session::DriverMaker() = [](Session& session) { return std::make_unique<Drivers>(session); };
}

// The cast isn't checked at run time: the session's driver must come from the maker above.
Drivers& DriversOf(Session& session) { return static_cast<Drivers&>(*session.driver); }

}  // namespace Nivo
