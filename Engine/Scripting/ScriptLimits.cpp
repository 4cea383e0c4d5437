// Memory cap, C-call depth and metered library loops of sandboxed states.
//
// The pattern functions are our own: LuaJIT's matcher runs in C where neither the count
// hook nor anything else can stop it, so a backtracking pattern could hold the process for
// ever. These follow the Lua 5.1 pattern rules LuaJIT implements and charge every matcher
// step against the instruction budget.
#include "Engine/Platform/Ascii.h"
#include "Engine/Scripting/ScriptLimits.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "Engine/Scripting/Sandbox.h"

namespace Vorn::Scripts {

namespace {

// Holds sandboxed Lua states to a memory cap, a limit on nested C calls and an instruction budget
// inside library functions that the count hook cannot interrupt. LimitMemory puts a counting
// allocator in front of a state's own, and a refused allocation leaves a mark that
// TakeMemoryRefusal reads and clears. InstallScriptLimits replaces the string pattern functions
// with the matcher below and wraps other library functions so that they pay before they run.
// Matcher and wrappers both pay through ChargeBudget, which draws on the shared budget counter and
// raises a Lua error when it runs out. Call depth is counted per thread, across all states running
// on it.
std::atomic<size_t> g_memoryLimit{kDefaultScriptMemoryLimit};
// Refusals not yet taken, over all states: every guard asks, and almost always there is none.
std::atomic<int> g_refusalsPending{0};

// ---- memory cap -------------------------------------------------------------------------

struct MemoryCap {
    lua_Alloc original = nullptr;
    void* originalData = nullptr;
    // Bytes held by the state as far as the cap knows: the amount measured at installation plus
    // every later change.
    size_t used = 0;
    size_t limit = 0;
    // Stays set after the first refusal until TakeMemoryRefusal clears it, so a script that
    // catches the memory error cannot hide it from the host.
    bool refused = false;
};

void* CappedAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* cap = static_cast<MemoryCap*>(data);
    if (block == nullptr) oldSize = 0;  // oldSize then names the kind of object, not a size
    // Only growth is checked, so frees and shrinking always go through. With limit 100 and used
    // 90, growing by 10 passes and by 11 is refused. A later, lower limit can fall below used, and
    // the inner min then makes the room 0 instead of wrapping around.
    if (newSize > oldSize && newSize - oldSize > cap->limit - std::min(cap->used, cap->limit)) {
        // Counted once per mark, not per refused call, because TakeMemoryRefusal subtracts just
        // one when it clears the mark.
        if (!cap->refused) g_refusalsPending.fetch_add(1, std::memory_order_relaxed);
        cap->refused = true;
        return nullptr;  // LuaJIT raises "not enough memory" in the script
    }
    void* result = cap->original(cap->originalData, block, oldSize, newSize);
    // A failed call leaves the old block in place, so the count changes only on success or on a
    // free, which returns null too. With 100 in use, growing a block from 30 to 50 gives 120. The
    // min keeps the subtraction from wrapping.
    if (result != nullptr || newSize == 0) cap->used = cap->used - std::min(cap->used, oldSize) + newSize;
    return result;
}

MemoryCap* CapOf(lua_State* L) {
    void* data = nullptr;
    // The allocator's address tells whether the state is capped. Without this check the data
    // pointer of a foreign allocator would be read as a MemoryCap.
    return lua_getallocf(L, &data) == &CappedAlloc ? static_cast<MemoryCap*>(data) : nullptr;
}

// Runs when the state closes: later frees (the cap's own block among them) go straight to
// the original allocator, which made every block.
int ReleaseCap(lua_State* L) {
    auto* cap = static_cast<MemoryCap*>(lua_touserdata(L, 1));
    // Does nothing if the setup stopped before the original allocator was recorded, or if this cap
    // is not the one installed.
    if (cap && cap->original && CapOf(L) == cap) lua_setallocf(L, cap->original, cap->originalData);
    return 0;
}

// ---- C-call depth -----------------------------------------------------------------------

int& CallDepth() {
    // The C stack belongs to the thread, so states and coroutines that call into each other on one
    // thread share a single count.
    thread_local int depth = 0;
    return depth;
}

// Lua errors unwind through C++ frames on this platform, so the destructor always runs.
struct DepthGuard {
    explicit DepthGuard(lua_State* L) {
        if (++CallDepth() > kMaxCCalls) {
            // An error raised in a constructor means the destructor will not run, so the count has
            // to be taken back by hand first.
            --CallDepth();
            luaL_error(L, "%s", kCCallMessage);
        }
    }
    ~DepthGuard() { --CallDepth(); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// The original function (upvalue 1) called with every argument under a depth guard, after
// the charge of upvalue 2's kind.
enum Charge { kNoCharge, kChargeRep, kChargeConcat, kChargeSort };

// Estimates the work from the arguments before the call. Arguments of the wrong type cost nothing,
// so the original function gets to raise its own error for them.
int64_t ChargeFor(lua_State* L, int kind) {
    switch (kind) {
        case kChargeRep: {  // about one instruction per 16 bytes written
            size_t len = 0, sepLen = 0;
            if (!lua_isstring(L, 1)) return 0;
            lua_tolstring(L, 1, &len);
            if (lua_isstring(L, 3)) lua_tolstring(L, 3, &sepLen);
            const double n = lua_tonumber(L, 2);
            // Written as a negation so that NaN is caught along with zero and negative counts.
            if (!(n > 0)) return 0;
            // The product is computed and capped as a double, because converting one beyond the
            // int64 range is undefined. Repeating a 2-byte string 800 times costs 2 * 800 / 16 =
            // 100.
            return static_cast<int64_t>(std::min(double(INT64_MAX / 2), (double(len) + double(sepLen)) * n / 16));
        }
        case kChargeConcat:
        case kChargeSort: {
            if (!lua_istable(L, 1)) return 0;
            const double n = static_cast<double>(lua_objlen(L, 1));
            // Joining 400 elements costs 100.
            if (kind == kChargeConcat) return static_cast<int64_t>(n / 4);
            // Follows the n log n comparisons of a sort: 1024 elements cost 1024 * 10 / 8 = 1280.
            // The test on n keeps log2 away from zero.
            return n > 1 ? static_cast<int64_t>(n * std::log2(n) / 8) : 0;
        }
        default: return 0;
    }
}

int Wrapped(lua_State* L) {
    // Paying comes first, so a call the budget cannot cover never starts. The arguments must still
    // be at their original positions here, since ChargeFor reads them by index.
    ChargeBudget(L, ChargeFor(L, static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)))));
    DepthGuard guard(L);
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    // The call consumed the function and its arguments, so everything left on the stack is a
    // result.
    return lua_gettop(L);
}

