// The non-template half of the binding layer: references, calls, loading and the standard libraries.
#include "Engine/Scripting/Sol.h"

#include <cxxabi.h>

#include <cstdio>

namespace sol {

std::string_view type_name(type t) {
    switch (t) {
        case type::none: return "none";
        case type::lua_nil: return "nil";
        case type::boolean: return "boolean";
        case type::lightuserdata: return "light userdata";
        case type::number: return "number";
        case type::string: return "string";
        case type::table: return "table";
        case type::function: return "function";
        case type::userdata: return "userdata";
        case type::thread: return "thread";
    }
    // The switch has no default, so a value outside the named cases ends up here. type_of casts
    // whatever lua_type returns, and LuaJIT's cdata is one such type.
    return "unknown";
}

std::string to_text(lua_State* L, int index) {
    index = detail::abs_index(L, index);
    switch (lua_type(L, index)) {
        case LUA_TSTRING:
        case LUA_TNUMBER: return stack::text_of(L, index);
        case LUA_TNIL:
        case LUA_TNONE: return "nil";
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
        default: {
            // Values without text of their own show their kind and address, such as "table:
            // 0x...", which tells two tables apart. No metamethod runs here.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s: %p", lua_typename(L, lua_type(L, index)), lua_topointer(L, index));
            return buf;
        }
    }
}

namespace detail {

// Runs as the message handler of lua_pcall, before the failed frames are unwound, so the traceback
// can still list them. Level 1 leaves the handler itself out. Returning 1 hands back the top of
// the stack: the new text, or the untouched error value when nothing was pushed.
int traceback_handler(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        const char* msg = lua_tostring(L, 1);
        luaL_traceback(L, L, msg, 1);
    }
    // Other error values pass unchanged.
    return 1;
}

void report_exception(const char* message) {
    std::fprintf(stderr, "[sol2] An exception occurred: %s\n", message);
    std::fflush(stderr);
}

// The C++ runtime names a type only for exceptions thrown by C++ code. A Lua error that unwinds as
// a foreign exception can also stop at catch (...), and gives null here.
bool known_cxx_exception() { return abi::__cxa_current_exception_type() != nullptr; }

bool push_current_exception(lua_State* L) {
    // Must come before the rethrow: the last catch below would otherwise swallow a Lua error and
    // replace its message.
    if (!known_cxx_exception()) return false;
    try {
        throw;
    } catch (const argument_error& e) {
        // Level 1 is the function that called the bound callable, so the message starts with that
        // script position. A wrong argument is a script error and is not printed on standard
        // error, unlike the two cases below.
        luaL_where(L, 1);
        lua_pushlstring(L, e.message.data(), e.message.size());
        lua_concat(L, 2);
    } catch (const std::exception& e) {
        report_exception(e.what());
        lua_pushstring(L, e.what());
    } catch (...) {
        report_exception("unknown C++ exception");
        lua_pushstring(L, "unknown C++ exception");
    }
    return true;
}

namespace {

// False only for a table without a metatable, where the access can go straight to the table. A
// value that is no table counts as true, so the error of indexing it is raised inside lua_pcall.
bool may_run_metamethod(lua_State* L, int index) {
    if (!lua_istable(L, index)) return true;
    if (!lua_getmetatable(L, index)) return false;
    lua_pop(L, 1);
    return true;
}

// Runs under lua_pcall with the table in slot 1 and the key in slot 2; lua_gettable replaces the
// key with the value.
int get_body(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

int set_body(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

[[noreturn]] void throw_top(lua_State* L) {
    // The text is copied before the pop, because Lua may collect the error value once it has left
    // the stack.
    std::string message = to_text(L, -1);
    lua_pop(L, 1);
    throw error(message);
}

}  // namespace

void get_field(lua_State* L, bool raw) {
    if (raw || !may_run_metamethod(L, -2)) {
        // Only raw access can fail this test, since the other way into this branch already
        // requires a table. Both operands are popped before the throw, to leave the stack
        // balanced.
        if (!lua_istable(L, -2)) {
            lua_pop(L, 2);
            throw error("not a table");
        }
        if (raw) lua_rawget(L, -2);
        else lua_gettable(L, -2);
        lua_remove(L, -2);
        return;
    }
    lua_pushcfunction(L, &get_body);
    // Moves the function below its arguments: table, key, function becomes function, table, key.
    // lua_pcall removes all three and leaves one value, the result or the error.
    lua_insert(L, -3);
    if (lua_pcall(L, 2, 1, 0) != 0) throw_top(L);
}

void set_field(lua_State* L, bool raw) {
    if (raw || !may_run_metamethod(L, -3)) {
        if (!lua_istable(L, -3)) {
            lua_pop(L, 3);
            throw error("not a table");
        }
        if (raw) lua_rawset(L, -3);
        else lua_settable(L, -3);
        // The store took the key and the value, so only the table is left to remove.
        lua_pop(L, 1);
        return;
    }
    lua_pushcfunction(L, &set_body);
    lua_insert(L, -4);
    if (lua_pcall(L, 3, 0, 0) != 0) throw_top(L);
}

}  // namespace detail

// --- reference ---------------------------------------------------------------------------------

reference::reference(lua_State* L, int index) : L_(L) {
    // luaL_ref pops what it stores, so it gets a copy. A nil value takes no slot and gives
    // LUA_REFNIL.
    lua_pushvalue(L, index);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Each copy takes a registry slot of its own, so every destructor can release its slot without
// affecting other references. The two marker values own no slot and are simply copied.
reference::reference(const reference& other) : L_(other.L_) {
    if (other.ref_ == LUA_NOREF || other.ref_ == LUA_REFNIL || L_ == nullptr) {
        ref_ = other.ref_;
        return;
    }
    other.push(L_);
    ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
}

reference::reference(reference&& other) noexcept : L_(other.L_), ref_(other.ref_) {
    other.L_ = nullptr;
    other.ref_ = LUA_NOREF;
}

reference& reference::operator=(const reference& other) {
    if (this != &other) {
        // The move assignment releases the slot held so far, and the new one is already taken by
        // then.
        reference copy(other);
        *this = std::move(copy);
    }
    return *this;
}

reference& reference::operator=(reference&& other) noexcept {
    if (this != &other) {
        // Without this release the old value would stay in the registry, and so stay alive, until
        // the state closes.
        if (L_ && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
        L_ = other.L_;
        ref_ = other.ref_;
        other.L_ = nullptr;
        other.ref_ = LUA_NOREF;
    }
    return *this;
}

reference::~reference() {
    if (L_ && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
}

// L may be a coroutine of the same state, since they share one registry. The slot number means
// nothing in a separate state. A null L pushes nothing and returns 0.
int reference::push(lua_State* L) const noexcept {
    if (L == nullptr) return 0;
    if (ref_ == LUA_NOREF || ref_ == LUA_REFNIL || L_ == nullptr) lua_pushnil(L);
    else lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return 1;
}

type reference::get_type() const {
    if (L_ == nullptr || ref_ == LUA_NOREF) return type::none;
    if (ref_ == LUA_REFNIL) return type::lua_nil;
    push();
    type t = type_of(L_, -1);
    lua_pop(L_, 1);
    return t;
}

// An empty reference is pushed as nil, so it equals a reference to nil. No __eq metamethod is
// called.
bool reference::operator==(const reference& other) const {
    lua_State* L = L_ ? L_ : other.L_;
    if (L == nullptr) return true;
    push(L);
    other.push(L);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

// --- conversions -------------------------------------------------------------------------------

namespace stack {

void throw_conversion(lua_State* L, int index, const char* expected) {
    throw error(std::string(expected) + " (got " + std::string(type_name(type_of(L, index))) + ")");
}

std::string text_of(lua_State* L, int i) {
    int t = lua_type(L, i);
    std::size_t n = 0;
    if (t == LUA_TSTRING) {
        const char* s = lua_tolstring(L, i, &n);
        // Built with the length, so zero bytes inside the string survive.
        return std::string(s, n);
    }
    if (t != LUA_TNUMBER) throw_conversion(L, i, "not a string");
    lua_pushvalue(L, i);  // convert a copy, so the value keeps its type
    const char* s = lua_tolstring(L, -1, &n);
    std::string text(s, n);
    lua_pop(L, 1);
    return text;
}

}  // namespace stack

// --- table -------------------------------------------------------------------------------------

std::size_t table::size() const {
    if (L_ == nullptr) return 0;
    push();
    std::size_t n = 0;
    // Pushes nothing when there is no such field, so the table is on top in the else branch too.
    if (luaL_getmetafield(L_, -1, "__len")) {
        lua_pushvalue(L_, -2);
        if (lua_pcall(L_, 1, 1, 0) != 0) {
            std::string message = to_text(L_, -1);
            // Removes the error value and the table pushed at the start.
            lua_pop(L_, 2);
            throw error(message);
        }
        // A result that is negative, zero or no number counts as 0, and a fraction is cut off: 3.7
        // gives 3.
        n = lua_type(L_, -1) == LUA_TNUMBER && lua_tonumber(L_, -1) > 0 ? static_cast<std::size_t>(lua_tonumber(L_, -1)) : 0;
        lua_pop(L_, 1);
    } else {
        n = lua_objlen(L_, -1);
    }
    lua_pop(L_, 1);
    return n;
}

// Each step pushes the table and the previous key afresh and leaves nothing on the stack between
// steps. The iterator keeps only a pointer to the table object, which must outlive it.
void table::iterator::advance() {
    lua_State* L = t_->lua_state();
    t_->push();
    // A fresh pair has no state, and a nil key makes lua_next start from the first entry.
    if (kv_.first.lua_state() == nullptr) lua_pushnil(L);
    else kv_.first.push(L);
    if (lua_next(L, -2) == 0) {
        // At the end lua_next has consumed the key and pushed nothing, so only the table remains.
        lua_pop(L, 1);
        done_ = true;
        kv_ = {};
        return;
    }
    kv_.first = object(L, -2);
    kv_.second = object(L, -1);
    lua_pop(L, 3);
    done_ = false;
}

// --- calls -------------------------------------------------------------------------------------

std::string protected_function_result::error_text() const {
    if (valid()) return {};
    // A null state marks the result of calling an empty function reference, which has no error
    // value to read.
    if (L_ == nullptr) return "attempt to call an empty function reference";
    if (values_.empty()) return {};
    values_[0].push();
    std::string text = to_text(L_, -1);
    lua_pop(L_, 1);
    return text;
}

protected_function_result protected_function::finish(int base, int handler, int nargs) const {
    int status = lua_pcall(L_, nargs, LUA_MULTRET, handler);
    // Results start where the function stood. With base 2 and a handler in slot 3, the function
    // was in slot 4, so first is 2 + 1 + 1 = 4; a top of 5 then means two results. After a failure
    // the single error value is in that slot.
    int first = base + (handler ? 1 : 0) + 1;
    int top = lua_gettop(L_);
    std::vector<object> values;
    values.reserve(static_cast<std::size_t>(std::max(0, top - first + 1)));
    // Each value gets a registry reference, so it outlives the lua_settop below, which also drops
    // the handler.
    for (int i = first; i <= top; ++i) values.emplace_back(L_, i);
    lua_settop(L_, base);
    return protected_function_result(L_, static_cast<call_status>(status), std::move(values));
}

std::string load_result::to_text_of_value() const {
    value_.push();
    std::string s = to_text(L_, -1);
    lua_pop(L_, 1);
    return s;
}

// --- state -------------------------------------------------------------------------------------

table state_view::globals() const {
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    table t(L_, -1);
    lua_pop(L_, 1);
    return t;
}

// This is the same table in which references keep their numbered slots, so writing integer keys
// through it can overwrite them.
table state_view::registry() const {
    lua_pushvalue(L_, LUA_REGISTRYINDEX);
    table t(L_, -1);
    lua_pop(L_, 1);
    return t;
}

void state_view::open_library(lib which) {
    lua_CFunction open = nullptr;
    const char* name = "";
    switch (which) {
        case lib::base: open = luaopen_base, name = ""; break;
        case lib::package: open = luaopen_package, name = LUA_LOADLIBNAME; break;
        case lib::coroutine: return;  // part of the base library in LuaJIT
        case lib::string: open = luaopen_string, name = LUA_STRLIBNAME; break;
        case lib::os: open = luaopen_os, name = LUA_OSLIBNAME; break;
        case lib::math: open = luaopen_math, name = LUA_MATHLIBNAME; break;
        case lib::table: open = luaopen_table, name = LUA_TABLIBNAME; break;
        case lib::debug: open = luaopen_debug, name = LUA_DBLIBNAME; break;
        case lib::bit32: open = luaopen_bit, name = LUA_BITLIBNAME; break;
        case lib::io: open = luaopen_io, name = LUA_IOLIBNAME; break;
        case lib::ffi: open = luaopen_ffi, name = LUA_FFILIBNAME; break;
        case lib::jit: open = luaopen_jit, name = LUA_JITLIBNAME; break;
    }
    lua_pushcfunction(L_, open);
    lua_pushstring(L_, name);
    // This call is not protected: an error while opening goes to the panic function unless a
    // protected call is already running.
    lua_call(L_, 1, 0);
}

load_result state_view::load(std::string_view code, const std::string& chunkname, load_mode mode) const {
    const char* m = mode == load_mode::text ? "t" : mode == load_mode::binary ? "b" : "bt";
    // A chunk of a kind the mode excludes fails to load with a message. Success or failure,
    // exactly one value is left on the stack, the function or the message, and value takes it.
    int status = luaL_loadbufferx(L_, code.data(), code.size(), chunkname.c_str(), m);
    object value(L_, -1);
    lua_pop(L_, 1);
    return load_result(L_, static_cast<call_status>(status), std::move(value));
}

protected_function_result state_view::safe_script(std::string_view code, const std::string& chunkname,
                                                  load_mode mode) const {
    // A chunk that failed to load is not run; calling its load_result gives a failed result with
    // the load status and message.
    return load(code, chunkname, mode)();
}

protected_function_result state_view::script(std::string_view code, const std::string& chunkname,
                                             load_mode mode) const {
    protected_function_result r = safe_script(code, chunkname, mode);
    if (!r.valid()) throw error(r.error_text());
    return r;
}

namespace {
int panic(lua_State* L) {
    // lua_tostring gives null for an error value that is neither a string nor a number, such as a
    // table.
    std::fprintf(stderr, "[sol2] An unprotected Lua error: %s\n", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    std::fflush(stderr);
    return 0;  // Lua aborts the process after this
}
}  // namespace

state::state() : state_view(luaL_newstate()) {
    if (L_ == nullptr) throw error("cannot create a Lua state (out of memory)");
    lua_atpanic(L_, &panic);
}

state::~state() {
    // Null after a move. Closing the state also runs the __gc of bound callables, so whatever
    // their destructors use must still exist.
    if (L_) lua_close(L_);
}

}  // namespace sol
