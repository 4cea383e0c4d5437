#include "Engine/Text/TextEngine.h"

#include "Engine/Platform/KeyNames.h"
#include "Engine/Text/Fonts.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Vorn::Text {

std::filesystem::path PrimaryFontFile;
std::filesystem::path SecondaryFontFile;

void ThrowIfFailed(int32_t code) {
    if (code < 0)
        throw std::runtime_error("Unicode text layout failed (" + std::to_string(static_cast<uint32_t>(code)) + ")");
}

namespace {

// The box of an inline glyph: as wide as its key cap, by the length of its label.
float GlyphBoxWidth(int code, float size) {
    const float n = static_cast<float>(Input::KeyName(code).size());
    return std::max(0.43f * n + 0.48f, 1.18f) * size;
}

constexpr float kGlyphHeight = 1.16f;

bool IsArabicUnit(char16_t u) {
    return (u >= 0x0600 && u <= 0x08FF) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

int CurrentFrame() { return ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : 0; }

struct EngineHolder {
    std::unique_ptr<TextEngine> engine;
    ~EngineHolder() {
        // At process exit the OpenGL context is gone: the textures go with the process.
        if (engine) engine->ForgetTextures();
    }
};

EngineHolder& Holder() {
    static EngineHolder holder;
    return holder;
}

}  // namespace

TextLayout::~TextLayout() {
    if (texture != 0) glDeleteTextures(1, &texture);
}

ImVec2 TextLayout::CaretPosition(int index) const {
    const int length = static_cast<int>(text.size());
    const HitTestMetrics hit = layout->HitTestTextPosition(std::clamp(index, 0, length), false);
    return ImVec2(hit.pointX - left, hit.pointY - top);
}

TextEngine& TextEngine::Instance() {
    EngineHolder& holder = Holder();
    if (!holder.engine) holder.engine.reset(new TextEngine());
    return *holder.engine;
}

void TextEngine::Destroy() { Holder().engine.reset(); }

namespace {
uint64_t generation = 1;
}  // namespace

TextEngine::TextEngine() { ++generation; }
TextEngine::~TextEngine() { ++generation; }

uint64_t TextEngine::Generation() { return generation; }

TextLayout* TextEngine::Again(TextLayout& layout) {
    layout.lastFrame = CurrentFrame();
    return &layout;
}

void TextEngine::ForgetTextures() {
    for (auto& entry : entries_) entry->layout.texture = 0;
}

const CustomFontCollection* TextEngine::FontCollection() {
    // Compared as text: a path spelt differently only builds the same collection once more.
    if (collectionChecked_ && PrimaryFontFile.native() == collectionFile_.native()) return custom_.get();
    custom_.reset();
    collectionFile_ = PrimaryFontFile;
    collectionChecked_ = true;
    if (PrimaryFontFile.empty()) return nullptr;
    auto collection = std::make_unique<CustomFontCollection>();
    for (const auto& file : {PrimaryFontFile, SecondaryFontFile}) {
        if (file.empty()) continue;
        for (const FontFace* face : library_.LoadFile(file)) collection->faces.push_back(face);
    }
    if (collection->faces.empty() || collection->faces.front()->family.empty()) return nullptr;
    collection->family = collection->faces.front()->family;
    custom_ = std::move(collection);
    return custom_.get();
}

void TextEngine::Fonts(bool custom, bool bold, std::vector<FontChoice>& chain) {
    chain.clear();
    if (custom && custom_) {
        // The face of the custom family nearest the wanted weight; heavier wins a tie when bold.
        const int wanted = bold ? 600 : 400;
        const FontFace* best = nullptr;
        for (const FontFace* face : custom_->faces) {
            if (face->family != custom_->family) continue;
            if (!best) {
                best = face;
                continue;
            }
            const int d = std::abs(face->weight - wanted), bestD = std::abs(best->weight - wanted);
            if (d < bestD || (d == bestD && (bold ? face->weight > best->weight : face->weight < best->weight)))
                best = face;
        }
        if (best) chain.push_back({best, bold && best->weight < 550});
    }
    // Resolving the chain walks the font index and the environment: keep it until the font
    // folders change (a file that failed to load is tried again next time).
    // Inside one interface frame the folders are looked at once: a frame lays out hundreds of
    // texts, and the folders change only between frames.
    std::vector<FontChoice>& system = systemChain_[bold ? 1 : 0];
    const int frame = CurrentFrame();
    if (frame == 0 || frame != foldersCheckedFrame_) {
        foldersCheckedFrame_ = frame;
        folderVersion_ = Vorn::Fonts::FolderListVersion();
    }
    const uint64_t version = folderVersion_;
    if (systemChainVersion_[bold ? 1 : 0] != version) {
        bool complete = true;
        system = SystemFontChain(library_, bold, &complete);
        systemChainVersion_[bold ? 1 : 0] = complete ? version : 0;
    }
    if (chain.empty()) {
        chain.assign(system.begin(), system.end());
        return;
    }
    for (const FontChoice& choice : system)
        if (std::find(chain.begin(), chain.end(), choice) == chain.end()) chain.push_back(choice);
}

TextLayout* TextEngine::Layout(std::string_view utf8, float fontSize, float maxWidth, bool bold) {
    fontSize = std::clamp(fontSize, 8.0f, 200.0f);
    maxWidth = std::clamp(maxWidth, 0.0f, 4090.0f);
    if (std::isnan(fontSize)) fontSize = 8.0f;
    if (std::isnan(maxWidth)) maxWidth = 0.0f;

    // Without a custom collection the key does not depend on the script, so a hit needs no
    // conversion.
    const bool haveCustom = FontCollection() != nullptr;
    const int frame = CurrentFrame();
    // Two slots a place, the newer first: two texts on one place both stay.
    const size_t place = ((reinterpret_cast<uintptr_t>(utf8.data()) ^ utf8.size()) * 0x9E3779B97F4A7C15ull) >> 53;
    Recent& recent = recent_[place & ~size_t(1)];
    Recent& other = recent_[place | 1];
    for (const Recent* r : {&recent, &other}) {
        if (r->data != utf8.data() || r->size != utf8.size() || r->evictions != evictions_ || r->fontSize != fontSize ||
            r->maxWidth != maxWidth || r->bold != bold || r->haveCustom != haveCustom)
            continue;
        const std::string& kept = r->entry->key;
        if (kept.size() >= utf8.size() &&
            std::memcmp(kept.data() + kept.size() - utf8.size(), utf8.data(), utf8.size()) == 0) {
            r->entry->layout.lastFrame = frame;
            return &r->entry->layout;
        }
    }
    std::u16string& text = text16_;
    bool converted = false;
    bool custom = false;
    if (haveCustom) {
        Utf8ToUtf16(utf8, false, text);
        converted = true;
        custom = !std::any_of(text.begin(), text.end(), IsArabicUnit);
    }

    if (fontSize != prefixSize_ || maxWidth != prefixWidth_ || bold != prefixBold_ || custom != prefixCustom_ ||
        keyPrefix_.empty()) {
        char prefix[96];
        std::snprintf(prefix, sizeof prefix, "%f/%f/%s%s", fontSize, maxWidth, bold ? "b/" : "r/", custom ? "o/" : "");
        keyPrefix_ = prefix;
        prefixSize_ = fontSize;
        prefixWidth_ = maxWidth;
        prefixBold_ = bold;
        prefixCustom_ = custom;
    }
    // Built in a buffer kept between requests: a hit allocates nothing.
    std::string& key = key_;
    key.assign(keyPrefix_);
    key.append(utf8);
    const uint64_t hash = std::hash<std::string>{}(key);

    const auto remember = [&](Entry* entry) {
        other = recent;
        recent = {utf8.data(), utf8.size(), fontSize, maxWidth, bold, haveCustom, evictions_, entry};
    };
    if (const int found = Find(hash, key); found >= 0) {
        Entry* entry = entries_[static_cast<size_t>(found)].get();
        entry->layout.lastFrame = frame;
        remember(entry);
        return &entry->layout;
    }
    if (!converted) Utf8ToUtf16(utf8, false, text);
    if (entries_.size() >= kCacheLimit) {
        // Every entry not asked for this frame goes; the index is made again from the hashes.
        size_t kept = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            TextLayout& old = entries_[i]->layout;
            if (old.lastFrame == frame) {
                if (kept != i) {
                    entries_[kept] = std::move(entries_[i]);
                    hashes_[kept] = hashes_[i];
                }
                ++kept;
                continue;
            }
            if (old.texture != 0) glDeleteTextures(1, &old.texture);
            old.texture = 0;
            old.textureWidth = old.textureHeight = 0;
            old.glyphs.clear();
            spare_.push_back(std::move(entries_[i]));
        }
        entries_.resize(kept);
        hashes_.resize(kept);
        ++evictions_;
        ++generation;
        Reindex(index_.size());
    }

