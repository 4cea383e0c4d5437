// The inspector's patch lines: any script text, access path and value source, patched into a
// buffer. The result always ends in the tail and holds the marker; patching twice with the same
// one-line path and value changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Engine/Editor/Studio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Three pieces separated by NUL bytes: script text, access path, value source.
    std::string pieces[3];
    int piece = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && piece < 2) ++piece;
        else pieces[piece] += static_cast<char>(data[i]);
    }
    Vorn::Editor::Project project;
    Vorn::Editor::EditBuffer& buffer = project.buffers["s.lua"];
    buffer.path = "s.lua";
    buffer.saved = buffer.text = pieces[0];

    Vorn::Editor::Studio::InspectorChunk(project, "s.lua", pieces[1], pieces[2]);
    const std::string once = buffer.text;
    const std::string tail = Vorn::Editor::kInspectorTail;
    if (once.size() < tail.size() || once.compare(once.size() - tail.size(), tail.size(), tail) != 0) std::abort();
    if (once.find(Vorn::Editor::kInspectorMarker) == std::string::npos) std::abort();

    const bool oneLine = pieces[1].find('\n') == std::string::npos && pieces[2].find('\n') == std::string::npos;
    if (oneLine && pieces[0].find("vorn:inspector") == std::string::npos) {
        Vorn::Editor::Studio::InspectorChunk(project, "s.lua", pieces[1], pieces[2]);
        if (buffer.text != once) std::abort();
    }
    if (buffer.undo.size() > Vorn::Editor::EditBuffer::kMaxUndo) std::abort();
    return 0;
}