// ---- patterns ---------------------------------------------------------------------------

constexpr int kMaxCaptures = 32;
// The two markers are negative so that they can never equal the length of a real capture.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
// Bounds the recursion of Match, and with it the use of the C stack, for patterns with many
// captures or quantifiers.
constexpr int kMaxMatchDepth = 200;
// A pattern with none of these bytes is searched for as plain text by find. The closing brackets
// are not in the list, so find with ")" looks for that byte instead of raising a pattern error.
constexpr const char* kSpecials = "^$*+?.([%-";

// Without this, bytes from 128 up could be negative as char, and comparisons in ranges and classes
// would go wrong.
unsigned char U(char c) { return static_cast<unsigned char>(c); }

// One matcher serves one library call and is reused for each start position. Callers reset level
// and depth before each attempt but leave steps and loose alone, so all attempts count together.
// The pointers lead into Lua strings, which must stay reachable as arguments or upvalues
// meanwhile.
struct Matcher {
    lua_State* L;
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    int level = 0;
    int depth = 0;
    int64_t steps = 0;
    int64_t loose = kLoosePatternSteps;  // what the call may take when no budget is open
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kMaxCaptures];

    Matcher(lua_State* l, const char* s, size_t ls, const char* p, size_t lp)
        : L(l), srcInit(s), srcEnd(s + ls), patEnd(p + lp) {}

    // Steps are charged in batches of 1024 to keep the common path cheap. Whoever drives the
    // matcher must therefore call Flush at the end, or the last partial batch goes unpaid.
    void Step() {
        if (++steps >= 1024) Flush();
    }
    void Flush() {
        const int64_t n = steps;
        // Cleared before charging, because the charge may raise an error and not return.
        steps = 0;
        if (n == 0) return;
        if (BudgetActive()) {
            ChargeBudget(L, n);
        } else if ((loose -= n) < 1) {
            luaL_error(L, "%s", kBudgetMessage);
        }
    }

    // Returns the position just past the single-character item at p, where a quantifier may stand.
    // For "%a+" that is the '+'.
    const char* ClassEnd(const char* p) {
        switch (*p++) {
            case '%':
                if (p >= patEnd) luaL_error(L, "malformed pattern (ends with '%%')");
                return p + 1;
            case '[':
                if (*p == '^') ++p;
                // The body runs before the first test for ']', so a bracket that comes first is an
                // ordinary member: "[]]" matches a ']'. An escaped "%]" is skipped whole and does
                // not close the set either.
                do {
                    if (p >= patEnd) luaL_error(L, "malformed pattern (missing ']')");
                    if (*(p++) == '%' && p < patEnd) ++p;
                } while (*p != ']');
                return p + 1;
            default: return p;
        }
    }

    // Matches byte c against the letter after a '%'. A letter that names no class, or a
    // punctuation mark, stands for itself and returns early, so the inversion at the end applies
    // only to real classes: %D accepts 'x' because the digit test fails and is turned round.
    static bool MatchClass(int c, int cl) {
        bool res;
        // LuaJIT's classes are ASCII's, whatever the locale.
        using namespace Vorn::Util;
        const auto u = static_cast<unsigned char>(c);
        switch (AsciiLower(static_cast<char>(cl))) {
            case 'a': res = IsAsciiAlpha(u); break;
            case 'c': res = IsAsciiCntrl(u); break;
            case 'd': res = IsAsciiDigit(u); break;
            case 'g': res = IsAsciiGraph(u); break;
            case 'l': res = IsAsciiLower(u); break;
            case 'p': res = IsAsciiPunct(u); break;
            case 's': res = IsAsciiSpace(u); break;
            case 'u': res = IsAsciiUpper(u); break;
            case 'w': res = IsAsciiAlnum(u); break;
            case 'x': res = IsAsciiXDigit(u); break;
            case 'z': res = c == 0; break;
            default: return cl == c;
        }
        return Vorn::Util::IsAsciiUpper(static_cast<unsigned char>(cl)) ? !res : res;
    }

    // p at '[', ec at the closing ']'.
    static bool MatchBracket(int c, const char* p, const char* ec) {
        bool sig = true;
        if (*(p + 1) == '^') {
            sig = false;
            ++p;
        }
        while (++p < ec) {
            if (*p == '%') {
                ++p;
                if (MatchClass(c, U(*p))) return sig;
            } else if (*(p + 1) == '-' && p + 2 < ec) {
                // For "[a-c]" p moves from 'a' to 'c', which leaves the two bounds at p - 2 and p.
                // In "[a-]" the '-' is the last member, the range condition fails, and it is taken
                // literally.
                p += 2;
                if (U(*(p - 2)) <= c && c <= U(*p)) return sig;
            } else if (U(*p) == c) {
                return sig;
            }
        }
        return !sig;
    }

    bool SingleMatch(const char* s, const char* p, const char* ep) const {
        // The end of the subject matches nothing, not even '.', which also keeps the loops in
        // MaxExpand and MinExpand within the string.
        if (s >= srcEnd) return false;
        const int c = U(*s);
        switch (*p) {
            case '.': return true;
            case '%': return MatchClass(c, U(*(p + 1)));
            case '[': return MatchBracket(c, p, ep - 1);
            default: return U(*p) == c;
        }
    }

    const char* Balance(const char* s, const char* p) {
        if (p + 1 >= patEnd) luaL_error(L, "missing arguments to '%%b'");
        if (s >= srcEnd || *s != *p) return nullptr;
        const char b = *p, e = *(p + 1);
        int open = 1;
        while (++s < srcEnd) {
            Step();
            // The closing byte is tested before the opening one, so when both are the same, as in
            // "%b''", the second one closes the pair instead of nesting deeper.
            if (*s == e) {
                if (--open == 0) return s + 1;
            } else if (*s == b) {
                ++open;
            }
        }
        return nullptr;
    }

    // Takes as many repeats as it can, then gives them back one at a time until the rest of the
    // pattern fits. For "a*ab" on "aab" it first takes 2, fails on "ab", and succeeds with 1. Zero
    // repeats are tried last; for '+' the caller has already consumed the required one.
    const char* MaxExpand(const char* s, const char* p, const char* ep) {
        ptrdiff_t i = 0;
        while (SingleMatch(s + i, p, ep)) {
            ++i;
            Step();
        }
        while (i >= 0) {
            if (const char* res = Match(s + i, ep + 1)) return res;
            --i;
        }
        return nullptr;
    }

    // Tries the rest of the pattern first and takes one more repeat only when that fails. Each
    // round is paid for by the steps that Match counts.
    const char* MinExpand(const char* s, const char* p, const char* ep) {
        for (;;) {
            if (const char* res = Match(s, ep + 1)) return res;
            if (!SingleMatch(s, p, ep)) return nullptr;
            ++s;
        }
    }

    // The rest of the pattern is matched inside this call, so on failure the capture can be
    // dropped and backtracking finds the list as it was before.
    const char* StartCapture(const char* s, const char* p, ptrdiff_t what) {
        if (level >= kMaxCaptures) luaL_error(L, "too many captures");
        capture[level].init = s;
        capture[level].len = what;
        ++level;
        const char* res = Match(s, p);
        if (!res) --level;
        return res;
    }

    // Closes the innermost capture still open: in "((a)b)" the first ')' ends capture 2 and the
    // second ends capture 1. If the rest of the pattern fails, the capture is opened again for
    // another try.
    const char* EndCapture(const char* s, const char* p) {
        int l = level - 1;
        while (l >= 0 && capture[l].len != kCapUnfinished) --l;
        if (l < 0) luaL_error(L, "invalid pattern capture");
        capture[l].len = s - capture[l].init;
        const char* res = Match(s, p);
        if (!res) capture[l].len = kCapUnfinished;
        return res;
    }

    const char* MatchCapture(const char* s, int digit) {
        const int l = digit - '1';
        if (l < 0 || l >= level || capture[l].len == kCapUnfinished) luaL_error(L, "invalid capture index");
        // A position capture has a negative length, which becomes a huge number here. The length
        // comparison then fails, so a reference to such a capture simply does not match.
        const auto len = static_cast<size_t>(capture[l].len);
        if (static_cast<size_t>(srcEnd - s) >= len && std::memcmp(capture[l].init, s, len) == 0) return s + len;
        return nullptr;
    }

    // Match returns from many places, so the depth is given back by a destructor. Going too deep
    // raises an error that abandons the whole library call, and the matcher is not used after
    // that.
    struct Nest {
        Matcher& m;
        explicit Nest(Matcher& matcher) : m(matcher) {
            if (++m.depth > kMaxMatchDepth) luaL_error(m.L, "pattern too complex");
        }
        ~Nest() { --m.depth; }
    };

    // Returns the end of the match, or null. Plain items are handled by looping, so a long literal
    // pattern costs steps but no depth; captures, '?' and the repeating quantifiers recurse.
    const char* Match(const char* s, const char* p) {
        Nest nest(*this);
        for (;;) {
            Step();
            if (p == patEnd) return s;
            bool plain = false;
            switch (*p) {
                case '(':
                    if (*(p + 1) == ')') return StartCapture(s, p + 2, kCapPosition);
                    return StartCapture(s, p + 1, kCapUnfinished);
                case ')': return EndCapture(s, p + 1);
                case '%':
                    if (*(p + 1) == 'b') {
                        s = Balance(s, p + 2);
                        if (!s) return nullptr;
                        // Skips the '%', the 'b' and both delimiters.
                        p += 4;
                        continue;
                    }
                    if (*(p + 1) == 'f') {
                        p += 2;
                        if (*p != '[') luaL_error(L, "missing '[' after '%%f' in pattern");
                        const char* ep = ClassEnd(p);
                        // Both ends of the subject count as a zero byte, so a frontier can match
                        // there. In " ab", "%f[%w]" matches before the 'a', where a space is
                        // followed by a word character.
                        const char previous = s == srcInit ? '\0' : *(s - 1);
                        const char current = s < srcEnd ? *s : '\0';
                        if (!MatchBracket(U(previous), p, ep - 1) && MatchBracket(U(current), p, ep - 1)) {
                            p = ep;
                            continue;
                        }
                        return nullptr;
                    }
                    if (Vorn::Util::IsAsciiDigit(U(*(p + 1)))) {
                        s = MatchCapture(s, U(*(p + 1)));
                        if (!s) return nullptr;
                        p += 2;
                        continue;
                    }
                    plain = true;
                    break;
                case '$':
                    // A '$' is an anchor only as the last byte of the pattern; anywhere else it is
                    // an ordinary character.
                    if (p + 1 == patEnd) return s == srcEnd ? s : nullptr;
                    plain = true;
                    break;
                default: plain = true; break;
            }
            if (!plain) return nullptr;
            const char* ep = ClassEnd(p);
            const bool m = SingleMatch(s, p, ep);
            switch (ep < patEnd ? *ep : '\0') {
                case '?':
                    if (m) {
                        // The match with the item present is tried first. If that fails, the loop
                        // goes on behind the '?' from the same s, as if the item were absent.
                        if (const char* res = Match(s + 1, ep + 1)) return res;
                    }
                    p = ep + 1;
                    continue;
                case '*': return MaxExpand(s, p, ep);
                case '+': return m ? MaxExpand(s + 1, p, ep) : nullptr;
                case '-': return MinExpand(s, p, ep);
                default:
                    if (!m) return nullptr;
                    ++s;
                    p = ep;
                    continue;
            }
        }
    }

    void PushCapture(int i, const char* s, const char* e) {
        if (i >= level) {
            // With no captures in the pattern, capture 0 stands for the whole match, which is why
            // "%1" also works in a gsub replacement without any captures.
            if (i == 0)
                lua_pushlstring(L, s, static_cast<size_t>(e - s));
            else
                luaL_error(L, "invalid capture index");
            return;
        }
        const ptrdiff_t l = capture[i].len;
        if (l == kCapUnfinished) luaL_error(L, "unfinished capture");
        if (l == kCapPosition)
            lua_pushinteger(L, capture[i].init - srcInit + 1);
        else
            lua_pushlstring(L, capture[i].init, static_cast<size_t>(l));
    }

    int PushCaptures(const char* s, const char* e) {
        // find passes null because it has already pushed the positions and wants no whole match
        // added to them.
        const int n = (level == 0 && s) ? 1 : level;
        // Lua guarantees a C function only 20 free stack slots, and a pattern may have 32
        // captures.
        luaL_checkstack(L, n, "too many captures");
        for (int i = 0; i < n; ++i) PushCapture(i, s, e);
        return n;
    }
};

