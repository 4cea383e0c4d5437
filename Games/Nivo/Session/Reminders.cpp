// Reminders: reminders.lua decides what to schedule; the platform's hook gets the whole list, or
// an empty one whenever the player or the platform has not said yes. Platform completions are
// tied to the session's life and thread.
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// Keeps the platform's reminder list in step with the player's choice and brings the permission
// answer back to the session. ScheduleReminders checks RemindersAllowed, builds the list and gives
// it to the hook; RemindSwitch changes the saved choice and asks for permission where it has not
// been asked. A callback wrapped by OnSessionThread runs at once on the owner thread and is queued
// from any other, so RunQueuedCompletions has to be called on the owner thread for queued answers
// to take effect.
struct Session::Completions {
    std::thread::id owner = std::this_thread::get_id();
    std::mutex lock;
    std::vector<std::function<void()>> queued;
};

std::function<void()> Session::OnSessionThread(std::function<void()> call) {
    // Made on first use, so the thread that wraps the first call becomes the owner.
    if (!completions) completions = std::make_shared<Completions>();
    // The wrapper holds only a weak pointer, so a platform that keeps it does not keep the queue
    // alive, and a late call never touches the captured this.
    std::weak_ptr<Completions> token = completions;
    return [token, call = std::move(call)] {
        const std::shared_ptr<Completions> alive = token.lock();
        if (!alive) return;  // the session has gone
        if (std::this_thread::get_id() == alive->owner) {
            call();
            return;
        }
        std::lock_guard<std::mutex> hold(alive->lock);
        alive->queued.push_back(call);
    };
}

void Session::RunQueuedCompletions() {
    if (!completions) return;
    std::vector<std::function<void()>> calls;
    {
        // The calls are swapped out under the lock and run after its release, so one that wraps or
        // queues another cannot deadlock. Calls queued meanwhile wait for the next pass.
        std::lock_guard<std::mutex> hold(completions->lock);
        calls.swap(completions->queued);
    }
    for (auto& call : calls) call();
}

namespace Lua {

std::vector<Vorn::Notify::Reminder> ReminderList(const NivoSave& save, int64_t time) {
    std::vector<Vorn::Notify::Reminder> list;
    try {
        EnsureScripts();
        auto& sets = ScriptSets();
        if (sets.empty() || !sets.back()) throw Error("no script set is loaded");
        for (const Reminder& r : ScheduleFromScript(*sets.back(), save, time)) list.push_back({r.id, r.at, r.title, r.body});
    } catch (const std::exception& e) {
        std::cout << "NIVO: no reminders scheduled: " << e.what() << std::endl;
        // An error at the third reminder drops the first two as well, so the hook never gets half
        // a schedule.
        list.clear();
    }
    return list;
}

}  // namespace Lua

bool Session::RemindersAllowed() const {
    return Vorn::Notify::Available() && save.remind_asked && !save.remind_off &&
           Vorn::Notify::GetPermission() == Vorn::Notify::Granted;
}

void Session::ScheduleReminders() {
    auto& hook = Vorn::Notify::Instance().schedule;
    if (!hook || captureOn) return;
    std::vector<Vorn::Notify::Reminder> list;
    if (RemindersAllowed()) list = Lua::ReminderList(save, now >= 0 ? now : static_cast<int64_t>(std::time(nullptr)));
    hook(list);
}

void Session::RemindSwitch(bool on) {
    // Compares with what is in effect, not with the saved flag: if the platform blocks reminders,
    // switching on again still gets through to the blocked notice.
    if (on == RemindersAllowed()) return;
    Cue("ui_tap");
    save.remind_asked = true;
    save.remind_off = !on;
    SaveProgress();
    if (!on) {
        ScheduleReminders();
        settingsNotice.clear();
        return;
    }
    const int permission = Vorn::Notify::GetPermission();
    if (permission == Vorn::Notify::Granted) {
        ScheduleReminders();
        settingsNotice = UiTextV("texts", "notice.remind_on", false, 0);
    } else if (permission == Vorn::Notify::NotAsked) {
        // The wrapped call takes no argument, so the answer travels in this shared flag, set
        // before the call runs or is queued.
        auto granted = std::make_shared<bool>(false);
        std::function<void()> answer = OnSessionThread([this, granted] {
            if (!*granted) {
                save.remind_off = true;
                SaveProgress();
            }
            settingsNotice = UiTextV("texts", *granted ? "notice.remind_on" : "notice.remind_declined", false, 0);
            ScheduleReminders();
        });
        Vorn::Notify::RequestPermission([granted, answer](bool yes) {
            *granted = yes;
            answer();
        });
    } else {
        settingsNotice = UiTextV("texts", "notice.remind_blocked", false, 0);
    }
}

}  // namespace Nivo
