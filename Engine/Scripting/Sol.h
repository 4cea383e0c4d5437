#pragma once
// Our Lua binding layer over the LuaJIT C API, offering the part of sol2's interface that the engine
// and the games use, under the same names, so game code reads like ordinary sol2 code.
//
// Contents, in reading order:
//   sol::type, sol::call_status, sol::load_mode, sol::lib    enums with Lua's own values
//   sol::lua_nil / sol::nil, sol::this_state, sol::error     small tags and the error type
//   sol::new_table                                            pushed, a new empty table
//   sol::reference, sol::object                              registry references to one Lua value
//   sol::table (get/set/raw, get_or, size with __len, iteration, operator[] proxies)
//   sol::protected_function, sol::protected_function_result  calls that never throw Lua errors
//   sol::function                                             a call that throws sol::error instead
//   sol::variadic_args                                        the rest of a bound function's arguments
//   sol::state_view (borrows a lua_State), sol::state (owns one); set_function also takes
//                                                             a member function and an object pointer
//   sol::stack::push / check / get / pop                      the conversion rules, also for raw code
//   sol::script_pass_on_error, sol::script_throw_on_error     handlers for safe_script(code, handler)
//
// Conversion rules.
//   Arguments of bound C++ callables are strict: a number parameter takes only a Lua number, an
//   integral parameter only a number with a whole value in range, a string parameter only a Lua
//   string, a bool only a boolean, a table only a table. A wrong type raises the Lua error
//   "bad argument #N (expected E, got G); parameters (P1, P2, ...)" with the caller's position.
//   std::optional<T> parameters take nil, an absent argument or a value of another type as empty.
//   sol::object parameters take any value; an absent argument reads as nil.
//   sol::this_state takes no argument; sol::variadic_args takes all that are left.
//   object::as<T>, table::get<T> and result::get<T> are strict for numbers (a non-number throws
//   sol::error "not a numeric type", an integral T of a fractional value throws "not a numeric type
//   that fits exactly an integer") and lenient for strings (numbers turn into their text) and bools
//   (Lua truthiness). is<T> tells whether as<T> would succeed without conversion; get_or gives the
//   default for nil and for a value of another type.
//
// Errors. A C++ exception thrown by a bound callable prints "[sol2] An exception occurred: " + its
// text on standard error and becomes a Lua error with that text. Nothing unwinds through Lua frames:
// the exception is caught at the C boundary, the callable's objects are destroyed, and only then is
// the Lua error raised. Calls from C++ into Lua go through lua_pcall. Table access (get, set,
// size) that may run a metamethod runs protected too: a failing or runaway metamethod throws
// sol::error with its message, and raw access to a value that is no table throws "not a table".
//
// Lifetime. References (object, table, functions, results) hold registry slots of their state and
// must be destroyed before the state is closed. A state is used by one thread at a time.
//
// Protected calls. protected_function uses a message handler that appends a Lua stack traceback
// ("\nstack traceback:" ...) unless it is given another handler or none (sol::lua_nil).
// state_view::safe_script runs without a handler, so its error text is the bare Lua message.
// safe_script, script and load take text chunks only unless told sol::load_mode::any or binary.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace sol {

enum class type : int {
    none = LUA_TNONE,
    lua_nil = LUA_TNIL,
    nil = LUA_TNIL,
    boolean = LUA_TBOOLEAN,
    lightuserdata = LUA_TLIGHTUSERDATA,
    number = LUA_TNUMBER,
    string = LUA_TSTRING,
    table = LUA_TTABLE,
    function = LUA_TFUNCTION,
    userdata = LUA_TUSERDATA,
    thread = LUA_TTHREAD,
};

enum class call_status : int {
    ok = 0,
    yielded = LUA_YIELD,
    runtime = LUA_ERRRUN,
    syntax = LUA_ERRSYNTAX,
    memory = LUA_ERRMEM,
    handler = LUA_ERRERR,
    file = LUA_ERRFILE,
};
using load_status = call_status;

enum class load_mode { any, text, binary };

enum class lib { base, package, coroutine, string, os, math, table, debug, bit32, io, ffi, jit };

struct lua_nil_t {
    friend constexpr bool operator==(lua_nil_t, lua_nil_t) { return true; }
};
inline constexpr lua_nil_t lua_nil{};
inline constexpr lua_nil_t nil{};

struct this_state {
    lua_State* L = nullptr;
    operator lua_State*() const noexcept { return L; }
    lua_State* lua_state() const noexcept { return L; }
};

// Pushed, it makes a new empty table (lua["t"] = sol::new_table()).
struct new_table {
    int sequence_hint = 0;
    int map_hint = 0;
    new_table() = default;
    explicit new_table(int sequence, int map = 0) : sequence_hint(sequence), map_hint(map) {}
};

template <class T>
using optional = std::optional<T>;
inline constexpr std::nullopt_t nullopt = std::nullopt;

class error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "nil", "boolean", "number", ... as Lua names them; "none" for an absent value.
std::string_view type_name(type t);
inline std::string type_name(lua_State*, type t) { return std::string(type_name(t)); }
inline type type_of(lua_State* L, int index) { return static_cast<type>(lua_type(L, index)); }

// The message text of the value at index: strings and numbers as they are, other values as
// tostring would write them (without calling __tostring).
std::string to_text(lua_State* L, int index);

