/*
 * Turns interface strings into measured and drawn text in which names of keys and pad buttons
 * become inline glyphs. A string is translated when Language is 1, has its control phrases
 * replaced for the current device family, and is kept in that form for later frames. Pure ASCII
 * then goes through ImGui and its draw cache, while text with any other byte, glyphs included,
 * goes through the text engine's layouts. Measuring and drawing have to take the same path and the
 * same direction marks, or centring and right alignment drift. Positions come in canvas units and
 * are multiplied by the canvas scale before either path sees them.
 */
#include "Games/Tamsek/UI/Text.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Platform/DrawCache.h"
#include "Engine/Platform/KeyNames.h"
#include "Engine/Text/TextEngine.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/Data/ControlPrompt.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"

namespace Tamsek::UI {

// 1 turns on translation, direction marks and right alignment; with other values the strings are
// used as they were passed.
int Language = 0;
// 0 to 3 pick the column of PromptRow::codes; 4 hands the whole text to ControlPrompt instead.
int ControlFamily = 0;
// Read for the join sentences while ControlFamily is 0, since those name pad buttons even to a
// keyboard player.
int PadFamily = 3;

namespace {

struct PromptRow {
    std::string_view phrase;
    int codes[4];  // keyboard, Xbox, PlayStation, other pad
};

// The first matching row wins, so a phrase that begins another must come after it: "Esc" placed
// before "Esc / Start" would leave " / Start" standing behind the glyph. ResolveControlPrompts
// also reads row 16, "R / View", by its number, so a row inserted above it shifts that lookup.
const PromptRow kRows[] = {
    {"Space / X", {8, 17, 26, 35}},
    {"Enter / Y", {7, 18, 27, 36}},
    {"R / Y", {2, 18, 27, 36}},
    {"Right stick", {37, 37, 37, 37}},
    {"\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB5\xD8\xA7\xD9\x8A\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x8A\xD9\x85\xD9\x8A\xD9\x86",
     {37, 37, 37, 37}},
    {"WASD / \xD8\xB9\xD8\xB5\xD8\xA7\xD9\x8A\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xAF\xD8\xB1\xD8\xA7\xD8\xB9 "
     "\xD8\xA7\xD9\x84\xD8\xB4\xD9\x85\xD8\xA7\xD9\x84",
     {12, 37, 37, 37}},
    {"WASD / left stick", {12, 37, 37, 37}},
    {"WASD / \xD8\xA7\xD9\x84\xD8\xB9\xD8\xB5\xD8\xA7\xD9\x8A\xD8\xA9", {12, 37, 37, 37}},
    {"WASD / stick", {12, 37, 37, 37}},
    {"O / D-pad up", {3, 39, 39, 39}},
    {"O / \xD9\x81\xD9\x88\xD9\x82", {3, 39, 39, 39}},
    {"T / dpad-down", {4, 40, 40, 40}},
    {"T / \xD8\xAA\xD8\xAD\xD8\xAA", {4, 40, 40, 40}},
    {"Arrows / D-pad", {13, 41, 41, 41}},
    {"\xD8\xA7\xD9\x84\xD8\xA3\xD8\xB3\xD9\x87\xD9\x85 / D-pad", {13, 41, 41, 41}},
    {"Esc / Start", {6, 22, 31, 22}},
    {"R / View", {2, 23, 32, 23}},
    {"F / B", {45, 16, 25, 34}},
    {"Q / LB", {1, 19, 28, 19}},
    {"E / RB", {0, 20, 29, 20}},
    {"E / A", {0, 15, 24, 33}},
    {"E/A", {0, 15, 24, 33}},
    {"D-pad", {13, 41, 41, 41}},
    {"Alt", {11, 11, 11, 11}},
    {"Esc", {6, 22, 31, 22}},
};

// Sentences in which the bare words A, Enter, Back and Backspace stand for buttons. They are
// compared whole and after translation, so a change of wording in the catalogue or at the caller
// must be repeated here byte for byte, or the words stay plain text.
const std::string_view kJoinSentences[] = {
    "Press A on another controller to join. Enter joins the keyboard.",
    "\xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 A \xD8\xB9\xD9\x84\xD9\x89 \xD8\xAF\xD8\xB1\xD8\xA7\xD8\xB9 "
    "\xD8\xAA\xD8\xA7\xD9\x86\xD9\x8A \xD8\xB9\xD8\xB4\xD8\xA7\xD9\x86 \xD8\xAA\xD9\x86\xD8\xB6\xD9\x85. Enter "
    "\xD9\x84\xD9\x84\xD9\x83\xD9\x8A\xD8\xA8\xD9\x88\xD8\xB1\xD8\xAF.",
    "Press A on a controller, or Enter on the keyboard, to take over. Your dish is safe.",
    "\xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 A \xD8\xB9\xD9\x84\xD9\x89 \xD8\xAF\xD8\xB1\xD8\xA7\xD8\xB9 \xD8\xA3\xD9\x88 "
    "Enter \xD8\xB9\xD9\x84\xD9\x89 \xD8\xA7\xD9\x84\xD9\x83\xD9\x8A\xD8\xA8\xD9\x88\xD8\xB1\xD8\xAF "
    "\xD8\xB9\xD8\xB4\xD8\xA7\xD9\x86 \xD8\xAA\xD9\x83\xD9\x85\xD9\x91\xD9\x84. \xD8\xB7\xD8\xA8\xD9\x82\xD9\x83 "
    "\xD9\x85\xD8\xAD\xD9\x81\xD9\x88\xD8\xB8.",
    "More chefs: A or Enter to join, Back or Backspace to leave",
    "\xD8\xB7\xD8\xA8\xD8\xA7\xD8\xAE\xD9\x8A\xD9\x86 \xD9\x83\xD9\x85\xD8\xA7\xD9\x86: A \xD8\xA3\xD9\x88 Enter "
    "\xD9\x84\xD9\x84\xD8\xA7\xD9\x86\xD8\xB6\xD9\x85\xD8\xA7\xD9\x85\xD8\x8C Back \xD8\xA3\xD9\x88 Backspace "
    "\xD9\x84\xD9\x84\xD8\xAE\xD8\xB1\xD9\x88\xD8\xAC",
    "More chefs: press A on another controller to join. Back leaves.",
    "\xD8\xB7\xD8\xA8\xD8\xA7\xD8\xAE\xD9\x8A\xD9\x86 \xD9\x83\xD9\x85\xD8\xA7\xD9\x86: \xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 "
    "A \xD8\xB9\xD9\x84\xD9\x89 \xD8\xAF\xD8\xB1\xD8\xA7\xD8\xB9 \xD8\xAA\xD8\xA7\xD9\x86\xD9\x8A "
    "\xD8\xB9\xD8\xB4\xD8\xA7\xD9\x86 \xD8\xAA\xD9\x86\xD8\xB6\xD9\x85. Back \xD9\x84\xD9\x84\xD8\xAE\xD8\xB1\xD9\x88\xD8\xAC.",
};

// Bytes from 0x80 up do not count, so an Arabic letter directly beside a phrase does not keep it
// from matching.
bool WordByte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// A replacement that holds for one particular text, with its code already chosen for the family.
struct Row {
    std::string_view phrase;
    int code;
};

ImFont* FontFor(bool title) { return title ? TitleFont() : TextFont(); }

// Right alignment of right-to-left Arabic inside a wrap box.
float RightShift(const std::string& prompted, float wrapPixels, float measuredWidth) {
    if (Language != 1 || wrapPixels <= 0) return 0;
    // Expects the text without the marks of EmbedLatinRun: their leading Arabic letter mark is
    // itself a right-to-left character and could change the answer.
    if (!Vorn::Text::IsRightToLeft(Vorn::Text::Utf8ToUtf16(prompted, false))) return 0;
    // With a wrap of 200 pixels and a measured width of 150 the text moves 50 pixels to the right.
    return wrapPixels - measuredWidth;
}

}  // namespace

void SetControlFamily(int family) { ControlFamily = family; }

// Returns null when no body font is loaded and there is no ImGui context.
ImFont* TextFont() {
    if (ImFont* f = Fonts().body) return f;
    return ImGui::GetCurrentContext() ? ImGui::GetFont() : nullptr;
}

ImFont* TitleFont() {
    if (ImFont* f = Fonts().title) return f;
    return TextFont();
}

// Writes the private-use character U+E100 + code as three UTF-8 bytes: code 8 is U+E108 and gives
// EE 84 88. Those bytes are not ASCII, so any text holding a glyph is laid out by the text engine.
std::string Glyph(int code) {
    const uint32_t cp = 0xE100u + uint32_t(code);
    std::string s;
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
    return s;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string Localize(const std::string& text) {
    if (Language != 1) return text;
    return Vorn::Text::IsolateNumbers(LanguageCatalogue::Translate(text));
}

// Goes through the text once from left to right and replaces control phrases by glyphs for the
// given family. What has been written out is not scanned again. The result depends on the
// arguments alone, which lets KeptPrompted keep it.
std::string ResolveControlPrompts(const std::string& text, int family, int padFamily) {
    if (family == 4) return ControlPrompt(text);
    if (text.empty()) return text;
    // Keeps the column index in range: -1 reads the keyboard column, 5 reads the last one.
    const int f = std::clamp(family, 0, 3);
    // The first bytes any phrase starts with: most texts hold none at a word start and are
    // copied as they are.
    static const std::array<bool, 256> starts = [] {
        std::array<bool, 256> table{};
        for (const PromptRow& r : kRows) table[static_cast<unsigned char>(r.phrase[0])] = true;
        // First letters of the words in `special` below. A new special word with another first
        // letter has to be added here, or the scan steps over it.
        for (const char* c : {"R", "B", "A", "E"}) table[static_cast<unsigned char>(c[0])] = true;
        return table;
    }();
    // The rows by their first byte, in table order: only those can match where that byte is (an
    // Arabic text has a lead byte at nearly every letter).
    static const std::array<std::vector<uint8_t>, 256> rowsFrom = [] {
        std::array<std::vector<uint8_t>, 256> table;
        for (size_t k = 0; k < std::size(kRows); ++k)
            table[static_cast<unsigned char>(kRows[k].phrase[0])].push_back(uint8_t(k));
        return table;
    }();
    std::vector<Row> special;
    // A lone R is too common to be a table phrase, so it is replaced only where the entire text is
    // one of these labels. Row 16 gives code 2 on the keyboard and 23, 32 or 23 on the pads.
    if (text == "Recipes  /  R" || text == "\xD8\xA7\xD9\x84\xD9\x88\xD8\xB5\xD9\x81\xD8\xA7\xD8\xAA  /  R")
        special.push_back({"R", kRows[16].codes[f]});
    // This label gets code 2 for every family.
    if (text == "Turn  /  R" || text == "\xD9\x84\xD9\x81  /  R") special.push_back({"R", 2});
    for (const std::string_view sentence : kJoinSentences) {
        if (text != sentence) continue;
        // These sentences show pad and keyboard buttons together, so with the keyboard in use the
        // pad buttons come from padFamily.
        const int pad = family == 0 ? padFamily : family;
        special.push_back({"Backspace", 14});
        // "Back" cannot take the front of "Backspace", because a match must not be followed by a
        // word byte.
        special.push_back({"Back", pad == 2 ? 32 : 23});
        // The same codes as the pad columns of "E / A": 15 for family 1, 24 for family 2 and 33
        // for anything else.
        special.push_back({"A", pad == 2 ? 24 : (pad == 1 ? 15 : 33)});
        special.push_back({"Enter", 7});
        break;
    }
    // The length test comes first, as it is what makes reading text[i + 1] valid. A word byte
    // after the phrase rejects it: "E / A" does not match in "E / Apple".
    auto matches = [&text](size_t i, std::string_view phrase) {
        const size_t n = phrase.size();
        if (i + n > text.size() || text[i] != phrase[0] || (n > 1 && text[i + 1] != phrase[1])) return false;
        if (std::memcmp(text.data() + i, phrase.data(), n) != 0) return false;
        return i + n >= text.size() || !WordByte(static_cast<unsigned char>(text[i + n]));
    };

    std::string out;
    out.reserve(text.size() + 8);
    size_t i = 0, copied = 0;  // text[copied, i) is waiting to be copied as it is
    // Flushes the untouched text before the phrase, then writes the glyph and steps past the
    // phrase. In "Press Esc" the match is at 6: "Press " is copied, and i and copied both become
    // 9.
    auto replace = [&](size_t length, int code) {
        out.append(text, copied, i - copied);
        out += Glyph(code);
        i += length;
        copied = i;
    };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        bool matched = false;
        // A phrase may begin only at a word start, so the E inside "WE / A" is passed over.
        if (starts[c] && (i == 0 || !WordByte(static_cast<unsigned char>(text[i - 1])))) {
            // Rows made for this very text are tried before the general table.
            for (const Row& row : special) {
                if (!matches(i, row.phrase)) continue;
                replace(row.phrase.size(), row.code);
                matched = true;
                break;
            }
            if (!matched)
                for (const uint8_t k : rowsFrom[c]) {
                    const PromptRow& row = kRows[k];
                    if (!matches(i, row.phrase)) continue;
                    replace(row.phrase.size(), row.codes[f]);
                    matched = true;
                    break;
                }
        }
        if (!matched) ++i;
    }
    // Copies what follows the last replacement, or the entire text when nothing matched.
    out.append(text, copied, text.size() - copied);
    return out;
}

namespace {

// The kept prompted form of an untranslated text, found by where the caller's text lives, and
// its layout as last drawn (for forms that are not ASCII), while the text engine's generation
// and the layout's parameters stay the same.
struct Front {
    // Compared as an address and not read through, since the caller's string may be gone by the
    // next call.
    const char* at = nullptr;
    // An offset and not a pointer, because the byte buffer can move when it grows.
    uint32_t bytesAt = 0, size = 0;  // a copy of the text, in the fronts' bytes
    int32_t next = -1;               // the front asked for after this one the last time
    // Points into the map of resolved texts, so the fronts must be cleared whenever that map is.
    const std::string* prompted = nullptr;
    bool ascii = false, bold = false, custom = false;
    float layoutSize = 0, wrap = 0;
    uint64_t generation = 0;
    // Used again only while `generation` equals the engine's; after that the pointer is not
    // followed.
    Vorn::Text::TextLayout* layout = nullptr;
};

// The fronts in the order they were first asked for, with their texts' bytes beside them: a
// frame asks in the order of the frame before, so the front that followed the last one found
// is tried first, and the next ones are near. Else they are found through pairs of slots placed
// by where the caller's text lives (two texts on one place both stay).
struct Fronts {
    static constexpr size_t kMax = 8192;
    std::vector<Front> list;
    std::vector<char> bytes;
    std::array<int32_t, 2048> slots;
    int32_t last = -1, expected = -1;
    Fronts() {
        // Reserved in full, so adding a front does not move those already handed out by reference.
        list.reserve(kMax);
        Clear();
    }
    void Clear() {
        list.clear();
        bytes.clear();
        slots.fill(-1);
        last = expected = -1;
    }
    // The bytes are compared as well as the address, because a buffer can be reused for another
    // text of the same length.
    bool Holds(int32_t at, const std::string& text) const {
        if (at < 0) return false;
        const Front& f = list[size_t(at)];
        return f.at == text.data() && f.size == text.size() &&
               (f.size == 0 || std::memcmp(bytes.data() + f.bytesAt, text.data(), f.size) == 0);
    }
    // Links the front found before to this one, then expects whatever followed this one last time.
    // If a frame asks A, B, C, the next frame finds B right after A without touching the slots.
    // The index is taken by value because `expected` is overwritten here.
    Front& Found(int32_t at) {
        if (last >= 0) list[size_t(last)].next = at;
        last = at;
        expected = list[size_t(at)].next;
        return list[size_t(at)];
    }
    Front* Find(const std::string& text) {
        if (Holds(expected, text)) return &Found(expected);
        const size_t pair = Pair(text);
        for (size_t k = pair; k < pair + 2; ++k)
            if (Holds(slots[k], text)) return &Found(slots[k]);
        return nullptr;
    }
    Front& Add(const std::string& text, const std::string& prompted) {
        // A full list starts afresh, which ends every Front handed out before.
        if (list.size() >= kMax) Clear();
        const size_t pair = Pair(text);
        Front f;
        f.at = text.data();
        f.bytesAt = uint32_t(bytes.size());
        f.size = uint32_t(text.size());
        f.prompted = &prompted;
        f.ascii = IsAscii(prompted);
        bytes.insert(bytes.end(), text.begin(), text.end());
        // The newer front of the pair moves to the second slot and the older one loses its place.
        // A front pushed out stays in the list and can still be reached through the `next` links.
        slots[pair + 1] = slots[pair];
        slots[pair] = int32_t(list.size());
        list.push_back(f);
        return Found(int32_t(list.size() - 1));
    }
    // The top 11 bits of the product give 0 to 2047, and clearing the lowest bit makes the index
    // even, so pair + 1 stays inside the slots: 1001 becomes pair 1000 and 1001.
    size_t Pair(const std::string& text) const {
        const uint64_t at = (reinterpret_cast<uintptr_t>(text.data()) ^ text.size()) * 0x9E3779B97F4A7C15ull;
        return size_t(at >> 53) & ~size_t(1);
    }
};

// The kept prompted form, valid until the next call; `kept` is set to its front (valid as long)
// where it has one.
const std::string& KeptPrompted(const std::string& text, Front** kept = nullptr) {
    // A screen prompts the same texts every frame: the resolved forms are kept for the device
    // family in use (the rewriting depends on nothing else), with fronts before the map for the
    // untranslated ones (the map's entries stay put until it is cleared).
    struct Hash {
        using is_transparent = void;
        // Together with equal_to<> this lets the map be searched by string_view without building a
        // string.
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static std::unordered_map<std::string, std::string, Hash, std::equal_to<>> resolved;
    static Fronts fronts;
    static int family = -1, padFamily = -1;
    // Both stores go together because fronts point at strings in the map. References returned
    // earlier end here, which is why a result holds only until the next call.
    if (family != ControlFamily || padFamily != PadFamily || resolved.size() >= 4096) {
        resolved.clear();
        fronts.Clear();
        family = ControlFamily;
        padFamily = PadFamily;
    }
    if (Language != 1) {  // not translated: looked up as it is, without a copy
        // A front saves hashing the text. On a miss the map is searched by content, so equal texts
        // at different addresses share one resolved string, each with its own front.
        Front* f = fronts.Find(text);
        if (!f) {
            auto it = resolved.find(std::string_view(text));
            if (it == resolved.end()) it = resolved.emplace(text, ResolveControlPrompts(text, family, padFamily)).first;
            f = &fronts.Add(text, it->second);
        }
        if (kept) *kept = f;
        return *f->prompted;
    }
    // Translated text is a fresh string on each call, so its address says nothing and fronts are
    // passed by. `kept` is left as the caller set it.
    const std::string localized = Localize(text);
    if (const auto it = resolved.find(std::string_view(localized)); it != resolved.end()) return it->second;
    return resolved.emplace(localized, ResolveControlPrompts(localized, family, padFamily)).first->second;
}

}  // namespace

// Returns a copy, which outlives later calls that may clear the store.
std::string Prompted(const std::string& text) { return KeptPrompted(text); }

// Wraps a purely Latin text in a left-to-right embedding for the Arabic interface, so that "12:30"
// keeps its order. Existing embedding marks are dropped first. If other non-ASCII bytes remain, or
// nothing visible does, the text is left exactly as it came.
void EmbedLatinRun(std::string& text) {
    if (Language != 1) return;
    static const std::string lre = "\xE2\x80\xAA", pdf = "\xE2\x80\xAC", alm = "\xD8\x9C";
    std::string copy;
    copy.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, lre) == 0 || text.compare(i, 3, pdf) == 0) {
            i += 3;
            continue;
        }
        copy += text[i++];
    }
    // An embedded text starts with the Arabic letter mark, so a second call leaves it alone.
    bool visible = false;
    for (unsigned char c : copy) {
        if (c >= 0x80) return;
        if (c > ' ') visible = true;
    }
    if (!visible) return;
    text = alm + lre + copy + pdf;
}

