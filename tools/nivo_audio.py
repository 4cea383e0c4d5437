#!/usr/bin/env python3
"""Writes Games/Nivo/Audio/<name>_0.wav for every cue and bed of the winter game's audio.lua:
short shaped tones for cues, soft noise loops for beds (and their _wetl/_wetr variants), a
second variant <name>_1.wav for a few cues, and the day and night music (Ogg Vorbis through
ffmpeg). Mono 16-bit PCM at 44100 Hz with the plain 44-byte header.

The beds are loops (wind 12 s, fire, cave and sea 3 s) and the music two composed pieces of about 100 s, written with
tools/audio/vornsynth.py (numpy): both loop exactly, their ends leading straight into their starts.
Run: python3 tools/nivo_audio.py (needs numpy and ffmpeg with libvorbis)."""
import math, re, struct, subprocess, sys, zlib
from pathlib import Path

RATE = 44100
root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
text = (root / "Games/Nivo/Scripts/audio.lua").read_text()

def names(key):
    m = re.search(r"\b" + key + r"\s*=\s*\{(.*?)\n?\s*\}", text, re.S)
    body = re.sub(r"--[^\n]*", "", m.group(1))
    return re.findall(r'"([^"]+)"', body)

def wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    path.write_bytes(head + data)

def seed(name):
    return zlib.crc32(name.encode())

def cue(name):
    h = seed(name)
    f = 220 + h % 660
    n = int(RATE * (0.08 + (h >> 10) % 20 / 100))
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1, i / 200) * (1 - i / n) ** 2
        out.append(0.4 * env * math.sin(2 * math.pi * (f + 80 * t) * t))
    return out

folder = root / "Games/Nivo/Audio"
folder.mkdir(parents=True, exist_ok=True)
for c in names("cues"):
    wav(folder / f"{c}_0.wav", cue(c))

# A second take of a few cues, so a cue never plays the same take twice running.
for c in ("chop", "ui_tap", "pick"):
    wav(folder / f"{c}_1.wav", [0.8 * v for v in cue(c + "#1")])

sys.path.insert(0, str(Path(__file__).resolve().parent / "audio"))
import numpy as np  # noqa: E402
import vornsynth as vs  # noqa: E402


def wind_loop(seed, seconds=12.0):
    """Cold wind round a circle: a dark roar and a brighter hiss that trade places as gusts rise
    and fall, and a thin whistle in the strongest gusts. Every part makes whole cycles over the
    loop, so the end runs on into the start."""
    n = int(seconds * vs.RATE)
    rng = np.random.default_rng(seed)
    gust = 0.0
    for cycles in (1, 2, 3, 5, 8):
        gust = gust + vs.lfo(n, cycles, rng.random()) / cycles
    gust = (gust - gust.min()) / (gust.max() - gust.min())
    roar = vs.spectral_noise(n, lambda f: 1 / np.sqrt(np.maximum(f, 30)) * vs.band(60, 700, 1.0)(f), seed)
    hiss = vs.spectral_noise(n, vs.band(900, 5000, 1.0), seed + 1)
    whistle = vs.spectral_noise(n, lambda f: np.exp(-((f - 780 - 60 * (seed % 3)) / 35.0) ** 2), seed + 2)
    x = roar * (0.45 + 0.4 * gust) + hiss * 0.25 * gust ** 2 + whistle * 0.12 * np.maximum(gust - 0.6, 0) * 2.5
    return 0.8 * x / np.max(np.abs(x))


def add_round(x, at, grain):
    """Adds grain into the loop x from frame at, wrapping past the end to the start."""
    n = len(x)
    idx = (at + np.arange(len(grain))) % n
    np.add.at(x, idx, grain)


def fire_loop(seed, seconds=3.0):
    """A camp fire: a soft roar that breathes and crackles scattered round the loop."""
    n = int(seconds * vs.RATE)
    rng = np.random.default_rng(seed)
    x = vs.spectral_noise(n, lambda f: vs.band(80, 900, 1.0)(f) / np.sqrt(np.maximum(f, 30)), seed)
    x *= 0.55 + 0.15 * vs.lfo(n, 2, rng.random()) + 0.1 * vs.lfo(n, 5, rng.random())
    x *= 0.25
    for _ in range(40):
        m = int(vs.RATE * (0.002 + 0.01 * rng.random()))
        grain = rng.standard_normal(m) * np.exp(-np.arange(m) / (m / 4)) * (0.3 + 0.7 * rng.random())
        add_round(x, int(rng.integers(n)), grain)
    return 0.6 * x / np.max(np.abs(x))


def cave_loop(seed, seconds=3.0):
    """The mine's cave: a deep rumble, faint air and a few drips that ring in the rock."""
    n = int(seconds * vs.RATE)
    rng = np.random.default_rng(seed)
    x = vs.spectral_noise(n, vs.band(30, 220, 1.5), seed) * 0.5
    x += vs.spectral_noise(n, vs.band(400, 2500, 1.0), seed + 1) * 0.06
    for _ in range(3):
        m = int(0.35 * vs.RATE)
        t = np.arange(m) / vs.RATE
        f = 1400 + 900 * rng.random()
        grain = np.sin(2 * np.pi * f * t * (1 + 0.3 * np.exp(-t * 60))) * np.exp(-t * 14) * 0.5
        add_round(x, int(rng.integers(n)), grain)
    return 0.55 * x / np.max(np.abs(x))


