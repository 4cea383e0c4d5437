#!/usr/bin/env python3
"""Ferrant's sounds and songs, synthesised.

Sounds: mono 16-bit 44.1 kHz WAV, Games/Ferrant/Audio/<name>_0.wav, each under a second.
Songs: stereo 44.1 kHz Ogg Vorbis (ffmpeg with libvorbis), Games/Ferrant/Audio/<name>.ogg,
each its beats long plus a short ring-out the music engine lets sound under the next song.
The newsstand and the two route songs are composed pieces of 64 to 77 s (tools/audio/vornsynth.py,
numpy) whose loop range (sound.lua's loop beat to the end) wraps seamlessly; results (64 s)
opens with a fanfare and plays once.

Run from anywhere: python3 tools/ferrant/make_audio.py
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "Games", "Ferrant", "Audio")


def wav_bytes(channels, frames):
    """frames: list of floats (mono) or of (l, r) pairs, -1..1."""
    data = bytearray()
    for f in frames:
        for v in (f if channels == 2 else (f,)):
            data += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, channels, RATE, RATE * channels * 2, channels * 2, 16) + b"data" + struct.pack("<I", len(data))
    return header + bytes(data)


def env(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay) if t >= 0 else 0.0


def tone(freqs, seconds, decay, attack=0.003, shape=math.sin, slide=0.0):
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        v = 0.0
        for k, f in enumerate(freqs):
            v += shape(2 * math.pi * (f + slide * t) * t) / (k + 1)
        out.append(0.5 * v * env(t, attack, decay))
    return out


def noise(seconds, decay, seed):
    rnd = random.Random(seed)
    last = 0.0
    out = []
    for i in range(int(seconds * RATE)):
        last = 0.6 * last + 0.4 * rnd.uniform(-1, 1)
        out.append(0.5 * last * env(i / RATE, 0.001, decay))
    return out


def square(x):
    return 1.0 if math.sin(x) >= 0 else -1.0


SOUNDS = {
    "pickup": lambda: tone([660, 990], 0.25, 0.08, slide=800),
    "drop": lambda: [a + b for a, b in zip(tone([523.25], 0.4, 0.12), tone([784], 0.4, 0.2))],
    "bell": lambda: tone([1318.5, 2637, 3951], 0.9, 0.3, attack=0.001),
    "click": lambda: noise(0.04, 0.008, 1),
    "step": lambda: [0.7 * v for v in noise(0.09, 0.02, 2)],
    "denied": lambda: [0.4 * v for v in tone([196, 185], 0.3, 0.15, shape=square)],
}

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def hz(name, octave):
    return 440.0 * 2 ** ((NOTE[name] + 12 * (octave - 4) - 9) / 12)


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "audio"))
import numpy as np  # noqa: E402
import vornsynth as vs  # noqa: E402

RING = 0.6  # seconds of ring-out past the last beat

# Each song: its file, bpm, the beat the loop starts from (as sound.lua gives it), an intro form
# played once before the loop, the looping form, and the voices. Beats = bars x 4.
SONGS = {
    # The Newsstand: an easy bossa in the morning, nylon guitar, flute, brushes; loops whole.
    "newsstand": ({
        "seed": 31, "bpm": 100, "key": 60, "scale": "major", "lead_low": 67, "lead_high": 84,
        "sections": {"A": "0:maj7 9:m7 2:m7 7:7 0:maj7 9:m7 2:m7 7:7",
                     "B": "5:maj7 5:m7 4:m7 9:7 2:m7 7:7 0:maj7 7:sus", "C": "0:maj7 9:m7 2:m7 7:7"},
        "form": ["C", "A", "B", "A", "C"],
        "parts": {"C": {"lead": False}, "B": {"high": True}},
        "drums": {"main": {"k": "x..x ..x. x..x ..x.", "r": "..x. .x.. x.x. .x..", "z": "xxxx xxxx xxxx xxxx"},
                  "fill": {"k": "x..x ..x. x..x ....", "r": "..x. .x.. x.x. x.x.", "t": ".... .... ...x .x.x"}},
        "drum_gain": {"kick": 0.55, "rim": 0.22, "shaker": 0.22, "tom": 0.3},
        "kit": {"kick_tone": 55.0, "punch": 0.6, "tom_tone": 140.0},
        "lead": lambda f, d: vs.lead(f, d, "flute", vibrato=0.005, attack=0.04), "lead_gain": 0.3,
        "bass": lambda f, d: vs.bass(f, d, "round", 2.0), "bass_gain": 0.6, "bass_octave": 36,
        "bass_pattern": [(0, 1.4, 0), (1.5, 0.5, 5), (2, 1.4, 5), (3.5, 0.5, 0)],
        "comp": "stab", "comp_octave": -12, "stab_beats": [0, 1.5, 2.5, 3.5], "comp_gain": 0.24,
        "comp_voice": lambda f, d: vs.pluck(f, d + 0.3, 0.45, 3.0), "reverb": 0.25, "room": 1.6,
    }, None, 0),
    # Route A: a bright ska-pop ride in D, offbeat guitar chops, a driving bass and a trumpet-ish lead.
    "route_a": ({
        "seed": 41, "bpm": 120, "key": 62, "scale": "major", "lead_low": 66, "lead_high": 86,
        "sections": {"intro": "0:maj 7:maj", "A": "0:maj 7:maj 9:min 5:maj 0:maj 7:maj 5:maj 7:maj",
                     "B": "9:min 5:maj 0:maj 7:maj 9:min 5:maj 2:min 7:7", "C": "5:maj 7:maj 0:maj 0:maj"},
        "form": ["A", "A", "B", "A", "C", "B"],
        "parts": {"intro": {"lead": False, "comp": False, "fill": False}, "B": {"high": True}, "C": {"density": 0.6}},
        "drums": {"main": {"k": "x... x... x... x...", "s": ".... x... .... x...", "h": "x.x. x.x. x.x. x.x.",
                           "o": "..x. ..x. ..x. ..x."},
                  "fill": {"k": "x... x... x... x...", "s": ".... x... x.x. xxxx", "h": "x.x. x.x. .... ...."}},
        "drum_gain": {"kick": 0.7, "snare": 0.4, "hat": 0.14, "openhat": 0.08},
        "kit": {"kick_tone": 55.0, "punch": 1.0, "snap": 1.1},
        "lead": lambda f, d: vs.lead(f, d, "reed", vibrato=0.005, attack=0.015), "lead_gain": 0.22,
        "bass": lambda f, d: vs.bass(f, d, "pick", 3.5), "bass_gain": 0.5, "bass_octave": 38,
        "bass_pattern": [(0, 0.5, 0), (0.5, 0.5, 8), (1, 0.5, 5), (1.5, 0.5, 8), (2, 0.5, 0), (2.5, 0.5, 8),
                         (3, 0.5, 5), (3.5, 0.5, 3)],
        "comp": "stab", "comp_octave": -12, "stab_beats": [0.5, 1.5, 2.5, 3.5], "comp_gain": 0.22,
        "comp_voice": lambda f, d: vs.pluck(f, d * 0.3, 0.85, 9.0), "reverb": 0.18, "room": 1.3,
    }, ["intro"], 8),
    # Route B: a minor funk in E, clavinet-like stabs, syncopated bass, synth lead.
    "route_b": ({
        "seed": 52, "bpm": 120, "key": 64, "scale": "dorian", "lead_low": 64, "lead_high": 83,
        "sections": {"intro": "0:m7 0:m7", "A": "0:m7 5:7 0:m7 5:7 0:m7 5:7 3:maj7 2:m7",
                     "B": "8:maj7 10:7 0:m7 0:m7 8:maj7 10:7 7:m7 7:7", "C": "5:7 5:7 0:m7 0:m7"},
        "form": ["A", "B", "A", "C", "A", "B"],
        "parts": {"intro": {"lead": False, "comp": False, "fill": False}, "B": {"high": True, "density": 1.2},
                  "C": {"lead": False}},
        "drums": {"main": {"k": "x..x ..x. ..x. .x..", "s": ".... x..x .x.. x...", "h": "xxxx xxxx xxxx xxxx"},
                  "fill": {"k": "x..x ..x. x... ....", "s": ".... x..x x.xx XXXX", "h": "xxxx xxxx .... ...."}},
        "drum_gain": {"kick": 0.7, "snare": 0.38, "hat": 0.12},
        "kit": {"kick_tone": 52.0, "punch": 1.1, "snap": 0.9, "snare_tone": 210.0, "hat_bright": 1.1},
        "lead": lambda f, d: vs.lead(f, d, "square", vibrato=0.006, attack=0.01, soft=0.7), "lead_gain": 0.16,
        "bass": lambda f, d: vs.bass(f, d, "synth", 5.0), "bass_gain": 0.5, "bass_octave": 28,
        "bass_pattern": [(0, 0.5, 0), (0.75, 0.25, 8), (1.5, 0.25, 0), (2, 0.5, 5), (2.75, 0.5, 3), (3.5, 0.5, 8)],
        "comp": "stab", "comp_octave": -12, "stab_beats": [0.25, 1.0, 1.75, 2.75, 3.5], "comp_gain": 0.18,
        "comp_voice": lambda f, d: vs.pluck(f, d * 0.25, 0.95, 12.0), "pad_under": 0.08,
        "reverb": 0.15, "room": 1.2,
    }, ["intro"], 8),
}

# The results: a two-bar fanfare in C, then an easy tune over the lap's numbers that comes to
# rest on its last bar and rings out (the song plays once: 128 beats, 64 s).
RESULTS = {
    "seed": 61, "bpm": 120, "key": 60, "scale": "major", "lead_low": 67, "lead_high": 84,
    "sections": {"F": "5:maj 7:7", "A": "0:maj 9:min 5:maj 7:7 0:maj 4:min 5:maj 7:7",
                 "B": "5:maj 7:maj 4:min 9:min 2:min 7:7 0:maj 7:sus", "E": "5:maj 7:7 5:maj 7:7 0:maj 0:maj"},
    "form": ["F", "A", "B", "A", "B", "E"],
    "parts": {"F": {"fill": False}, "B": {"high": True}, "E": {"density": 0.6, "fill": False}},
    "drums": {"main": {"k": "x... ..x. x... ....", "s": ".... x... .... x...", "h": "x.x. x.x. x.x. x.x."},
              "fill": {"k": "x... ..x. x... ....", "s": ".... x... x.x. x.xx", "h": "x.x. x.x. x... ...."}},
    "drum_gain": {"kick": 0.65, "snare": 0.35, "hat": 0.14},
    "lead": lambda f, d: vs.lead(f, d, "reed", vibrato=0.006), "lead_gain": 0.24,
    "bass": lambda f, d: vs.bass(f, d, "pick", 3.0), "bass_gain": 0.5, "bass_octave": 36,
    "bass_pattern": [(0, 1.5, 0), (1.5, 0.5, 5), (2, 1.0, 8), (3, 1.0, 5)],
    "comp": "stab", "comp_octave": -12, "stab_beats": [0, 1.5, 2.5], "comp_gain": 0.24,
    "comp_voice": lambda f, d: vs.epiano(f, d + 0.4), "pad_under": 0.08, "reverb": 0.25, "room": 1.5,
}
RESULTS_BEATS = 128


def song(spec, intro, loop_from):
    """The file's frames: intro (played once) then the loop body, then RING seconds of what the body
    leads into (its own start), so a cut at the end rings on naturally."""
    spec = dict(spec, normalise=False)
    body = vs.render_song(spec)
    parts = [body]
    if intro:
        head = vs.render_song(spec, form=intro)
        assert len(head) == int(round(loop_from * 60 / spec["bpm"] * vs.RATE))
        parts.insert(0, head)
    parts.append(body[: int(RING * vs.RATE)])
    out = np.concatenate(parts)
    return out * (0.85 / np.max(np.abs(out)))


def results():
    spec = dict(RESULTS, normalise=False)
    x = vs.render_song(spec, extra_bars=1)  # room for the ring-out, never wrapping onto the start
    n = int((RESULTS_BEATS * 60 / spec["bpm"] + RING) * vs.RATE)
    x = x[:n].copy()
    fade = int(0.25 * vs.RATE)
    x[-fade:] *= np.linspace(1, 0, fade)[:, None] ** 2
    return x * (0.85 / np.max(np.abs(x)))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in SOUNDS.items():
        with open(os.path.join(OUT, name + "_0.wav"), "wb") as f:
            f.write(wav_bytes(1, make()))
    with tempfile.TemporaryDirectory() as tmp:
        pass
    for name, (spec, intro, loop_from) in SONGS.items():
        vs.write_ogg(os.path.join(OUT, name + ".ogg"), song(spec, intro, loop_from), 1)
    vs.write_ogg(os.path.join(OUT, "results.ogg"), results(), 1)


if __name__ == "__main__":
    main()