namespace detail {
inline int abs_index(lua_State* L, int index) {
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}
// The traceback message handler of protected_function.
int traceback_handler(lua_State* L);
// Prints the exception line on standard error.
void report_exception(const char* message);
// Whether the exception being handled is a C++ one (false for a Lua error unwinding).
bool known_cxx_exception();
// Inside a catch block: pushes the Lua error message for the exception being handled (printing
// the exception line for C++ exceptions) and returns true; false for a Lua error unwinding.
bool push_current_exception(lua_State* L);
struct argument_error;
// t[k] with the table and the key on top of the stack, replaced by the value. Where a metamethod
// may run (or the value is no table) the access runs protected, and a failure throws sol::error.
void get_field(lua_State* L, bool raw);
// t[k] = v with the table, the key and the value on top of the stack, all three removed.
void set_field(lua_State* L, bool raw);
}  // namespace detail

// A registry reference to one Lua value. Copies hold references of their own.
class reference {
public:
    reference() noexcept = default;
    reference(lua_State* L, int index);  // references the value at index (the stack is unchanged)
    reference(lua_State* L, lua_nil_t) noexcept : L_(L), ref_(LUA_REFNIL) {}
    reference(const reference& other);
    reference(reference&& other) noexcept;
    reference& operator=(const reference& other);
    reference& operator=(reference&& other) noexcept;
    ~reference();

    // Pushes the value (nil for an empty reference); returns 1.
    int push() const noexcept { return push(L_); }
    int push(lua_State* L) const noexcept;
    void pop(int n = 1) const { lua_pop(L_, n); }
    lua_State* lua_state() const noexcept { return L_; }
    int registry_index() const noexcept { return ref_; }
    type get_type() const;
    // A reference to something other than nil.
    bool valid() const noexcept { return L_ != nullptr && ref_ != LUA_NOREF && ref_ != LUA_REFNIL; }
    explicit operator bool() const noexcept { return valid(); }
    // Raw equality of the two values.
    bool operator==(const reference& other) const;
    bool operator==(lua_nil_t) const { return !valid(); }

protected:
    lua_State* L_ = nullptr;
    int ref_ = LUA_NOREF;
};

class object;
class table;
class protected_function;
class protected_function_result;
class variadic_args;

namespace stack {
template <class T, class = void>
struct traits;

template <class T>
using plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Pushes a C++ value; returns the number of Lua values pushed.
template <class T>
int push(lua_State* L, T&& value) {
    return traits<plain<T>>::push(L, std::forward<T>(value));
}
// Whether the value at index is exactly of T's kind (no conversion).
template <class T>
bool check(lua_State* L, int index) {
    return traits<plain<T>>::check(L, index);
}
// Converts the value at index; throws sol::error when it cannot.
template <class T>
plain<T> get(lua_State* L, int index) {
    return traits<plain<T>>::get(L, index);
}
// Converts the value on top and pops it (also when the conversion throws).
template <class T>
plain<T> pop(lua_State* L) {
    struct Pop {
        lua_State* L;
        ~Pop() { lua_pop(L, 1); }
    } pop{L};
    return traits<plain<T>>::get(L, -1);
}
template <class T>
constexpr const char* label() {
    return traits<plain<T>>::label;
}

[[noreturn]] void throw_conversion(lua_State* L, int index, const char* expected);
}  // namespace stack

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

class object : public reference {
public:
    using reference::reference;
    object() noexcept = default;
    object(const reference& r) : reference(r) {}
    object(reference&& r) noexcept : reference(std::move(r)) {}
    object(lua_nil_t) noexcept {}

    template <class T>
    stack::plain<T> as() const {
        using P = stack::plain<T>;
        if (L_ == nullptr) {
            // An empty reference reads as nil.
            if constexpr (std::is_base_of_v<reference, P> || std::is_same_v<P, lua_nil_t>) return P();
            else if constexpr (is_optional<P>::value) return std::nullopt;
            else throw error("cannot convert an empty reference");
        }
        push();
        struct Pop {
            lua_State* L;
            ~Pop() { lua_pop(L, 1); }
        } pop{L_};
        return stack::get<T>(L_, -1);
    }
    template <class T>
    bool is() const {
        if (L_ == nullptr) return std::is_same_v<stack::plain<T>, lua_nil_t>;
        push();
        bool ok = stack::check<T>(L_, -1);
        lua_pop(L_, 1);
        return ok;
    }
};

template <class T>
object make_object(lua_State* L, T&& value) {
    int n = stack::push(L, std::forward<T>(value));
    object o(L, -1);
    lua_pop(L, n);
    return o;
}

