#pragma once
// The Unicode text engine: shaped, bidirectional text with room for inline control glyphs, laid
// out once per distinct text and parameters, cached, and rasterised into a white-on-transparent
// OpenGL texture that the caller draws as one quad (at its text position minus 4 pixels).
//   PrimaryFontFile / SecondaryFontFile   a game's own fonts, used for all text but Arabic
//   TextEngine::Instance / Destroy        the process-wide engine
//   TextEngine::Layout / Render           lay out (cached) and rasterise
//   TextLayout                            one laid-out text, its caret and hit tests
//   ThrowIfFailed                         "Unicode text layout failed (N)"
#include "Engine/Text/FontFaces.h"
#include "Engine/Text/LineLayout.h"
#include "Engine/Text/Unicode.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vorn::Text {

// Failure codes in the 32-bit form the error text prints.
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t kNoFontInstalled = static_cast<int32_t>(0x80070002u);  // no usable font file
// A FreeType error as a failure code (0 stays success).
constexpr int32_t FreetypeResult(int error) {
    return error == 0 ? 0 : static_cast<int32_t>(0x80040000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}
// Throws std::runtime_error("Unicode text layout failed (<code as unsigned decimal>)") when negative.
void ThrowIfFailed(int32_t code);

// Process-wide; empty by default. An empty primary file means no custom collection.
extern std::filesystem::path PrimaryFontFile;
extern std::filesystem::path SecondaryFontFile;

struct InlineGlyph {
    int code = 0;         // glyph code (the character minus U+E100)
    float x = 0, y = 0;   // top-left of the glyph box relative to (left, top)
};

struct TextLayout {
    std::unique_ptr<LineLayout> layout;
    std::u16string text;
    float width = 0;   // including trailing white space
    float height = 0;
    float left = 0, top = 0;  // top-left of the laid-out text inside the layout box
    unsigned texture = 0;     // 0 until Render
    int textureWidth = 0, textureHeight = 0;
    int lastFrame = 0;
    std::vector<InlineGlyph> glyphs;
    float fontSize = 0;

    TextLayout() = default;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;
    ~TextLayout();  // deletes the texture

    // The caret before the UTF-16 index (past the end is the end), relative to (left, top).
    ImVec2 CaretPosition(int index) const;
    // Hit tests in layout-box coordinates (subtract left and top for text-relative ones).
    PointHit HitTestPoint(float x, float y) const { return layout->HitTestPoint(x, y); }
    HitTestMetrics HitTestTextPosition(int index, bool trailing) const {
        return layout->HitTestTextPosition(index, trailing);
    }
    std::vector<RangeRect> HitTestTextRange(int start, int length) const {
        return layout->HitTestTextRange(start, length);
    }
    int ClusterCount() const { return layout->ClusterCount(); }
};

// The faces built from the custom font files, and the family every layout picks from them.
struct CustomFontCollection {
    std::vector<const FontFace*> faces;
    std::string family;  // the first face's family name (UTF-8)
};

class TextEngine {
public:
    // Created on first use; throws std::runtime_error when the text libraries cannot start.
    static TextEngine& Instance();
    // Destroys the engine, its layouts and their textures (the OpenGL context must be current).
    static void Destroy();

    // Size clamped to 8..200, maximum width to 0..4090 (0: no wrapping). The result is owned by
    // the cache: valid this interface frame and until an eviction in a later frame.
    TextLayout* Layout(std::string_view utf8, float fontSize, float maxWidth, bool bold);
    // Creates the layout's texture when it has none.
    void Render(TextLayout& layout);
    // The custom collection for the current primary file, or null.
    const CustomFontCollection* FontCollection();

    // Changes whenever a layout handed out before may be gone (an eviction, an engine destroyed
    // or made): a caller keeping a layout pointer uses it again only while this stays the same,
    // through Again, which stamps it as asked for this frame.
    static uint64_t Generation();
    TextLayout* Again(TextLayout& layout);

    // Number of cached layouts.
    size_t CacheSize() const { return entries_.size(); }
    static constexpr size_t kCacheLimit = 384;

    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;
    ~TextEngine();

    // Drops the texture names without deleting them (used when no context is left).
    void ForgetTextures();

private:
    TextEngine();
    void Fonts(bool custom, bool bold, std::vector<FontChoice>& chain);

    FontLibrary library_;
    struct Entry {
        std::string key;
        TextLayout layout;
    };
    // The cache: its entries, their keys' hashes alongside, and an open-addressed index of
    // entry numbers (plus one; 0 is empty). A lookup reads the two small arrays and compares
    // the key of only the entry whose hash matches; an eviction rebuilds the index from the
    // hashes without touching the entries that stay.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<uint64_t> hashes_;
    std::vector<uint32_t> index_;
    // Evicted entries, their textures deleted, kept so a later miss reuses their memory (the key,
    // the layout and its arrays) instead of allocating it again.
    std::vector<std::unique_ptr<Entry>> spare_;
    int Find(uint64_t hash, const std::string& key) const;
    void Index(uint32_t entry);
    void Reindex(size_t slots);
    // The system chain per bold flag (index 1 bold), kept while the font folders stay the same.
    std::vector<FontChoice> systemChain_[2];
    uint64_t systemChainVersion_[2] = {0, 0};
    uint64_t folderVersion_ = 0;
    int foldersCheckedFrame_ = -1;
    // The key prefix of the last parameters asked for, so a request prints no numbers.
    std::string keyPrefix_;
    std::string key_;
    // A miss's text and parameters, kept between requests so a miss allocates only what it keeps.
    std::u16string text16_;
    LayoutParams params_;
    float prefixSize_ = -1, prefixWidth_ = -1;
    bool prefixBold_ = false, prefixCustom_ = false;
    // The entries last found for a text held at one address (a screen's labels, asked for every
    // frame from the same strings), tried before the key is built and hashed. The text is
    // compared all the same; the slots are forgotten at every eviction.
    struct Recent {
        const char* data = nullptr;
        size_t size = 0;
        float fontSize = 0, maxWidth = 0;
        bool bold = false, haveCustom = false;
        uint64_t evictions = 0;
        Entry* entry = nullptr;
    };
    std::array<Recent, 2048> recent_{};  // placed by the top 11 bits of a hash
    uint64_t evictions_ = 1;
    std::unique_ptr<CustomFontCollection> custom_;
    std::filesystem::path collectionFile_;
    bool collectionChecked_ = false;
};

// Coverage of a laid-out text as RGBA8 rows (top row first): every colour byte 255, ink in alpha.
// The text's origin lands at (originX, originY).
std::vector<uint8_t> RasterizeLayout(const LineLayout& layout, int width, int height, float originX, float originY);

}  // namespace Vorn::Text
