#pragma once
// The pilots of the hidden tours: the course's own Lua pilot, the fixed turf tour, the filmstrip
// and the parkour, blitz and traversal runs. Each gives one frame's kite input.
#include <string>

#include "Games/Corvane/Course/KiteInput.h"

namespace Corvane {

class Session;

// 1 to 64 letters, digits, '_' or '-': a shot name that stays a plain file in the shots folder.
bool IsShotName(const std::string& name);
// The pilot of a route course: the global `pilot` of tours/<course stem>.lua.
KiteInput RunTour(Session& session, int frame);
// The fixed schedule of a turf course.
KiteInput TurfTour(Session& session, int frame);
// Queues "<shots folder>/<name>.ppm" once; a pending screenshot makes it wait for a later frame.
void TourShot(Session& session, bool& taken, const std::string& name);

KiteInput FilmstripPilot(Session& session, int frame);
KiteInput ParkourPilot(Session& session, int frame);
KiteInput BlitzPilot(Session& session, int frame);
KiteInput TraversalPilot(Session& session, int frame);

inline constexpr int kFilmstripPoses = 27;
extern const char* const kFilmstripNames[kFilmstripPoses];

}  // namespace Corvane
