// network.cfg's reader and the release-notice parser, on texts held in memory.
#include <sstream>
#include <string>

#include "Engine/Online/ReleaseNotice.h"
#include "Games/Tamsek/Session/Room/NetworkConfig.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

::Tamsek::NetworkConfig Read(const std::string& text) {
    std::istringstream in(text);
    return ::Tamsek::NetworkConfig::Read(in);
}

}  // namespace

void NetworkConfig(Check check) {
    // Taken from a default-built config, so the checks follow the built-in address if it changes.
    const std::string builtIn = ::Tamsek::NetworkConfig().relayAddress;
    const std::string feed = "https://updates.example.com/release";

    check(Read("").relayAddress == builtIn, "missing network config uses the Vornet hostname");
    // The CRLF ending matters: a leftover carriage return must not count as an address.
    check(Read("vornet=\r\n").relayAddress == builtIn, "blank publisher endpoint retains the hostname fallback");
    // The value holds a colon of its own, so the port has to survive along with the host name.
    check(Read("vornet=localhost:47480\r\nupdates=" + feed + "\r\n").relayAddress == "localhost:47480",
          "new endpoint key preserves the whole hostname and port");
    check(Read("vornet=localhost:47480\nupdates=" + feed + "\n").updateFeed == feed,
          "release feed parsing survives the network rename");
    check(Read("wexnet=localhost:47481\n").relayAddress == "localhost:47481",
          "legacy publisher endpoint remains compatible");
    // The canonical key comes first here, so a reader that let the last line win would return port
    // 47481 and fail.
    check(Read("vornet=localhost:47480\nwexnet=localhost:47481\n").relayAddress == "localhost:47480",
          "canonical endpoint wins regardless of legacy key order");

    int major = 0, minor = 0, patch = 0;
    // Raises the running release's patch number by one, so 1.2.3 would give 1.2.4 and the text
    // stays newer after every release.
    UpdateChecker::ParseVersion(kRunningRelease, major, minor, patch);
    const std::string newer = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch + 1);
    check(UpdateChecker::ParseNotice("version=" + newer + "\nurl=https://downloads.example.com/tamsek\n").version == newer,
          "newer HTTPS release creates a notice");
    // The link is HTTPS, as in the accepted notice, which leaves the equal version as the reason
    // for refusal.
    check(UpdateChecker::ParseNotice(std::string("version=") + kRunningRelease + "\nurl=https://downloads.example.com\n")
              .url.empty(),
          "same release creates no notice");
    // A newer version, so only the link's scheme can refuse it.
    check(UpdateChecker::ParseNotice("version=" + newer + "\nurl=file:///C:/bad.exe\n").url.empty(),
          "update notice rejects non-HTTPS links");
}

}  // namespace Tamsek::Tests
