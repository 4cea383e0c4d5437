#!/usr/bin/env python3
"""Writes the kitchen game's sounds into Games/Tamsek/Audio: short synthesised effects, looping
ambience and music, and voice-like formant buzzes for the chef's lines (no recordings).

Every file is mono 16-bit PCM at 44100 Hz with the canonical 44-byte header, named <name>_0.wav.
Run from anywhere: python3 tools/make-tamsek-audio.py
"""
import math
import os
import random
import struct

RATE = 44100
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Games", "Tamsek", "Audio")


def write(name, samples):
    path = os.path.join(ROOT, name + "_0.wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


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


def loop(seconds, partials, peak, noise=0.0, seed=1):
    """A seamless loop: whole-hertz partials repeat every second, and the noise is cross-faded
    into its own start so the last sample leads straight into the first."""
    rng = random.Random(seed)
    n = frames(seconds)
    fade = frames(0.25)
    raw, y = [], 0.0
    for i in range(n + fade):
        y += 0.05 * ((rng.random() * 2 - 1) - y)
        raw.append(y)
    # The noise's start blends in the noise that follows its end, so raw[n - 1] leads into it.
    noise_loop = raw[:n]
    for i in range(fade):
        w = i / fade
        noise_loop[i] = raw[i] * w + raw[n + i] * (1 - w)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(a * math.sin(2 * math.pi * f * t + p) for f, a, p in partials)
        out.append(v + noise * noise_loop[i])
    return normalise(out, peak)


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


def music(seconds):
    """Four bars of a simple tune over a drone; every note starts and ends inside its beat, and
    all pitches are whole hertz, so the loop joins without a seam."""
    n = frames(seconds)
    beat = n // 16
    tune = [294, 330, 349, 392, 440, 392, 349, 330, 294, 349, 440, 523, 440, 392, 349, 330]
    out = [0.0] * n
    for b, f in enumerate(tune):
        for i in range(beat):
            t = i / RATE
            env = math.sin(math.pi * i / beat) * math.exp(-3.0 * t)
            out[b * beat + i] += 0.5 * env * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t))
    for i in range(n):
        t = i / RATE
        out[i] += 0.18 * math.sin(2 * math.pi * 147 * t) + 0.1 * math.sin(2 * math.pi * 220 * t)
    return normalise(out, 0.5)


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
        "amb_room": loop(1.0, [(60, 0.2, 0.0), (120, 0.1, 1.0), (183, 0.05, 2.0)], 0.35, noise=2.0, seed=6),
        "amb_simmer": loop(1.0, [(90, 0.05, 0.5)], 0.35, noise=3.0, seed=7),
        "amb_fry": loop(1.0, [(2000, 0.02, 0.0)], 0.35, noise=6.0, seed=8),
        "v_tea": voice(0.6, 210, 2, 0.5, 9),
        "v_ful": voice(0.6, 190, 2, 0.5, 10),
        "v_angry": voice(0.7, 160, 3, 0.55, 11),
        "v_falafel": voice(0.8, 200, 3, 0.5, 12),
        "music_kitchen": music(4.0),
        "v_shukran": voice(0.7, 220, 2, 0.5, 13),
        "street_applause": applause(1.5, 0.22, 14),
        "extinguisher_hiss": loop(1.0, [], 0.35, noise=1.0, seed=15),
        "small_fire": loop(1.0, [(40, 0.1, 0.0)], 0.35, noise=2.5, seed=16),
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


if __name__ == "__main__":
    main()
