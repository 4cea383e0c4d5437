// The `snd` table: the sound bank with its voices, and the music entries over Ferrant::Music.
#include "Games/Ferrant/Session/SoundTable.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <tuple>

#include "Engine/Assets/AssetRoot.h"
#include "Games/Ferrant/Sound/Music.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

// An absent, infinite or not-a-number value takes the fallback, and only a finite one is brought
// into range. An infinite pitch therefore becomes 1, not 4. Without the finite test a NaN would
// pass through std::clamp unchanged, because every comparison with it is false.
double Clamped(std::optional<double> v, double fallback, double lo, double hi) {
    const double x = v && std::isfinite(*v) ? *v : fallback;
    return std::clamp(x, lo, hi);
}

// Optional arguments of another type take their defaults.
std::optional<double> NumberArg(const sol::object& o) {
    // The type itself is tested, so a string such as "2" counts as absent even though Lua would
    // convert it in arithmetic.
    if (o.get_type() == sol::type::number) return o.as<double>();
    return std::nullopt;
}

// The same rule for text: a number is not turned into a string but reads as absent.
std::optional<std::string> StringArg(const sol::object& o) {
    if (o.get_type() == sol::type::string) return o.as<std::string>();
    return std::nullopt;
}

}  // namespace

Vorn::Audio::PlayRequest SoundRequest(int sound, std::optional<double> gain, std::optional<double> pitch,
                                      std::optional<double> pan) {
    const double g = Clamped(gain, 1, 0, 4);
    // Maps pan from -1..1 to an angle of 0..pi/2, with the centre at pi/4.
    const double angle = (Clamped(pan, 0, -1, 1) + 1) * std::numbers::pi / 4;
    Vorn::Audio::PlayRequest r;
    r.sound = sound;
    r.variant = 0;
    // The factor is the square root of 2, which brings the centre's cosine of 0.7071 back to 1.
    // The squares of both sides always add up to twice the squared gain: gain 1 gives 1 and 1 in
    // the centre, and 1.414 and 0 at the far left.
    r.left = float(std::cos(angle) * g * 1.41421356);
    r.right = float(std::sin(angle) * g * 1.41421356);
    r.pitch = float(Clamped(pitch, 1, 0.25, 4));
    r.group = -1;
    r.groupLimit = 0;
    r.stealFade = 0.02f;
    return r;
}

Muffle MuffleTarget(double cutoff, std::optional<double> glide) {
    Muffle m;
    // Zero, negative and non-finite cutoffs mean an open filter. Any positive one is held to
    // 180..22000, so 100 becomes 180 and never slips into the open setting.
    m.cutoff = std::isfinite(cutoff) && cutoff > 0 ? float(std::clamp(cutoff, 180.0, 22000.0)) : 0.0f;
    m.glide = float(Clamped(glide, 0.12, 0.005, 5));
    return m;
}

