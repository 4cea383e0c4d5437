#!/usr/bin/env python3
"""Writes the rooftop game's sound: the 32 cues as mono 16-bit 44.1 kHz WAV files and the radio
stations, boss theme and harbour music as Ogg Vorbis loops (encoded with ffmpeg's libvorbis).

    python3 tools/corvane/make_corvane_audio.py [asset root]
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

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
        n = RATE
        base = 110 if name == "vjet_loop" else 220
        # Whole cycles in one second, so the loop joins without a click.
        return [0.35 * math.sin(2 * math.pi * base * i / RATE) + 0.1 * math.sin(2 * math.pi * base * 3 * i / RATE)
                for i in range(n)]
    seconds = 0.06 + (h % 7) * 0.04
    if name in ("boss_alarm", "mission_clear"):
        seconds = 0.9
    f0 = (180 + (h % 13) * 60) * (1.0 + 0.05 * variant)
    f1 = f0 * (0.5 + (h % 5) * 0.35)
    noise = 0.6 if name in ("step", "skid", "land", "wall_spark", "boss_stomp", "beacon_break") else 0.1
    return tone(seconds, f0, f1, noise, 3.0 + (h % 4), rng, "square" if h % 3 == 0 else "sine")


def song(seconds, root, tempo, seed, boss=False):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    beat = 60.0 / tempo
    scale = [0, 3, 5, 7, 10, 12] if boss else [0, 2, 4, 7, 9, 12]
    notes = [root * 2 ** (rng.choice(scale) / 12.0) for _ in range(int(seconds / beat) + 1)]
    out = []
    for i in range(n):
        t = i / RATE
        k = int(t / beat)
        local = t - k * beat
        f = notes[k]
        lead = math.sin(2 * math.pi * f * t) * math.exp(-3.0 * local)
        bass = math.sin(2 * math.pi * root / 2 * t) * 0.5
        kick = math.sin(2 * math.pi * 60 * local) * math.exp(-18 * local) if k % 2 == 0 else 0.0
        out.append(0.25 * lead + 0.15 * bass + 0.3 * kick)
    return out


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
    encode_ogg(os.path.join(radio, "01_harbor_lights.ogg"), song(12, 220, 110, 1))
    encode_ogg(os.path.join(radio, "02-night-drive.ogg"), song(12, 196, 124, 2))
    encode_ogg(os.path.join(radio, "03_tide_lines.ogg"), song(12, 247, 96, 3))
    encode_ogg(os.path.join(radio, "04_riot_squad_boss.ogg"), song(10, 165, 150, 4, boss=True))
    encode_ogg(os.path.join(audio, "music_harbor.ogg"), song(12, 262, 100, 5))


if __name__ == "__main__":
    main()