// With a pad the result is already translated and ends in a glyph; for the other families the text
// comes back untranslated.
std::string LabelWithHint(const std::string& text, int code) {
    if (ControlFamily < 1 || ControlFamily > 3) return text;
    return Localize(text) + "  " + Glyph(code);
}

// Works in pixels, with size and wrap already scaled, and expects prompted text with its marks in
// place. The split by IsAscii mirrors DrawKeptRun, so the measured width belongs to the path that
// will draw. A wrap of 0 means no wrapping.
ImVec2 MeasureText(ImFont* font, float size, const std::string& text, float wrap, bool bold) {
    if (text.empty()) return ImVec2(0, 0);
    if (!IsAscii(text)) {
        Vorn::Text::TextLayout* layout = Vorn::Text::TextEngine::Instance().Layout(text, size, wrap, bold);
        return ImVec2(layout->width, layout->height);
    }
    if (!font) font = ImGui::GetFont();
    return font->CalcTextSizeA(size, 16384.0f, wrap, text.data(), text.data() + text.size());
}

void DrawLayoutTexture(ImDrawList* list, Vorn::Text::TextLayout& layout, ImVec2 position, uint32_t colour, ImFont* font) {
    // Has to come before the texture and its size are read.
    Vorn::Text::TextEngine::Instance().Render(layout);
    if ((colour & IM_COL32_A_MASK) != 0 && layout.texture != 0) {
        // The image starts 4 pixels up and left of the text position, while the inline glyphs are
        // placed from the position itself.
        const ImVec2 a(position.x - 4, position.y - 4);
        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(layout.texture)), a,
                       ImVec2(a.x + float(layout.textureWidth), a.y + float(layout.textureHeight)), ImVec2(0, 0),
                       ImVec2(1, 1), colour);
    }
    if (layout.glyphs.empty()) return;
    // Button glyphs are not part of the texture; they are drawn over it one by one at their places
    // in the layout.
    ImFont* glyphFont = font ? font : ImGui::GetDefaultFont();
    for (const Vorn::Text::InlineGlyph& g : layout.glyphs)
        Vorn::Input::DrawButtonGlyph(list, glyphFont, g.code, ImVec2(position.x + g.x, position.y + g.y), layout.fontSize,
                                     colour);
}