bool IsSoundName(const std::string& name) {
    const size_t from = !name.empty() && name[0] == '?' ? 1 : 0;
    const size_t length = name.size() - from;
    if (length < 1 || length > 63) return false;
    // The ranges are written out so that the locale has no say. Neither a dot nor a slash passes,
    // so a name can't hold a path or an extension.
    return std::all_of(name.begin() + std::ptrdiff_t(from), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

Vorn::Audio::DeviceConfig SoundDeviceConfig() {
    Vorn::Audio::DeviceConfig c;
    c.channels = 2;
    c.compressor = true;
    c.threshold = -12.0f;
    c.ratio = 5.0f;
    c.release = 0.12f;
    return c;
}

// Every entry is checked before anything changes, so a bad name throws while the old bank plays
// on. A failure while the new device is built comes later and leaves no device.
bool Session::LoadSound(const sol::table& list) {
    std::vector<std::string> names;
    const size_t count = list.size();
    // Lua lists count from 1, while the sound indices made from names below count from 0.
    for (size_t i = 1; i <= count; ++i) {
        const sol::object entry = list[i];
        if (entry.get_type() != sol::type::string)
            throw std::runtime_error("snd.bank: entry " + std::to_string(i) + " is not a sound name");
        names.push_back(entry.as<std::string>());
        if (!IsSoundName(names.back()))
            throw std::runtime_error("snd.bank: '" + names.back() + "' is not a sound name (letters, digits, _ and -)");
    }
    // The same names in the same order keep the device and its sounding voices. The device is
    // tested too, so a list whose load failed is tried again and not taken as loaded.
    if (names == soundNames && audioDevice) return true;

    // The music lets go while the old device still exists; the reset on the next line destroys it.
    music->Detach();
    audioDevice.reset();
    soundNames = names;
    soundIndex.clear();
    // An index is the position in the list handed to the device. A name listed twice maps to its
    // last position.
    for (size_t i = 0; i < names.size(); ++i) soundIndex[names[i]] = int(i);
    try {
        audioDevice = std::make_unique<Vorn::Audio::Device>(
            audio, Vorn::Package::AssetPath(spec.dir / "Audio").string(), names, SoundDeviceConfig());
        audioDevice->masterVolume.store(0.85f);
    } catch (const std::exception& e) {
        std::cerr << "FERRANT sound: " << e.what() << "\n" << std::flush;
        audioDevice.reset();
        // Passed on so that the script calling snd.bank gets the error too, besides the line on
        // the error stream.
        throw;
    }
    return true;
}

// The functions keep plain pointers to the session and its music. The music must therefore exist
// before this runs, and neither may be replaced or destroyed while scripts can still call the
// table.
void BindSnd(Session& s, sol::table snd) {
    Session* session = &s;
    Music* music = s.music.get();
    snd.set_function("bank", [session](const sol::table& names) { return session->LoadSound(names); });
    snd.set_function("play", [session](const std::string& name, sol::object gain, sol::object pitch, sol::object pan) {
        // No bank, sound turned off or an unknown name gives false and no error, so a script may
        // play sounds without asking first.
        if (!session->audioDevice || !session->soundOn) return false;
        const auto it = session->soundIndex.find(name);
        if (it == session->soundIndex.end()) return false;
        Vorn::Audio::PlayRequest r = SoundRequest(it->second, NumberArg(gain), NumberArg(pitch), NumberArg(pan));
        return session->audioDevice->Play(r) != 0;
    });
    snd.set_function("len", [session](const std::string& name) {
        const auto it = session->soundIndex.find(name);
        if (!session->audioDevice || it == session->soundIndex.end()) return 0.0;
        // The length at normal pitch: 4410 samples at 44100 a second are 0.1 s.
        return double(session->audioDevice->Sample(it->second, 0).size()) / 44100.0;
    });
    // Only sets the flag. New sounds are refused at once, but the mix goes quiet with the
    // session's next update.
    snd.set_function("on", [session](bool on) { session->soundOn = on; });
    snd.set_function("hush", [session] {
        if (session->audioDevice) session->audioDevice->Trigger(Vorn::Audio::FadeAllCommand);
    });
    snd.set_function("muffle", [session](double cutoff, sol::object glide) {
        // Without a device the call is dropped, not kept for a later bank.
        if (!session->audioDevice) return;
        const Muffle m = MuffleTarget(cutoff, NumberArg(glide));
        session->audioDevice->lowpassTarget.store(m.cutoff);
        session->audioDevice->lowpassTime.store(m.glide);
    });

    snd.set_function("music_tempo", [music](double bpm, sol::object latency) { music->SetTempo(bpm, NumberArg(latency)); });
    // An absent loop start or tempo is handed on as absent, so the choice of a default is left to
    // the music.
    snd.set_function("music_add", [session, music](const std::string& name, const std::string& file, double beats,
                                                   double offset, bool loops, sol::object loopFrom, sol::object bpm) {
        music->Add(session->spec.dir / "Audio", name, file, beats, offset, loops, NumberArg(loopFrom), NumberArg(bpm));
    });
    snd.set_function("music_hold", [music](bool on) { music->Hold(on); });
    // Left out, the cue starts now, with an amount of 1 and from beat 0; an argument of the wrong
    // type does the same.
    snd.set_function("music_play", [music](const std::string& name, sol::object when, sol::object amount,
                                           sol::object from) {
        return music->Cue(name, StringArg(when).value_or("now"), NumberArg(amount).value_or(1),
                          NumberArg(from).value_or(0));
    });
    snd.set_function("music_stop", [music](sol::object fade) { music->Stop(NumberArg(fade).value_or(0.05)); });
    snd.set_function("music_rate", [music](double rate) { music->SetRate(rate); });
    snd.set_function("music_seek", [music](double beat) { music->Jump(beat); });
    snd.set_function("music_gain", [music](double gain, sol::object time) { music->SetGain(gain, NumberArg(time)); });
    snd.set_function("music_now", [music] {
        const Music::NowInfo now = music->NowPlaying();
        // The tuple reaches Lua as six separate results, so scripts depend on this order.
        return std::make_tuple(now.heard, now.heardBeat, now.playing, now.next, now.latency, now.rate);
    });
    snd.set_function("music_clock", [session](bool on) { session->musicClockByScript = on; });
    snd.set_function("music_step", [session, music](double dt) {
        // Steps only when the script has taken the clock and there is no live output. In any other
        // case something else moves the music on, and a step here would add to it.
        if (session->musicClockByScript && !session->audio) music->Step(dt);
    });
    snd.set_function("music_ready", [music](sol::object name) { return music->Ready(StringArg(name)); });
    snd.set_function("music_problems", [music] { return music->Problems(); });
    snd.set_function("music_note", [music](const std::string& text) { music->Note(text); });
    snd.set_function("music_record_save", [music] { music->SaveRecording(); });

    // Read once, when the table is bound; an empty option counts as none.
    const std::string record = s.Option("ferrant.music_record");
    if (!record.empty()) music->StartRecording(record);
    // True needs both live output and a bank, so a device rendered offline still answers false.
    snd.set_function("has", [session] { return session->audio && session->audioDevice != nullptr; });
}

}  // namespace Ferrant
