// The hook tables and their "not installed" answers.
#include "Engine/Online/Hooks.h"

#include <utility>

namespace Vorn {

namespace {
// Moves every hook of `from` into `into`, unless they are the same table.
template <class Table, class MoveAll>
void InstallInto(Table& into, Table&& from, MoveAll moveAll) {
    // Installing the live table into itself must do nothing; without this test the reset below
    // would wipe the hooks just installed.
    if (&into == &from) return;
    moveAll(into, from);
    // A moved-from std::function may still hold something, so a fresh table is assigned to make
    // the source truly empty.
    from = Table{};
}
}  // namespace

// Built on first use, so a static initialiser in another source file can install a table whatever
// the order of construction.
Ads& Ads::Instance() {
    static Ads table;
    return table;
}

// The lambda must name each field of Ads: one left out would keep its old value here and be lost
// from the given table by the reset in InstallInto.
void Ads::Install(Ads&& table) {
    InstallInto(Instance(), std::move(table), [](Ads& to, Ads& from) {
        to.ready = std::move(from.ready);
        to.show = std::move(from.show);
        to.privacyOptionsRequired = std::move(from.privacyOptionsRequired);
        to.showPrivacyOptions = std::move(from.showPrivacyOptions);
    });
}

// The hook takes over done and decides when it runs; ready is not consulted here.
void Ads::Show(const std::string& placement, std::function<void(Outcome)> done) {
    Ads& ads = Instance();
    if (ads.show) {
        ads.show(placement, std::move(done));
    } else if (done) {
        done(Unavailable);
    }
}

bool Ads::PrivacyOptionsAvailable() {
    Ads& ads = Instance();
    // Both hooks are tested before the call, since calling an empty std::function throws
    // std::bad_function_call.
    return ads.privacyOptionsRequired && ads.showPrivacyOptions && ads.privacyOptionsRequired();
}

void Ads::ShowPrivacyOptions() {
    if (Instance().showPrivacyOptions) Instance().showPrivacyOptions();
}

Notify& Notify::Instance() {
    static Notify table;
    return table;
}

void Notify::Install(Notify&& table) {
    InstallInto(Instance(), std::move(table), [](Notify& to, Notify& from) {
        to.permission = std::move(from.permission);
        to.requestPermission = std::move(from.requestPermission);
        to.schedule = std::move(from.schedule);
    });
}

Notify::Permission Notify::GetPermission() { return Instance().permission ? Instance().permission() : NotAsked; }

void Notify::RequestPermission(std::function<void(bool)> done) {
    if (Instance().requestPermission) {
        Instance().requestPermission(std::move(done));
    } else if (done) {
        done(false);
    }
}

// The schedule hook alone decides; a table with just the permission hooks is reported as not
// available.
bool Notify::Available() { return static_cast<bool>(Instance().schedule); }

Analytics& Analytics::Instance() {
    static Analytics table;
    return table;
}

void Analytics::Install(Analytics&& table) {
    InstallInto(Instance(), std::move(table), [](Analytics& to, Analytics& from) {
        to.logEvent = std::move(from.logEvent);
        to.setCollectionEnabled = std::move(from.setCollectionEnabled);
    });
}

// The choice is not remembered: with no hook installed it is dropped, and a table installed later
// is not told of it.
void Analytics::SetEnabled(bool enabled) {
    if (Instance().setCollectionEnabled) Instance().setCollectionEnabled(enabled);
}

Store& Store::Instance() {
    static Store table;
    return table;
}

void Store::Install(Store&& table) {
    InstallInto(Instance(), std::move(table), [](Store& to, Store& from) {
        to.openRatingPage = std::move(from.openRatingPage);
        to.requestReview = std::move(from.requestReview);
    });
}

namespace Online {

Social& Social::Instance() {
    static Social table;
    return table;
}

void Social::Install(Social&& table) {
    InstallInto(Instance(), std::move(table), [](Social& to, Social& from) {
        to.signedIn = std::move(from.signedIn);
        to.submitScore = std::move(from.submitScore);
        to.reportAchievement = std::move(from.reportAchievement);
        to.show = std::move(from.show);
        to.serviceName = from.serviceName;
    });
}

// Returned by reference so that the hook can be assigned, or cleared with nullptr; test it before
// running it.
std::function<void()>& SocialChanged() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace Online

namespace Input {

std::function<void(int)>& HapticHook() {
    static std::function<void(int)> hook;
    return hook;
}

// The strength is handed on unchanged, with no clamping to 0..2.
void Haptic(int strength) {
    if (HapticHook()) HapticHook()(strength);
}

}  // namespace Input

}  // namespace Vorn
