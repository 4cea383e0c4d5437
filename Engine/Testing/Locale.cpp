#include "Engine/Testing/Locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

namespace Vorn::Testing {

namespace {

bool Loads(const std::string& name, const std::string& locpath) {
    // newlocale reads LOCPATH when it is called; the process's own locale is left alone.
    const char* before = std::getenv("LOCPATH");
    const std::string kept = before ? before : "";
    if (locpath.empty()) unsetenv("LOCPATH");
    else setenv("LOCPATH", locpath.c_str(), 1);
    locale_t loc = newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc) freelocale(loc);
    if (before) setenv("LOCPATH", kept.c_str(), 1);
    else unsetenv("LOCPATH");
    return loc != nullptr;
}

}  // namespace

TestLocale FindLocale(const std::string& language) {
    TestLocale out;
    out.name = language + ".UTF-8";
    if (Loads(out.name, "")) return out;
    const fs::path folder = fs::temp_directory_path() / ("vorn-locales-" + std::to_string(getuid()));
    out.locpath = folder.string();
    // Only a locale that is there is asked for: the C library remembers a locale it could not
    // find, and would not see one made after.
    std::error_code ec;
    if (fs::exists(folder / out.name / "LC_CTYPE", ec)) {
        if (!Loads(out.name, out.locpath)) out.reason = out.name + " in " + out.locpath + " does not load";
        return out;
    }
    if (!HaveProgram("localedef")) {
        out.reason = "no " + out.name + " locale and no localedef (Debian's locales package) to make it";
        return out;
    }
    // Built aside and moved in whole, so tests starting together never load half a locale.
    fs::create_directories(folder, ec);
    const fs::path aside = folder / (out.name + ".tmp-" + std::to_string(getpid()));
    const ProcessResult made = RunProcess({"localedef", "-i", language, "-f", "UTF-8", aside.string()});
    fs::rename(aside, folder / out.name, ec);
    fs::remove_all(aside, ec);
    if (!Loads(out.name, out.locpath))
        out.reason = "localedef could not make " + out.name + " (" + std::to_string(made.exitCode) + "): " + made.err;
    return out;
}

ScopedLocale::ScopedLocale(const TestLocale& locale) {
    if (!locale.Ok()) return;
    if (!locale.locpath.empty()) setenv("LOCPATH", locale.locpath.c_str(), 1);
    ok_ = std::setlocale(LC_CTYPE, locale.name.c_str()) && std::setlocale(LC_NUMERIC, locale.name.c_str());
}

ScopedLocale::~ScopedLocale() {
    std::setlocale(LC_CTYPE, "C");
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
}

}  // namespace Vorn::Testing