    LayoutParams& params = params_;
    params.fontSize = fontSize;
    params.wrap = maxWidth > 0;
    params.maxWidth = maxWidth > 0 ? maxWidth : 16384.0f;
    params.rightToLeft = IsRightToLeft(text);
    params.ligatures = !custom;
    Fonts(custom, bold, params.fonts);
    params.boxes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsGlyphChar(text[i])) continue;
        const int code = text[i] - FirstGlyphChar;
        params.boxes.push_back({static_cast<int>(i), GlyphBoxWidth(code, fontSize), kGlyphHeight * fontSize});
    }

    // A spare entry lends its memory; otherwise a new one is made.
    std::unique_ptr<Entry> entry;
    if (!spare_.empty()) {
        entry = std::move(spare_.back());
        spare_.pop_back();
    } else {
        entry = std::make_unique<Entry>();
    }
    TextLayout* result = &entry->layout;
    result->text.assign(text);
    if (result->layout)
        result->layout->Reset(text, params);
    else
        result->layout = std::make_unique<LineLayout>(text, params);
    result->fontSize = fontSize;
    result->width = result->layout->Width();
    result->height = result->layout->Height();
    result->left = result->layout->Left();
    result->top = result->layout->Top();
    for (const InlineBox& box : params.boxes) {
        const HitTestMetrics hit = result->layout->HitTestTextPosition(box.position, false);
        const float x = hit.left - result->left;
        const float y = (hit.height - kGlyphHeight * fontSize) / 2 + hit.top - result->top;
        result->glyphs.push_back({text[static_cast<size_t>(box.position)] - FirstGlyphChar, x, y});
    }
    result->lastFrame = frame;
    entry->key.assign(key);
    if ((entries_.size() + 1) * 2 > index_.size()) Reindex(std::max<size_t>(1024, index_.size() * 2));
    Entry* kept = entry.get();
    entries_.push_back(std::move(entry));
    hashes_.push_back(hash);
    remember(kept);
    Index(static_cast<uint32_t>(entries_.size() - 1));
    // The next misses reuse the last spare entries: bring their storage back in stages, so that
    // no stage waits on a load from memory: the entry three misses ahead, the objects its
    // pointers name two ahead, and the arrays of the next one's layout.
    const size_t spares = spare_.size();
    if (spares >= 3) PrefetchForWrite(spare_[spares - 3].get(), sizeof(Entry));
    if (spares >= 2) {
        const Entry& after = *spare_[spares - 2];
        PrefetchForWrite(after.key.data(), after.key.capacity());
        PrefetchForWrite(after.layout.text.data(), after.layout.text.capacity() * sizeof(char16_t));
        PrefetchForWrite(after.layout.glyphs.data(), after.layout.glyphs.capacity() * sizeof(InlineGlyph));
        PrefetchForWrite(after.layout.layout.get(), sizeof(LineLayout));
    }
    if (spares >= 1 && spare_.back()->layout.layout) {
        const Entry& next = *spare_.back();
        next.layout.layout->Prefetch(std::max(next.layout.text.capacity(), result->text.size()));
    }
    return result;
}

