#pragma once
// The `tag` field that level and world tables use to name an element for scripts.
#include <string>

#include "Engine/Scripting/Sol.h"

namespace Vorn::Scripts {

// The field `tag` when it is a Lua string (a number is no tag), else empty.
std::string GetTag(const sol::table& table);

}  // namespace Vorn::Scripts
