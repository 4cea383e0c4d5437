/*
 * Runs short config texts through the reader by way of a string stream and checks both fields each
 * time, so a row also shows that the key it leaves out keeps its default.
 */
#include "Games/Tamsek/Session/Room/NetworkConfig.h"

#include <gtest/gtest.h>

#include <sstream>

using Tamsek::NetworkConfig;

namespace {
NetworkConfig Parse(const std::string& text) {
    std::istringstream in(text);
    return NetworkConfig::Read(in);
}
}  // namespace

TEST(NetworkConfig, Keys) {
    // With both keys filled, vornet wins in either order; with vornet empty, wexnet gives b:2.
    // Keys match from the first character only, so a leading space or # hides the line.
    struct Case {
        const char* text;
        const char* relay;
        const char* updates;
    } cases[] = {
        {"", NetworkConfig::kDefaultRelay, ""},
        {"vornet=\n", NetworkConfig::kDefaultRelay, ""},
        {"vornet=localhost:47480\r\n", "localhost:47480", ""},
        {"wexnet=localhost:47481\n", "localhost:47481", ""},
        {"vornet=a:1\nwexnet=b:2\n", "a:1", ""},
        {"wexnet=b:2\nvornet=a:1\n", "a:1", ""},
        {"vornet=\nwexnet=b:2\n", "b:2", ""},
        {"vornet=a:1\nvornet=c:3\n", "c:3", ""},
        {"updates=https://x/feed\r\n", NetworkConfig::kDefaultRelay, "https://x/feed"},
        {"updates=https://x/feed", NetworkConfig::kDefaultRelay, "https://x/feed"},
        {" vornet=a:1\n# vornet=b:2\nother=1\n", NetworkConfig::kDefaultRelay, ""},
    };
    for (const Case& c : cases) {
        NetworkConfig config = Parse(c.text);
        EXPECT_EQ(config.relayAddress, c.relay) << c.text;
        EXPECT_EQ(config.updateFeed, c.updates) << c.text;
    }
}
