#pragma once
// ImGui text boxes and the texts a program replaces under them.
//
// ImGui keeps one editing record for the box that last had the keys (its copy of the text, the
// caret and the box's own undo history), and takes it up again when that same box is typed in
// next, even if the program has replaced the text meanwhile: an undo then replays edits of a text
// that is gone, writes letters never typed, or aborts on a position past the end.
namespace Vorn::Ui {

// Forgets the record once its box has let the keys go, so that the box starts from the text it
// is given when it takes them again; its undo then only ever takes back what was typed since.
// Called in a frame before the boxes are drawn (drawing a box is what gives it the keys).
void ForgetIdleTextBox();

}  // namespace Vorn::Ui