ptrdiff_t RelativePosition(lua_Integer pos, size_t len) {
    // Negative positions count from the end: with length 5, -1 becomes 5, and -7 falls before the
    // start and becomes 0.
    if (pos < 0) pos += static_cast<lua_Integer>(len) + 1;
    return pos >= 0 ? static_cast<ptrdiff_t>(pos) : 0;
}

int FindOrMatch(lua_State* L, bool find) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    // From here init is an offset from zero. It is clamped to the subject, and a start past the
    // end becomes the end itself, where an empty pattern still matches.
    ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > ls)
        init = static_cast<ptrdiff_t>(ls);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* found = nullptr;
        if (lp == 0) {
            found = s + init;
        } else if (lp <= ls - static_cast<size_t>(init)) {
            found = static_cast<const char*>(memmem(s + init, ls - static_cast<size_t>(init), p, lp));
        }
        // Costs about one unit per 16 bytes searched, from init to the hit or to the end, so 3200
        // bytes cost 200.
        ChargeBudget(L, static_cast<int64_t>((found ? found - s : ptrdiff_t(ls)) - init) / 16);
        if (!found) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushinteger(L, found - s + 1);
        lua_pushinteger(L, static_cast<lua_Integer>(found - s + lp));
        return 2;
    }
    const bool anchor = *p == '^';
    // Match does not know '^', so it is removed here and handled by trying one start only. The
    // length has to shrink with the pointer, or patEnd would lie one byte too far.
    if (anchor) {
        ++p;
        --lp;
    }
    Matcher ms(L, s, ls, p, lp);
    const char* s1 = s + init;
    do {
        ms.level = 0;
        ms.depth = 0;
        if (const char* e = ms.Match(s1, p)) {
            ms.Flush();
            if (find) {
                lua_pushinteger(L, s1 - s + 1);
                // The end is exclusive and counted from zero, which equals the inclusive position
                // counted from one: "bc" in "abc" gives 2 and 3.
                lua_pushinteger(L, e - s);
                return ms.PushCaptures(nullptr, nullptr) + 2;
            }
            return ms.PushCaptures(s1, e);
        }
    } while (s1++ < ms.srcEnd && !anchor);
    ms.Flush();
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int MatchFn(lua_State* L) { return FindOrMatch(L, false); }

