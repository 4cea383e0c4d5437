#pragma once
// Test support: a test's or a bench's look inside a winter game's session, its state
// (SessionState.h), to set up a case and to read what a step did. Product code never includes
// it; the drivers in Games/Nivo/Automation reach the state as the session's friends.
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

inline SessionState& Probe(Session& session) { return session; }
inline const SessionState& Probe(const Session& session) { return session; }

}  // namespace Nivo
