#pragma once
// Process-wide hook tables for platform services the desktop build has no counterpart for: ads,
// a social service, reminder notifications, haptics and analytics. A platform layer (or a game's
// tour stand-in) installs a table; the wrappers fall back to a fixed answer when a hook is empty.
// The engine installs none of them. Main thread only; no locks.
//
//   Vorn::Ads          ready / show / privacy hooks; Show, PrivacyOptionsAvailable, ShowPrivacyOptions
//   Vorn::Online::Social, SocialChanged   signed in, scores, achievements, its own screen
//   Vorn::Notify       permission and reminder schedule; GetPermission, RequestPermission, Available
//   Vorn::Input::HapticHook, Haptic
//   Vorn::Analytics    events and the collection switch; SetEnabled
//   Vorn::Store        the store's rating page and review request
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace Vorn {

struct Ads {
    enum Outcome : int { Watched = 0, Closed = 1, Unavailable = 2 };

    std::function<bool(const std::string& placement)> ready;
    std::function<void(const std::string& placement, std::function<void(Outcome)> done)> show;
    std::function<bool()> privacyOptionsRequired;
    std::function<void()> showPrivacyOptions;

    static Ads& Instance();
    static void Install(Ads&& table);
    // Without a show hook, done runs at once with Unavailable.
    static void Show(const std::string& placement, std::function<void(Outcome)> done);
    static bool PrivacyOptionsAvailable();
    static void ShowPrivacyOptions();
};

struct Notify {
    enum Permission : int { NotAsked = 0, Granted = 1, Denied = 2 };
    struct Reminder {
        std::string id;
        int64_t at = 0;
        std::string title;
        std::string body;
    };

    std::function<Permission()> permission;
    std::function<void(std::function<void(bool granted)> done)> requestPermission;
    // The complete set to deliver; an empty list cancels them all.
    std::function<void(const std::vector<Reminder>& reminders)> schedule;

    static Notify& Instance();
    static void Install(Notify&& table);
    static Permission GetPermission();
    // Without a request hook, done runs at once with false.
    static void RequestPermission(std::function<void(bool)> done);
    static bool Available();
};

struct Analytics {
    struct Param {
        std::string name;
        std::variant<std::string, int64_t> value;
    };

    std::function<void(const std::string& name, const std::vector<Param>& params)> logEvent;
    std::function<void(bool enabled)> setCollectionEnabled;

    static Analytics& Instance();
    static void Install(Analytics&& table);
    static void SetEnabled(bool enabled);
};

// The store's rating hooks; callers test each before calling it.
struct Store {
    std::function<void()> openRatingPage;
    std::function<void()> requestReview;

    static Store& Instance();
    static void Install(Store&& table);
};

namespace Online {

struct Social {
    std::function<bool()> signedIn;
    std::function<void(const std::string& board, long long score)> submitScore;
    std::function<void(const std::string& id, double percent)> reportAchievement;
    std::function<void()> show;
    std::string serviceName;

    static Social& Instance();
    // Replaces all four hooks and the name; the given table is left empty.
    static void Install(Social&& table);
};

// Run by the social layer when the signed-in account changes.
std::function<void()>& SocialChanged();

}  // namespace Online

namespace Input {

// strength 0, 1 or 2, lightest to strongest.
std::function<void(int strength)>& HapticHook();
void Haptic(int strength);

}  // namespace Input

}  // namespace Vorn
