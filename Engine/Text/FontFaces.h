#pragma once
// Font files loaded for shaping (HarfBuzz) and rasterising (FreeType), and the ordered font
// choices a layout falls back through when a face lacks a character.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace Vorn::Text {

struct FontFace {
    std::filesystem::path path;
    int index = 0;                   // face index inside a collection file
    std::shared_ptr<const std::span<const unsigned char>> data;  // the file's bytes, shared by its faces
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;         // scaled to font units
    std::string family;              // UTF-8
    int weight = 400;
    float unitsPerEm = 1000;
    float ascent = 0.8f, descent = 0.2f, lineGap = 0;  // fractions of the em

    bool HasChar(char32_t cp) const {
        const CharAnswer& answer = answers_[cp & 0xFF];
        return answer.cp == cp ? answer.has : LookUpChar(cp);
    }
    ~FontFace();

private:
    // Recent answers of HasChar, direct-mapped by code point: the face is picked per character
    // on every layout, and the cmap lookup is the costly part of it.
    struct CharAnswer {
        char32_t cp = 0xFFFFFFFF;
        bool has = false;
    };
    mutable CharAnswer answers_[256];
    bool LookUpChar(char32_t cp) const;
};

// One step of a fallback chain: a face, and whether bold is simulated on it.
struct FontChoice {
    const FontFace* face = nullptr;
    bool syntheticBold = false;
    bool operator==(const FontChoice&) const = default;
};

// Owns every face loaded by the engine; faces live as long as the library.
class FontLibrary {
public:
    FontLibrary();  // throws "Unicode text layout failed (N)" when FreeType cannot start
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Every face of a file, loaded once; empty when the file cannot be read or parsed, or when
    // HarfBuzz cannot shape with it (WOFF, WOFF2, Type 1): such a file is refused once, with
    // "cannot use font <path>: <reason>" on standard error.
    const std::vector<const FontFace*>& LoadFile(const std::filesystem::path& path);
    // Why a file was refused, or null.
    const std::string* Refusal(const std::filesystem::path& path) const;

private:
    FT_Library library_ = nullptr;
    std::map<std::filesystem::path, std::vector<const FontFace*>> files_;
    std::map<std::filesystem::path, std::string> refused_;
    std::vector<std::unique_ptr<FontFace>> faces_;
};

// The system faces in fallback order (the resolved interface fonts, then wide-coverage fonts).
// complete, when given, is cleared when a font file was found but could not be loaded.
std::vector<FontChoice> SystemFontChain(FontLibrary& library, bool bold, bool* complete = nullptr);

}  // namespace Vorn::Text