namespace {

// DrawTextRun, for a text that may be a kept prompted form with its front slot.
void DrawKeptRun(ImDrawList* list, ImFont* font, float size, ImVec2 position, uint32_t colour, const std::string& text,
                 float wrap, bool bold, Front* kept) {
    if (text.empty()) return;
    // A front already knows whether its text is ASCII, which saves scanning it every frame.
    if (kept ? !kept->ascii : !IsAscii(text)) {
        Vorn::Text::TextEngine& engine = Vorn::Text::TextEngine::Instance();
        const bool custom = engine.FontCollection() != nullptr;
        Vorn::Text::TextLayout* layout = nullptr;
        // Every input of the layout must be unchanged, compared exactly. A new size, wrap or
        // weight, or a font collection that came or went, asks for a new layout.
        if (kept && kept->layout && kept->generation == Vorn::Text::TextEngine::Generation() && kept->layoutSize == size &&
            kept->wrap == wrap && kept->bold == bold && kept->custom == custom) {
            layout = engine.Again(*kept->layout);
        } else {
            layout = engine.Layout(text, size, wrap, bold);
            if (kept) {
                kept->layout = layout;
                // Read after Layout, so the front records the generation as that call left it.
                kept->generation = Vorn::Text::TextEngine::Generation();
                kept->layoutSize = size;
                kept->wrap = wrap;
                kept->bold = bold;
                kept->custom = custom;
            }
        }
        DrawLayoutTexture(list, *layout, position, colour, font);
        return;
    }
    if ((colour & IM_COL32_A_MASK) == 0) return;
    if (!font) font = list->_Data->Font;
    if (size <= 0) size = list->_Data->FontSize;
    const ImVec4 clip = list->_CmdHeader.ClipRect;
    // The same label on the same pixel gives the same quads (ImGui sets text on the whole pixel
    // below its place): they are kept, and a label sliding within a pixel replays them (the clip
    // rectangle is part of the list state the cache compares).
    Vorn::DrawCache::Key key("ascii text");
    // Positions 12.3 and 12.8 both give key 12. Huge or NaN positions fail this test and enter the
    // key as they are, and the flag added to the key keeps the two kinds apart.
    const bool whole = std::fabs(position.x) < 1e6f && std::fabs(position.y) < 1e6f;
    key.Add(static_cast<const void*>(font)).Add(size).Add(whole ? IM_FLOOR(position.x) : position.x);
    key.Add(whole ? IM_FLOOR(position.y) : position.y).Add(uint32_t(whole)).Add(colour).Add(wrap);
    key.Add(std::string_view(text));
    Vorn::DrawCache::Draw(list, key, [&] {
        // ImGui clips single glyphs against this rectangle, so the quads depend on it as well as
        // on the text.
        list->AddText(font, size, position, colour, text.data(), text.data() + text.size(), wrap, &clip);
    });
}

}  // namespace

