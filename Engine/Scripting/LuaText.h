#pragma once
// Lua values written back as Lua source, and Lua error messages cleaned for people.
//   QuoteString(text)        a double-quoted Lua literal that Lua reads back byte for byte
//   ToSource(value, depth)   source that evaluates to an equal value; keys in a stable order
//   TidyLuaError(message)    without the "lua: " prefixes, the stack traceback and trailing blanks
#include "Engine/Scripting/Sol.h"

#include <string>

namespace Vorn::Scripts {

std::string QuoteString(const std::string& text);

// Throws std::runtime_error for non-finite numbers, functions and userdata, and nesting above 24.
std::string ToSource(const sol::object& value, int depth);

std::string TidyLuaError(std::string message);

}  // namespace Vorn::Scripts
