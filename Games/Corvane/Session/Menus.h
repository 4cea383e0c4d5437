#pragma once
// The pause menu's course labels, read from dispatch.course_meta under the call budget.
#include <string>

#include "Engine/Scripting/Sol.h"

namespace Corvane {

// "label  /  tag" for a course the meta table names (the file name for a missing label, empty for a
// missing tag); the file name alone otherwise. Script errors, the budget's included, throw.
std::string CourseLabel(sol::state& lua, const std::string& file);

}  // namespace Corvane