int GmatchStep(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
    Matcher ms(L, s, ls, p, lp);
    // The end of the subject is tried as well, so an empty match there is found. A '^' is not
    // stripped in this function and so matches itself.
    for (const char* src = s + lua_tointeger(L, lua_upvalueindex(3)); src <= ms.srcEnd; ++src) {
        ms.level = 0;
        ms.depth = 0;
        if (const char* e = ms.Match(src, p)) {
            ms.Flush();
            lua_Integer next = e - s;
            if (e == src) ++next;  // an empty match moves on by one
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return ms.PushCaptures(src, e);
        }
    }
    ms.Flush();
    // Returning no values gives the for loop a nil, which ends it.
    return 0;
}

int Gmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Extra arguments are dropped so that the subject, the pattern and the offset become upvalues
    // 1 to 3 in that order. The checks above have already turned numbers into strings in place.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchStep, 3);
    return 1;
}

void AddValue(Matcher& ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms.L;
    switch (lua_type(L, 3)) {
        case LUA_TNUMBER:
        case LUA_TSTRING: {
            size_t l = 0;
            const char* repl = lua_tolstring(L, 3, &l);
            for (size_t i = 0; i < l; ++i) {
                if (repl[i] != '%') {
                    luaL_addchar(b, repl[i]);
                    continue;
                }
                ++i;  // a '%' at the very end adds the string's terminating zero, as Lua 5.1 does
                if (!Vorn::Util::IsAsciiDigit(U(repl[i]))) {
                    luaL_addchar(b, repl[i]);
                } else if (repl[i] == '0') {
                    luaL_addlstring(b, s, static_cast<size_t>(e - s));
                } else {
                    // The capture goes on the stack, and luaL_addvalue takes it off again, as the
                    // buffer needs the stack level unchanged between its operations.
                    ms.PushCapture(repl[i] - '1', s, e);
                    luaL_addvalue(b);
                }
            }
            return;
        }
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            const int n = ms.PushCaptures(s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            ms.PushCapture(0, s, e);
            lua_gettable(L, 3);
            break;
        default: break;
    }
    // A function or table that yields nil or false leaves the matched text as it was.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int Gsub(lua_State* L) {
    DepthGuard guard(L);  // a replacement function or table can call back into the library
    size_t ls = 0, lp = 0;
    const char* src = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int type = lua_type(L, 3);
    // The default covers the largest possible number of matches, an empty one before each byte and
    // one at the end: 4 for "abc".
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
    luaL_argcheck(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchor = *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    Matcher ms(L, src, ls, p, lp);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    lua_Integer n = 0;
    while (n < most) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = ms.Match(src, p);
        if (e) {
            ++n;
            // The steps are paid before a replacement function can run and draw on the same
            // budget.
            ms.Flush();
            AddValue(ms, &b, src, e);
        }
        // After an empty match, or none, one byte is copied so that the loop advances. Replacing
        // "" by "-" in "abc" thus gives "-a-b-c-" and a count of 4.
        if (e && e > src)
            src = e;
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor) break;
    }
    ms.Flush();
    // Copies what was not examined, when the loop stopped at the maximum count or after the one
    // attempt of an anchored pattern.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// Replaces table[name] by a wrapper of the original (when there is one).
void WrapField(lua_State* L, int table, const char* name, int charge) {
    lua_getfield(L, table, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // The original is still on the stack and becomes upvalue 1, with the charge as upvalue 2. The
    // table index must be absolute or a pseudo-index, because these pushes would shift a relative
    // one.
    lua_pushinteger(L, charge);
    lua_pushcclosure(L, Wrapped, 2);
    lua_setfield(L, table, name);
}

void SetField(lua_State* L, int table, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, table, name);
}

}  // namespace

