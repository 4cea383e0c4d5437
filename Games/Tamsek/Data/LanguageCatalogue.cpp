/*
 * Turns English text into its translation with one process-wide table filled from tab-separated
 * rows. Load reads a file and hands its bytes to LoadText, which keeps the same rows twice: in a
 * hash map for whole texts and in a list of phrases sorted by key length. Translate asks the map
 * first and otherwise scans the text from left to right, trying the phrases that start with the
 * current byte. The per-byte index holds positions in the sorted list, so it is built after the
 * last row has been read, or just before an error leaves LoadText.
 */
#include "Games/Tamsek/Data/LanguageCatalogue.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Tamsek::LanguageCatalogue {
namespace {

// The two flags decide on which side Translate tests for a word boundary: a key such as " left"
// has no test before it, one such as "Score:" none after it.
struct Phrase {
    std::string key, translation;
    bool letterFirst = false, letterLast = false;
};

struct Catalogue {
    std::unordered_map<std::string, std::string> whole;
    std::vector<Phrase> phrases;  // longest key first, file order among equals
    // For each first byte, the indexes of the phrases that begin with it, in phrase order, so a
    // scan position only tries the keys that can match there.
    std::array<std::vector<uint32_t>, 256> byFirstByte;
};

Catalogue& State() {
    static Catalogue catalogue;
    return catalogue;
}

// ASCII only, whatever the locale. Digits, underscores and the bytes of multi-byte UTF-8
// characters therefore count as word boundaries.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += field[i];
        }
    }
    return out;
}

void Load(const std::string& path) {
    // Emptied before the file is opened, so after a failed load Translate returns texts unchanged
    // instead of using the old rows.
    State() = Catalogue{};
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // Opening a directory as a stream can succeed on some platforms and would then read as an
    // empty catalogue.
    if (!in || std::filesystem::is_directory(path, ec))
        throw std::runtime_error("Cannot load language catalogue: " + path);
    LoadText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

void LoadText(std::string_view bytes) {
    Catalogue& c = State();
    c.whole.clear();
    c.phrases.clear();
    for (auto& list : c.byFirstByte) list.clear();

    // Rows read before a failing row stay, fully indexed.
    auto finish = [&c] {
        std::stable_sort(c.phrases.begin(), c.phrases.end(),
                         [](const Phrase& a, const Phrase& b) { return a.key.size() > b.key.size(); });
        for (uint32_t i = 0; i < c.phrases.size(); ++i)
            c.byFirstByte[static_cast<unsigned char>(c.phrases[i].key.front())].push_back(i);
    };
    size_t number = 0;
    try {
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // Counts comments and blank lines too, so the number in an error is the line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        // The first tab splits the row; later ones belong to the translation. Refusing an empty
        // key here is also what makes front() and back() valid on each stored key.
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size())
            throw std::runtime_error("Invalid language catalogue row " + std::to_string(number));
        Phrase phrase;
        phrase.key = Unescape(line.substr(0, tab));
        phrase.translation = Unescape(line.substr(tab + 1));
        // Compared after unescaping, and before the phrase is added, so a duplicate enters neither
        // structure.
        if (!c.whole.emplace(phrase.key, phrase.translation).second)
            throw std::runtime_error("Duplicate translation: " + phrase.key);
        phrase.letterFirst = IsLetter(static_cast<unsigned char>(phrase.key.front()));
        phrase.letterLast = IsLetter(static_cast<unsigned char>(phrase.key.back()));
        c.phrases.push_back(std::move(phrase));
    }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

std::string Translate(std::string_view text) {
    if (text.empty()) return {};
    const Catalogue& c = State();
    if (c.phrases.empty()) return std::string(text);
    // Heterogeneous lookup needs C++20 transparent hashing; a temporary key is cheap enough here.
    if (auto it = c.whole.find(std::string(text)); it != c.whole.end()) return it->second;

    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char first = static_cast<unsigned char>(text[i]);
        const bool letterBefore = i > 0 && IsLetter(static_cast<unsigned char>(text[i - 1]));
        const Phrase* match = nullptr;
        for (uint32_t index : c.byFirstByte[first]) {
            const Phrase& p = c.phrases[index];
            const size_t len = p.key.size();
            if (len > n - i || text.compare(i, len, p.key) != 0) continue;
            // Both boundary tests read the source text, not the output. In "fastfast" the key
            // "fast" is blocked at 0 by the f after it and at 4 by the t before it.
            if (letterBefore && p.letterFirst) continue;
            if (i + len < n && p.letterLast && IsLetter(static_cast<unsigned char>(text[i + len]))) continue;
            // The candidates come longest first, so the first one that passes is the longest
            // possible match here.
            match = &p;
            break;
        }
        if (match) {
            out += match->translation;
            i += match->key.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

// The pointer leads into the map and is valid only until the next Load or LoadText.
const std::string* Find(std::string_view key) {
    const auto& whole = State().whole;
    auto it = whole.find(std::string(key));
    return it == whole.end() ? nullptr : &it->second;
}

size_t Size() { return State().phrases.size(); }

}  // namespace Tamsek::LanguageCatalogue
