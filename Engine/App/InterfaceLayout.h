#pragma once
// Where the interface library keeps its window layout: a file beside the run's settings, read with
// the program's own capped read of regular files and written with its atomic save. The library is
// never handed the file name, so a pipe, a device or a huge file there can neither hold the start
// nor fill the memory.
#include <filesystem>

namespace Vorn::App::Layout {

// The layout text a run reads back is far smaller; a larger file is kept aside unread.
inline constexpr unsigned kMaxLayoutBytes = 1u << 20;

// With the ImGui context made: takes `file` for this run (empty: no layout kept) and hands the
// library what it holds.
void Load(const std::filesystem::path& file);
// Once a frame after ImGui::Render: writes the layout when the library asks for it.
void SaveWhenWanted();
// Before the context goes: writes the layout when it differs from what the file holds.
void SaveAtEnd();

}  // namespace Vorn::App::Layout