// Keys of table access: strings, integers or any Lua value.
namespace detail {
// The result type of get_or: T when given, else the default's own type.
template <class D, class P = std::decay_t<D>>
using default_type = std::conditional_t<std::is_same_v<P, const char*> || std::is_same_v<P, char*>, std::string, P>;
template <class T, class D>
using or_type = std::conditional_t<std::is_void_v<T>, default_type<D>, T>;
// set_function(name, &C::method, object): a callable of the method's signature on that object.
template <class C, class R, class... A, class O>
auto bind_member(R (C::*m)(A...), O* obj) {
    return [m, obj](A... a) -> R { return (obj->*m)(std::forward<A>(a)...); };
}
template <class C, class R, class... A, class O>
auto bind_member(R (C::*m)(A...) const, O* obj) {
    return [m, obj](A... a) -> R { return (obj->*m)(std::forward<A>(a)...); };
}
template <class C, class R, class... A, class O>
auto bind_member(R (C::*m)(A...) noexcept, O* obj) {
    return [m, obj](A... a) -> R { return (obj->*m)(std::forward<A>(a)...); };
}
template <class C, class R, class... A, class O>
auto bind_member(R (C::*m)(A...) const noexcept, O* obj) {
    return [m, obj](A... a) -> R { return (obj->*m)(std::forward<A>(a)...); };
}

struct key {
    enum kind_t { text, integer, value } kind;
    std::string s;
    lua_Integer i = 0;
    object o;
    key(std::string_view k) : kind(text), s(k) {}
    key(const char* k) : kind(text), s(k) {}
    key(const std::string& k) : kind(text), s(k) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    key(I k) : kind(integer), i(static_cast<lua_Integer>(k)) {}
    key(const object& k) : kind(value), o(k) {}
    key(const reference& k) : kind(value), o(k) {}
    void push(lua_State* L) const {
        if (kind == text) lua_pushlstring(L, s.data(), s.size());
        else if (kind == integer) lua_pushinteger(L, i);
        else o.push(L);
    }
};
}  // namespace detail

template <class Owner>
class table_proxy;

class table : public reference {
public:
    using reference::reference;
    table() noexcept = default;
    table(const reference& r) : reference(r) {}

    // A new empty table in L.
    static table create(lua_State* L, int narr = 0, int nrec = 0) {
        lua_createtable(L, narr, nrec);
        table t(L, -1);
        lua_pop(L, 1);
        return t;
    }

    template <class T = object>
    stack::plain<T> get(const detail::key& k) const {
        fetch(k, false);
        return take<T>();
    }
    template <class T = object>
    stack::plain<T> raw_get(const detail::key& k) const {
        fetch(k, true);
        return take<T>();
    }
    // The value when it is of T's kind, else the default. Without T, the default's type is T
    // (std::string for a string literal): get_or("speed", 1.0) gives a double.
    template <class T = void, class D, class R = detail::or_type<T, D>>
    stack::plain<R> get_or(const detail::key& k, D&& fallback) const {
        fetch(k, false);
        if (!stack::check<R>(L_, -1)) {
            lua_pop(L_, 1);
            return stack::plain<R>(std::forward<D>(fallback));
        }
        return take<R>();
    }
    template <class V>
    table& set(const detail::key& k, V&& value) {
        store(k, std::forward<V>(value), false);
        return *this;
    }
    template <class V, class K2, class V2, class... Rest>
    table& set(const detail::key& k, V&& value, K2&& k2, V2&& v2, Rest&&... rest) {
        set(k, std::forward<V>(value));
        return set(detail::key(std::forward<K2>(k2)), std::forward<V2>(v2), std::forward<Rest>(rest)...);
    }
    template <class V>
    table& raw_set(const detail::key& k, V&& value) {
        store(k, std::forward<V>(value), true);
        return *this;
    }
    template <class F>
    table& set_function(const detail::key& k, F&& fn) {
        return set(k, std::forward<F>(fn));
    }
    // A member function called on obj, which must outlive the state's use of it.
    template <class M, class O, std::enable_if_t<std::is_member_function_pointer_v<M>, int> = 0>
    table& set_function(const detail::key& k, M method, O* obj) {
        return set(k, detail::bind_member(method, obj));
    }
    // Appends the values after the array part (raw), in order.
    template <class... V>
    table& add(V&&... values) {
        (raw_set(static_cast<lua_Integer>(raw_length() + 1), std::forward<V>(values)), ...);
        return *this;
    }
    std::size_t raw_length() const {
        if (L_ == nullptr) return 0;
        push();
        std::size_t n = lua_objlen(L_, -1);
        lua_pop(L_, 1);
        return n;
    }
    // The length as the # operator of Lua 5.2 would give it: __len when the metatable has one.
    std::size_t size() const;
    // Whether the key holds something other than nil (raw access).
    bool contains(const detail::key& k) const {
        fetch(k, true);
        bool has = !lua_isnil(L_, -1);
        lua_pop(L_, 1);
        return has;
    }
    // Calls fn(key, value) for every pair (in lua_next order). fn may not change the table's keys.
    template <class F>
    void for_each(F&& fn) const {
        if (L_ == nullptr) return;
        // The stack is put back also when fn throws.
        struct Restore {
            lua_State* L;
            int top;
            ~Restore() { lua_settop(L, top); }
        } restore{L_, lua_gettop(L_)};
        push();
        int t = lua_gettop(L_);
        if (!lua_istable(L_, t)) throw error("not a table");
        lua_pushnil(L_);
        while (lua_next(L_, t) != 0) {
            object key(L_, -2), value(L_, -1);
            lua_pop(L_, 1);
            fn(key, value);
        }
    }

    class iterator {
    public:
        using value_type = std::pair<object, object>;
        iterator() = default;
        explicit iterator(const table& t) : t_(&t) { advance(); }
        const value_type& operator*() const { return kv_; }
        const value_type* operator->() const { return &kv_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        bool operator==(const iterator& other) const { return done_ == other.done_ && (done_ || t_ == other.t_); }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        void advance();
        const table* t_ = nullptr;
        value_type kv_;
        bool done_ = true;
    };
    iterator begin() const { return get_type() == type::table ? iterator(*this) : iterator(); }
    iterator end() const { return iterator(); }