int TextEngine::Find(uint64_t hash, const std::string& key) const {
    if (index_.empty()) return -1;
    const size_t mask = index_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t at = index_[slot];
        if (at == 0) return -1;
        if (hashes_[at - 1] == hash && entries_[at - 1]->key == key) return static_cast<int>(at - 1);
    }
}

void TextEngine::Index(uint32_t entry) {
    const size_t mask = index_.size() - 1;
    size_t slot = hashes_[entry] & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = entry + 1;
}

void TextEngine::Reindex(size_t slots) {
    // A power of two at least twice the entries, so that probes stay short.
    index_.assign(slots, 0);
    for (size_t i = 0; i < entries_.size(); ++i) Index(static_cast<uint32_t>(i));
}

void TextEngine::Render(TextLayout& layout) {
    if (layout.texture != 0) return;
    const int width = std::clamp(static_cast<int>(std::ceil(layout.width)) + 8, 1, 4096);
    const int height = std::clamp(static_cast<int>(std::ceil(layout.height)) + 8, 1, 4096);
    const std::vector<uint8_t> pixels =
        RasterizeLayout(*layout.layout, width, height, 4 - layout.left, 4 - layout.top);

    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    layout.texture = texture;
    layout.textureWidth = width;
    layout.textureHeight = height;
}

}  // namespace Vorn::Text
