#pragma once
// The state of one data set load and the field readers every section reader shares.
//
// Lenient readers take a table (or a string, which reads as a table with no fields), a key and a
// default: a field of another Lua type than expected counts as absent. Integers are truncated
// toward zero through a checked conversion: a non-finite or out-of-range number gives the
// caller's out-of-range value. Strict readers (event graphs) read without metamethods and refuse
// a field of the wrong type.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"
#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek {

// A load failure with its whole message; distinct from Lua errors so readers can tell them apart.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DataLoader {
public:
    explicit DataLoader(DataSet& data);
    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    std::string path;          // the file being read
    sol::state lua;            // one sandboxed state for every file of the load
    std::set<std::string> seen;  // ids read so far in the current list
    DataSet& data;

    // Runs a file and returns the table it returns.
    sol::table RunDataFile(const std::filesystem::path& file);
    // Reads a file's table under the instruction budget; Lua errors raised while reading (a
    // failing or runaway metamethod, indexing a number) become load errors of the file.
    void Read(const std::function<void()>& body);
    [[noreturn]] void Fail(const std::string& message) const;
    void CheckFinite(double value, const std::string& name) const;
    // Adds an id to the current list's set; a repeated id fails.
    void MarkSeen(const std::string& id);
};

[[noreturn]] void RaiseDataError(const DataLoader& loader, const std::string& message);

// Field access with metamethods, protected; a value that cannot be indexed raises sol::error.
sol::object Field(const sol::object& table, const char* key);
std::string ReadText(const sol::object& table, const char* key, const std::string& fallback);
double ReadNumber(const sol::object& table, const char* key, double fallback);
bool ReadFlag(const sol::object& table, const char* key, bool fallback);
// Whole number truncated toward zero; absent gives fallback, out of 32-bit range gives outOfRange.
int32_t ReadInt(const sol::object& table, const char* key, int32_t fallback, int32_t outOfRange);
bool TruncateChecked(double value, int32_t& out);
Color ReadColor(const sol::object& table, const char* key, Color fallback);
std::array<float, 3> ReadVector(const sol::object& table, const char* key, std::array<float, 3> fallback);
std::vector<std::string> ReadStringList(const sol::object& table, const char* key);
bool IsTable(const sol::object& value);
// The # of a table, honouring __len; raises sol::error for a bad or huge length.
size_t Length(const sol::object& table);

using EntryReader = std::function<void(const sol::object& key, const sol::object& value)>;
// Array part 1..#t first, then string-keyed pairs in byte order of their keys.
void ReadListField(const sol::object& table, const char* key, const EntryReader& reader);
void ReadList(const sol::object& list, const EntryReader& reader);

// Strict readers: raw access; nil gives the default; another type raises
// std::runtime_error(context + ": wrong type for '" + key + "'").
std::string ReadStringField(const sol::table& table, const char* key, const std::string& fallback,
                            const std::string& context);
double ReadNumberField(const sol::table& table, const char* key, double fallback, const std::string& context);
bool ReadEnabledField(const sol::table& table, const std::string& context);

// Section readers (one entry each); they append to loader.data.
void ReadComponent(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadContainer(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadModifier(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadRecipe(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadStation(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadCustomer(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadUpgrade(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadAchievement(DataLoader& loader, const sol::object& key, const sol::object& value);
void ReadKitchen(DataLoader& loader, const std::string& sourceFile, const sol::object& key, const sol::object& value);
void ReadShift(DataLoader& loader, const sol::table& table);
void ReadFootball(DataLoader& loader, const sol::object& table);
void ReadFeel(DataLoader& loader, const sol::object& table);
void ReadOnline(DataLoader& loader, const sol::object& table);
void ReadDaylight(DataLoader& loader, const sol::object& table);

}  // namespace Tamsek
