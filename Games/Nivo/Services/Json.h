#pragma once
// JSON text for reports and traces.
#include <string>

namespace Nivo {

// Text escaped for a JSON string.
std::string JsonEscape(const std::string& text);
// A number for JSON: null when it is not finite.
std::string JsonNumber(double value);

}  // namespace Nivo