def sea_loop(seed, seconds=3.0):
    """The sea below the cliffs: a wash that swells once round the loop over a low surge."""
    n = int(seconds * vs.RATE)
    rng = np.random.default_rng(seed)
    swell = np.maximum(vs.lfo(n, 1, rng.random()), -0.6) + 0.6
    wash = vs.spectral_noise(n, vs.band(200, 3500, 1.0), seed) * (0.15 + 0.6 * swell ** 2)
    surge = vs.spectral_noise(n, vs.band(40, 300, 1.0), seed + 1) * (0.4 + 0.2 * vs.lfo(n, 1, 0.3))
    x = wash + surge
    return 0.6 * x / np.max(np.abs(x))


BEDS = {"wind": wind_loop, "fire": fire_loop, "cave": cave_loop, "sea": sea_loop}
for b in names("beds"):
    for k, suffix in enumerate(("", "_wetl", "_wetr")):
        vs.write_wav(str(folder / f"{b}{suffix}_0.wav"), BEDS[b](401 + 17 * k + seed(b) % 1000))

# The day: F major at 96 bpm, a harp-like arpeggio, a wooden flute, a round bass and a light
# kit of kick, rim and shaker; a B section on the relative minor lifts the tune.
DAY = {
    "seed": 11, "bpm": 96, "key": 65, "scale": "major", "lead_low": 65, "lead_high": 84,
    "sections": {
        "intro": "0:maj 5:maj 9:min 7:sus",
        "A": "0:maj 9:min 5:maj 7:maj 0:maj 9:min 2:min 7:7",
        "B": "2:min 9:min 5:maj 0:maj 2:min 4:min 5:maj 7:sus",
        "turn": "5:maj 7:maj 0:maj 0:maj",
    },
    "form": ["intro", "A", "A", "B", "A", "turn"],
    "parts": {"intro": {"lead": False, "drums": "light"}, "B": {"high": True, "density": 1.2},
              "turn": {"drums": "light", "density": 0.7}},
    "drums": {
        "main": {"k": "x... .... x.x. ....", "r": ".... x... .... x...", "z": "x.x. x.x. x.x. x.xx"},
        "light": {"k": "x... .... .... ....", "z": "..x. ..x. ..x. ..x."},
        "fill": {"k": "x... .... x... ....", "r": ".... x... .... x.x.", "t": ".... .... ..x. x..."},
    },
    "drum_gain": {"kick": 0.7, "rim": 0.22, "shaker": 0.35, "tom": 0.35},
    "kit": {"kick_tone": 58.0, "punch": 0.7, "tom_tone": 150.0},
    "lead": lambda f, d: vs.lead(f, d, "flute", vibrato=0.005, attack=0.04), "lead_gain": 0.32,
    "bass": lambda f, d: vs.bass(f, d, "round", 2.0), "bass_gain": 0.55, "bass_octave": 41,
    "bass_pattern": [(0, 1.5, 0), (1.5, 0.5, 5), (2, 1.5, 0), (3.5, 0.5, 8)],
    "comp": "arp", "comp_octave": -12, "comp_gain": 0.16, "arp_order": [0, 1, 2, 3, 4, 3, 2, 1],
    "comp_voice": lambda f, d: vs.pluck(f, d, 0.55, 2.2), "pad_under": 0.12,
    "reverb": 0.25, "room": 2.0,
}

# The night: A minor at 72 bpm, soft electric piano chords, a bell tune, a deep bass and brushed
# drums; the B section moves to the major side before the tune comes home.
NIGHT = {
    "seed": 23, "bpm": 72, "key": 57, "scale": "dorian", "lead_low": 64, "lead_high": 81,
    "sections": {
        "intro": "0:m7 5:maj7 0:m7 7:sus",
        "A": "0:m7 5:maj7 3:maj7 7:min 0:m7 10:maj 5:maj7 7:7",
        "B": "5:maj7 3:maj 10:maj 0:m7 5:maj7 3:maj 2:m7 7:sus",
        "outro": "0:m7 5:maj7 0:m7 0:m7",
    },
    "form": ["intro", "A", "B", "A", "outro"],
    "parts": {"intro": {"lead": False, "drums": "light"}, "B": {"high": True, "density": 0.8},
              "outro": {"drums": "light", "density": 0.6}},
    "drums": {
        "main": {"k": "x... .... ..x. ....", "s": ".... x... .... x...", "h": "x.x. x.x. x.x. x.x.",
                 "o": ".... .... .... ..x."},
        "light": {"k": "x... .... .... ....", "h": "..x. ..x. ..x. ..x."},
        "fill": {"k": "x... .... x... ....", "s": ".... x... ..x. x.xx", "h": "x.x. x.x. x... ...."},
    },
    "drum_gain": {"kick": 0.65, "snare": 0.16, "hat": 0.16, "openhat": 0.1},
    "kit": {"kick_tone": 48.0, "punch": 0.5, "snap": 0.5, "snare_tone": 170.0, "hat_bright": 0.7},
    "swing": 0.33,
    "lead": lambda f, d: vs.bell(f, d + 0.6, 1.6), "lead_gain": 0.22,
    "double": lambda f, d: vs.lead(f, d, "flute", attack=0.08), "legato": 1.0,
    "bass": lambda f, d: vs.bass(f, d, "round", 1.2), "bass_gain": 0.6, "bass_octave": 33,
    "bass_pattern": [(0, 2.5, 0), (2.5, 0.5, 5), (3, 1.0, 8)],
    "comp": "stab", "comp_octave": -12, "comp_gain": 0.24, "stab_beats": [0, 1.5, 3],
    "comp_voice": lambda f, d: vs.epiano(f, d + 0.5, 1.0, 1.5), "pad_under": 0.14,
    "reverb": 0.35, "room": 2.6, "delay": (60 / 72 * 0.75, 0.4, 0.18),
}

vs.write_ogg(str(folder / "music_day.ogg"), vs.render_song(DAY), 1)
vs.write_ogg(str(folder / "music_night.ogg"), vs.render_song(NIGHT), 1)