void DrawTextRun(ImDrawList* list, ImFont* font, float size, ImVec2 position, uint32_t colour, const std::string& text,
                 float wrap, bool bold) {
    DrawKeptRun(list, font, size, position, colour, text, wrap, bold, nullptr);
}

// Prepares the text as DrawText does, so the size fits what that draws. No canvas scale is
// applied: the result is in the units of `size` and `wrap`.
ImVec2 TextSize(const std::string& text, float size, float wrap, bool title) {
    std::string prompted = Prompted(text);
    EmbedLatinRun(prompted);
    return MeasureText(FontFor(title), size, prompted, wrap, title);
}

// Lays out even ASCII text with the engine and adds no marks, as HudText does; the two belong
// together.
ImVec2 WrappedTextSize(const std::string& text, float size, float wrap, bool bold) {
    const std::string prompted = Prompted(text);
    if (prompted.empty()) return ImVec2(0, 0);
    Vorn::Text::TextLayout* layout = Vorn::Text::TextEngine::Instance().Layout(prompted, size, wrap, bold);
    return ImVec2(layout->width, layout->height);
}

void DrawText(const Canvas& canvas, float x, float y, const std::string& text, float size, uint32_t colour, float wrap,
              bool title) {
    // The front is used at once, before another call could clear it.
    if (Language != 1) {  // nothing to embed: the kept form is drawn as it is
        Front* kept = nullptr;
        const std::string& prompted = KeptPrompted(text, &kept);
        DrawKeptRun(canvas.list, FontFor(title), size * canvas.scale, canvas.Map(x, y), colour, prompted,
                    wrap * canvas.scale, title, kept);
        return;
    }
    std::string prompted = Prompted(text);
    const float s = canvas.scale;
    float shift = 0;
    if (Language == 1 && wrap > 0) {
        // The width is taken from a marked copy, as that is what gets drawn, while the direction
        // is judged on the unmarked text. At scale 2, a wrap of 100 and a measured 150 pixels give
        // a shift of 50 pixels.
        std::string measured = prompted;
        EmbedLatinRun(measured);
        shift = RightShift(prompted, wrap * s, MeasureText(FontFor(title), size * s, measured, wrap * s, title).x);
    }
    EmbedLatinRun(prompted);
    const ImVec2 at = canvas.Map(x, y);
    DrawTextRun(canvas.list, FontFor(title), size * s, ImVec2(at.x + shift, at.y), colour, prompted, wrap * s, title);
}

