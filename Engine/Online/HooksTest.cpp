/*
 * Drives the hook tables through their wrappers, first with nothing installed and then with
 * lambdas that record their calls. The tables are shared by the whole process and many of the
 * lambdas capture locals of the running test by reference, so a test puts back an empty table or
 * hook before it ends. Without that, a later test could call into a dead stack frame, and the
 * first test would depend on running first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Online/Hooks.h"

using namespace Vorn;

TEST(Hooks, WithoutServicesEveryWrapperAnswersAtOnce) {
    // -1 is no Outcome, so a callback that never ran would fail the check below.
    int outcome = -1;
    Ads::Show("revive", [&](Ads::Outcome o) { outcome = o; });
    EXPECT_EQ(outcome, Ads::Unavailable);
    EXPECT_FALSE(Ads::PrivacyOptionsAvailable());
    Ads::ShowPrivacyOptions();

    EXPECT_EQ(Notify::GetPermission(), Notify::NotAsked);
    int granted = -1;
    Notify::RequestPermission([&](bool g) { granted = g; });
    EXPECT_EQ(granted, 0);
    EXPECT_FALSE(Notify::Available());

    Input::Haptic(2);
    Analytics::SetEnabled(true);
}

TEST(Hooks, PrivacyOptionsNeedBothHooks) {
    // A yes to "required" is not enough while there is no hook to show the options.
    Ads onlyRequired;
    onlyRequired.privacyOptionsRequired = [] { return true; };
    Ads::Install(std::move(onlyRequired));
    EXPECT_FALSE(Ads::PrivacyOptionsAvailable());

    int shown = 0;
    bool required = true;
    Ads both;
    both.privacyOptionsRequired = [&] { return required; };
    both.showPrivacyOptions = [&] { ++shown; };
    Ads::Install(std::move(both));
    EXPECT_TRUE(Ads::PrivacyOptionsAvailable());
    required = false;
    EXPECT_FALSE(Ads::PrivacyOptionsAvailable());
    // ShowPrivacyOptions tests just that its hook exists, so it runs although required is now
    // false.
    Ads::ShowPrivacyOptions();
    EXPECT_EQ(shown, 1);
    Ads::Install(Ads{});
}

TEST(Hooks, InstallingMovesTheHooksAndLeavesTheGivenTableEmpty) {
    std::vector<std::string> calls;
    Online::Social social;
    social.show = [&] { calls.push_back("show"); };
    social.serviceName = "Play Arcade";
    Online::Social::Install(std::move(social));
    // Reading the moved-from table is intended: Install promises to leave it empty.
    EXPECT_FALSE(social.show);
    EXPECT_EQ(social.serviceName, "");
    EXPECT_EQ(Online::Social::Instance().serviceName, "Play Arcade");
    Online::Social::Install(std::move(Online::Social::Instance()));  // itself: unchanged
    ASSERT_TRUE(Online::Social::Instance().show);
    Online::Social::Instance().show();
    Online::Social::Install(Online::Social{});
    EXPECT_FALSE(Online::Social::Instance().show);
    EXPECT_EQ(Online::Social::Instance().serviceName, "");

    Notify notify;
    notify.permission = [] { return Notify::Denied; };
    notify.requestPermission = [&](std::function<void(bool)> done) {
        calls.push_back("asked");
        done(true);
    };
    notify.schedule = [&](const std::vector<Notify::Reminder>& r) { calls.push_back("schedule " + std::to_string(r.size())); };
    Notify::Install(std::move(notify));
    EXPECT_EQ(Notify::GetPermission(), Notify::Denied);
    bool granted = false;
    Notify::RequestPermission([&](bool g) { granted = g; });
    EXPECT_TRUE(granted);
    EXPECT_TRUE(Notify::Available());
    // An empty list is still passed on, and is recorded as "schedule 0".
    Notify::Instance().schedule({});
    Notify::Install(Notify{});
    EXPECT_FALSE(Notify::Available());

    Ads ads;
    ads.show = [&](const std::string& placement, std::function<void(Ads::Outcome)> done) {
        calls.push_back("ad " + placement);
        // Answering inside the hook makes the outcome available as soon as Ads::Show returns.
        done(Ads::Watched);
    };
    Ads::Install(std::move(ads));
    int outcome = -1;
    Ads::Show("revive", [&](Ads::Outcome o) { outcome = o; });
    EXPECT_EQ(outcome, Ads::Watched);
    Ads::Install(Ads{});

    Input::HapticHook() = [&](int s) { calls.push_back("haptic " + std::to_string(s)); };
    Input::Haptic(1);
    Input::HapticHook() = nullptr;
    Analytics analytics;
    analytics.setCollectionEnabled = [&](bool on) { calls.push_back(on ? "collect" : "no collect"); };
    Analytics::Install(std::move(analytics));
    Analytics::SetEnabled(false);
    Analytics::Install(Analytics{});

    // The entries stand in call order; "show" also proves that the self-install kept the hook.
    const std::vector<std::string> expected{"show", "asked", "schedule 0", "ad revive", "haptic 1", "no collect"};
    EXPECT_EQ(calls, expected);
}
