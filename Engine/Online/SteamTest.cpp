#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "Engine/Online/Steam.h"
#include "Engine/Platform/Util.h"
#include "Engine/Testing/Locale.h"
#include "Engine/Testing/TestSupport.h"

namespace Steam = Vorn::Steam;

namespace {

// The control functions of a loaded stand-in library.
struct Fake {
    // Null when the variant is not loaded at that moment; the methods below need a loaded one.
    void* handle = nullptr;
    explicit Fake(const std::string& variant) {
        // RTLD_NOLOAD never loads anything: it yields a handle just when the client already holds
        // the library, so both sides see the same state.
        handle = dlopen((std::string(FAKE_STEAM_ROOT) + "/" + variant + "/libsteam_api.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    ~Fake() {
        // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this release the
        // library would stay loaded past ResetForTests and carry its state into the next test.
        if (handle) dlclose(handle);
    }
    template <class Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
    std::string Log() const { return Get<const char* (*)()>("FakeSteam_Log")(); }
    void ClearLog() const { Get<void (*)()>("FakeSteam_ClearLog")(); }
    void Refuse(const char* id) const { Get<void (*)(const char*)>("FakeSteam_Refuse")(id); }
    void StoreAccepts(bool on) const { Get<void (*)(bool)>("FakeSteam_StoreAccepts")(on); }
    void Persona(const char* name) const { Get<void (*)(const char*)>("FakeSteam_Persona")(name); }
};

class SteamClient : public ::testing::Test {
protected:
    void SetUp() override {
        // Start writes these ids into the process environment, and a value left by an earlier test
        // would stop it from setting them again.
        unsetenv("SteamAppId");
        unsetenv("SteamGameId");
        Steam::ResetForTests();
    }
    void TearDown() override {
        // The order matters: Shutdown calls into the library, so it precedes the unload, and the
        // folder is cleared last because ResetForTests keeps it.
        Steam::Shutdown();
        Steam::ResetForTests();
        Steam::SetLibraryFolder({});
    }
    // Starts against one stand-in and returns standard output.
    std::string StartWith(const std::string& variant, uint32_t appId, bool* connected = nullptr) {
        Steam::SetLibraryFolder(std::string(FAKE_STEAM_ROOT) + "/" + variant);
        testing::internal::CaptureStdout();
        bool ok = Steam::Start(appId);
        if (connected) *connected = ok;
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(SteamClient, WithoutTheLibraryEveryCallIsAQuietNoOp) {
    Vorn::Testing::TempDir empty;
    Steam::SetLibraryFolder(empty.Path());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Steam::Start(480));
    Steam::QueueAchievement("first");
    Steam::Pump();
    Steam::Shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Steam::Connected());
    EXPECT_EQ(Steam::PersonaName(), "");
    EXPECT_EQ(Steam::QueuedAchievements(), "");
    // A failed dlopen returns before the ids are set, so the environment stays untouched.
    EXPECT_FALSE(Vorn::Util::GetEnv("SteamAppId"));
}

TEST_F(SteamClient, ApplicationIdZeroLoadsNothing) {
    // Begins as the opposite of the expected answer, so the check below proves that Start's result
    // was written.
    bool connected = true;
    EXPECT_EQ(StartWith("full", 0, &connected), "");
    EXPECT_FALSE(connected);
    // A null handle under RTLD_NOLOAD shows that the library was never loaded, not merely left
    // unconnected.
    EXPECT_EQ(Fake("full").handle, nullptr);
    // A later start with a real id still loads.
    EXPECT_EQ(StartWith("full", 480, &connected), "Steam: connected for app 480\n");
    EXPECT_TRUE(connected);
}

TEST_F(SteamClient, ConnectsSetsTheEnvironmentAndReadsThePersona) {
    bool connected = false;
    EXPECT_EQ(StartWith("full", 480, &connected), "Steam: connected for app 480\n");
    EXPECT_TRUE(connected);
    EXPECT_EQ(Vorn::Util::GetEnvOr("SteamAppId", ""), "480");
    EXPECT_EQ(Vorn::Util::GetEnvOr("SteamGameId", ""), "480");
    EXPECT_EQ(Steam::PersonaName(), "Posy Player");
    Fake fake("full");
    fake.Persona(nullptr);
    EXPECT_EQ(Steam::PersonaName(), "");
    fake.Persona("Posy Player");
    // Decided once: a second start loads nothing and answers at once.
    EXPECT_EQ(StartWith("old", 999, &connected), "");
    EXPECT_TRUE(connected);
    Steam::Shutdown();
    EXPECT_FALSE(Steam::Connected());
    EXPECT_EQ(Steam::PersonaName(), "");
}

TEST_F(SteamClient, LeavesAnEnvironmentSetBySteamAlone) {
    setenv("SteamAppId", "7", 1);
    StartWith("full", 480);
    EXPECT_EQ(Vorn::Util::GetEnvOr("SteamAppId", ""), "7");
    // The two ids are set together or not at all, so an existing SteamAppId also leaves
    // SteamGameId unset.
    EXPECT_FALSE(Vorn::Util::GetEnv("SteamGameId"));
}

TEST_F(SteamClient, FailedInitialisationReportsTheMessageAndStaysOff) {
    bool connected = true;
    EXPECT_EQ(StartWith("initfails", 480, &connected), "Steam: not available (no Steam client is running)\n");
    EXPECT_FALSE(connected);
    Steam::QueueAchievement("x");
    Steam::Pump();
    EXPECT_EQ(Steam::PersonaName(), "");
    // The log holds the one initialisation attempt: the queue and pump calls above never reached
    // the library, and no shutdown followed the failure.
    EXPECT_EQ(Fake("initfails").Log(), "initflat=1;");
    // The library stays loaded: no retry.
    EXPECT_EQ(StartWith("full", 480, &connected), "");
    EXPECT_FALSE(connected);
}

TEST_F(SteamClient, OlderInterfaceVersionsStillConnect) {
    bool connected = false;
    EXPECT_EQ(StartWith("old", 480, &connected), "Steam: connected for app 480\n");
    EXPECT_TRUE(connected);
    EXPECT_EQ(Steam::PersonaName(), "Posy Player");
}

TEST_F(SteamClient, AchievementsAreSetOnceRetriedWhenRefusedAndStored) {
    StartWith("full", 480);
    Fake fake("full");
    fake.ClearLog();
    fake.Refuse("LATER");
    Steam::QueueAchievement("first_dish");
    // Upper-casing happens before the insert into the set, so both spellings become one entry and
    // are set once.
    Steam::QueueAchievement("FIRST_DISH");
    Steam::QueueAchievement("later");
    EXPECT_EQ(Steam::QueuedAchievements(), "FIRST_DISH,LATER");
    Steam::Pump();
    // Callbacks run first, then the ids in sorted order, then one store for the whole batch. LATER
    // was refused, but FIRST_DISH alone makes the stats dirty.
    EXPECT_EQ(fake.Log(), "run;set FIRST_DISH=1;set LATER=0;store=1;");
    fake.ClearLog();
    Steam::Pump();  // nothing accepted, nothing to store
    EXPECT_EQ(fake.Log(), "run;set LATER=0;");
    fake.ClearLog();
    fake.Refuse(nullptr);
    fake.StoreAccepts(false);
    Steam::Pump();
    Steam::Pump();  // the failed store is retried
    // The first pump sets LATER, which empties the queue, and its store fails. The second has no
    // id to set but still stores, because the stats are still marked dirty.
    EXPECT_EQ(fake.Log(), "run;set LATER=1;store=0;run;store=0;");
    fake.ClearLog();
    fake.StoreAccepts(true);
    Steam::QueueAchievement("last");
    Steam::Shutdown();  // a last pump, then the library's shutdown
    EXPECT_EQ(fake.Log(), "run;set LAST=1;store=1;shutdown;");
    Steam::QueueAchievement("after");
    // Once shut down the client is not connected, so the new id is dropped instead of waiting in
    // the queue.
    EXPECT_EQ(Steam::QueuedAchievements(), "");
}

// A player whose desktop speaks Turkish still unlocks FIRST_CUP, not "FiRST_CUP" offered again
// on every pump.
TEST_F(SteamClient, AchievementIdsAreUpperCasedAsAscii) {
    const Vorn::Testing::TestLocale turkish = Vorn::Testing::FindLocale("tr_TR");
    if (!turkish.Ok()) GTEST_SKIP() << turkish.reason;
    StartWith("full", 480);
    Fake fake("full");
    fake.ClearLog();
    // Switched after the start, so the locale is in force while the ids are upper-cased; ASCII
    // rules turn each "i" into a plain "I".
    const Vorn::Testing::ScopedLocale use(turkish);
    ASSERT_TRUE(use.Ok());
    Steam::QueueAchievement("first_cup");
    Steam::QueueAchievement("Nightly_Win");
    EXPECT_EQ(Steam::QueuedAchievements(), "FIRST_CUP,NIGHTLY_WIN");
    Steam::Pump();
    EXPECT_EQ(fake.Log(), "run;set FIRST_CUP=1;set NIGHTLY_WIN=1;store=1;");
}
