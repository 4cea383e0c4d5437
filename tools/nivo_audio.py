#!/usr/bin/env python3
"""Writes Games/Nivo/Audio/<name>_0.wav for every cue and bed of the winter game's audio.lua:
short shaped tones for cues, soft noise loops for beds (and their _wetl/_wetr variants), a
second variant <name>_1.wav for a few cues, and the day and night music (Ogg Vorbis through
ffmpeg). Mono 16-bit PCM at 44100 Hz with the plain 44-byte header."""
import math, random, re, struct, subprocess, sys, zlib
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

def bed(name, pan):
    rnd = random.Random(seed(name) + pan)
    n = RATE
    out, lp = [], 0.0
    for i in range(n):
        lp += 0.02 * (rnd.uniform(-1, 1) - lp)
        out.append(0.5 * lp * (0.8 + 0.2 * math.sin(2 * math.pi * i / n)))
    return out

folder = root / "Games/Nivo/Audio"
folder.mkdir(parents=True, exist_ok=True)
for c in names("cues"):
    wav(folder / f"{c}_0.wav", cue(c))
for b in names("beds"):
    wav(folder / f"{b}_0.wav", bed(b, 0))
    wav(folder / f"{b}_wetl_0.wav", bed(b, 1))
    wav(folder / f"{b}_wetr_0.wav", bed(b, 2))

# A second take of a few cues, so a cue never plays the same take twice running.
for c in ("chop", "ui_tap", "pick"):
    wav(folder / f"{c}_1.wav", [0.8 * v for v in cue(c + "#1")])

def music(path, notes, beat):
    """A slow stereo pad of the given notes (Hz), one per beat, through ffmpeg to Vorbis."""
    raw = path.with_suffix(".tmp.wav")
    frames = []
    for k, f in enumerate(notes):
        n = int(RATE * beat)
        for i in range(n):
            t = i / RATE
            env = min(1, i / 2000) * min(1, (n - i) / 2000)
            v = 0.22 * env * (math.sin(2 * math.pi * f * t) + 0.4 * math.sin(2 * math.pi * f * 1.5 * t))
            frames.append((v * (0.8 + 0.2 * math.sin(k)), v * (0.8 - 0.2 * math.sin(k))))
    data = b"".join(struct.pack("<hh", int(l * 32767), int(r * 32767)) for l, r in frames)
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16) + b"data" + struct.pack("<I", len(data))
    raw.write_bytes(head + data)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", str(raw), "-c:a", "libvorbis", "-q:a", "2",
                    "-ar", str(RATE), "-ac", "2", str(path)], check=True)
    raw.unlink()

music(folder / "music_day.ogg", [262, 330, 392, 330, 294, 349, 440, 349], 0.5)
music(folder / "music_night.ogg", [220, 262, 330, 262, 196, 247, 294, 247], 0.6)
