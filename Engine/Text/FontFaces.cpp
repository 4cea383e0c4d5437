/*
 * Loads font files into faces that FreeType and HarfBuzz read from one shared copy of the bytes,
 * and builds the ordered list of faces that text falls back through. LoadFile opens the faces of a
 * path with both libraries and remembers the path as loaded or refused; a file that yields neither
 * a face nor a reason is tried afresh next time. SystemFontChain takes paths from the font finder
 * and passes them through LoadFile. Its result holds plain pointers into the library and must not
 * outlive it.
 */
#include "Engine/Text/FontFaces.h"

#include "Engine/Text/Fonts.h"
#include "Engine/Text/TextEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <fstream>
#include <optional>

namespace Vorn::Text {

// The low eight bits pick the slot, so U+0041 and U+0141 share slot 0x41 and push each other out;
// the stored code point lets HasChar tell them apart. Slots are written without a lock, so threads
// must not query one face at once.
bool FontFace::LookUpChar(char32_t cp) const {
    // Asked of HarfBuzz, which shapes the text: a face is chosen only for what it will draw.
    CharAnswer& answer = answers_[cp & 0xFF];
    hb_codepoint_t glyph = 0;
    answer = {cp, hb_font_get_nominal_glyph(hb, cp, &glyph) && glyph != 0};
    return answer.has;
}

// hb is still null when LoadFile drops a refused record. The bytes both libraries read are a
// member, so they are released only after this body has run.
FontFace::~FontFace() {
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
}

FontLibrary::FontLibrary() { ThrowIfFailed(FreetypeResult(FT_Init_FreeType(&library_))); }

FontLibrary::~FontLibrary() {
    // Faces go first: FT_Done_FreeType frees those still open, and destroying the member after
    // this body would release them a second time.
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
}

namespace {

using FileBytes = std::shared_ptr<const std::span<const unsigned char>>;

// The file's bytes, mapped read-only: the fallback fonts run to tens of megabytes (the CJK
// collection alone is twenty), of which a layout reads a few tables and the glyphs it draws.
// What cannot be mapped (a pipe, say) is read whole.
FileBytes ReadFile(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Mapping zero bytes fails, so an empty file takes the stream path below and ends as null
    // there.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t size = size_t(st.st_size);
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (mapped == MAP_FAILED) return nullptr;
        const auto* bytes = static_cast<const unsigned char*>(mapped);
        return FileBytes(new std::span<const unsigned char>(bytes, size), [mapped, size](const std::span<const unsigned char>* s) {
            munmap(mapped, size);
            delete s;
        });
    }
    close(fd);
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto owned = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    if (owned->empty()) return nullptr;
    const std::span<const unsigned char> view(owned->data(), owned->size());
    // The deleter's copy of owned keeps the vector alive as long as the span that points into it.
    return FileBytes(new std::span<const unsigned char>(view), [owned](const std::span<const unsigned char>* s) { delete s; });
}

int WeightOf(FT_Face face) {
    // A weight of 0 counts as missing, like an absent table, which leaves the style flag to
    // decide.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWeightClass > 0)
        return os2->usWeightClass;
    return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

// FreeType also opens WOFF, WOFF2 and Type 1 files, but HarfBuzz shapes only from the tables
// of a TrueType or OpenType file and would turn every character of those into glyph 0.
std::string Unshapable(std::span<const unsigned char> data, hb_face_t* face) {
    if (hb_face_get_glyph_count(face) > 0) {
        hb_blob_t* cmap = hb_face_reference_table(face, HB_TAG('c', 'm', 'a', 'p'));
        const unsigned length = hb_blob_get_length(cmap);
        hb_blob_destroy(cmap);
        if (length > 0) return {};
    }
    // Compared as unsigned: where char is signed, 0x80 is -128 and would never equal the byte 128.
    const auto starts = [&](std::string_view magic) {
        return data.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), data.begin(),
                          [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
    };
    std::string kind;
    if (starts("wOFF")) kind = "a WOFF web font";
    else if (starts("wOF2")) kind = "a WOFF2 web font";
    else if (starts("\x80\x01") || starts("%!PS-AdobeFont") || starts("%!FontType1")) kind = "a Type 1 font";
    else kind = "the font";
    return kind + " has no TrueType or OpenType character map to shape with";
}

}  // namespace

const std::string* FontLibrary::Refusal(const std::filesystem::path& path) const {
    const auto found = refused_.find(path);
    return found == refused_.end() ? nullptr : &found->second;
}

const std::vector<const FontFace*>& FontLibrary::LoadFile(const std::filesystem::path& path) {
    auto found = files_.find(path);
    if (found != files_.end()) return found->second;
    static const std::vector<const FontFace*> none;
    if (refused_.count(path)) return none;
    auto data = ReadFile(path);
    if (!data) return none;  // not remembered: a later request may find the file
    std::vector<const FontFace*> loaded;
    std::string refusal;
    // The real count is known once face 0 is open: a collection of four then runs indexes 0 to 3.
    // A face that fails to open ends the loop but keeps those before it.
    long count = 1;
    for (long index = 0; index < count; ++index) {
        FT_Face ft = nullptr;
        if (FT_New_Memory_Face(library_, data->data(), static_cast<FT_Long>(data->size()), index, &ft) != 0) break;
        count = ft->num_faces;
        if (!FT_IS_SCALABLE(ft)) {
            FT_Done_Face(ft);
            continue;
        }
        auto face = std::make_unique<FontFace>();
        face->path = path;
        face->index = static_cast<int>(index);
        face->data = data;
        face->ft = ft;
        face->family = ft->family_name ? ft->family_name : "";
        face->weight = WeightOf(ft);
        face->unitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;

        // The blob neither copies nor frees the bytes; face->data holds them in place.
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->data()),
                                         static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
        hb_blob_destroy(blob);
        if (std::string reason = Unshapable(*data, hbFace); !reason.empty()) {
            hb_face_destroy(hbFace);
            if (refusal.empty()) refusal = std::move(reason);
            continue;  // the FreeType face goes with the record
        }
        face->hb = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
        const int upem = static_cast<int>(face->unitsPerEm);
        // Metrics now come back in font units: with 2048 to the em, an ascender of 1901 is stored
        // as about 0.93 and a descender of -483 as about 0.24. Unless both are found, the defaults
        // of FontFace stand.
        hb_font_set_scale(face->hb, upem, upem);

        hb_position_t ascender = 0, descender = 0, gap = 0;
        if (hb_ot_metrics_get_position(face->hb, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender) &&
            hb_ot_metrics_get_position(face->hb, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender)) {
            hb_ot_metrics_get_position(face->hb, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap);
            face->ascent = ascender / face->unitsPerEm;
            face->descent = -descender / face->unitsPerEm;
            face->lineGap = std::max(0, gap) / face->unitsPerEm;
        }
        loaded.push_back(face.get());
        faces_.push_back(std::move(face));
    }
    if (loaded.empty()) {
        // A reason is reported only when no face loaded, so a collection with one usable face is
        // kept without a message.
        if (!refusal.empty()) {
            // Said once: the file is not opened again.
            std::fprintf(stderr, "cannot use font %s: %s\n", path.string().c_str(), refusal.c_str());
            refused_[path] = std::move(refusal);
        }
        return none;
    }
    return files_[path] = std::move(loaded);
}

