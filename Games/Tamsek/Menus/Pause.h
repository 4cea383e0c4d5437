#pragma once
// The pause menu over a paused shift, and the host's crew panel with its remove buttons.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tamsek {

struct PauseCrewMember {
    std::string name;  // empty: "Chef " and the seat's number
    int32_t seat = 0;
    bool relayed = false;
};

struct PauseView {
    bool fromSettings = false;  // the settings just closed: their button keeps the focus
    uint32_t roomCode = 0;      // a host's room code to share (0: none)
    bool client = false;        // the host controls the kitchen
    bool sandbox = false;       // a test kitchen's lesson
    bool leaveSession = false;  // online: leave the session rather than go back to the title
    const std::vector<PauseCrewMember>* crew = nullptr;  // a host's peers; none: no crew panel
    const std::string& saveError;
    std::function<void()> resume, openSettings, restart, anotherTest, arrange, exit;
    std::function<void(int32_t seat)> remove;
};

void DrawPauseMenu(const PauseView& view);

}  // namespace Tamsek
