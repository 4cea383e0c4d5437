/*
 * Turns kitchen and session state into loop levels and spoken lines. VoiceTriggers compares two
 * snapshots of the kitchen and offers lines to NextVoice, which queues or refuses them; Tick later
 * picks one and hands it to Play. Play claims the single speech channel through busy and lowers
 * the music through session.duck, which UpdateMusic reads. Times are measured on session.clock,
 * except busy, which Tick counts down by the frame time. Start has to run after the kitchen is
 * attached, so that the first comparison has a valid snapshot behind it.
 */
#include "Games/Tamsek/Data/Sound/FeedbackPlayer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/Sound/KitchenFacts.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"

namespace Tamsek {

namespace {

constexpr float kBusyTail = 0.2f;
constexpr float kDuckTail = 0.15f;
constexpr size_t kQueueSize = 4;

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

}  // namespace

// Nothing in the table is reset first, so a voice without a row keeps the values it had. A voice
// with a row gets all three fields written, with defaults for those the row leaves out.
void VoiceRules::Load(const std::filesystem::path& file, VoiceTable& table) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    sol::protected_function_result result = Vorn::Scripts::RunFile(lua, file);
    if (!result.valid()) Fail(Vorn::Scripts::TidyLuaError(result.error_text()));
    sol::object first = result.get<sol::object>(0);
    if (first.get_type() != sol::type::table) Fail("Voice rules must be an array");
    sol::table rules(first);

    sol::object enabled = rules["chef_enabled"];
    // Only a real boolean true switches the chef on; a missing key or a text such as 'yes'
    // switches him off.
    table.chefEnabled = enabled.get_type() == sol::type::boolean && enabled.as<bool>();

    const auto& catalog = SoundCatalog();
    std::set<std::string> seen;
    const size_t rows = rules.size();
    for (size_t i = 1; i <= rows; ++i) {
        sol::object row = rules[i];
        if (row.get_type() != sol::type::table) Fail("Invalid voice row");
        sol::table r(row);
        sol::object idValue = r["id"];
        std::string id;
        // A missing id passes this type check and stays empty, so it is reported as an unknown
        // voice below. An id of another type fails here.
        if (idValue.get_type() == sol::type::string) id = idValue.as<std::string>();
        else if (idValue.valid() && idValue.get_type() != sol::type::lua_nil) Fail("Cinematic field must be text: id");
        int voice = -1;
        // The position found is both the slot in the table and the offset from kFirstChefVoice.
        // Catalogue voices outside this range are not matched, so they cannot be tuned here.
        for (int v = 0; v < kChefVoices; ++v)
            if (catalog[size_t(kFirstChefVoice + v)] == "?voices/" + id) voice = v;
        if (voice < 0) Fail("Unknown chef voice: " + id);
        sol::object cooldownValue = r["cooldown"], priorityValue = r["priority"], enabledValue = r["enabled"];
        // A value of the wrong type counts as missing and takes the default. Only numbers outside
        // the limits raise an error.
        const double cooldown = cooldownValue.get_type() == sol::type::number ? cooldownValue.as<double>() : 10.0;
        const double priority = priorityValue.get_type() == sol::type::number ? priorityValue.as<double>() : 1.0;
        // The insert both detects a repeated id and records a new one. The priority range is
        // written as a negated test so that NaN fails too, and the floor comparison turns away
        // fractions such as 1.5. The table entry is touched only after all of this has passed.
        if (!seen.insert(id).second || !std::isfinite(cooldown) || cooldown < 0 || cooldown > 600 ||
            !(priority >= 0 && priority <= 3) || priority != std::floor(priority))
            Fail("Invalid chef voice timing: " + id);
        ChefVoice& entry = table.voices[size_t(voice)];
        entry.cooldown = float(cooldown);
        entry.priority = int32_t(priority);
        entry.enabled = enabledValue.get_type() == sol::type::boolean ? enabledValue.as<bool>() : true;
    }
}

void VoiceRules::Load(const Vorn::Games::GameSpec& spec, VoiceTable& table) {
    Load(Vorn::Scripts::ScriptFolder::Resolve(spec, "voices.lua"), table);
}

// A negative introTip means that no tip is showing. The sim test comes before Facts is asked
// whether the shift has finished.
bool FeedbackPlayer::KitchenRunning() const {
    return session.playScreen && !session.paused && !session.waitingForPad && session.introTip < 0 && sim &&
           !sim.Facts().finished;
}