size_t ScriptMemoryLimit() { return g_memoryLimit.load(); }
// Only stores the value. A state that already has a cap keeps its own limit until LimitMemory is
// called on it.
void SetScriptMemoryLimit(size_t bytes) { g_memoryLimit.store(bytes); }

void LimitMemory(lua_State* L, size_t bytes) {
    if (MemoryCap* cap = CapOf(L)) {
        // A lower limit takes effect at once, even below what is in use; growth is then refused
        // until enough has been freed.
        cap->limit = bytes;
        return;
    }
    // The cap lives in a userdata held by the registry, so it lasts as long as the state;
    // its finalizer, run when the state closes, takes the cap away again.
    auto* cap = new (lua_newuserdata(L, sizeof(MemoryCap))) MemoryCap;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &ReleaseCap);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    luaL_ref(L, LUA_REGISTRYINDEX);
    cap->original = lua_getallocf(L, &cap->originalData);
    // Measured after the cap's own objects were created, so they are included. The first call
    // gives whole kilobytes and the second the remainder: 300 and 20 make 307220 bytes.
    cap->used = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    // A new cap never starts below current use, so installing it does not itself put the state
    // over its limit.
    cap->limit = std::max(bytes, cap->used);
    // Comes last, because from here on allocations go through the cap and all its fields must be
    // filled in.
    lua_setallocf(L, &CappedAlloc, cap);
}

