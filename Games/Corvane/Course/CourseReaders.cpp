// The field readers every course table goes through, with the messages a course author sees.
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "Games/Corvane/Course/CourseConfig.h"

namespace Corvane {

namespace {

// Reads typed values out of Lua tables for the course code. The required readers throw a
// std::runtime_error through this helper, with a message naming the key, while the optional ones
// quietly return a fallback. Nested tables are fetched with OptionalTable, whose invalid result
// the callers turn into their own message, and vector components then pass through Element. The
// remaining functions check or convert single values: whole numbers, asset names and course keys.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Element i of a vector or four-number table; a value that is no number is named.
float Element(const sol::table& t, int i, const std::string& key, const std::string& tableName) {
    std::optional<double> v = t.get<std::optional<double>>(i);
    if (!v) Fail(tableName + ": '" + key + "' element " + std::to_string(i) + " is not a numeric type");
    return static_cast<float>(*v);
}

}  // namespace

// Absent and non-numeric values give the same message. Infinity and NaN are not refused here;
// TravelNumber adds that test for its own fields.
float RequireNumber(const sol::table& table, const std::string& key, const std::string& tableName) {
    std::optional<double> v = table.get<std::optional<double>>(key);
    if (!v) Fail(tableName + ": missing numeric field '" + key + "'");
    return static_cast<float>(*v);
}

Vec3 RequireVec3(const sol::table& table, const std::string& key, const std::string& tableName) {
    sol::table v = OptionalTable(table, key);
    if (!v.valid()) Fail(tableName + ": missing vec3 table '" + key + "'");
    // Lua counts from 1. The length is not checked: a fourth element is ignored, and a short table
    // fails in Element with the number of the missing one.
    return Vec3(Element(v, 1, key, tableName), Element(v, 2, key, tableName), Element(v, 3, key, tableName));
}

float TuningNumber(const sol::table& table, const std::string& key) { return RequireNumber(table, key, "tuning.lua"); }
float StyleNumber(const sol::table& table, const std::string& key) { return RequireNumber(table, key, "style.lua"); }
Vec3 StyleVec3(const sol::table& table, const std::string& key) { return RequireVec3(table, key, "style.lua"); }
Vec3 KiteColor(const sol::table& table, const std::string& key) { return RequireVec3(table, key, "style.kite"); }

std::array<float, 4> ReadFourNumbers(const sol::table& table, const std::string& key) {
    sol::table v = OptionalTable(table, key);
    // The length must be exactly four, so a fifth value is an error here, unlike in RequireVec3.
    if (!v.valid() || v.size() != 4) Fail("level requires four numbers for " + key);
    return {Element(v, 1, key, "level"), Element(v, 2, key, "level"), Element(v, 3, key, "level"),
            Element(v, 4, key, "level")};
}

std::string RequireText(const sol::table& table, const std::string& key) {
    std::optional<std::string> v = table.get<std::optional<std::string>>(key);
    if (!v) Fail("dispatch.lua needs text for " + key);
    return *v;
}

float OptionalNumber(const sol::table& table, const std::string& key, float fallback) {
    std::optional<double> v = table.get<std::optional<double>>(key);
    return v ? static_cast<float>(*v) : fallback;
}

int32_t OptionalInteger(const sol::table& table, const std::string& key, int32_t fallback) {
    std::optional<double> v = table.get<std::optional<double>>(key);
    // Infinity equals its own floor, so it needs the separate finite test. 3.0 is accepted as 3,
    // while 3.5 gives the fallback instead of being rounded.
    if (!v || !std::isfinite(*v) || std::floor(*v) != *v) return fallback;
    return TruncateToInt(*v);
}

bool OptionalFlag(const sol::table& table, const std::string& key, bool fallback) {
    sol::object v = table.get<sol::object>(key);
    // The type is tested first so that only a real boolean counts. A number or string gives the
    // fallback, and an explicit false is returned even when the fallback is true.
    return v.get_type() == sol::type::boolean ? v.as<bool>() : fallback;
}

std::string OptionalText(const sol::table& table, const std::string& key, const std::string& fallback) {
    std::optional<std::string> v = table.get<std::optional<std::string>>(key);
    // An empty string in the table counts as given and does not bring in the fallback.
    return v ? *v : fallback;
}

sol::table OptionalTable(const sol::table& table, const std::string& key) {
    sol::object v = table.get<sol::object>(key);
    // Absent keys and values of another type both end here, so callers must test valid() before
    // using the result.
    if (v.get_type() != sol::type::table) return sol::table();
    return sol::table(v);
}

// Drops the fraction towards zero and clamps: -2.7 gives -2 and 1e12 gives 2147483647. The limits
// are tested before the cast because casting an out-of-range double to int32_t is undefined
// behaviour.
int32_t TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

void CheckAssetName(const std::string& name, const std::string& tableName) {
    // Names become paths under Models and Textures/Graffiti; Windows spellings count too.
    bool leaves = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
    std::size_t start = 0;
    // Walks the name segment by segment, splitting at either slash. The step past the end makes
    // start larger than the size, which stops the loop before compare could throw.
    while (!leaves && start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        // Only a whole segment of two dots counts: "a..b" passes, while "walls/../x" is refused
        // even though it would stay inside.
        leaves = name.compare(start, end - start, "..") == 0;
        start = end + 1;
    }
    if (leaves) Fail(tableName + ": asset name leaves its folder: " + name);
}

// Accepts 1 to 64 ASCII letters, digits, underscores or hyphens. GhostRun::Load builds file names
// from such keys, so letting in a dot or slash would let a key change the path.
bool IsCourseKey(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

namespace Dispatch {

float TravelNumber(const sol::table& travel, const std::string& key) {
    const float v = RequireNumber(travel, key, "dispatch.lua travel");
    // The negated comparison also catches NaN, and the finite test catches infinity.
    if (!(v > 0.0f) || !std::isfinite(v)) Fail("Invalid travel." + key);
    return v;
}

// The qualified call is needed: an unqualified RequireText would find this function again and
// recurse without end.
std::string RequireText(const sol::table& table, const std::string& key) { return Corvane::RequireText(table, key); }

void RequireList(const sol::table& table, const std::string& key, std::vector<std::string>& out) {
    sol::table list = OptionalTable(table, key);
    const std::size_t n = list.valid() ? list.size() : 0;
    if (n == 0) Fail("dispatch needs " + key);
    for (std::size_t i = 1; i <= n; ++i) {
        sol::object v = list.get<sol::object>(static_cast<int>(i));
        if (v.get_type() != sol::type::string && v.get_type() != sol::type::number) Fail("dispatch needs " + key);
        // Entries are appended in list order without clearing out first, so those before a bad
        // entry stay in it when the throw comes.
        out.push_back(v.as<std::string>());
    }
}

}  // namespace Dispatch

}  // namespace Corvane
