#pragma once
// Limits of a sandboxed state beyond the instruction budget: what a script could otherwise
// use to stall or end the host from inside the C library.
//
//   memory cap        every sandboxed state's allocations are counted; past its cap an
//                     allocation fails and the script gets "not enough memory"
//   C-call depth      library functions that call back into Lua (string.gsub with a
//                     function, table.sort, tostring, ...) nest at most kMaxCCalls deep;
//                     deeper gives the Lua error kCCallMessage instead of a stack overflow
//   metered loops     pattern matching (string.find, match, gmatch, gsub) and the other
//                     long library loops (string.rep, table.concat, table.sort) charge the
//                     running instruction budget as they go; a pattern call made while no
//                     budget is open gets kLoosePatternSteps of its own, so no host that
//                     forgets its budget can be held in the matcher
#include <cstddef>
#include <cstdint>

struct lua_State;

namespace Vorn::Scripts {

inline constexpr int kMaxCCalls = 200;
// Matcher steps of one pattern call outside any budget (about a tenth of a second).
inline constexpr int64_t kLoosePatternSteps = 20000000;
inline constexpr const char* kCCallMessage = "C stack overflow (library calls nested too deep)";

// The cap a sandboxed state gets when it is opened: generous, it only stops runaways.
inline constexpr size_t kDefaultScriptMemoryLimit = size_t(1) << 30;
size_t ScriptMemoryLimit();
void SetScriptMemoryLimit(size_t bytes);

// Counts the state's allocations from now on against the cap (replacing an earlier cap of
// the same state). OpenSandbox calls it with ScriptMemoryLimit().
void LimitMemory(lua_State* L, size_t bytes);
// Bytes the state holds as counted by its cap (0 for a state without one).
size_t MemoryInUse(lua_State* L);
// True once an allocation was refused since the last call; clears the note.
bool TakeMemoryRefusal(lua_State* L);

// Charges units against the running instruction budget of this thread (nothing when no
// budget guard is open) and raises the budget error on L when it runs out.
void ChargeBudget(lua_State* L, int64_t units);

// Replaces the library functions above with metered, depth-counted ones. OpenSandbox calls it.
void InstallScriptLimits(lua_State* L);

}  // namespace Vorn::Scripts
