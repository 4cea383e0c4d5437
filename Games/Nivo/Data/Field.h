#pragma once
// The checked view of one Lua value of the winter game's data modules. Every read checks type,
// range or shape; the first failure throws Error naming the file, the path inside what the file
// returns, and what was expected. Nothing falls back to a default: a reader that has one asks
// IsNil first.
//
//   Field(L, ref, file, path)   owns the registry reference (-2 absent, -1 nil)
//   Get(name), At(n)            raw child reads; the child's path is path.name or path[n]
//   Number, Whole, IntRange, NumberRange, Bool, String, Function, Table, Keys, AllowOnly, List
//   Pad, Chapter, ChapterMask   names of the program's fixed outlines and chapters
//   Fail(message)               throws "<file>: <path or (what the file returns)>: <message>"
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"

namespace Nivo {
struct Rgba;
}

namespace Nivo::Lua {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The number as messages write it: general form, 14 significant digits, classic locale.
std::string NumberText(double value);

// The names joined with ", ".
std::string JoinNames(const std::vector<std::string>& names);

inline constexpr uint64_t kNoUpperBound = std::numeric_limits<uint64_t>::max();

class Field {
public:
    static constexpr int kAbsent = -2;  // LUA_NOREF
    static constexpr int kNil = -1;     // LUA_REFNIL

    Field() = default;
    Field(lua_State* L, int ref, std::string file, std::string path);
    // Pops the value on top of L's stack into a new Field.
    static Field FromTop(lua_State* L, std::string file, std::string path);
    ~Field();
    Field(const Field& other);
    Field& operator=(const Field& other);
    Field(Field&& other) noexcept;
    Field& operator=(Field&& other) noexcept;

    const std::string& File() const { return file_; }
    const std::string& Path() const { return path_; }
    int Ref() const { return ref_; }

    bool IsNil() const;
    bool IsTable() const;
    bool IsString() const;
    std::string Describe() const;

    sol::table Table() const;
    Field Get(const std::string& name) const;
    Field At(int64_t index) const;
    uint64_t Length() const;
    double Number() const;
    int32_t Whole() const;
    int32_t IntRange(int32_t lo, int32_t hi) const;
    double NumberRange(double lo, double hi) const;
    bool Bool() const;
    std::string String() const;
    sol::protected_function Function() const;
    std::vector<std::string> Keys() const;
    void AllowOnly(std::initializer_list<const char*> names) const;
    void AllowOnly(const std::vector<std::string>& names) const;
    void AllowOnlyNames(const std::vector<std::string>& names) const { AllowOnly(names); }
    uint64_t List(uint64_t min, uint64_t max) const;

    // Outline name to its index 0..39; chapter name to 0..8 (9 for endless where allowed);
    // a list of chapter names to a chapter mask.
    int32_t Pad() const;
    int32_t Chapter(bool allowEndless) const;
    uint32_t ChapterMask(bool allowEndless) const;
    uint32_t ChapterSet(bool allowEndless) const { return ChapterMask(allowEndless); }
    // A danger name to 0..4; a count the save keeps, a chapter's wins (100 + chapter) or a feat
    // (200 + feat); a "#RRGGBB" colour (GameData.h).
    int32_t Danger() const;
    int32_t SaveCount() const;
    Nivo::Rgba Colour() const;

    [[noreturn]] void Fail(const std::string& message) const;

private:
    void Push() const;  // the value, or nil
    void RequireTable() const;
    std::string ChildPath(const std::string& name) const;
    void Release();

    int ref_ = kAbsent;
    lua_State* L_ = nullptr;
    std::string file_;
    std::string path_;
};

// A list of exactly n numbers (n of 2, 3 or 4), in list order.
std::vector<double> ReadNumbers(const Field& view, uint64_t n);

}  // namespace Nivo::Lua
