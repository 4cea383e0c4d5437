#pragma once
#include <string>

namespace Nivo {

// What plays a session from outside: capture scenarios and the checks. The session calls it at
// fixed points of its frame.
class SessionDriver {
public:
    virtual ~SessionDriver() = default;
    virtual void ReadCapture(const std::string& option, const std::string& outDir) = 0;
    virtual void StepCapture() = 0;
    virtual void DrawTouchMarker() = 0;
    virtual void DrawCaption() = 0;
    // What a capture's clip does to the camera: its zoom, and the point it looks at (false when
    // it looks at none).
    virtual double ClipZoom() const = 0;
    virtual bool ClipLook(double& x, double& y) const = 0;
    virtual void AutoPress() = 0;
    virtual void ControllerTourCheck() = 0;
    virtual void LifecycleCheck() = 0;
    virtual void VolcanoCheck() = 0;
    virtual void VerifyTour(int tourKind, int frames, int flagACount, int flagBCount) = 0;
};

}  // namespace Nivo