std::vector<FontChoice> SystemFontChain(FontLibrary& library, bool bold, bool* complete) {
    if (complete) *complete = true;
    // The interface fonts first; then wide-coverage files so that Arabic, Hebrew and Han text
    // find a face even when the interface font lacks them.
    std::vector<std::optional<std::filesystem::path>> regular = {
        Fonts::ResolveFont(Fonts::Regular), Fonts::ResolveFont(Fonts::ArabicRegular),
        Fonts::FindFontFile("DejaVuSans.ttf"), Fonts::FindFontFile("wqy-microhei.ttc"),
        Fonts::FindFontFile("NotoSansCJK-Regular.ttc"), Fonts::FindFontFile("DroidSansFallbackFull.ttf")};
    std::vector<std::optional<std::filesystem::path>> heavy;
    if (bold)
        heavy = {Fonts::ResolveFont(Fonts::Bold), Fonts::ResolveFont(Fonts::ArabicBold),
                 Fonts::FindFontFile("DejaVuSans-Bold.ttf")};

    std::vector<FontChoice> chain;
    const auto add = [&](const std::optional<std::filesystem::path>& path, bool regularFace) {
        if (!path) return;
        const auto& faces = library.LoadFile(*path);
        if (faces.empty()) {
            if (complete) *complete = false;
            return;
        }
        // With bold asked for, a face of weight 400 from the regular list gets simulated bold,
        // while one of 600 is heavy enough as it is.
        FontChoice choice{faces.front(), bold && regularFace && faces.front()->weight < 550};
        // Several lookups can end at one file, such as DejaVuSans.ttf; LoadFile then returns the
        // same face pointer and the repeat is dropped.
        if (std::find(chain.begin(), chain.end(), choice) == chain.end()) chain.push_back(choice);
    };
    // Real bold faces come first; the regular ones still follow for characters those lack.
    for (const auto& path : heavy) add(path, false);
    for (const auto& path : regular) add(path, true);
    return chain;
}

}  // namespace Vorn::Text
