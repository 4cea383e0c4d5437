#!/usr/bin/env python3
"""Ferrant's sounds and songs, synthesised.

Sounds: mono 16-bit 44.1 kHz WAV, Games/Ferrant/Audio/<name>_0.wav, each under a second.
Songs: stereo 44.1 kHz Ogg Vorbis (ffmpeg with libvorbis), Games/Ferrant/Audio/<name>.ogg,
each its beats long plus a short ring-out the music engine lets sound under the next song.

Run from anywhere: python3 tools/ferrant/make_audio.py
"""
import math
import os
import random
import struct
import subprocess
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


# name: bpm, beats, chord roots per bar (4 beats), bright
SONGS = {
    "newsstand": (100, 16, ["C", "A", "F", "G"], 0.6),
    "route_a": (120, 32, ["D", "D", "F", "G", "D", "D", "A", "G"], 1.0),
    "route_b": (120, 32, ["E", "C", "D", "B", "E", "C", "D", "D"], 1.0),
    "results": (120, 8, ["C", "G"], 0.8),
}


def song(bpm, beats, roots, bright):
    beat = 60.0 / bpm
    total = int((beats * beat + 0.6) * RATE)
    left = [0.0] * total
    right = [0.0] * total

    def add(start, samples, pan, gain):
        s = int(start * RATE)
        gl, gr = gain * (1 - pan) / 2, gain * (1 + pan) / 2
        for i, v in enumerate(samples):
            if s + i >= total:
                break
            left[s + i] += v * gl
            right[s + i] += v * gr

    bass_cache, chord_cache = {}, {}
    kick = [0.9 * math.sin(2 * math.pi * (50 + 90 * math.exp(-i / 800)) * i / RATE) * math.exp(-i / 5000)
            for i in range(int(0.25 * RATE))]
    hat = noise(0.05, 0.01, 3)
    for b in range(beats):
        t = b * beat
        root = roots[(b // 4) % len(roots)]
        if root not in bass_cache:
            bass_cache[root] = tone([hz(root, 2)], beat * 0.9, beat * 0.5, attack=0.01)
            f = hz(root, 4)
            chord_cache[root] = tone([f, f * 1.26, f * 1.5], beat * 2, beat, attack=0.02)
        add(t, kick, 0.0, 0.8)
        add(t + beat / 2, hat, 0.3, 0.35 * bright)
        add(t, bass_cache[root], -0.1, 0.7)
        if b % 2 == 0:
            add(t, chord_cache[root], -0.3 if b % 4 == 0 else 0.3, 0.25 * bright)
    return list(zip(left, right))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in SOUNDS.items():
        with open(os.path.join(OUT, name + "_0.wav"), "wb") as f:
            f.write(wav_bytes(1, make()))
    with tempfile.TemporaryDirectory() as tmp:
        for name, (bpm, beats, roots, bright) in SONGS.items():
            wav = os.path.join(tmp, name + ".wav")
            with open(wav, "wb") as f:
                f.write(wav_bytes(2, song(bpm, beats, roots, bright)))
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a", "0",
                            "-map_metadata", "-1", "-fflags", "+bitexact", os.path.join(OUT, name + ".ogg")],
                           check=True)


if __name__ == "__main__":
    main()
