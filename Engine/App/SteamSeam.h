#pragma once
// The Steam client and the player-name source now live in Engine/Online; include those headers
// directly. This forwarder only keeps older includes compiling and can be deleted.
#include "Engine/Online/PlayerIdentity.h"
#include "Engine/Online/Steam.h"
