#!/usr/bin/env python3
"""Writes the kitchen game's sounds into Games/Tamsek/Audio: short synthesised effects, looping
ambience and music, and voice-like formant buzzes for the chef's lines (no recordings).

Effects and voices are mono 16-bit PCM at 44100 Hz with the canonical 44-byte header, named
<name>_0.wav. The long loops (20 s of ambience each, a 98 s piece of music) are mono 44100 Hz Ogg
Vorbis named <name>_0.ogg (ffmpeg with libvorbis), which the sound bank reads where no WAV is.
Every loop is built round a circle: events that run past the end carry on from the start and
filters are primed with the loop's own tail, so the last sample leads straight into the first.
Run from anywhere: python3 tools/make-tamsek-audio.py
"""
import math
import os
import random
import struct
import subprocess
import tempfile

RATE = 44100
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Games", "Tamsek", "Audio")


def wav_bytes(samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    return header + data


def write(name, samples):
    path = os.path.join(ROOT, name + "_0.wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(wav_bytes(samples))
    stale = os.path.join(ROOT, name + "_0.ogg")
    if os.path.exists(stale):
        os.remove(stale)


def write_ogg(name, samples, quality):
    path = os.path.join(ROOT, name + "_0.ogg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "loop.wav")
        with open(wav, "wb") as f:
            f.write(wav_bytes(samples))
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a", str(quality),
                        "-map_metadata", "-1", "-fflags", "+bitexact", path], check=True)
    # A WAV of the same name would win over the Ogg file.
    stale = os.path.join(ROOT, name + "_0.wav")
    if os.path.exists(stale):
        os.remove(stale)


def frames(seconds):
    return int(seconds * RATE)


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def clip_ends(samples):
    """A sine-shaped fade at both ends so the clip starts and ends on an exact 0 sample."""
    n = len(samples)
    edge = max(2, min(n // 8, frames(0.01)))
    out = list(samples)
    for i in range(edge):
        g = math.sin(0.5 * math.pi * i / edge)
        out[i] *= g
        out[n - 1 - i] *= g
    out[0] = 0.0
    out[-1] = 0.0
    return out


def tone(seconds, freq, peak, decay=6.0, sweep=0.0, harmonics=(1.0,), noise=0.0, seed=1):
    rng = random.Random(seed)
    n = frames(seconds)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + sweep * t / seconds)
        phase += 2 * math.pi * f / RATE
        v = sum(a * math.sin((k + 1) * phase) for k, a in enumerate(harmonics))
        v += noise * (rng.random() * 2 - 1)
        out.append(v * math.exp(-decay * t))
    return clip_ends(normalise(out, peak))


def chord(seconds, freqs, peak, decay=3.0, gap=0.0):
    n = frames(seconds)
    out = [0.0] * n
    for j, f in enumerate(freqs):
        start = frames(gap * j)
        for i in range(start, n):
            t = (i - start) / RATE
            out[i] += math.sin(2 * math.pi * f * t) * math.exp(-decay * t)
    return clip_ends(normalise(out, peak))


def noise_burst(seconds, peak, decay, smooth, seed):
    rng = random.Random(seed)
    out, y = [], 0.0
    for i in range(frames(seconds)):
        y += smooth * ((rng.random() * 2 - 1) - y)
        out.append(y * math.exp(-decay * i / RATE))
    return clip_ends(normalise(out, peak))


def applause(seconds, peak, seed):
    rng = random.Random(seed)
    n = frames(seconds)
    out = [0.0] * n
    for _ in range(int(seconds * 60)):
        at = rng.randrange(0, n - frames(0.03))
        amp = 0.4 + 0.6 * rng.random()
        for i in range(frames(0.025)):
            out[at + i] += amp * (rng.random() * 2 - 1) * math.exp(-180 * i / RATE)
    env = [math.sin(math.pi * i / (n - 1)) ** 0.6 for i in range(n)]
    return clip_ends(normalise([s * e for s, e in zip(out, env)], peak))


# Vowel formants (Hz) for the chef's buzzing "speech".
VOWELS = [(730, 1090), (530, 1840), (270, 2290), (570, 840), (440, 1020)]


def voice(seconds, pitch, syllables, peak, seed):
    rng = random.Random(seed)
    n = frames(seconds)
    per = n // syllables
    out = [0.0] * n
    phase = 0.0
    for s in range(syllables):
        f1, f2 = VOWELS[rng.randrange(len(VOWELS))]
        lift = 1.0 + 0.08 * (rng.random() - 0.5)
        for i in range(per):
            k = s * per + i
            t = k / RATE
            f0 = pitch * lift * (1 + 0.02 * math.sin(2 * math.pi * 5.5 * t)) * (1 - 0.1 * k / n)
            phase += 2 * math.pi * f0 / RATE
            v = 0.0
            for h in range(1, 30):
                fh = h * f0
                if fh > 4000:
                    break
                w = math.exp(-((fh - f1) / 120) ** 2) + 0.6 * math.exp(-((fh - f2) / 160) ** 2) + 0.05 / h
                v += w * math.sin(h * phase)
            env = math.sin(math.pi * i / per) ** 0.8
            out[k] = v * env
    return clip_ends(normalise(out, peak))


# ---- Long loops, built round a circle ------------------------------------------------------------

LOOP = 20 * RATE  # every ambience loop is 20 s


def white(n, seed):
    rng = random.Random(seed)
    return [rng.random() * 2 - 1 for _ in range(n)]


def lowpass(x, a, warm=RATE):
    """One-pole low-pass y += a * (x - y) run round the loop: the state is first primed on the
    loop's own tail, so the output's end leads into its start."""
    n = len(x)
    y = 0.0
    for i in range(n - min(n, warm), n):
        y += a * (x[i] - y)
    out = [0.0] * n
    for i in range(n):
        y += a * (x[i] - y)
        out[i] = y
    return out


def highpass(x, a):
    return [v - w for v, w in zip(x, lowpass(x, a))]


def swell(n, parts):
    """A slow level curve 1 + sum(depth * sin): every part turns a whole number of times per loop."""
    return [1.0 + sum(d * math.sin(2 * math.pi * k * i / n + p) for k, d, p in parts) for i in range(n)]


def add_at(buf, start, samples, gain):
    n = len(buf)
    for j, v in enumerate(samples):
        buf[(start + j) % n] += v * gain


def fit_level(samples, rms, peak):
    """Scales to the wanted RMS unless that would push the peak past `peak`."""
    top = max(abs(s) for s in samples) or 1.0
    now = math.sqrt(sum(s * s for s in samples) / len(samples)) or 1.0
    k = min(rms / now, peak / top)
    return [s * k for s in samples]


def ping(freq, seconds, decay, sweep=0.0):
    """A short struck or bubbling tone: a sine that may glide up, fading fast, with a soft start."""
    n = frames(seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * freq * (1 + sweep * t / seconds) / RATE
        out.append(math.sin(phase) * math.exp(-decay * t) * min(1.0, i / 40))
    return out


def crackle(seconds, decay, seed):
    rng = random.Random(seed)
    return [(rng.random() * 2 - 1) * math.exp(-decay * i / RATE) for i in range(frames(seconds))]


def amb_room():
    n = LOOP
    rng = random.Random(106)
    bed = lowpass(white(n, 61), 0.02)
    murmur = [a - b for a, b in zip(lowpass(white(n, 62), 0.12), lowpass(white(n, 63), 0.03))]
    voices = swell(n, [(3, 0.35, 0.0), (7, 0.25, 1.0), (13, 0.2, 2.5)])
    breath = swell(n, [(1, 0.1, 0.3), (4, 0.08, 2.0)])
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        hum = 0.05 * math.sin(2 * math.pi * 60 * t) + 0.025 * math.sin(2 * math.pi * 120 * t + 1.0)
        out[i] = 3.0 * bed[i] * breath[i] + 0.9 * murmur[i] * voices[i] + hum
    # Now and then a spoon on a glass or a pot set down somewhere in the room.
    for _ in range(14):
        at = rng.randrange(n)
        if rng.random() < 0.6:
            add_at(out, at, ping(rng.uniform(1800, 3200), 0.4, rng.uniform(12, 20)), rng.uniform(0.02, 0.05))
        else:
            body = ping(rng.uniform(140, 220), 0.2, 25)
            thud = [a + 0.3 * b for a, b in zip(body, crackle(0.2, 40, rng.randrange(1 << 30)))]
            add_at(out, at, thud, rng.uniform(0.04, 0.08))
    return fit_level(out, 0.09, 0.45)


def amb_simmer():
    n = LOOP
    rng = random.Random(107)
    out = [0.7 * v for v in lowpass(white(n, 71), 0.025)]
    roll = swell(n, [(2, 0.3, 0.0), (5, 0.2, 1.3)])
    for i in range(n):
        out[i] *= roll[i]
    # Bubbles: short tones that rise as they burst, thicker where the pot rolls harder.
    bubbles = 0
    while bubbles < 520:
        at = rng.randrange(n)
        if rng.random() > 0.45 + 0.4 * (roll[at] - 1):
            continue
        bubbles += 1
        seconds = rng.uniform(0.012, 0.035)
        add_at(out, at, ping(rng.uniform(260, 720), seconds, rng.uniform(60, 140), sweep=rng.uniform(0.6, 1.6)),
               rng.uniform(0.08, 0.25))
    return fit_level(out, 0.085, 0.5)


def amb_fry():
    n = LOOP
    rng = random.Random(108)
    hiss = highpass(white(n, 81), 0.35)
    oil = lowpass(white(n, 82), 0.05)
    level = swell(n, [(3, 0.2, 0.0), (8, 0.12, 1.0), (17, 0.08, 2.0)])
    out = [(0.25 * h + 0.8 * o) * l for h, o, l in zip(hiss, oil, level)]
    # Spitting oil: many small pops and a few big ones.
    for _ in range(1600):
        at = rng.randrange(n)
        size = rng.random() ** 3
        add_at(out, at, crackle(rng.uniform(0.002, 0.008), rng.uniform(500, 1200), rng.randrange(1 << 30)),
               0.05 + 0.5 * size)
    return fit_level(out, 0.085, 0.5)


def small_fire():
    n = LOOP
    rng = random.Random(109)
    roar = lowpass(lowpass(white(n, 91), 0.015), 0.05)
    flame = [a - b for a, b in zip(lowpass(white(n, 92), 0.08), lowpass(white(n, 93), 0.02))]
    flicker = swell(n, [(5, 0.3, 0.0), (11, 0.2, 1.7), (23, 0.15, 0.4), (37, 0.1, 2.2)])
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        out[i] = (9.0 * roar[i] + 1.2 * flame[i]) * flicker[i] + 0.03 * math.sin(2 * math.pi * 40 * t)
    # Wood and grease snapping.
    for _ in range(240):
        at = rng.randrange(n)
        snap = crackle(rng.uniform(0.004, 0.02), rng.uniform(250, 600), rng.randrange(1 << 30))
        add_at(out, at, snap, rng.uniform(0.1, 0.45))
    return fit_level(out, 0.08, 0.45)


def extinguisher_hiss():
    n = LOOP
    jet = highpass(white(n, 151), 0.25)
    body = [a - b for a, b in zip(lowpass(white(n, 152), 0.3), lowpass(white(n, 153), 0.06))]
    pressure = swell(n, [(1, 0.05, 0.0), (6, 0.04, 1.1), (19, 0.03, 2.9)])
    out = [(0.8 * j + 0.6 * b) * p for j, b, p in zip(jet, body, pressure)]
    return fit_level(out, 0.09, 0.45)


# ---- The kitchen's music ---------------------------------------------------------------------------
# 98 beats a minute (27000 samples a beat), 40 bars of 4/4 in D hijaz with a middle in G minor over
# a maqsum groove (doum-tek-tek-doum-tek on the eighths): intro 4 bars, A 8, B 8, A' 8, break 4, A'' 8.

BEAT = RATE * 60 // 98
EIGHTH = BEAT // 2
BAR = 8 * EIGHTH

NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    step = NOTE_STEPS[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def bars(text):
    """'A4:2 Bb4:1 | r:8' -> one list per bar of (midi or None, eighths); every bar holds 8 eighths."""
    out = []
    for bar in text.split("|"):
        notes = []
        for token in bar.split():
            name, length = token.split(":")
            notes.append((None if name == "r" else midi(name), int(length)))
        assert sum(l for _, l in notes) == 8, bar
        out.append(notes)
    return out


A_HEAD = "A4:2 Bb4:1 A4:1 G4:1 F#4:1 G4:2 | A4:4 r:2 D4:1 Eb4:1 | G4:2 F#4:1 Eb4:1 C4:2 Eb4:1 F#4:1 | D4:6 r:2"
A_TAIL = "D5:2 C5:1 Bb4:1 A4:2 Bb4:1 C5:1 | D5:3 Bb4:1 G4:4 | Bb4:2 G4:1 Bb4:1 A4:1 G4:1 F#4:1 Eb4:1 | D4:6 r:2"
A2_HEAD = ("A4:2 Bb4:1 A4:1 G4:1 F#4:1 G4:2 | A4:3 Bb4:1 A4:1 G4:1 F#4:1 Eb4:1 | "
           "G4:2 F#4:1 Eb4:1 C4:2 Eb4:1 F#4:1 | D4:4 F#4:1 G4:1 A4:1 C5:1")
A2_TAIL = ("D5:1 Eb5:1 D5:1 C5:1 Bb4:2 A4:2 | G4:2 Bb4:2 D5:4 | Eb5:2 D5:1 C5:1 Bb4:1 A4:1 G4:1 F#4:1 | "
           "G4:1 F#4:1 Eb4:1 F#4:1 D4:4")
B_TUNE = ("G4:3 A4:1 Bb4:2 C5:2 | Eb5:4 D5:2 C5:2 | A4:2 F#4:2 A4:2 C5:2 | Bb4:6 r:2 | "
          "Bb4:2 C5:1 D5:1 Eb5:4 | D5:2 C5:2 Bb4:2 G4:2 | A4:2 Bb4:1 A4:1 G4:1 F#4:1 A4:2 | D5:4 r:2 C5:1 A4:1")
BREAK = "G4:2 Bb4:1 A4:1 r:4 | r:4 G4:1 F#4:1 Eb4:2 | D4:2 r:6 | r:6 D4:1 Eb4:1"
SILENT = "r:8 | r:8 | r:8 | r:8"

A_CHORDS = ["D", "D", "Cm", "D", "D", "Gm", "Eb", "D"]
B_CHORDS = ["Gm", "Cm", "D", "Gm", "Eb", "Cm", "D", "D"]
# Pad voicings round middle C and bass roots an octave or two below.
CHORDS = {"D": (50, 54, 57, 38), "Cm": (48, 51, 55, 36), "Gm": (50, 55, 58, 43), "Eb": (51, 55, 58, 39)}

# (chords, lead tune, lead voice, drum feel) per section.
SONG = [
    (["D", "D", "Cm", "D"], SILENT, None, "intro"),
    (A_CHORDS, A_HEAD + " | " + A_TAIL, "oud", "full"),
    (B_CHORDS, B_TUNE, "ney", "full"),
    (A_CHORDS, A2_HEAD + " | " + A2_TAIL, "oud", "full"),
    (["Gm", "Eb", "D", "D"], BREAK, "oud", "light"),
    (A_CHORDS, A2_HEAD + " | " + A2_TAIL, "both", "full"),
]


def pluck(m, length, seed):
    """Karplus-Strong string: a burst of soft noise round a delay line one period long, damped
    when the note is let go."""
    f = hz(m)
    period = max(2, int(round(RATE / f - 0.5)))
    rng = random.Random(seed)
    line = lowpass([rng.random() * 2 - 1 for _ in range(period)], 0.5, warm=0)
    line = [v - sum(line) / period for v in line]
    ring = frames(0.25)
    out = [0.0] * (length + ring)
    k = 0
    loss = 0.996 if f < 300 else 0.993
    for i in range(len(out)):
        nxt = (k + 1) % period
        v = line[k]
        damp = 1.0 if i < length else math.exp(-20 * (i - length) / RATE)
        out[i] = v * damp * min(1.0, i / 30)
        line[k] = loss * 0.5 * (v + line[nxt])
        k = nxt
    return out


def ney(m, length, seed):
    """A breathy end-blown flute: soft harmonics, vibrato that comes in late, a little wind."""
    f = hz(m)
    rng = random.Random(seed)
    n = length + frames(0.12)
    out, phase, wind = [0.0] * n, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        vib = 1 + 0.004 * min(1.0, max(0.0, t - 0.15) * 4) * math.sin(2 * math.pi * 5.2 * t)
        phase += 2 * math.pi * f * vib / RATE
        wind += 0.1 * ((rng.random() * 2 - 1) - wind)
        env = min(1.0, t / 0.06) * (1.0 if i < length else math.exp(-30 * (i - length) / RATE))
        out[i] = env * (math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.08 * math.sin(3 * phase) + 0.2 * wind)
    return out


def bass_note(m, length):
    f = hz(m)
    n = length + frames(0.05)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / 200) * math.exp(-2.2 * t) * (1.0 if i < length else math.exp(-60 * (i - length) / RATE))
        ph = 2 * math.pi * f * t
        out[i] = env * (math.sin(ph) + 0.35 * math.sin(2 * ph) + 0.1 * math.sin(3 * ph))
    return out


def pad_chord(notes, length):
    n = length + frames(0.5)
    out = [0.0] * n
    for m in notes:
        f = hz(m)
        for detune in (-0.35, 0.35):
            w = 2 * math.pi * (f + detune) / RATE
            for i in range(n):
                out[i] += math.sin(w * i) + 0.2 * math.sin(2 * w * i)
    attack, release = frames(0.35), frames(0.45)
    for i in range(n):
        g = min(1.0, i / attack)
        if i > length:
            g *= max(0.0, 1 - (i - length) / release)
        out[i] *= g / (2 * len(notes))
    return out


def kick():
    out, phase = [], 0.0
    for i in range(frames(0.35)):
        t = i / RATE
        phase += 2 * math.pi * (48 + 80 * math.exp(-32 * t)) / RATE
        out.append(math.sin(phase) * math.exp(-9 * t) * min(1.0, i / 44))
    return out


def tek():
    noise = white(frames(0.18), 301)
    band = [a - b for a, b in zip(lowpass(noise, 0.6, warm=0), lowpass(noise, 0.12, warm=0))]
    out = []
    for i, v in enumerate(band):
        t = i / RATE
        out.append((1.6 * v * math.exp(-38 * t) + 0.45 * math.sin(2 * math.pi * 340 * t) * math.exp(-45 * t))
                   * min(1.0, i / 30))
    return out


def hat():
    noise = white(frames(0.07), 302)
    high = highpass(noise, 0.7)
    return [v * math.exp(-85 * i / RATE) * min(1.0, i / 20) for i, v in enumerate(high)]


def reverb(x, mix):
    """A small Schroeder room: four combs into two all-passes, run round the loop like the filters."""
    n = len(x)
    wet = [0.0] * n
    warm = frames(3.0)
    for delay, fb in ((1557, 0.80), (1617, 0.79), (1491, 0.81), (1422, 0.80)):
        line = [0.0] * delay
        k = 0
        for i in range(-warm, n):
            d = line[k]
            line[k] = x[i % n] + fb * d
            k += 1
            if k == delay:
                k = 0
            if i >= 0:
                wet[i] += d * 0.25
    for delay in (225, 556):
        line = [0.0] * delay
        k = 0
        out = [0.0] * n
        for i in range(-warm, n):
            d = line[k]
            v = wet[i % n] + 0.5 * d
            line[k] = v
            k += 1
            if k == delay:
                k = 0
            if i >= 0:
                out[i] = d - 0.5 * v
        wet = out
    return [mix * w for w in wet]


def music():
    total = sum(len(chords) for chords, _, _, _ in SONG) * BAR
    rng = random.Random(2027)
    drums, bass, lead, pad = ([0.0] * total for _ in range(4))
    kick_s, tek_s, hat_s = kick(), tek(), hat()
    cache = {}

    def cached(key, make):
        if key not in cache:
            cache[key] = make()
        return cache[key]

    def nudge():
        # A player's timing, up to 1.5 ms late; never early, so nothing starts before the loop does.
        return rng.randrange(0, 61)

    bar_at = 0
    for chords, tune, voice, feel in SONG:
        tune_bars = bars(tune)
        assert len(tune_bars) == len(chords)
        for b, (chord, notes) in enumerate(zip(chords, tune_bars)):
            last_bar = b == len(chords) - 1
            top = CHORDS[chord]
            pad_gain = 0.22 if feel != "light" else 0.3
            add_at(pad, bar_at, cached(("pad", chord), lambda: pad_chord(top[:3], BAR)), pad_gain)
            # Bass on the doums, the fifth and octave between.
            root = top[3]
            if feel == "light":
                line = [(0, root, 6), (6, root + 7, 2)]
            else:
                line = [(0, root, 3), (3, root + 7, 1), (4, root, 2), (6, root + 12, 1), (7, root + 7, 1)]
            for e, m, l in line:
                add_at(bass, bar_at + e * EIGHTH + nudge(), cached(("bass", m, l), lambda: bass_note(m, l * EIGHTH)),
                       0.32 if e in (0, 4) else 0.24)
            # Maqsum: doum on 1 and 3, tek on the "and" of 1, on 2 and on 4; hats on every eighth.
            for e in range(8):
                at = bar_at + e * EIGHTH
                if feel != "light" and e in (0, 4) and not (feel == "intro" and b < 2 and e == 4):
                    add_at(drums, at + nudge(), kick_s, 0.75 if e == 0 else 0.6)
                if e in (1, 3, 6) and not (feel == "intro" and b < 2):
                    add_at(drums, at + nudge(), tek_s, (0.28 if feel == "light" else 0.42) * rng.uniform(0.85, 1.0))
                add_at(drums, at + nudge(), hat_s, (0.16 if e % 2 == 0 else 0.1) * rng.uniform(0.8, 1.0))
            if last_bar and feel != "intro":
                # A little roll of teks into the next section.
                for s, g in ((13, 0.18), (14, 0.24), (15, 0.3)):
                    add_at(drums, bar_at + s * EIGHTH // 2 + nudge(), tek_s, g)
            else:
                add_at(drums, bar_at + 15 * EIGHTH // 2 + nudge(), hat_s, 0.07)
            # The tune; long oud notes are picked again on each eighth, as a player's tremolo.
            e = 0
            for m, l in notes:
                if m is not None and voice:
                    accent = 1.0 if e % 2 == 0 else 0.82
                    soft = 0.65 if feel == "light" else 1.0
                    at = bar_at + e * EIGHTH + nudge()
                    if voice in ("oud", "both"):
                        picks = [(at, l * EIGHTH, accent)]
                        if l >= 4:
                            picks = [(at + j * EIGHTH, EIGHTH, accent if j == 0 else 0.5) for j in range(l)]
                        for start, length, g in picks:
                            add_at(lead, start, cached(("oud", m, length), lambda: pluck(m, length, m * 7 + length)),
                                   0.7 * g * soft * rng.uniform(0.9, 1.0))
                    if voice in ("ney", "both"):
                        add_at(lead, at, cached(("ney", m, l), lambda: ney(m, l * EIGHTH, m)),
                               (0.3 if voice == "ney" else 0.14) * accent)
                e += l
            bar_at += BAR
    send = [l + 0.6 * p + 0.15 * d for l, p, d in zip(lead, pad, drums)]
    room = reverb(send, 0.35)
    mix = [d + b + l + p + r for d, b, l, p, r in zip(drums, bass, lead, pad, room)]
    # A gentle limiter keeps the doums from poking out of the mix.
    top = max(abs(v) for v in mix)
    mix = [math.tanh(2.0 * v / top) for v in mix]
    return fit_level(mix, 0.15, 0.6)



def main():
    sounds = {
        "pickup": tone(0.12, 660, 0.5, decay=25, sweep=0.3),
        "place": tone(0.14, 330, 0.5, decay=28, noise=0.2),
        "scoop": noise_burst(0.22, 0.45, 14, 0.2, 3),
        "pot_clink": tone(0.3, 1320, 0.45, decay=14, harmonics=(1.0, 0.0, 0.4, 0.0, 0.2)),
        "fryer_ready": chord(0.6, [784, 988], 0.5, decay=5, gap=0.12),
        "serve_ok": chord(0.5, [523, 659, 784], 0.55, decay=5, gap=0.07),
        "serve_bad": tone(0.45, 196, 0.5, decay=5, sweep=-0.3, harmonics=(1.0, 0.5, 0.3)),
        "walkout": tone(0.6, 294, 0.5, decay=4, sweep=-0.4, harmonics=(1.0, 0.4)),
        "heart": chord(0.4, [440, 554], 0.5, decay=7, gap=0.1),
        "rush_warn": chord(0.7, [880, 660, 880], 0.5, decay=3, gap=0.15),
        "burn_warn": tone(0.5, 1200, 0.45, decay=4, harmonics=(1.0, 0.0, 0.3)),
        "order_in": chord(0.35, [988, 1319], 0.5, decay=8, gap=0.08),
        "trash": noise_burst(0.35, 0.5, 10, 0.35, 4),
        "work": noise_burst(0.09, 0.4, 40, 0.5, 5),
        "menu": tone(0.1, 880, 0.4, decay=30),
        "results": chord(1.2, [523, 659, 784, 1047], 0.55, decay=2.5, gap=0.12),
        "v_tea": voice(0.6, 210, 2, 0.5, 9),
        "v_ful": voice(0.6, 190, 2, 0.5, 10),
        "v_angry": voice(0.7, 160, 3, 0.55, 11),
        "v_falafel": voice(0.8, 200, 3, 0.5, 12),
        "v_shukran": voice(0.7, 220, 2, 0.5, 13),
        "street_applause": applause(1.5, 0.22, 14),
        "football_thump": tone(0.3, 80, 0.6, decay=14, noise=0.3),
        "breaker_click": noise_burst(0.06, 0.5, 80, 0.9, 17),
        "feedback_step": chord(0.25, [784], 0.3, decay=10),
        "feedback_complete": chord(0.6, [523, 784, 1047], 0.3, decay=4, gap=0.1),
        "feedback_blocked": tone(0.2, 150, 0.3, decay=10, harmonics=(1.0, 0.5, 0.3)),
        "feedback_perfect": chord(0.3, [1047, 1568], 0.3, decay=9, gap=0.05),
        "feedback_miss": tone(0.25, 220, 0.3, decay=9, sweep=-0.3),
        "feedback_bonus": chord(0.7, [784, 988, 1175, 1568], 0.3, decay=4, gap=0.08),
        # The chef's lines and the two story replies the story checks play.
        "voices/opening_chef_reply": voice(1.4, 130, 5, 0.5, 20),
        "voices/ending_chef_welcome": voice(1.6, 128, 6, 0.5, 21),
        "voices/ending_chef_callback": voice(1.2, 132, 4, 0.5, 22),
        "voices/chef_open": voice(1.0, 135, 4, 0.5, 23),
        "voices/chef_served": voice(0.7, 140, 3, 0.45, 24),
        "voices/chef_power": voice(1.1, 125, 4, 0.5, 25),
        "voices/chef_fire": voice(1.3, 150, 5, 0.6, 26),
        "voices/chef_kid": voice(0.9, 145, 3, 0.55, 27),
        "voices/chef_lift": voice(0.8, 128, 3, 0.5, 28),
        "voices/chef_restored": voice(1.0, 132, 4, 0.5, 29),
        # The regular's tea line of the opening: voiced whether or not the chef's own lines are on.
        "voices/opening_regular_tea": voice(1.5, 190, 5, 0.5, 32),
        # The football kid's offer in the ending: exactly two seconds.
        "voices/ending_kid_help": voice(2.0, 260, 6, 0.5, 33),
        # Optional effects and interface sounds.
        "box_wrap": noise_burst(0.3, 0.4, 8, 0.15, 30),
        "spill_splash": noise_burst(0.5, 0.45, 6, 0.3, 31),
        "ui_hover": tone(0.05, 1760, 0.25, decay=60),
        "ui_press": tone(0.07, 1175, 0.35, decay=45),
        "ui_star": chord(0.5, [1319, 1760], 0.45, decay=6, gap=0.05),
        "ui_tick": tone(0.04, 2093, 0.3, decay=80),
    }
    for name, samples in sounds.items():
        write(name, samples)
    loops = {
        "amb_room": amb_room,
        "amb_simmer": amb_simmer,
        "amb_fry": amb_fry,
        "extinguisher_hiss": extinguisher_hiss,
        "small_fire": small_fire,
    }
    for name, make in loops.items():
        write_ogg(name, make(), 2)
    write_ogg("music_kitchen", music(), 4)


if __name__ == "__main__":
    main()
