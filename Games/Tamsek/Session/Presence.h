#pragma once
// The session's presence on the chat platform: the activity it publishes each frame, and what it
// keeps between frames (the link, when the run began, the invite waiting to be accepted, and
// whether the invite help is asked for). The session owns one.
#include <cstdint>
#include <string>

#include "Engine/Online/DiscordPipe.h"
#include "Engine/Online/DiscordPresence.h"

namespace Tamsek {

struct PresenceActivity {
    std::string details, state;
    int32_t partySize = 0, partyMax = 0;
    int64_t startTime = 0;
    std::string partyId, joinSecret;
};

struct PresenceLink {
    Vorn::Discord::Presence presence{Vorn::Discord::DefaultPipeBases()};
    int64_t presenceStart = 0;
    uint64_t presenceRun = 0;
    bool urlSchemeRegistered = false;
    uint32_t pendingInvite = 0;
    std::string inviteError;
    bool inviteHelp = false;  // the Discord invite help is asked for

    // The activity's clock starts now.
    void StartClock();
    // A run not seen before starts the clock again.
    void NoteRun(uint64_t run);
    // An invite waits for an answer, or the last one could not be taken.
    bool InviteShown() const { return pendingInvite != 0 || !inviteError.empty(); }
    void ClearInvite() {
        pendingInvite = 0;
        inviteError.clear();
    }
};

}  // namespace Tamsek