// Draws the plate without the text and returns the ink to draw it with, so the caller draws the
// text afterwards at the same x and y. Pass prompted as false for text to be shown without
// translation or glyphs.
uint32_t TextPlate(const Canvas& canvas, float x, float y, const std::string& text, float size, float wrap, bool title,
                   uint32_t fill, uint32_t ink, bool prompted) {
    const float s = canvas.scale;
    std::string shown = prompted ? Prompted(text) : text;
    EmbedLatinRun(shown);
    const ImVec2 m = MeasureText(FontFor(title), size * s, shown, wrap * s, title);
    // Right-to-left text is pushed to the right end of its wrap width.
    const float w = Language == 1 && wrap > 0 ? wrap : m.x / s, h = m.y / s;
    const float padX = 0.5f * size, padY = 0.25f * size;
    // The shadow lies 3 units right and down and must go first. For size 20 and a text of 100 by
    // 20 the padding is 10 and 5, so the plate is 120 by 30.
    canvas.FillRect(x - padX + 3, y - padY + 3, w + 2 * padX, h + 2 * padY, WithAlpha(70), 4);
    canvas.FillRect(x - padX, y - padY, w + 2 * padX, h + 2 * padY, fill, 4);
    // Contrast is judged against the fill at full opacity, even where the plate itself is
    // see-through.
    return Readable(ink, Alpha(fill, 255));
}

