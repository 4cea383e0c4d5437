#pragma once
// The platform's life-cycle queue: suspend, resume and low-memory events waiting for the frame
// loop, which delivers them as the system's own. A system layer (or an automated check) queues
// them from any thread; the loop takes them once a frame.
#include <string>
#include <vector>

namespace Vorn::Lifecycle {

enum Code : int { kSuspend = 1, kResume = 2, kLowMemory = 4 };

void Queue(int code);
// The queued codes in order; the queue is left empty.
std::vector<int> Take();

// How long a stop signal waits for the frame loop to take it before the process ends without it.
inline constexpr int kStopGraceSeconds = 3;

// SIGTERM (a log-out, a service stop) and SIGINT (Ctrl-C) become a request to end the session
// cleanly, taken by the frame loop; a second one while the first is pending ends the process as
// the signal does by default. When nothing takes the first within kStopGraceSeconds (the main
// thread is held in a blocking call), the process ends with 128 + the signal, unsaved.
void InstallStopSignals();
// The signal that asked the session to end, or 0.
int StopSignal();
// The frame loop has taken the request to end (or has ended): its saves are under way.
void StopTaken();

// Names what the main thread is doing while it lives ("writing the frame profile to /tmp/p.csv"):
// a write still under way kStopGraceSeconds after the stop signal and after its own start ends the
// process with 128 + the signal and that reason, so one signal ends a run held in any write.
class Doing {
public:
    explicit Doing(std::string what);
    ~Doing();
    Doing(const Doing&) = delete;
    Doing& operator=(const Doing&) = delete;

private:
    std::string previous_;
};

}  // namespace Vorn::Lifecycle