size_t MemoryInUse(lua_State* L) {
    const MemoryCap* cap = CapOf(L);
    return cap ? cap->used : 0;
}

bool TakeMemoryRefusal(lua_State* L) {
    // A quick way out without looking at the state. A count above zero only says that some state
    // has a mark, so the state's own flag still has to be checked.
    if (g_refusalsPending.load(std::memory_order_relaxed) == 0) return false;
    MemoryCap* cap = CapOf(L);
    if (!cap || !cap->refused) return false;
    cap->refused = false;
    g_refusalsPending.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void ChargeBudget(lua_State* L, int64_t units) {
    if (units <= 0 || !BudgetActive()) return;
    int& counter = BudgetCounter();
    // Using up the budget exactly counts as running out: with 100 left, 99 passes and 100 raises.
    // Past this test units is smaller than an int, so the cast below cannot lose anything, and the
    // zeroed counter makes later charges fail as well.
    if (units >= counter) {
        counter = 0;
        luaL_error(L, "%s", kBudgetMessage);
    }
    counter -= static_cast<int>(units);
}

// Needs the libraries to be open already, since tables and fields that do not exist are skipped.
// Running it twice on a state would wrap the wrappers and charge each call twice.
void InstallScriptLimits(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "string");
    if (lua_istable(L, -1)) {
        const int t = lua_gettop(L);
        SetField(L, t, "find", &Find);
        SetField(L, t, "match", &MatchFn);
        SetField(L, t, "gmatch", &Gmatch);
        SetField(L, t, "gsub", &Gsub);
        WrapField(L, t, "rep", kChargeRep);
        WrapField(L, t, "format", kNoCharge);  // %s calls __tostring
    }
    lua_settop(L, top);
    lua_getfield(L, LUA_GLOBALSINDEX, "table");
    if (lua_istable(L, -1)) {
        const int t = lua_gettop(L);
        WrapField(L, t, "sort", kChargeSort);
        WrapField(L, t, "concat", kChargeConcat);
        WrapField(L, t, "foreach", kNoCharge);
        WrapField(L, t, "foreachi", kNoCharge);
    }
    lua_settop(L, top);
    WrapField(L, LUA_GLOBALSINDEX, "tostring", kNoCharge);  // __tostring, and print through it
    lua_settop(L, top);
}

}  // namespace Vorn::Scripts