    table_proxy<table> operator[](const detail::key& k) const;

private:
    void fetch(const detail::key& k, bool raw) const {
        if (L_ == nullptr) throw error("use of an empty table reference");
        push();
        k.push(L_);
        detail::get_field(L_, raw);
    }
    template <class T>
    stack::plain<T> take() const {
        struct Pop {
            lua_State* L;
            ~Pop() { lua_pop(L, 1); }
        } pop{L_};
        return stack::get<T>(L_, -1);
    }
    template <class V>
    void store(const detail::key& k, V&& value, bool raw) {
        if (L_ == nullptr) throw error("use of an empty table reference");
        push();
        k.push(L_);
        int n = stack::push(L_, std::forward<V>(value));
        if (n == 0) lua_pushnil(L_);
        else if (n > 1) lua_pop(L_, n - 1);
        detail::set_field(L_, raw);
    }
};

// The result of a protected call: its status and its values (or, on failure, the error value).
class protected_function_result {
public:
    protected_function_result() = default;
    protected_function_result(lua_State* L, call_status status, std::vector<object> values)
        : L_(L), status_(status), values_(std::move(values)) {}

    call_status status() const noexcept { return status_; }
    bool valid() const noexcept { return status_ == call_status::ok; }
    int return_count() const noexcept { return static_cast<int>(values_.size()); }
    lua_State* lua_state() const noexcept { return L_; }

    // Value i (0 is the first); nil past the end. On failure value 0 is the error object, and
    // get<sol::error>() or get<std::string>() give its message.
    template <class T = object>
    stack::plain<T> get(int i = 0) const {
        using P = stack::plain<T>;
        if constexpr (std::is_same_v<P, error>) {
            return error(error_text());
        } else {
            if (i < 0 || i >= return_count()) {
                if constexpr (std::is_same_v<P, object>) return object();
                else {
                    if (L_ == nullptr) return object().as<P>();
                    lua_pushnil(L_);
                    struct Pop {
                        lua_State* L;
                        ~Pop() { lua_pop(L, 1); }
                    } pop{L_};
                    return stack::get<P>(L_, -1);
                }
            }
            if constexpr (std::is_same_v<P, object>) return values_[i];
            else return values_[i].as<P>();
        }
    }
    object operator[](int i) const { return get<object>(i); }
    template <class T>
    operator T() const {
        return get<T>();
    }
    // The error message on failure (to_text of the error object); empty on success.
    std::string error_text() const;

private:
    lua_State* L_ = nullptr;
    call_status status_ = call_status::ok;
    std::vector<object> values_;
};

class protected_function : public reference {
public:
    protected_function() noexcept = default;
    // The function at index, with the traceback message handler.
    protected_function(lua_State* L, int index) : reference(L, index) {}
    protected_function(const reference& fn) : reference(fn) {}
    // With another message handler; a nil handler means none.
    protected_function(const reference& fn, const reference& handler)
        : reference(fn), error_handler(handler), traceback_(false) {}
    protected_function(const reference& fn, lua_nil_t) : reference(fn), traceback_(false) {}

    // Called with no handler: the error value reaches the result unchanged.
    void set_error_handler(const reference& handler) {
        error_handler = handler;
        traceback_ = false;
    }

    template <class... Args>
    protected_function_result operator()(Args&&... args) const {
        return call(std::forward<Args>(args)...);
    }
    template <class... Args>
    protected_function_result call(Args&&... args) const {
        if (L_ == nullptr) return protected_function_result(nullptr, call_status::runtime, {});
        int base = lua_gettop(L_);
        int handler = 0;
        if (traceback_) {
            lua_pushcfunction(L_, &detail::traceback_handler);
            handler = base + 1;
        } else if (error_handler.valid()) {
            error_handler.push(L_);
            handler = base + 1;
        }
        push();
        int n = (0 + ... + stack::push(L_, std::forward<Args>(args)));
        return finish(base, handler, n);
    }

    reference error_handler;

private:
    protected_function_result finish(int base, int handler, int nargs) const;
    bool traceback_ = true;
};

// A call whose Lua error becomes a sol::error exception in C++ (it still runs under lua_pcall).
class function : public reference {
public:
    using reference::reference;
    function() noexcept = default;
    function(const reference& r) : reference(r) {}
    template <class... Args>
    protected_function_result operator()(Args&&... args) const {
        protected_function_result r = protected_function(*this, reference())(std::forward<Args>(args)...);
        if (!r.valid()) throw error(r.error_text());
        return r;
    }
};

// The arguments of a bound callable from a position on.
class variadic_args {
public:
    variadic_args(lua_State* L, int first) : L_(L), first_(first), count_(std::max(0, lua_gettop(L) - first + 1)) {}
    std::size_t size() const noexcept { return static_cast<std::size_t>(count_); }
    int stack_index() const noexcept { return first_; }
    lua_State* lua_state() const noexcept { return L_; }
    object operator[](std::size_t i) const { return object(L_, first_ + static_cast<int>(i)); }
    template <class T>
    stack::plain<T> get(std::size_t i = 0) const {
        return stack::get<T>(L_, first_ + static_cast<int>(i));
    }
    template <class T>
    bool is(std::size_t i) const {
        return static_cast<int>(i) < count_ && stack::check<T>(L_, first_ + static_cast<int>(i));
    }
    type get_type(std::size_t i = 0) const noexcept { return type_of(L_, first_ + static_cast<int>(i)); }

