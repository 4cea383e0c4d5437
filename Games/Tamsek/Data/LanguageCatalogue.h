#pragma once
// The kitchen game's Arabic texts: one tab-separated file mapping English texts, and English
// phrases inside longer texts, to Egyptian Arabic.
//
//   Load(path)        replaces the catalogue by the file's rows; throws std::runtime_error
//   Translate(text)   the shown form: a whole-text match, else phrases replaced longest first
//   Unescape(field)   "\n" (backslash, n) becomes a line feed; nothing else is an escape
//
// Process-wide and unsynchronised: main thread only. Comparisons are byte for byte.
#include <string>
#include <string_view>

namespace Tamsek::LanguageCatalogue {

void Load(const std::string& path);
// The same from the file's bytes (a failed row throws the same messages).
void LoadText(std::string_view bytes);
std::string Translate(std::string_view text);
std::string Unescape(std::string_view field);

// The translation of a whole-text key, or null.
const std::string* Find(std::string_view key);
// The number of rows loaded.
size_t Size();

}  // namespace Tamsek::LanguageCatalogue
