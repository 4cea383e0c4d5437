#pragma once
// Keyboard and pad over Dear ImGui menus. ImGui 1.86 opens a window with its focus hidden until an
// arrow key moves it, presses buttons with Space alone (it keeps Enter for text fields) and reads
// the first joystick's raw buttons, and a menu's first frames lose a d-pad press; these calls give
// menus the focus shown at once, Enter and the keypad's Enter as presses, every pad in GLFW's
// gamepad mapping, and the first d-pad press on a fresh menu.
//
//   FocusOnOpen      after the item a menu opens on: focus it, shown, when its window appears
//   EnterPressed     after an item: Enter or keypad Enter pressed it (the press is taken)
//   FeedPadNav       once a frame between the backend's NewFrame and ImGui::NewFrame
struct GLFWgamepadstate;

namespace Vorn::MenuNav {

void FocusOnOpen();
bool EnterPressed();
void FeedPadNav();
// The nav inputs of one pad's state, for FeedPadNav and tests.
void PadToNavInputs(const GLFWgamepadstate& state, float* navInputs);

}  // namespace Vorn::MenuNav
