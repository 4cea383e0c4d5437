#!/usr/bin/env python3
"""Writes the rooftop game's sound: the 32 cues as mono 16-bit 44.1 kHz WAV files and the radio
stations, boss theme and harbour music as Ogg Vorbis loops (encoded with ffmpeg's libvorbis).
The stations are composed pieces of 60 to 75 s in a style each, written with
tools/audio/vornsynth.py (numpy); the three takes of each loop cue differ.

    python3 tools/corvane/make_corvane_audio.py [asset root]
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "audio"))
import numpy as np  # noqa: E402
import vornsynth as vs  # noqa: E402

RATE = 44100
CUES = [
    "step", "dash", "skid", "wall_plant", "wall_launch", "wall_spark", "vjet_loop", "rail_loop",
    "vault", "wall_kick", "refund", "pop_off", "land", "can_kick", "refill", "buster_shot",
    "buster_charge", "enemy_hit", "enemy_pop", "lock_on", "shard_pick", "player_hit", "dive_kick",
    "dodge_roll", "melee_punch", "spreader_shot", "beacon_break", "boss_alarm", "boss_stomp",
    "mission_clear", "jump_pad", "boost_ring",
]


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def tone(seconds, f0, f1, noise, decay, rng, shape="sine"):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * t
        phase += 2 * math.pi * f / RATE
        wave = math.sin(phase) if shape == "sine" else (1.0 if math.sin(phase) > 0 else -1.0) * 0.6
        env = math.exp(-decay * t) * min(1.0, i / 60.0)
        out.append(((1 - noise) * wave + noise * rng.uniform(-1, 1)) * env * 0.7)
    return out


def cue(name, rng, variant):
    # A seeded variation per name: pitch sweep, noise share and length differ by cue.
    h = sum(ord(c) * (i + 3) for i, c in enumerate(name))
    if name.endswith("_loop"):
        return loop_cue(name, variant)
    seconds = 0.06 + (h % 7) * 0.04
    if name in ("boss_alarm", "mission_clear"):
        seconds = 0.9
    f0 = (180 + (h % 13) * 60) * (1.0 + 0.05 * variant)
    f1 = f0 * (0.5 + (h % 5) * 0.35)
    noise = 0.6 if name in ("step", "skid", "land", "wall_spark", "boss_stomp", "beacon_break") else 0.1
    return tone(seconds, f0, f1, noise, 3.0 + (h % 4), rng, "square" if h % 3 == 0 else "sine")


def loop_cue(name, variant):
    """One second of grind or jet that wraps: periodic noise through resonances and partials that
    make whole cycles in the second. Each take has its own noise and resonances."""
    n = RATE
    seed = 700 + 31 * variant + (0 if name == "rail_loop" else 5)
    if name == "rail_loop":
        # Steel on steel: a bright scrape with a few ringing modes and a rattle at 12 Hz.
        modes = [(1180 + 140 * variant, 40.0), (2630 - 90 * variant, 60.0), (4100 + 210 * variant, 90.0)]
        shape = lambda f: 0.25 * vs.band(1500, 7000, 1.0)(f) + sum(np.exp(-((f - c) / w) ** 2) for c, w in modes)
        x = vs.spectral_noise(n, shape, seed)
        x *= 0.75 + 0.25 * vs.lfo(n, 12 + variant, 0.1 * variant)
        hum = sum(np.sin(2 * np.pi * (180 + 20 * variant) * k * np.arange(n) / n * 1) / k for k in (1, 2, 3))
        x = x + 0.35 * hum / 1.8
    else:
        # A jet pack's roar: dark rumble, a hiss that breathes and a whine near 440 Hz.
        roar = vs.spectral_noise(n, lambda f: vs.band(40, 500 + 80 * variant, 1.0)(f) / np.sqrt(np.maximum(f, 20)), seed)
        hiss = vs.spectral_noise(n, vs.band(2000, 8000, 1.0), seed + 1)
        t = np.arange(n) / n
        whine = np.sin(2 * np.pi * (430 + 25 * variant) * t + 0.6 * np.sin(2 * np.pi * 6 * t))
        x = roar + 0.35 * hiss * (0.8 + 0.2 * vs.lfo(n, 3 + variant)) + 0.12 * whine
    return list(0.7 * x / np.max(np.abs(x)))


def D(pattern):
    return pattern


# Five stations, each its own style; every piece loops round its own length.
STATIONS = {
    # Harbour lights: a warm city-pop groove, electric piano, picked bass, clap on two and four.
    "Radio/01_harbor_lights.ogg": {
        "seed": 101, "bpm": 94, "key": 62, "scale": "major", "lead_low": 66, "lead_high": 83,
        "sections": {"intro": "5:maj7 4:m7 2:m7 7:sus", "A": "0:maj7 11:m7 4:7 9:m7 2:m7 7:7 0:maj7 9:m7",
                     "B": "5:maj7 4:m7 2:m7 0:maj7 5:maj7 7:7 4:m7 7:sus"},
        "form": ["intro", "A", "B", "A", "intro"],
        "parts": {"intro": {"lead": False}, "B": {"high": True}},
        "drums": {"main": {"k": "x... ..x. x... ....", "c": ".... x... .... x...", "h": "x.x. x.x. x.x. x.xx"},
                  "fill": {"k": "x... ..x. x... ..x.", "c": ".... x... .... x.x.", "t": ".... .... x.x. x.x."}},
        "drum_gain": {"kick": 0.7, "clap": 0.3, "hat": 0.18, "tom": 0.3},
        "kit": {"kick_tone": 54.0, "punch": 0.9},
        "lead": lambda f, d: vs.lead(f, d, "saw", vibrato=0.004, soft=0.6), "lead_gain": 0.2,
        "bass": lambda f, d: vs.bass(f, d, "pick", 3.0), "bass_gain": 0.55, "bass_octave": 38,
        "bass_pattern": [(0, 0.75, 0), (0.75, 0.25, 8), (1.5, 0.5, 0), (2.5, 0.5, 5), (3, 0.5, 8), (3.5, 0.5, 0)],
        "comp": "stab", "comp_octave": -12, "stab_beats": [0, 1.5, 2.5], "comp_gain": 0.3,
        "comp_voice": lambda f, d: vs.epiano(f, d + 0.3, 1.2, 2.5), "reverb": 0.2, "room": 1.5,
    },
    # Night drive: synthwave, a driving eighth-note bass, gated snare, saw lead and arpeggio.
    "Radio/02-night-drive.ogg": {
        "seed": 202, "bpm": 112, "key": 57, "scale": "minor", "lead_low": 64, "lead_high": 81,
        "sections": {"intro": "0:min 8:maj 3:maj 10:maj", "A": "0:min 8:maj 3:maj 10:maj 0:min 8:maj 5:min 7:maj",
                     "B": "8:maj 10:maj 0:min 0:min 8:maj 10:maj 7:sus 7:maj"},
        "form": ["intro", "A", "B", "A", "intro", "intro"],
        "parts": {"intro": {"lead": False}, "B": {"high": True, "density": 0.8}},
        "drums": {"main": {"k": "x... x... x... x...", "s": ".... X... .... X...", "h": "..x. ..x. ..x. ..x."},
                  "fill": {"k": "x... x... x... x...", "s": ".... X... x.x. XxXx"}},
        "drum_gain": {"kick": 0.8, "snare": 0.45, "hat": 0.22},
        "kit": {"kick_tone": 50.0, "punch": 1.2, "snap": 1.3, "snare_tone": 200.0},
        "lead": lambda f, d: vs.lead(f, d, "saw", vibrato=0.006, attack=0.01, soft=0.8), "lead_gain": 0.18,
        "bass": lambda f, d: vs.bass(f, d, "synth", 6.0), "bass_gain": 0.45, "bass_octave": 33,
        "bass_pattern": [(k * 0.5, 0.45, 0 if k % 4 else 0) for k in range(8)],
        "comp": "arp", "comp_octave": 0, "arp_step": 0.25, "arp_order": [0, 1, 2, 3, 2, 1],
        "comp_voice": lambda f, d: vs.pluck(f, d * 0.5, 0.8, 6.0), "comp_gain": 0.12, "pad_under": 0.1,
        "reverb": 0.3, "room": 2.2, "delay": (60 / 112 * 0.75, 0.35, 0.2),
    },
    # Tide lines: a slow dub, offbeat organ skank, deep round bass, rim shots and a melodica.
    "Radio/03_tide_lines.ogg": {
        "seed": 303, "bpm": 80, "key": 55, "scale": "mixolydian", "lead_low": 62, "lead_high": 79,
        "sections": {"intro": "0:maj 10:maj 0:maj 10:maj", "A": "0:maj 10:maj 5:maj 0:maj 0:maj 10:maj 5:maj 7:7",
                     "B": "5:maj 5:maj 0:maj 0:maj 10:maj 5:maj 7:sus 7:7"},
        "form": ["intro", "A", "B", "A"],
        "parts": {"intro": {"lead": False}, "B": {"high": True, "density": 0.7}},
        "drums": {"main": {"k": ".... .... x... ....", "r": ".... .... x... ....", "h": "x.xx x.xx x.xx x.xx",
                           "o": ".... .... .... ..x."},
                  "fill": {"k": ".... .... x... ....", "t": "..x. .x.. x.x. .x.x", "r": "x... .... x... ...."}},
        "drum_gain": {"kick": 0.75, "rim": 0.3, "hat": 0.12, "openhat": 0.12, "tom": 0.3},
        "kit": {"kick_tone": 46.0, "punch": 0.6, "tom_tone": 95.0, "hat_bright": 0.8},
        "lead": lambda f, d: vs.lead(f, d, "reed", vibrato=0.006, attack=0.03), "lead_gain": 0.2,
        "bass": lambda f, d: vs.bass(f, d, "round", 1.5), "bass_gain": 0.7, "bass_octave": 31,
        "bass_pattern": [(0, 1.5, 0), (1.5, 0.5, 5), (2.5, 0.5, 8), (3, 1.0, 3)],
        "comp": "stab", "comp_octave": -12, "stab_beats": [1, 3], "comp_gain": 0.3,
        "comp_voice": lambda f, d: vs.lead(f, d * 0.35, "reed", vibrato=0, attack=0.005, release=0.03),
        "reverb": 0.35, "room": 2.5, "delay": (60 / 80 * 0.75, 0.5, 0.3),
    },
    # The riot squad: a fast phrygian boss theme, double kick, power-chord stabs, square lead.
    "Radio/04_riot_squad_boss.ogg": {
        "seed": 404, "bpm": 150, "key": 52, "scale": "phrygian", "lead_low": 64, "lead_high": 83,
        "density": 1.4,
        "sections": {"intro": "0:min 1:maj 0:min 1:maj", "A": "0:min 1:maj 0:min 10:maj 0:min 1:maj 3:maj 1:maj",
                     "B": "5:min 3:maj 1:maj 0:min 5:min 3:maj 1:maj 7:dim"},
        "form": ["intro", "A", "A", "B", "A", "intro"],
        "parts": {"intro": {"lead": False}, "B": {"high": True}},
        "drums": {"main": {"k": "x.x. x.x. x.x. x.xx", "s": ".... X... .... X...", "h": "x.x. x.x. x.x. x.x."},
                  "fill": {"k": "x.x. x.x. x.x. x.x.", "s": "..x. X.x. xxXx XXXX", "t": "x... .... .... ...."}},
        "drum_gain": {"kick": 0.7, "snare": 0.5, "hat": 0.2, "tom": 0.4},
        "kit": {"kick_tone": 56.0, "punch": 1.4, "snap": 1.4, "snare_tone": 230.0},
        "lead": lambda f, d: vs.lead(f, d, "square", vibrato=0.005, attack=0.005, soft=0.9), "lead_gain": 0.15,
        "bass": lambda f, d: vs.bass(f, d, "synth", 8.0), "bass_gain": 0.45, "bass_octave": 28,
        "bass_pattern": [(k * 0.5, 0.45, 0 if k != 7 else 8) for k in range(8)],
        "comp": "stab", "comp_octave": -12, "stab_beats": [0, 0.75, 2, 2.75], "comp_gain": 0.22,
        "comp_voice": lambda f, d: vs.lead(f, d * 0.6, "saw", vibrato=0, attack=0.003, release=0.03, soft=0.85),
        "reverb": 0.15, "room": 1.2,
    },
    # The harbour classic: a swung jazz tune, walking bass, brushes and ride, a vibraphone head.
    "music_harbor.ogg": {
        "seed": 505, "bpm": 126, "key": 60, "scale": "dorian", "lead_low": 67, "lead_high": 84, "swing": 0.33,
        "sections": {"A": "2:m7 7:7 0:maj7 0:maj7 2:m7 7:7 0:maj7 9:7",
                     "B": "4:m7 9:7 2:m7 7:7 5:maj7 10:7 4:m7 9:7", "turn": "2:m7 7:7 0:maj7 9:7"},
        "form": ["turn", "A", "B", "A", "turn"],
        "parts": {"turn": {"lead": False, "drums": "light"}, "B": {"high": True}},
        "drums": {"main": {"h": "x..x x..x x..x x..x", "k": "x... .... .... ....", "s": ".... ..x. .... x..."},
                  "light": {"h": "x..x x..x x..x x..x"},
                  "fill": {"h": "x..x x..x x... ....", "s": ".... x.x. x.xx X..."}},
        "drum_gain": {"kick": 0.4, "snare": 0.16, "hat": 0.2},
        "kit": {"snap": 0.4, "snare_tone": 180.0, "hat_bright": 0.6},
        "lead": lambda f, d: vs.bell(f, d + 0.4, 2.2), "lead_gain": 0.26,
        "bass": lambda f, d: vs.bass(f, d, "pick", 2.0), "bass_gain": 0.55, "bass_octave": 36,
        "bass_pattern": [(0, 1, 0), (1, 1, 3), (2, 1, 5), (3, 1, 8)],
        "comp": "stab", "comp_octave": -12, "stab_beats": [0, 1.67, 3], "comp_gain": 0.26,
        "comp_voice": lambda f, d: vs.epiano(f, d * 0.5 + 0.2, 0.8, 3.0), "reverb": 0.25, "room": 1.8,
    },
}


def encode_ogg(path, samples):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, samples)
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-ar", "44100",
                        "-q:a", "2", path], check=True)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    audio = os.path.join(root, "Games", "Corvane", "Audio")
    radio = os.path.join(audio, "Radio")
    os.makedirs(radio, exist_ok=True)
    rng = random.Random(55)
    # Three takes of each cue, a little apart in pitch; the device plays them in turn.
    for name in CUES:
        for variant in range(3):
            write_wav(os.path.join(audio, "%s_%d.wav" % (name, variant)), cue(name, rng, variant))
    for file, spec in STATIONS.items():
        vs.write_ogg(os.path.join(audio, file), vs.render_song(spec), 1)


if __name__ == "__main__":
    main()
