// Reminders, and the platform completions tied to the session's life and thread.
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Services/Reminders.h"

namespace Nivo {

// Completions holds this while the wrapped calls keep weak pointers, so its end is how they learn
// that the session has gone. The owner is the thread that makes the queue; the lock guards queued.
struct Completions::Queue {
    std::thread::id owner = std::this_thread::get_id();
    std::mutex lock;
    std::vector<std::function<void()>> queued;
};

std::function<void()> Completions::OnSessionThread(std::function<void()> call) {
    if (!completions) completions = std::make_shared<Queue>();
    std::weak_ptr<Queue> token = completions;
    return [token, call = std::move(call)] {
        const std::shared_ptr<Queue> alive = token.lock();
        if (!alive) return;  // the session has gone
        if (std::this_thread::get_id() == alive->owner) {
            call();
            return;
        }
        std::lock_guard<std::mutex> hold(alive->lock);
        alive->queued.push_back(call);
    };
}

void Completions::RunQueuedCompletions() {
    if (!completions) return;
    std::vector<std::function<void()>> calls;
    {
        // Swapped out under the lock and run after its release, so a call may itself queue another
        // without deadlock; that one waits for the next run.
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
        // A failure part way may have left some entries: the platform gets a whole schedule or
        // none.
        list.clear();
    }
    return list;
}

}  // namespace Lua

// The platform is asked each time, so a permission withdrawn there turns this false with no change
// to the save.
bool ReminderService::RemindersAllowed() const {
    return Vorn::Notify::Available() && save_.remind_asked && !save_.remind_off &&
           Vorn::Notify::GetPermission() == Vorn::Notify::Granted;
}

void ReminderService::ScheduleReminders() {
    auto& hook = Vorn::Notify::Instance().schedule;
    if (!hook || host_.Capturing()) return;
    std::vector<Vorn::Notify::Reminder> list;
    if (RemindersAllowed()) list = Lua::ReminderList(save_, host_.ReminderTime());
    hook(list);
}

void ReminderService::RemindSwitch(bool on) {
    // Compared with the effective state, not the saved flag: while permission is blocked this
    // still reads as off, so switching on again repeats the notice.
    if (on == RemindersAllowed()) return;
    host_.Cue("ui_tap");
    save_.remind_asked = true;
    save_.remind_off = !on;
    host_.SaveProgress();
    if (!on) {
        ScheduleReminders();
        host_.SetSettingsNotice("");
        return;
    }
    const int permission = Vorn::Notify::GetPermission();
    if (permission == Vorn::Notify::Granted) {
        ScheduleReminders();
        host_.SetSettingsNotice(host_.ServiceText("notice.remind_on"));
    } else if (permission == Vorn::Notify::NotAsked) {
        // The wrapped completion takes no argument, so the answer travels in a shared bool that
        // outlives this function. It is set before answer() runs or queues the completion.
        auto granted = std::make_shared<bool>(false);
        std::function<void()> answer = completions_.OnSessionThread([this, granted] {
            if (!*granted) {
                // A refusal undoes the remind_off = false that was saved before asking.
                save_.remind_off = true;
                host_.SaveProgress();
            }
            host_.SetSettingsNotice(host_.ServiceText(*granted ? "notice.remind_on" : "notice.remind_declined"));
            ScheduleReminders();
        });
        Vorn::Notify::RequestPermission([granted, answer](bool yes) {
            *granted = yes;
            answer();
        });
    } else {
        host_.SetSettingsNotice(host_.ServiceText("notice.remind_blocked"));
    }
}

}  // namespace Nivo