// Uses the engine's layout for every text, ASCII too, so the width for the right shift comes from
// the very layout that is drawn.
void HudText(const Canvas& canvas, float x, float y, const std::string& text, float size, uint32_t colour, float wrap,
             bool bold) {
    const std::string prompted = Prompted(text);
    if (prompted.empty()) return;
    const float s = canvas.scale;
    Vorn::Text::TextLayout* layout = Vorn::Text::TextEngine::Instance().Layout(prompted, size * s, wrap * s, bold);
    const float shift = RightShift(prompted, wrap * s, layout->width);
    const ImVec2 at = canvas.Map(x, y);
    DrawLayoutTexture(canvas.list, *layout, ImVec2(at.x + shift, at.y), colour, FontFor(bold));
}

void TooltipText(const std::string& text, float size) {
    const std::string prompted = Prompted(text);
    ImVec2 measured;
    if (!IsAscii(prompted)) {
        measured = MeasureText(TextFont(), size, prompted, 0, false);
    } else {
        ImFont* font = TextFont();
        measured = font->CalcTextSizeA(size, 16384.0f, 0, prompted.c_str());
    }
    // The text goes straight to the draw list, so Dummy reserves its room in the window. The
    // position is read first because Dummy moves the cursor.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(measured);
    DrawTextRun(ImGui::GetWindowDrawList(), TextFont(), size, at, Theme.Ink, prompted, 0, false);
}