    // for (sol::object v : va): each argument in order.
    class iterator {
    public:
        iterator(const variadic_args* va, std::size_t i) : va_(va), i_(i) {}
        object operator*() const { return (*va_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& other) const { return i_ == other.i_; }
        bool operator!=(const iterator& other) const { return i_ != other.i_; }

    private:
        const variadic_args* va_;
        std::size_t i_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }

private:
    lua_State* L_;
    int first_;
    int count_;
};

// A loaded chunk: on success the function, else the message.
class load_result {
public:
    load_result(lua_State* L, call_status status, object value) : L_(L), status_(status), value_(std::move(value)) {}
    bool valid() const noexcept { return status_ == call_status::ok; }
    call_status status() const noexcept { return status_; }
    template <class T = protected_function>
    stack::plain<T> get() const {
        if constexpr (std::is_same_v<stack::plain<T>, error>) return error(to_text_of_value());
        else return stack::plain<T>(value_);
    }
    template <class... Args>
    protected_function_result operator()(Args&&... args) const {
        if (!valid()) {
            std::vector<object> v{value_};
            return protected_function_result(L_, status_, std::move(v));
        }
        return protected_function(value_, reference())(std::forward<Args>(args)...);
    }

private:
    std::string to_text_of_value() const;
    lua_State* L_;
    call_status status_;
    object value_;
};

// ---------------------------------------------------------------------------------------------
// Binding C++ callables.
namespace detail {

template <class F>
struct fn_traits : fn_traits<decltype(&F::operator())> {};
template <class R, class... A>
struct fn_traits<R (*)(A...)> {
    using result = R;
    using args = std::tuple<A...>;
};
template <class R, class... A>
struct fn_traits<R (*)(A...) noexcept> : fn_traits<R (*)(A...)> {};
template <class R, class... A>
struct fn_traits<R(A...)> : fn_traits<R (*)(A...)> {};
template <class C, class R, class... A>
struct fn_traits<R (C::*)(A...)> : fn_traits<R (*)(A...)> {};
template <class C, class R, class... A>
struct fn_traits<R (C::*)(A...) const> : fn_traits<R (*)(A...)> {};
template <class C, class R, class... A>
struct fn_traits<R (C::*)(A...) noexcept> : fn_traits<R (*)(A...)> {};
template <class C, class R, class... A>
struct fn_traits<R (C::*)(A...) const noexcept> : fn_traits<R (*)(A...)> {};

template <class F, class = void>
struct is_callable : std::false_type {};
template <class F>
struct is_callable<F, std::void_t<decltype(&F::operator())>> : std::true_type {};
template <class R, class... A>
struct is_callable<R (*)(A...), void> : std::true_type {};
template <class R, class... A>
struct is_callable<R (*)(A...) noexcept, void> : std::true_type {};

// Thrown by argument readers; the trampoline turns it into a Lua error with the caller's position.
struct argument_error {
    std::string message;
};

template <class A>
constexpr bool takes_no_slot = std::is_same_v<stack::plain<A>, this_state>;

template <class... A>
std::string parameter_list() {
    std::string s = "(";
    bool first = true;
    (
        [&] {
            if constexpr (!takes_no_slot<A>) {
                if (!first) s += ", ";
                s += stack::label<A>();
                first = false;
            }
        }(),
        ...);
    return s + ")";
}

template <class... All>
[[noreturn]] void throw_argument_error(lua_State* L, int at, const char* expected) {
    std::string got(type_name(type_of(L, at)));
    throw argument_error{"bad argument #" + std::to_string(at) + " (expected " + expected + ", got " + got +
                         "); parameters " + parameter_list<All...>()};
}

template <class A, class... All>
stack::plain<A> read_argument(lua_State* L, int& index) {
    using P = stack::plain<A>;
    if constexpr (std::is_same_v<P, this_state>) {
        return this_state{L};
    } else if constexpr (std::is_same_v<P, variadic_args>) {
        variadic_args va(L, index);
        index = lua_gettop(L) + 1;
        return va;
    } else if constexpr (std::is_integral_v<P> && !std::is_same_v<P, bool>) {
        int at = index++;
        if (lua_type(L, at) == LUA_TNUMBER) {
            lua_Number n = lua_tonumber(L, at);
            if (stack::traits<P>::fits(n)) return static_cast<P>(n);
        }
        throw_argument_error<All...>(L, at, stack::label<P>());
    } else if constexpr (std::is_floating_point_v<P>) {
        // The common case, with one type test.
        int at = index++;
        if (lua_type(L, at) == LUA_TNUMBER) return static_cast<P>(lua_tonumber(L, at));
        throw_argument_error<All...>(L, at, stack::label<P>());
    } else {
        int at = index++;
        if (!stack::check<P>(L, at)) throw_argument_error<All...>(L, at, stack::label<P>());
        return stack::get<P>(L, at);
    }
}

template <class R, class F, class... A>
int call_with(lua_State* L, F& fn, std::tuple<A...>*) {
    [[maybe_unused]] int index = 1;  // unused when there are no arguments
    // Braced initialisation reads the arguments left to right.
    std::tuple<stack::plain<A>...> values{read_argument<A, A...>(L, index)...};
    if constexpr (std::is_void_v<R>) {
        std::apply(fn, std::move(values));
        return 0;
    } else {
        return stack::push(L, std::apply(fn, std::move(values)));
    }
}

template <class F>
int bound_trampoline(lua_State* L) {
    try {
        F& fn = *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
        using traits = fn_traits<F>;
        return call_with<typename traits::result>(L, fn, static_cast<typename traits::args*>(nullptr));
    } catch (...) {
        if (!push_current_exception(L)) throw;  // a Lua error unwinding: let it pass
    }
    // The exception and every object of the call are gone by now.
    return lua_error(L);
}

template <class F>
int push_callable(lua_State* L, F&& fn) {
    using D = std::decay_t<F>;
    void* mem = lua_newuserdata(L, sizeof(D));
    new (mem) D(std::forward<F>(fn));
    if constexpr (!std::is_trivially_destructible_v<D>) {
        // One metatable per callable type, whose __gc runs the destructor.
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, [](lua_State* S) -> int {
            static_cast<D*>(lua_touserdata(S, 1))->~D();
            return 0;
        });
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
    }
    lua_pushcclosure(L, &bound_trampoline<D>, 1);
    return 1;
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Conversion traits.
namespace stack {

template <>
struct traits<bool> {
    static constexpr const char* label = "boolean";
    static int push(lua_State* L, bool v) {
        lua_pushboolean(L, v);
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
};

template <class T>
struct traits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* label = "integer";
    static int push(lua_State* L, T v) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
    // A number with a whole value inside T's range.
    static bool fits(lua_Number n) {
        constexpr lua_Number lowest = static_cast<lua_Number>(std::numeric_limits<T>::lowest());
        constexpr lua_Number above = static_cast<lua_Number>(std::numeric_limits<T>::max()) + 1.0;  // exclusive
        return n >= lowest && n < above && static_cast<lua_Number>(static_cast<T>(n)) == n;
    }
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER && fits(lua_tonumber(L, i)); }
    static T get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER) throw_conversion(L, i, "not a numeric type");
        if (!check(L, i)) throw_conversion(L, i, "not a numeric type that fits exactly an integer");
        return static_cast<T>(lua_tonumber(L, i));
    }
};

template <class T>
struct traits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr const char* label = "integer";
    using U = std::underlying_type_t<T>;
    static int push(lua_State* L, T v) { return traits<U>::push(L, static_cast<U>(v)); }
    static bool check(lua_State* L, int i) { return traits<U>::check(L, i); }
    static T get(lua_State* L, int i) { return static_cast<T>(traits<U>::get(L, i)); }
};

