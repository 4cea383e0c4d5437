#pragma once
// The tests' pad: the platform's held pad, "Test Pad" in a joystick slot the test chooses.
#include "Engine/Platform/HeldPad.h"

namespace Vorn::Testing {

using MappedPad = Pads::HeldPad;

}  // namespace Vorn::Testing
