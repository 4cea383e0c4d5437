/*
 * Rewrites a prompt in passes. A text that equals a whole entry is answered at once; otherwise one
 * scan from left to right swaps control phrases for a glyph or for nothing, trailing separators
 * are cut, and lines left empty or starting with a colon are dropped. The constant tables are
 * built on the first call.
 */
#include "Games/Tamsek/Data/ControlPrompt.h"

#include <utility>
#include <vector>

namespace Tamsek {
namespace {

// UTF-8 of the prompt glyphs.
const char* const kAct = "\xEE\x84\xAF";     // U+E12F
const char* const kSwap = "\xEE\x84\xB0";    // U+E130
const char* const kMenu = "\xEE\x84\xB1";    // U+E131
const char* const kCamera = "\xEE\x84\xB2";  // U+E132

struct Tables {
    std::vector<std::pair<std::string, std::string>> whole;
    // The first match wins, so a phrase must come before any shorter one it starts with: with
    // "Esc" first, "Esc / Start" would leave " / Start" behind.
    std::vector<std::pair<std::string, std::string>> phrases;  // in match order
};

const Tables& GetTables() {
    static const Tables tables = [] {
        Tables t;
        t.whole = {{"F / B: leave", "Leave"}, {"Hold E / A: play", "Tap it to play"}};
        t.phrases = {
            {"WASD / عصاية الدراع الشمال", kAct},
            {"WASD / left stick", kAct},
            {"WASD / العصاية", kAct},
            {"WASD / stick", kAct},
            {"Space / X", kAct},
            {"Enter / Y", kAct},
            {"R / Y", kAct},
            {"E / A", kAct},
            {"E/A", kAct},
            {"E / RB", kAct},
            {"Q / LB", kSwap},
            {"Esc / Start", kMenu},
            {"Esc", kMenu},
            {"Right stick", kCamera},
            {"العصاية اليمين", kCamera},
            {"O / D-pad up", ""},
            {"O / فوق", ""},
            {"T / dpad-down", ""},
            {"T / تحت", ""},
            {"Arrows / D-pad", ""},
            {"الأسهم / D-pad", ""},
            {"R / View", ""},
            {"F / B", ""},
            {"D-pad", ""},
            {"Alt", ""},
        };
        return t;
    }();
    return tables;
}

// ASCII only: the bytes of Arabic letters are not word bytes and so do not block a match beside
// them.
bool IsWordByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string ControlPrompt(std::string_view text) {
    const Tables& tables = GetTables();
    // Must run before the phrases, which would turn "F / B: leave" into ": leave" and lose the
    // line.
    for (const auto& [prompt, touch] : tables.whole)
        if (text == prompt) return touch;

    std::string replaced;
    replaced.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const bool blockedBefore = i > 0 && IsWordByte(static_cast<unsigned char>(text[i - 1]));
        const std::pair<std::string, std::string>* match = nullptr;
        if (!blockedBefore) {
            for (const auto& row : tables.phrases) {
                const size_t len = row.first.size();
                if (len > n - i || text.compare(i, len, row.first) != 0) continue;
                if (i + len < n && IsWordByte(static_cast<unsigned char>(text[i + len]))) continue;
                match = &row;
                break;
            }
        }
        if (match) {
            replaced += match->second;
            i += match->first.size();
        } else {
            // Copying single bytes keeps UTF-8 intact, since the phrases skipped above are
            // complete sequences.
            replaced += text[i++];
        }
    }

    // Each ending is tried once, in this order, and a text that is nothing but the separator is
    // kept.
    for (const char* separator : {"  /  R", "  /  O", "  /  T", "  /  Enter", "  /  Tab"}) {
        const std::string_view s(separator);
        if (replaced.size() > s.size() && EndsWith(replaced, s)) replaced.resize(replaced.size() - s.size());
    }

    std::string out;
    bool first = true;
    size_t start = 0;
    // With <=, empty text still gets one pass; start then moves past the size and the loop ends.
    while (start <= replaced.size()) {
        size_t end = replaced.find('\n', start);
        if (end == std::string::npos) end = replaced.size();
        std::string line = replaced.substr(start, end - start);
        while (line.size() >= 3 && (EndsWith(line, " / ") || EndsWith(line, "  /"))) line.resize(line.size() - 3);
        while (!line.empty() && (line.back() == ' ' || line.back() == '/')) line.pop_back();
        const size_t lead = line.find_first_not_of(' ');
        // A line that starts with ':' has no control left to explain: "F / B: set down" has become
        // ": set down" by now.
        const bool drop = lead == std::string::npos || line[lead] == ':';
        if (!drop) {
            if (!first) out += '\n';
            out += line;
            first = false;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace Tamsek
