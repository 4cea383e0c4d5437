// Script sets: reading, publishing with a trial run and roll-back, and the reload poll.
#include "Games/Nivo/Data/Loader.h"

#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Anim.h"
#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Nights.h"
#include "Games/Nivo/Data/Ui.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Progress.h"

#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Assets/AssetRoot.h"

namespace Nivo {

namespace {

// Builds script sets and decides which one the game sees. LoadScripts reads a new Tables, swaps
// the live values over to it, tries its schedule once and puts the old values back if that throws.
// The accessors at the end go through EnsureScripts, so the first use of any of them may load.
// ReloadIfChanged compares the watched files with the stamps taken at the last load and runs the
// same path again. All of this is process-wide state with no locking here.
Tuning& LiveTuningRecord() {
    static Tuning tuning;
    return tuning;
}

// What the accessors hand out. data points into the newest set, which sits behind a unique_ptr and
// so keeps its address when the list of sets grows; the other two are copies.
struct Live {
    const GameData* data = nullptr;
    DeepWinter deep_winter;
    FreeEmbers free_embers;
};
Live live;
// Set while a set is being read, so that a load started from inside that read is refused instead
// of recursing.
bool loading = false;
double countdown = 0;
std::vector<Vorn::Scripts::FileStamp> watch;

// What one stat call says of a watched file: the same facts as its FileStamp, taken in one
// system call so that a poll over the whole list stays cheap.
struct QuickStamp {
    std::string name;  // below `folder`, or the whole path when its folder could not be opened
    int folder = -1;
    bool isFile = false;
    int64_t seconds = 0, nanos = 0;
    int64_t size = -1;
    bool operator==(const QuickStamp&) const = default;
};
std::vector<QuickStamp> quick;
// Each watched file's folder held open, so that a stat walks no path: on this kind of machine the
// system call itself is most of a poll.
std::vector<int> folderFds;

// Clears the old facts first, so a missing file has a stamp of its own: not a file, size -1.
// Deleting a file thus counts as a change, while a file that stays missing does not.
void Restamp(QuickStamp& q) {
    q.isFile = false;
    q.seconds = q.nanos = 0;
    q.size = -1;
    struct stat st {};
    const int rc = q.folder >= 0 ? ::fstatat(q.folder, q.name.c_str(), &st, 0) : ::stat(q.name.c_str(), &st);
    if (rc == 0 && S_ISREG(st.st_mode)) {
        q.isFile = true;
        q.seconds = st.st_mtim.tv_sec;
        q.nanos = st.st_mtim.tv_nsec;
        q.size = st.st_size;
    }
}

constexpr int kLoadBudget = 20000000;
constexpr int64_t kTrialTime = 1762084800;

}  // namespace

namespace Lua {

bool ScriptsLoaded = false;
int32_t Generation = 0;
// Stays set until a load succeeds.
std::string LastScriptError;
std::function<void(Tables&)> ScriptSetCreated;

std::vector<std::unique_ptr<Tables>>& ScriptSets() {
    static std::vector<std::unique_ptr<Tables>> sets;
    return sets;
}

// References into the old Lua state must go before the state does: schedule holds one, and
// releasing it after the state has closed would touch freed memory.
void Tables::Read() {
    schedule = sol::protected_function();
    ui = UiData();
    rulesCache.clear();
    lua = sol::state();
    Vorn::Scripts::OpenSandbox(lua);
    // Every call into a script set runs under a budget: keeping the hook makes each guard cheap.
    Vorn::Scripts::KeepBudgetHook(lua.lua_state());
    InstallRequire(*this);
    if (ScriptSetCreated) ScriptSetCreated(*this);

    // One budget covers all the modules below together, so an endless loop in any of them ends the
    // load with an error instead of hanging the game.
    Vorn::Scripts::InstructionBudget budget(lua.lua_state(), kLoadBudget);
    ReadTuning(LoadModule(*this, "tuning"), *this);
    ReadCamp(LoadModule(*this, "camp"), *this);
    ReadChapters(LoadModule(*this, "chapters"), *this);
    ReadKit(LoadModule(*this, "kit"), *this);
    ReadHearth(LoadModule(*this, "hearth"), *this);
    ReadLooks(LoadModule(*this, "looks"), *this);
    ReadAnim(LoadModule(*this, "anim"), *this);
    ReadTrophies(LoadModule(*this, "trophies"), *this);
    ReadStorms(LoadModule(*this, "storms"), *this);
    ReadNights(LoadModule(*this, "nights"), *this);
    ReadRulesScript(*this);
    EndlessNames(*this);
    ReadRescues(LoadModule(*this, "rescues"), *this);
    ReadAudio(LoadModule(*this, "audio"), *this);
    const Field reminders = LoadModule(*this, "reminders");
    reminders.AllowOnly({"schedule"});
    schedule = reminders.Get("schedule").Function();
    ReadUi(*this);
}

const std::vector<Vorn::Scripts::FileStamp>& WatchList() { return watch; }

void WatchScriptFiles(const Tables& set) {
    std::vector<Vorn::Scripts::FileStamp> list;
    std::set<std::string> seen;
    auto add = [&](const Tables& s) {
        for (const FileRead& f : s.filesRead) {
            const std::string key = f.path.generic_string();
            if (seen.insert(key).second) list.emplace_back(f.path);
        }
    };
    // A failed read may stop before later files, so the files of the newest published set are
    // added too. On a good read that is still the previous set, because the new one is published
    // after this call.
    add(set);
    if (!ScriptSets().empty() && ScriptSets().back().get() != &set) add(*ScriptSets().back());
    watch = std::move(list);
    quick.clear();
    // The folders are opened anew for each list; without this every reload would leave descriptors
    // open.
    for (int fd : folderFds) ::close(fd);
    folderFds.clear();
    std::map<std::string, int> opened;
    for (const Vorn::Scripts::FileStamp& stamp : watch) {
        QuickStamp& q = quick.emplace_back();
        const std::filesystem::path full = Vorn::Package::AssetPath(stamp.path).lexically_normal();
        const std::string folder = full.parent_path().string(), name = full.filename().string();
        // Files in the same folder share one descriptor. A folder that fails to open stays at -1,
        // and its files are then checked by full path.
        auto [it, fresh] = opened.try_emplace(folder, -1);
        if (fresh && !folder.empty()) {
            it->second = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (it->second >= 0) folderFds.push_back(it->second);
        }
        q.folder = name.empty() ? -1 : it->second;
        q.name = q.folder >= 0 ? name : full.string();
        Restamp(q);
    }
}

ScriptLoadResult LoadScripts() {
    ScriptLoadResult result;
    result.attempted = true;
    if (loading) {
        result.error = "the scripts are already loading";
        return result;
    }
    auto set = std::make_unique<Tables>();
    set->folder = ScriptsFolder;
    loading = true;
    try {
        set->Read();
        loading = false;
    } catch (const std::exception& e) {
        loading = false;
        // Watching the files of the failed set is what lets a later poll notice that the broken
        // file was mended.
        WatchScriptFiles(*set);
        result.error = e.what();
        LastScriptError = result.error;
        return result;
    }
    WatchScriptFiles(*set);
    result.files = static_cast<int32_t>(set->filesRead.size());

    // Copies for the roll-back, taken before the first live value changes.
    const Tuning saved = LiveTuningRecord();
    const Live savedLive = live;
    const bool savedLoaded = ScriptsLoaded;

    LiveTuningRecord() = set->tuning;
    live.data = &set->data;
    live.deep_winter = set->deep_winter;
    live.free_embers = set->free_embers;
    const double savedBath = BathTough, savedRun = RunTough;
    BathTough = set->rescues.bath_tough;
    RunTough = set->rescues.run_tough;
    Tables& fresh = *set;
    ScriptSets().push_back(std::move(set));
    ++Generation;
    // Set before the trial so that an accessor called during it finds the new set and does not
    // start another load.
    ScriptsLoaded = true;

    try {
        // A made-up save with two chapters won and a daily streak of 2, so the schedule has some
        // progress to work on.
        NivoSave trial;
        trial.valley_wins[0] = 1;
        trial.valley_wins[1] = 1;
        trial.daily_last = 20000;
        trial.daily_streak = 2;
        ScheduleFromScript(fresh, trial, kTrialTime);
    } catch (const std::exception& e) {
        // The live values go back first because pop_back destroys the set that live.data points
        // into.
        LiveTuningRecord() = saved;
        live = savedLive;
        BathTough = savedBath;
        RunTough = savedRun;
        ScriptsLoaded = savedLoaded;
        result.error = e.what();
        ScriptSets().pop_back();
        --Generation;
        LastScriptError = result.error;
        return result;
    }
    result.ok = true;
    LastScriptError.clear();
    return result;
}

// Frame times are subtracted until half a second is used up: from 0.5, three calls with 0.2 leave
// 0.3, 0.1 and -0.1, and the third one checks. The countdown is then reset, not topped up, so one
// long frame causes one check.
ScriptLoadResult ReloadIfChanged(double dt) {
    countdown -= dt;
    if (countdown > 0 || !ScriptsLoaded) return {};
    countdown = 0.5;
    QuickStamp now;
    for (const QuickStamp& old : quick) {
        // Name and folder are copied because the comparison covers them as well; reusing one stamp
        // spares a new string per file.
        now.name.assign(old.name);
        now.folder = old.folder;
        Restamp(now);
        if (!(now == old)) return LoadScripts();
    }
    return {};
}

// After a failure ScriptsLoaded is still false, so the next call tries again.
void EnsureScripts() {
    if (ScriptsLoaded) return;
    const ScriptLoadResult r = LoadScripts();
    if (!r.ok) throw Error("Hollowmere's scripts (" + ScriptsFolder.generic_string() + "): " + r.error);
}

void UseScriptsIn(const std::filesystem::path& folder) {
    // Paths are compared as written, so another spelling of the same folder counts as a different
    // one.
    if (folder != ScriptsFolder) {
        ScriptsFolder = folder;
        if (ScriptsLoaded) {
            const ScriptLoadResult r = LoadScripts();
            if (!r.ok) throw Error("Hollowmere's scripts (" + folder.generic_string() + "): " + r.error);
        }
    }
    EnsureScripts();
}

}  // namespace Lua

Tuning& LiveTuning() {
    Lua::EnsureScripts();
    return LiveTuningRecord();
}

// The reference leads into one particular set. After a reload it stays valid but shows the old
// data, so fetch it again to see the new.
const GameData& CurrentData() {
    Lua::EnsureScripts();
    return *live.data;
}

// Unlike the data above, this record is overwritten in place by a reload.
const DeepWinter& LiveDeepWinter() {
    Lua::EnsureScripts();
    return live.deep_winter;
}

const FreeEmbers& LiveFreeEmbers() {
    Lua::EnsureScripts();
    return live.free_embers;
}

Lua::Tables& NewestScripts() {
    Lua::EnsureScripts();
    return *Lua::ScriptSets().back();
}

}  // namespace Nivo