template <class T>
struct traits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* label = "number";
    static int push(lua_State* L, T v) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER) throw_conversion(L, i, "not a numeric type");
        return static_cast<T>(lua_tonumber(L, i));
    }
};

// Strings: numbers are turned into text on a copy, so the stack value keeps its type.
std::string text_of(lua_State* L, int i);

template <>
struct traits<std::string> {
    static constexpr const char* label = "string";
    static int push(lua_State* L, const std::string& v) {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string get(lua_State* L, int i) { return text_of(L, i); }
};
template <>
struct traits<std::string_view> {
    static constexpr const char* label = "string";
    static int push(lua_State* L, std::string_view v) {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    // Valid while the value stays on the stack (as for bound arguments).
    static std::string_view get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TSTRING) throw_conversion(L, i, "not a string");
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return std::string_view(s, n);
    }
};
template <>
struct traits<const char*> {
    static constexpr const char* label = "string";
    static int push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static const char* get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TSTRING) throw_conversion(L, i, "not a string");
        return lua_tostring(L, i);
    }
};
template <>
struct traits<char*> : traits<const char*> {};
template <std::size_t N>
struct traits<char[N]> : traits<const char*> {};

template <>
struct traits<lua_nil_t> {
    static constexpr const char* label = "nil";
    static int push(lua_State* L, lua_nil_t) {
        lua_pushnil(L);
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_isnoneornil(L, i); }
    static lua_nil_t get(lua_State*, int) { return lua_nil; }
};

template <>
struct traits<new_table> {
    static constexpr const char* label = "table";
    static int push(lua_State* L, const new_table& t) {
        lua_createtable(L, t.sequence_hint, t.map_hint);
        return 1;
    }
};

template <>
struct traits<void*> {
    static constexpr const char* label = "light userdata";
    static int push(lua_State* L, void* p) {
        lua_pushlightuserdata(L, p);
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_islightuserdata(L, i); }
    static void* get(lua_State* L, int i) { return lua_touserdata(L, i); }
};

template <>
struct traits<lua_CFunction> {
    static constexpr const char* label = "function";
    static int push(lua_State* L, lua_CFunction f) {
        lua_pushcfunction(L, f);
        return 1;
    }
    static bool check(lua_State* L, int i) { return lua_iscfunction(L, i); }
    static lua_CFunction get(lua_State* L, int i) { return lua_tocfunction(L, i); }
};