bool FeedbackPlayer::HasSamples(int index) const { return !device.Sample(index, 0).empty(); }

// At 44100 samples per second, a clip of 44100 samples lasts 1.0 s; an empty clip gives 0.
float FeedbackPlayer::LengthOf(int index) const {
    return float(device.Sample(index, 0).size()) / float(Vorn::Audio::SampleRate);
}

void FeedbackPlayer::Start() {
    session.cueFlash = 0;
    // Taken at the start so that conditions already present, such as a power cut, are not
    // announced as changes by the first VoiceTriggers.
    previous = Take();
    queue.clear();
    busy = 0;
    nextAllowed.fill(0);
    lastVoice = -1;
    openingSpoken = false;
}

// A voice line that finds the channel busy is dropped, not queued; waiting is the job of NextVoice
// and Tick. Effects skip the channel and leave the music alone.
void FeedbackPlayer::Play(int index) {
    if (!voices.chefEnabled && IsChefLine(index)) return;
    const bool voice = IsVoiceLine(index);
    if (voice && busy > 0) return;
    device.Trigger(index);
    if (!voice) return;
    const float d = LengthOf(index);
    busy = d + kBusyTail;
    // The maximum keeps a longer duck that is already running from being cut short.
    session.duck = std::max(session.duck, d + kDuckTail);
    // Applies the lowered music level at once instead of leaving it to the next update.
    UpdateMusic();
}

void FeedbackPlayer::UpdateMusic() {
    device.masterVolume.exchange(session.masterVolume);
    int simmering = 0, frying = 0;
    float room;
    const bool running = KitchenRunning();
    const KitchenFacts facts = sim.Facts();
    if (running) {
        simmering = facts.simmering;
        frying = facts.frying;
        room = 0.78f;
    } else {
        room = session.playScreen ? 0.22f : 0.27f;
    }
    const float ambience = session.ambienceVolume;
    device.SetBusVolume(kSoundRoom, room * ambience);
    // Levels grow with the number of stations up to a cap. Two simmering stations give 0.64, while
    // three would give 0.96 and are held at 0.68.
    device.SetBusVolume(kSoundSimmer, std::min(0.32f * float(simmering), 0.68f) * ambience);
    device.SetBusVolume(kSoundFry, std::min(0.38f * float(frying), 0.62f) * ambience);
    device.SetBusVolume(kSoundHiss, running && facts.spraying ? 0.65f * ambience : 0.0f);
    device.SetBusVolume(kSoundFire, running && facts.fireBurning ? 0.55f * ambience : 0.0f);
    // Open settings halve the music on any screen, but a pause or a missing pad does so only on
    // the play screen. A duck multiplies on top: 0.5 * 0.3 leaves 0.15 of the music volume.
    const bool half = session.settingsOpen || (session.playScreen && (session.paused || session.waitingForPad));
    const float m = half ? 0.5f : 1.0f;
    device.SetBusVolume(kSoundMusic, m * session.musicVolume * (session.duck > 0 ? 0.3f : 1.0f));
}

void FeedbackPlayer::Tick(float dt) {
    const double now = session.clock;
    // The countdown stands still while the device is paused, since the line is not advancing
    // either. A negative dt counts as zero.
    if (!device.paused.load()) busy = std::max(0.0f, busy - std::max(dt, 0.0f));
    // Expiry comes before the holds below, so a line keeps ageing through a pause instead of being
    // spoken long after its moment.
    std::erase_if(queue, [now](const QueuedVoice& q) { return q.expiry < now; });
    // These states empty the queue, whereas the ones below only hold it back.
    if (!voices.chefEnabled || !session.playScreen || session.studioHosting) {
        queue.clear();
        return;
    }
    if (session.paused || session.waitingForPad || session.introTip >= 0 || session.invitePending ||
        session.guestHostPaused || busy > 0)
        return;
    if (queue.empty()) return;
    size_t best = 0;
    // The strict comparison lets the line queued earliest win among equal priorities.
    for (size_t i = 1; i < queue.size(); ++i)
        if (voices.voices[size_t(queue[i].voice)].priority > voices.voices[size_t(queue[best].voice)].priority) best = i;
    const int voice = queue[best].voice;
    queue.erase(queue.begin() + long(best));
    // The cooldown counts from the moment of speaking, not of queuing.
    nextAllowed[size_t(voice)] = now + voices.voices[size_t(voice)].cooldown;
    lastVoice = voice;
    Play(kFirstChefVoice + voice);
}

