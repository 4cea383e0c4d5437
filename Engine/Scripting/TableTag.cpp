/*
 * Reads a string field through sol, metatables included; a handle without a table yields an empty
 * string.
 */
#include "Engine/Scripting/TableTag.h"

#include <optional>

namespace Vorn::Scripts {

std::string GetTag(const sol::table& table) {
    if (table.get_type() != sol::type::table) return {};
    std::optional<std::string> tag = table.get<std::optional<std::string>>("tag");
    return tag ? *tag : std::string();
}

}  // namespace Vorn::Scripts