template <class R>
struct reference_traits {
    static int push(lua_State* L, const R& r) { return r.push(L); }
    static R get(lua_State* L, int i) { return R(L, i); }
};
// Any value; an absent argument reads as nil, as Lua passes missing arguments to its own functions.
template <>
struct traits<reference> : reference_traits<reference> {
    static constexpr const char* label = "any";
    static bool check(lua_State*, int) { return true; }
    static reference get(lua_State* L, int i) { return lua_type(L, i) == LUA_TNONE ? reference() : reference(L, i); }
};
template <>
struct traits<object> : reference_traits<object> {
    static constexpr const char* label = "any";
    static bool check(lua_State*, int) { return true; }
    static object get(lua_State* L, int i) { return lua_type(L, i) == LUA_TNONE ? object() : object(L, i); }
};
template <>
struct traits<table> : reference_traits<table> {
    static constexpr const char* label = "table";
    static bool check(lua_State* L, int i) { return lua_istable(L, i); }
    static table get(lua_State* L, int i) {
        if (!lua_istable(L, i)) {
            if (lua_isnoneornil(L, i)) return table();
            throw_conversion(L, i, "not a table");
        }
        return table(L, i);
    }
};
template <>
struct traits<protected_function> : reference_traits<protected_function> {
    static constexpr const char* label = "function";
    static bool check(lua_State* L, int i) { return lua_isfunction(L, i); }
    static protected_function get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return protected_function();
        if (!lua_isfunction(L, i)) throw_conversion(L, i, "not a function");
        return protected_function(L, i);
    }
};
template <>
struct traits<function> : reference_traits<function> {
    static constexpr const char* label = "function";
    static bool check(lua_State* L, int i) { return lua_isfunction(L, i); }
    static function get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return function();
        if (!lua_isfunction(L, i)) throw_conversion(L, i, "not a function");
        return function(L, i);
    }
};

template <class T>
struct traits<std::optional<T>> {
    static constexpr const char* label = "optional";
    static int push(lua_State* L, const std::optional<T>& v) {
        if (!v) {
            lua_pushnil(L);
            return 1;
        }
        return stack::push(L, *v);
    }
    static bool check(lua_State*, int) { return true; }
    static std::optional<T> get(lua_State* L, int i) {
        if (!stack::check<T>(L, i)) return std::nullopt;
        return stack::get<T>(L, i);
    }
};

template <class... T>
struct traits<std::tuple<T...>> {
    static constexpr const char* label = "values";
    template <class Tuple>
    static int push(lua_State* L, Tuple&& t) {
        return std::apply([L](auto&&... v) { return (0 + ... + stack::push(L, std::forward<decltype(v)>(v))); },
                          std::forward<Tuple>(t));
    }
};
template <class A, class B>
struct traits<std::pair<A, B>> {
    static constexpr const char* label = "values";
    template <class P>
    static int push(lua_State* L, P&& p) {
        int n = stack::push(L, std::forward<P>(p).first);
        return n + stack::push(L, std::forward<P>(p).second);
    }
};

template <>
struct traits<this_state> {
    static constexpr const char* label = "state";
    static bool check(lua_State*, int) { return true; }
    static this_state get(lua_State* L, int) { return this_state{L}; }
};
template <>
struct traits<variadic_args> {
    static constexpr const char* label = "...";
    static bool check(lua_State*, int) { return true; }
    static variadic_args get(lua_State* L, int i) { return variadic_args(L, i); }
};

// Every other callable (lambdas, std::function, function pointers) is pushed as a C closure.
template <class F>
struct traits<F, std::enable_if_t<detail::is_callable<F>::value && !std::is_same_v<F, lua_CFunction> &&
                                  !std::is_base_of_v<reference, F>>> {
    static constexpr const char* label = "function";
    template <class G>
    static int push(lua_State* L, G&& fn) {
        return detail::push_callable(L, std::forward<G>(fn));
    }
    static bool check(lua_State* L, int i) { return lua_isfunction(L, i); }
};

}  // namespace stack

// ---------------------------------------------------------------------------------------------
// Proxies for lua["name"] and t["key"] chains.
template <class T>
struct is_table_proxy : std::false_type {};
template <class O>
struct is_table_proxy<table_proxy<O>> : std::true_type {};

template <class Owner>
class table_proxy {
public:
    table_proxy(Owner owner, detail::key k) : owner_(std::move(owner)), key_(std::move(k)) {}

    template <class T = object>
    stack::plain<T> get() const {
        return owner_.template get<T>(key_);
    }
    template <class T = void, class D, class R = detail::or_type<T, D>>
    stack::plain<R> get_or(D&& fallback) const {
        return owner_.template get_or<R>(key_, std::forward<D>(fallback));
    }
    template <class T>
    operator T() const {
        return get<T>();
    }
    template <class V, std::enable_if_t<!is_table_proxy<std::decay_t<V>>::value, int> = 0>
    table_proxy& operator=(V&& value) {
        owner_.set(key_, std::forward<V>(value));
        return *this;
    }
    // lua["a"] = lua["b"] copies the value, not the proxy.
    table_proxy& operator=(const table_proxy& other) {
        owner_.set(key_, other.template get<object>());
        return *this;
    }
    template <class O>
    table_proxy& operator=(const table_proxy<O>& other) {
        owner_.set(key_, other.template get<object>());
        return *this;
    }
    table_proxy(const table_proxy&) = default;
    template <class F>
    table_proxy& set_function(F&& fn) {
        owner_.set(key_, std::forward<F>(fn));
        return *this;
    }
    template <class M, class O, std::enable_if_t<std::is_member_function_pointer_v<M>, int> = 0>
    table_proxy& set_function(M method, O* obj) {
        owner_.set_function(key_, method, obj);
        return *this;
    }
    table_proxy<table> operator[](const detail::key& k) const { return table_proxy<table>(get<table>(), k); }
    type get_type() const { return get<object>().get_type(); }
    bool valid() const { return get<object>().valid(); }
    // lua["x"] == sol::lua_nil: whether the key holds nil (not a conversion of the value to nil).
    bool operator==(lua_nil_t) const { return !valid(); }
    template <class T>
    bool is() const {
        return get<object>().template is<T>();
    }
    template <class... Args>
    protected_function_result operator()(Args&&... args) const {
        return get<protected_function>()(std::forward<Args>(args)...);
    }

private:
    Owner owner_;
    detail::key key_;
};