void Tooltip(const std::string& text, float size) {
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::ColorConvertU32ToFloat4(Theme.PanelFill));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(Theme.Muted));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.45f * size);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.6f * size, 0.4f * size));
    ImGui::BeginTooltip();
    TooltipText(text, size);
    ImGui::EndTooltip();
    // The counts must equal the pushes above, four variables and two colours, or the style leaks
    // into later windows.
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(2);
}

// ---- canvas text ----

void Canvas::Text(float x, float y, const std::string& text, float size, uint32_t colour, float wrap, bool title) const {
    // Shown as passed: neither translated nor searched for control phrases.
    std::string shown = text;
    EmbedLatinRun(shown);
    DrawTextRun(list, FontFor(title), size * scale, Map(x, y), colour, shown, wrap * scale, title);
}

void Canvas::CenteredText(float x, float y, float w, const std::string& text, float size, uint32_t colour,
                          bool title) const {
    std::string prompted = Prompted(text);
    EmbedLatinRun(prompted);
    // Measured without wrapping in pixels; CenteredShown turns the width back into canvas units.
    CenteredShown(x, y, w, prompted, MeasureText(FontFor(title), size * scale, prompted, 0, title), size, colour, title);
}

void Canvas::CenteredShown(float x, float y, float w, const std::string& shown, ImVec2 measured, float size,
                           uint32_t colour, bool title) const {
    // With x 10, w 200, scale 2 and 120 measured pixels the text is 60 units wide and starts at
    // 80. Text wider than w sticks out equally on both sides.
    DrawTextRun(list, FontFor(title), size * scale, Map(x + (w - measured.x / scale) / 2, y), colour, shown, 0, title);
}

