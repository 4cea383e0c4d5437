/*
 * Converts text between UTF-8 and UTF-16, finds the direction of a paragraph and wraps number runs
 * in embedding marks. Both conversions go through single code points: one side is decoded and
 * checked, then the matching append helper writes the other encoding. The direction search reads
 * UTF-16 and takes character classes from FriBidi, while the number wrapping works directly on
 * UTF-8 bytes. Nothing is kept between calls.
 */
#include "Engine/Text/Unicode.h"

#include <fribidi.h>

#include <stdexcept>

namespace Vorn::Text {

namespace {

// Decodes one code point at text[i]; returns false for an invalid sequence and sets `length`
// to the maximal invalid subpart (at least 1) so that lenient decoding replaces it once.
bool DecodeUtf8(std::string_view text, size_t i, char32_t& cp, size_t& length) {
    // char may be signed, so without the cast bytes from 0x80 up could compare as negative
    // numbers.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        length = 1;
        return true;
    }
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;       // overlong
        if (b0 == 0xED) hi = 0x9F;       // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;       // overlong
        if (b0 == 0xF4) hi = 0x8F;       // above U+10FFFF
    } else {
        // Stray continuation bytes, 0xC0, 0xC1 and 0xF5 to 0xFF end up here, and each is replaced
        // on its own.
        length = 1;
        return false;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= text.size()) {
            // The k bytes accepted so far form the invalid part: E2 82 at the end of the text
            // gives length 2 and one replacement.
            length = k;
            return false;
        }
        const unsigned char b = byte(i + k);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            // The offending byte is not consumed, as it may start a valid character: C3 28 gives
            // length 1, and decoding resumes at 28, the bracket.
            length = k;
            return false;
        }
        // Each continuation byte adds six bits: D8 B4 gives (0x18 << 6) | 0x34 = 0x634.
        cp = (cp << 6) | (b & 0x3F);
    }
    length = need + 1;
    return true;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The remaining 20 bits are split in halves: 0x1F600 becomes 0xF600, giving 0xD800 + 0x3D
        // and 0xDC00 + 0x200, the pair D83D DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Writes the shortest form and checks nothing; Utf16ToUtf8 has rejected unpaired surrogates before
// calling it.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text, bool strict) {
    std::u16string out;
    Utf8ToUtf16(text, strict, out);
    return out;
}

void Utf8ToUtf16(std::string_view text, bool strict, std::u16string& out) {
    out.clear();
    // Enough for any input: one to three bytes yield one unit, four bytes yield two, and a
    // replacement uses up at least one byte.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t length = 0;
        if (!DecodeUtf8(text, i, cp, length)) {
            // out then still holds the text converted before the bad sequence.
            if (strict) throw std::runtime_error("Invalid UTF-8 text");
            // Overwrites the partial bits that a failed decode can leave in cp.
            cp = 0xFFFD;
        }
        AppendUtf16(out, cp);
        i += length;
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the worst case, since a surrogate pair turns two units into only
    // four bytes.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                throw std::runtime_error("Invalid UTF-16 text");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // Low halves of valid pairs were skipped together with their high half, so one met
            // here is unpaired.
            throw std::runtime_error("Invalid UTF-16 text");
        }
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsRightToLeft(std::u16string_view text) {
    // Text inside an isolate (LRI, RLI or FSI up to its matching PDI, or to the paragraph's end)
    // does not set the direction of the paragraph around it.
    int isolates = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Unlike Utf16ToUtf8 this does not throw: an unpaired surrogate is passed on as it is.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Private-use characters count as strong left to right in Unicode, so without this skip a
        // leading inline glyph would decide the direction.
        if (IsGlyphChar(cp)) continue;
        // Only letters are strong here: the explicit embedding marks are formatting, not text.
        switch (fribidi_get_bidi_type(cp)) {
            case FRIBIDI_TYPE_LRI:
            case FRIBIDI_TYPE_RLI:
            case FRIBIDI_TYPE_FSI: ++isolates; break;
            case FRIBIDI_TYPE_PDI:
                // An unmatched PDI must not push the count below zero, or the tests for 0 would
                // fail for the letters after it.
                if (isolates > 0) --isolates;
                break;
            // A paragraph separator closes all open isolates, and the search goes on in the next
            // paragraph.
            case FRIBIDI_TYPE_BS: isolates = 0; break;
            case FRIBIDI_TYPE_LTR:
                if (isolates == 0) return false;
                break;
            case FRIBIDI_TYPE_RTL:
            case FRIBIDI_TYPE_AL:
                if (isolates == 0) return true;
                break;
            default: break;
        }
    }
    return false;
}

std::string IsolateNumbers(std::string_view text) {
    static constexpr std::string_view kEmbed = "\xE2\x80\xAA";  // U+202A
    static constexpr std::string_view kPop = "\xE2\x80\xAC";    // U+202C
    // Comparing single bytes is enough, because every byte of a multi-byte UTF-8 character is 0x80
    // or above and matches no digit or separator.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isSeparator = [](char c) {
        return c == ' ' || c == '/' || c == '%' || c == '-' || c == '.' || c == ':' || c == 'x';
    };
    std::string out;
    out.reserve(text.size() + 12);
    size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        // Only digits move end, so separators are included just when another digit follows: for
        // "50% - off" the scan reaches the "o", but end stays at 2.
        size_t end = i + 1;  // one past the run's last digit
        for (size_t k = i + 1; k < text.size(); ++k) {
            if (isDigit(text[k]))
                end = k + 1;
            else if (!isSeparator(text[k]))
                break;
        }
        if (end - i == 1) {
            out.push_back(text[i]);
        } else {
            out += kEmbed;
            out.append(text.substr(i, end - i));
            out += kPop;
        }
        // Separators scanned beyond the last digit are copied by the plain branch on the next
        // rounds.
        i = end;
    }
    return out;
}

}  // namespace Vorn::Text