inline table_proxy<table> table::operator[](const detail::key& k) const { return table_proxy<table>(*this, k); }

// ---------------------------------------------------------------------------------------------
class state_view {
public:
    explicit state_view(lua_State* L) noexcept : L_(L) {}
    state_view(this_state s) noexcept : L_(s.L) {}

    lua_State* lua_state() const noexcept { return L_; }
    operator lua_State*() const noexcept { return L_; }

    table globals() const;
    table registry() const;

    // Opens the named standard libraries (each under its usual global name); none named opens all.
    template <class... Libs>
    void open_libraries(Libs... libs) {
        if constexpr (sizeof...(Libs) == 0) {
            for (lib l : {lib::base, lib::package, lib::string, lib::os, lib::math, lib::table, lib::debug, lib::bit32,
                          lib::io, lib::ffi, lib::jit})
                open_library(l);
        } else {
            (open_library(libs), ...);
        }
    }
    void open_library(lib which);

    table_proxy<table> operator[](const detail::key& k) const { return table_proxy<table>(globals(), k); }
    template <class T = object>
    stack::plain<T> get(const detail::key& k) const {
        return globals().get<T>(k);
    }
    template <class V>
    state_view& set(const detail::key& k, V&& value) {
        globals().set(k, std::forward<V>(value));
        return *this;
    }
    template <class F>
    state_view& set_function(const detail::key& k, F&& fn) {
        globals().set(k, std::forward<F>(fn));
        return *this;
    }
    template <class M, class O, std::enable_if_t<std::is_member_function_pointer_v<M>, int> = 0>
    state_view& set_function(const detail::key& k, M method, O* obj) {
        globals().set_function(k, method, obj);
        return *this;
    }
    table create_table(int narr = 0, int nrec = 0) const { return table::create(L_, narr, nrec); }
    // A new table filled with key, value, key, value, ...
    template <class K, class V, class... Rest>
    table create_table_with(K&& k, V&& v, Rest&&... rest) const {
        table t = create_table(0, static_cast<int>(sizeof...(Rest) / 2 + 1));
        t.set(detail::key(std::forward<K>(k)), std::forward<V>(v), std::forward<Rest>(rest)...);
        return t;
    }
    // A new table stored as the global name (replacing what was there).
    table create_named_table(const detail::key& name) {
        table t = create_table();
        set(name, t);
        return t;
    }

    // Loads a chunk; nothing runs.
    load_result load(std::string_view code, const std::string& chunkname = "=(string)",
                     load_mode mode = load_mode::text) const;
    // Loads and runs a chunk in protected mode with no message handler.
    protected_function_result safe_script(std::string_view code, const std::string& chunkname = "=(string)",
                                          load_mode mode = load_mode::text) const;
    // With a handler that sees every failed result: sol::script_pass_on_error returns it as it is,
    // sol::script_throw_on_error throws sol::error with its message.
    protected_function_result safe_script(std::string_view code,
                                          protected_function_result (*on_error)(lua_State*, protected_function_result),
                                          const std::string& chunkname = "=(string)",
                                          load_mode mode = load_mode::text) const {
        protected_function_result r = safe_script(code, chunkname, mode);
        return r.valid() ? r : on_error(L_, std::move(r));
    }
    // As safe_script, but a failure throws sol::error with the message.
    protected_function_result script(std::string_view code, const std::string& chunkname = "=(string)",
                                     load_mode mode = load_mode::text) const;

    int stack_top() const { return lua_gettop(L_); }
    void collect_garbage() const { lua_gc(L_, LUA_GCCOLLECT, 0); }

protected:
    lua_State* L_;
};

inline protected_function_result script_pass_on_error(lua_State*, protected_function_result result) { return result; }
inline protected_function_result script_throw_on_error(lua_State*, protected_function_result result) {
    if (!result.valid()) throw error(result.error_text());
    return result;
}

// Owns a new Lua state with no libraries open. Moving hands the state over; assigning closes the
// state held before (every reference into it must be gone by then).
class state : public state_view {
public:
    state();
    ~state();
    state(const state&) = delete;
    state& operator=(const state&) = delete;
    state(state&& other) noexcept : state_view(other.L_) { other.L_ = nullptr; }
    state& operator=(state&& other) noexcept {
        if (this != &other) {
            if (L_) lua_close(L_);
            L_ = other.L_;
            other.L_ = nullptr;
        }
        return *this;
    }
};

}  // namespace sol