bool FeedbackPlayer::NextVoice(int voice) {
    if (!voices.chefEnabled || voice < 0 || voice >= kChefVoices) return false;
    const ChefVoice& v = voices.voices[size_t(voice)];
    const double now = session.clock;
    if (!v.enabled || !HasSamples(kFirstChefVoice + voice) || nextAllowed[size_t(voice)] > now) return false;
    for (const QueuedVoice& q : queue)
        if (q.voice == voice) return false;
    // A full queue gives up its earliest entry of lowest priority, and only to a strictly more
    // urgent line. With four entries of priority 1, another 1 is refused and a 3 replaces the
    // first.
    if (queue.size() >= kQueueSize) {
        size_t lowest = 0;
        for (size_t i = 1; i < queue.size(); ++i)
            if (voices.voices[size_t(queue[i].voice)].priority < voices.voices[size_t(queue[lowest].voice)].priority)
                lowest = i;
        if (voices.voices[size_t(queue[lowest].voice)].priority >= v.priority) return false;
        queue.erase(queue.begin() + long(lowest));
    }
    queue.push_back({voice, now + (v.priority >= 2 ? 5.0 : 2.5)});
    return true;
}

FeedbackPlayer::Snapshot FeedbackPlayer::Take() const {
    Snapshot s;
    if (!sim) return s;
    const KitchenFacts f = sim.Facts();
    s.valid = true;
    s.practice = f.practice;
    s.powerCut = f.powerCut;
    s.fire = f.fireBurning;
    s.scolded = f.kidScolded;
    s.phase = f.phase;
    s.serves = f.serves;
    s.lifting = f.liftingChef;
    s.fallen = f.fallenStation;
    s.returnEnd = f.returnEnd;
    return s;
}

// Lines are raised by changes between two calls, not by states. The snapshot is replaced even when
// nothing may be spoken, so changes made off the play screen are not announced later. It has to
// come last because was refers to previous itself.
void FeedbackPlayer::VoiceTriggers() {
    const Snapshot now = Take();
    const Snapshot& was = previous;
    if (session.playScreen && !session.studioHosting && was.valid && now.valid) {
        if (!openingSpoken && ((was.practice && !now.practice) || (was.phase == 0 && now.phase == 1))) {
            NextVoice(0);
            // Set even if NextVoice refused the line, so the opening is not tried again during the
            // shift.
            openingSpoken = true;
        }
        const KitchenFacts facts = sim.Facts();
        const bool tutorial = facts.tutorial;
        const bool served = now.serves > was.serves || facts.servedNow;
        if (served && !tutorial) NextVoice(1);
        if (!was.powerCut && now.powerCut) NextVoice(2);
        if (!was.fire && now.fire) NextVoice(3);
        if (!was.scolded && now.scolded) NextVoice(4);
        // A change from one lifting chef straight to another also counts, not only the first lift.
        if (now.lifting >= 0 && now.lifting != was.lifting) NextVoice(5);
        if (now.fallen == -1 && was.fallen >= 0 && was.returnEnd > 0) NextVoice(6);
    }
    previous = now;
}

// The variants follow from the event's own numbers, not from chance, so the same event gives the
// same sound. A served event with b above 0 is thanked when a is 0, 3, 6 and so on; a walkout is
// angry when a % 5 is 0, 1 or 2.
int FeedbackPlayer::SoundFor(const SimEvent& event) const {
    const int sound = CueSound(event.kind);
    switch (event.kind) {
        case EvServed:
            return event.b > 0 && event.a % 3 == 0 ? kSoundShukran : sound;
        case EvArrived: {
            const std::string id = sim.Recipe(event.a);
            if (id == "tea") return kSoundTea;
            if (id == "ful_sandwich") return kSoundFul;
            if (id == "taameya_sandwich") return kSoundFalafel;
            return sound;
        }
        case EvWalkout:
            return event.a % 5 < 3 ? kSoundAngry : sound;
        case EvIncident:
            return event.a == 4 ? kSoundSpill : sound;
        default:
            return sound;
    }
}

}  // namespace Tamsek
