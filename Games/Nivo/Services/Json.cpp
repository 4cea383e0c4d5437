/*
 * Turns text and numbers into JSON pieces, keeping no state between calls; the caller adds the
 * quotes around escaped text.
 */
#include "Games/Nivo/Services/Json.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace Nivo {

std::string JsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and fall into the
    // control-code branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string JsonNumber(double value) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(value)) return "null";
    std::ostringstream o;
    o << value;
    return o.str();
}

}  // namespace Nivo
