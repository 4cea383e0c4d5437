// Value-to-source and error text helpers.
#include "Engine/Scripting/LuaText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace Vorn::Scripts {

std::string QuoteString(const std::string& text) {
    std::string out;
    // Room for the text and its two quotes. Escapes make the result longer, and the string then
    // grows by itself.
    out.reserve(text.size() + 2);
    out += '"';
    // Read as unsigned, bytes of 128 and above stay out of the control range below, so UTF-8 text
    // passes through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 32) {
                    char buf[8];
                    // The escape has three digits even for small values, because Lua reads up to
                    // three. Byte 1 followed by the character 2 becomes \0012, whereas a short \12
                    // would read back as byte 10.
                    std::snprintf(buf, sizeof buf, "\\%03u", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

// %.12g in the classic locale, whatever the process locale is.
std::string NumberText(double n) {
    char buf[64];
    // Twelve significant digits are kept, so 1/3 becomes 0.333333333333. to_chars adds no
    // terminator, which is why the string is cut at the returned end pointer.
    auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::general, 12);
    return std::string(buf, res.ptr);
}

}  // namespace

std::string ToSource(const sol::object& value, int depth) {
    // Callers start at 0 and each table level adds one. The check also ends a table that contains
    // itself, as no record of visited tables is kept.
    if (depth > 24) throw std::runtime_error("Lua table nesting exceeds editor limit");
    switch (value.get_type()) {
        case sol::type::none:
        case sol::type::lua_nil: return "nil";
        case sol::type::boolean: return value.as<bool>() ? "true" : "false";
        case sol::type::number: {
            double n = value.as<double>();
            // Lua has no literal for infinity or NaN, so such a value is refused.
            if (!std::isfinite(n)) throw std::runtime_error("Non-finite Lua number");
            return NumberText(n);
        }
        case sol::type::string: return QuoteString(value.as<std::string>());
        case sol::type::table: {
            std::map<std::string, std::string> pairs;  // ordered by the key's source text, byte order
            sol::table(value).for_each([&](const sol::object& k, const sol::object& v) {
                // Keys go through the same conversion as values, so a function used as a key is
                // refused too. Sorting by this text puts string keys, which begin with a quote,
                // before numbers, and 10 before 2.
                std::string key = ToSource(k, depth + 1);
                pairs[key] = ToSource(v, depth + 1);
            });
            std::string out = "{";
            for (const auto& [k, v] : pairs) out += "[" + k + "]=" + v + ",";
            return out + "}";
        }
        default: throw std::runtime_error("Use the source editor for functions and userdata");
    }
}

std::string TidyLuaError(std::string message) {
    // Each prefix is tried once, the longer one first. With the short one first, "lua: error:
    // plain" would be left as "error: plain".
    for (const char* prefix : {"lua: error: ", "lua: "}) {
        std::string p(prefix);
        if (message.compare(0, p.size(), p) == 0) message.erase(0, p.size());
    }
    // The match includes the newline before the traceback, so that goes too. Only newlines and
    // spaces are trimmed from the end afterwards, and a trailing tab stays.
    std::size_t cut = message.find("\nstack traceback:");
    if (cut != std::string::npos) message.erase(cut);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

}  // namespace Vorn::Scripts
