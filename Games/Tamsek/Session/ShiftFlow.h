#pragma once
// What the session's files share around a shift: the crew a run forces and the campaign save.
namespace Tamsek {

class Session;

// Reads TAMSEK_PLAYERS's value as Session::ForcedCrew does (nothing: 0).
int CrewFromText(const char* value);
// Saves the profile; a failure is reported on standard error and in a toast, and the profile
// in memory stays as it is. Returns the save's result.
bool SaveProfile(Session& session);

}  // namespace Tamsek
