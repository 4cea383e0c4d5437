// The Arabic catalogue: its file format, the whole-text and phrase lookups, and the shipped file
// against the shipped data.
#include "Games/Tamsek/Data/LanguageCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Data/LocaleTexts.h"

namespace Tamsek {
namespace {

namespace fs = std::filesystem;
namespace LC = LanguageCatalogue;

// Each test gets its own temporary directory, but the catalogue is shared by the whole process and
// keeps its rows between tests. A test therefore has to load its own rows before it translates.
class Catalogue : public ::testing::Test {
protected:
    // Goes through a real file so that Load is covered as well as LoadText.
    void Use(const std::string& text) {
        Vorn::Testing::WriteBytes(dir / "ar.tsv", text);
        LC::Load((dir / "ar.tsv").string());
    }
    // Returns the message of the exception, or an empty string when the rows load without one.
    std::string ErrorOf(const std::string& text) {
        try {
            Use(text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    Vorn::Testing::TempDir dir{"tamsek-locale"};
};

TEST_F(Catalogue, WholeTextsAndPhrases) {
    // The rows hold keys that begin with one another (Serve, Served, Served fast), a key with a
    // leading space, one with a trailing colon, and a last row that ends in a carriage return and
    // line feed.
    Use("# rows\n"
        "Serve\tقدّم\n"
        "Served\tاتقدّم\n"
        "Served fast\tاتقدّم بسرعة خالص\n"
        "Table\tترابيزة\n"
        " left\t شمال\n"
        "Score:\tالنتيجة:\n"
        "fast\tبسرعة\r\n");
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Served fast", "اتقدّم بسرعة خالص"},   // whole text wins over its phrases
        {"Served very fast", "اتقدّم very بسرعة"},  // the longest phrase first
        {"Serve!", "قدّم!"},
        {"Serves", "Serves"},  // a letter after the key blocks it
        {"reServe", "reServe"},  // and a letter before it
        {"Table2", "ترابيزة2"},  // digits are boundaries
        {"Table_3 (Table)", "ترابيزة_3 (ترابيزة)"},
        {"one left", "one شمال"},     // a leading space: no boundary test before
        {"Score:12", "النتيجة:12"},  // a trailing colon: none after
        {"Tableau", "Tableau"},
        {"nothing here", "nothing here"},
        {"", ""},
        {"fastfast", "fastfast"},
        {"\xD9\x85Serve\xD9\x85", "\xD9\x85قدّم\xD9\x85"},  // non-ASCII bytes are boundaries
    };
    // The text is printed with a failure, since the loop gives the same source line for all cases.
    for (const Case& c : cases) EXPECT_EQ(LC::Translate(c.text), c.shown) << c.text;

    // Without the longer row, "Served" is left alone.
    Use("Serve\tقدّم\n");
    // "Serve" matches at 0 but is followed by the letter d, and the longer row went away with the
    // reload.
    EXPECT_EQ(LC::Translate("Served"), "Served");
    // Translations are not scanned again.
    Use("a b\tServe b\nServe\tX\nb\tY\n");
    // No row has the whole text, so the scan starts: "a b" gives "Serve b", the space is copied,
    // and the last "b" gives "Y". The "Serve" and "b" that came out of the first row stay as they
    // are.
    EXPECT_EQ(LC::Translate("a b b"), "Serve b Y");
}

TEST_F(Catalogue, EscapesTabsAndComments) {
    // A doubled backslash in these literals puts a real backslash into the file, so \\n is the
    // escape under test, while \t and \n are the actual separators.
    Use("a\\nb\tone\\ntwo\n"
        "tab\tleft\tright\n"
        "back\\\\n\tslash\\x\n");
    EXPECT_EQ(LC::Translate("a\nb"), "one\ntwo");
    EXPECT_EQ(LC::Translate("tab"), "left\tright");
    EXPECT_EQ(LC::Translate("back\\\n"), "slash\\x") << "a doubled backslash keeps one before the line feed";
    EXPECT_EQ(LC::Size(), 3u);
    // Only backslash followed by n is converted; backslash t and a backslash at the very end come
    // back unchanged.
    EXPECT_EQ(LC::Unescape("x\\n\\t\\"), "x\n\\t\\");

    // The third line has a tab but is skipped, as comments are recognised before the tab is looked
    // for. The last line is empty once its carriage return is removed.
    Use("# only comments\n\n#\tnot a row\n\r\n");
    EXPECT_EQ(LC::Size(), 0u);
    EXPECT_EQ(LC::Translate("a\nb"), "a\nb") << "a later load replaces the catalogue";
}

TEST_F(Catalogue, Errors) {
    // The failing row is the seventh line of the file but only the third that is not blank or a
    // comment.
    EXPECT_EQ(ErrorOf("# one\n\nA\tB\n# four\n\nC\tD\nno tab here\n"), "Invalid language catalogue row 7");
    EXPECT_EQ(ErrorOf("\tempty key\n"), "Invalid language catalogue row 1");
    EXPECT_EQ(ErrorOf("x\ty\nempty translation\t\n"), "Invalid language catalogue row 2");
    EXPECT_EQ(ErrorOf("Tea\tشاي\nTea\tشاي\n"), "Duplicate translation: Tea");
    // The second row contains a real line feed, so the file has a line holding just "a". It has no
    // tab and fails as row 2, before the duplicate is reached.
    EXPECT_EQ(ErrorOf("a\\nb\t1\na\nb\t2\na\\nb\t3\n"), "Invalid language catalogue row 2");
    // Keys are compared after unescaping, and the message shows the key with its real line feed.
    EXPECT_EQ(ErrorOf("a\\nb\t1\nx\t2\na\\nb\t3\n"), "Duplicate translation: a\nb");
    // A path that does not exist and a path that is a directory have to give the same message.
    for (const std::string& missing : {(dir / "none.tsv").string(), dir.Path().string()}) {
        try {
            LC::Load(missing);
            ADD_FAILURE() << "loaded " << missing;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot load language catalogue: " + missing);
        }
    }
}

// The whole scan written out as plainly as it is described, to hold the faster lookup to.
std::string ReferenceTranslate(const std::vector<std::pair<std::string, std::string>>& rows, const std::string& text) {
    if (text.empty()) return "";
    for (const auto& [key, value] : rows)
        if (key == text) return value;
    std::vector<std::pair<std::string, std::string>> phrases = rows;
    std::stable_sort(phrases.begin(), phrases.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // isalpha depends on the C locale and is undefined for negative values, hence the cast and the
    // limit to ASCII.
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128; };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool matched = false;
        for (const auto& [key, value] : phrases) {
            // compare cuts the text at its end, so a key longer than what is left never counts as
            // equal.
            if (text.compare(i, key.size(), key) != 0) continue;
            if (i > 0 && letter(key.front()) && letter(text[i - 1])) continue;
            if (i + key.size() < text.size() && letter(key.back()) && letter(text[i + key.size()])) continue;
            out += value;
            i += key.size();
            matched = true;
            break;
        }
        if (!matched) out += text[i++];
    }
    return out;
}

// The texts are gathered once for the suite, because ShippedTexts loads a full data set for each
// shift script.
class ShippedCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LC::Load((fs::path(VORN_SOURCE_DIR) / "Games/Tamsek/Locales/ar-EG.tsv").string());
        texts_ = new std::vector<std::string>(Testing::ShippedTexts(VORN_SOURCE_DIR));
    }
    static void TearDownTestSuite() { delete texts_; }
    static inline std::vector<std::string>* texts_ = nullptr;
};

// Every recipe, station, campaign day name, brief and intro text of the shipped game has a row.
TEST_F(ShippedCatalogue, CoversTheShippedData) {
    LC::Load((fs::path(VORN_SOURCE_DIR) / "Games/Tamsek/Locales/ar-EG.tsv").string());
    // Lower bounds, so that the loop below cannot pass just because hardly any rows or texts were
    // found.
    EXPECT_GT(LC::Size(), 50u);
    ASSERT_GT(texts_->size(), 30u);
    for (const std::string& text : *texts_) {
        const std::string* shown = LC::Find(text);
        if (!shown) {
            // Recorded without stopping, so one run lists each text that lacks a row; the continue
            // avoids dereferencing null.
            ADD_FAILURE() << "no row for: " << text;
            continue;
        }
        EXPECT_EQ(LC::Translate(text), *shown);
        // Translating the Arabic again must change nothing, which shows that no key stands as a
        // word inside it.
        EXPECT_EQ(*shown, LC::Translate(*shown)) << "the Arabic holds an English key: " << text;
    }
}

TEST_F(ShippedCatalogue, LookupEqualsThePlainScan) {
    const std::string file = Vorn::Testing::ReadBytes(fs::path(VORN_SOURCE_DIR) / "Games/Tamsek/Locales/ar-EG.tsv");
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // Split at the first tab as in LoadText, and in file order, which ReferenceTranslate keeps
        // for keys of equal length.
        rows.emplace_back(LC::Unescape(line.substr(0, tab)), LC::Unescape(line.substr(tab + 1)));
    }
    LC::Load((fs::path(VORN_SOURCE_DIR) / "Games/Tamsek/Locales/ar-EG.tsv").string());
    std::vector<std::string> texts = Testing::FrameTexts(*texts_);
    // Every cut of a few sentences, so keys meet the text's ends and boundaries everywhere.
    for (size_t s = 150; s < 160; ++s)
        for (size_t from = 0; from < texts[s].size(); from += 3) texts.push_back(texts[s].substr(from, 17));
    for (const std::string& text : texts) EXPECT_EQ(LC::Translate(text), ReferenceTranslate(rows, text)) << text;
}

}  // namespace
}  // namespace Tamsek