// Centres like CenteredText, but takes the text as it is, without translation or glyphs.
void Canvas::CenteredTitle(float x, float y, float w, const std::string& text, float size, uint32_t colour) const {
    std::string shown = text;
    EmbedLatinRun(shown);
    const ImVec2 m = MeasureText(TitleFont(), size * scale, shown, 0, true);
    DrawTextRun(list, TitleFont(), size * scale, Map(x + (w - m.x / scale) / 2, y), colour, shown, 0, true);
}

// Centres by the engine's layout even for ASCII. The font passed on serves the inline button
// glyphs.
void Canvas::LayoutText(float x, float y, float w, const std::string& text, float size, uint32_t colour) const {
    const std::string prompted = Prompted(text);
    if (prompted.empty()) return;
    Vorn::Text::TextLayout* layout = Vorn::Text::TextEngine::Instance().Layout(prompted, size * scale, 0, true);
    DrawLayoutTexture(list, *layout, Map(x + (w - layout->width / scale) / 2, y), colour, TitleFont());
}

float Canvas::Tag(float x, float y, const std::string& text, bool filled, float alpha) const {
    std::string prompted = Prompted(text);
    EmbedLatinRun(prompted);
    // The 24 units leave 12 on each side of the text, which CenteredText below centres in this
    // width.
    const float width = MeasureText(TitleFont(), 18 * scale, prompted, 0, true).x / scale + 24;
    // An invisible tag still reports its width, so a row of tags keeps its spacing during a fade.
    if (alpha <= 0) return width;
    alpha = std::min(alpha, 1.0f);
    // Scales the colour's own alpha and rounds: 255 at 0.5 becomes 128. The limit of 1 above keeps
    // the result within a byte.
    auto faded = [alpha](uint32_t c) { return Alpha(c, uint32_t(float((c >> 24) & 0xFF) * alpha + 0.5f)); };
    uint32_t textColour;
    if (filled) {
        FillRect(x, y, width, 30, faded(Theme.Accent), 15);
        textColour = faded(Theme.PanelFill);
    } else {
        FillRect(x, y, width, 30, faded(Theme.PanelFill), 15);
        StrokeRect(x, y, width, 30, faded(Theme.Alert), 15, 2);
        textColour = faded(Theme.Alert);
    }
    // Gets the raw text, because CenteredText does the prompting itself; size and font must stay
    // those measured above.
    CenteredText(x, y + 5, width, text, 18, textColour, true);
    return width;
}

}  // namespace Tamsek::UI
