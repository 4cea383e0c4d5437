/*
 * Checks the case where no source names a player, then the name source as the last resort, and
 * finally that Lua sees no account. The steps share the process-wide name source, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Engine/Online/OnlineTable.h"
#include "Engine/Online/PlayerIdentity.h"

using namespace Vorn::Online;

namespace {
// Neither Steam nor the Launcher: a half-filled hand-over is dropped whole.
const bool noLauncher = [] {
    // Runs during static initialisation, before PlayerIdentity caches the environment. With via
    // missing, the name and ticket must not survive.
    unsetenv("VORN_PLAYER_VIA");
    setenv("VORN_PLAYER_NAME", "Someone", 1);
    setenv("VORN_PLAYER_TICKET", "t-1", 1);
    return true;
}();
}  // namespace

TEST(PlayerIdentity, WithoutSteamOrTheLauncherThereIsNoAccount) {
    ASSERT_TRUE(noLauncher);
    const Account account = PlatformIdentity();
    EXPECT_EQ(account.platform + account.name + account.ticket, "");
    EXPECT_EQ(PlayerIdentity().name, "");

    EXPECT_FALSE(NameSource());
    InstallName();
    ASSERT_TRUE(NameSource());
    EXPECT_EQ(NameSource()(), "");
    // An installed source is kept.
    NameSource() = [] { return std::string("Pocket"); };
    InstallName();
    EXPECT_EQ(NameSource()(), "Pocket");
    EXPECT_EQ(PlatformIdentity().platform, "phone");
    NameSource() = nullptr;

    // The source was cleared just above; otherwise "phone" would still supply an account here.
    sol::state lua;
    lua.open_libraries(sol::lib::base);
    Requests requests;
    Bind(lua.create_named_table("online"), requests, "");
    EXPECT_TRUE(lua.safe_script("return online.account() == nil").get<bool>());
}
