#pragma once
// Reminders: reminders.lua decides what to schedule; the platform's hook gets the whole list, or
// an empty one whenever the player or the platform has not said yes.
#include <cstdint>
#include <vector>

#include "Engine/Online/Hooks.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Services/Completions.h"
#include "Games/Nivo/Services/Host.h"

namespace Nivo {

namespace Lua {
// reminders.lua's schedule for a save at a time; empty, with a line on standard output, on any
// failure.
std::vector<Vorn::Notify::Reminder> ReminderList(const NivoSave& save, int64_t time);
}

class ReminderService {
public:
    ReminderService(ServiceHost& host, Completions& completions, NivoSave& save)
        : host_(host), completions_(completions), save_(save) {}

    bool RemindersAllowed() const;
    void ScheduleReminders();
    // The settings switch: asks the platform the first time it is turned on.
    void RemindSwitch(bool on);

private:
    ServiceHost& host_;
    Completions& completions_;
    NivoSave& save_;
};

}  // namespace Nivo
