#!/usr/bin/env python3
"""Writes the Ossel game's sounds, Games/Ossel/Audio/<sound>_0.wav (mono 16-bit PCM, 44100 Hz, the
plain 44-byte header), one for every name of Scripts/score.lua's `sounds` list:

  strike  the hand's swing through the air      thud   a struck bone that holds
  crack   a bone breaking                       chime  the bell that rings for a broken bone
  step    a footstep on sand and stone          jump   the push-off of a jump
  land    landing from a jump                   slide  sliding on the sand
  done    the round won (every bone broken)     retry  a new round
  tick    the pause menu's choices              wind   the island's 21 s wind bed

The wind is periodic noise (made over the loop's whole length in the frequency domain) whose
gusts and surf make whole cycles over the loop, so the last sample leads straight into the first.
Needs numpy (tools/audio/vornsynth.py). Run from anywhere: python3 tools/ossel/make_ossel_sounds.py
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "audio"))
import numpy as np  # noqa: E402
import vornsynth as vs  # noqa: E402

GAME = os.path.join(HERE, "..", "..", "Games", "Ossel")
R = vs.RATE


def t_of(seconds):
    return np.arange(int(seconds * R)) / R


def noise(seconds, lo, hi, seed):
    n = int(seconds * R)
    return vs.fft_filter(np.random.default_rng(seed).standard_normal(n), vs.band(lo, hi, 1.2))


def fade_ends(x, edge=0.004):
    e = min(len(x) // 4, int(edge * R))
    x = x.copy()
    x[:e] *= np.linspace(0, 1, e)
    x[-e:] *= np.linspace(1, 0, e)
    return x


def norm(x, peak):
    return fade_ends(x * (peak / (np.max(np.abs(x)) + 1e-12)))


def sweep_noise(seconds, f0, f1, width, seed):
    """Noise through a band that moves from f0 to f1 (short overlapping blocks)."""
    n = int(seconds * R)
    src = np.random.default_rng(seed).standard_normal(n + 2048)
    out = np.zeros(n + 2048)
    block, hop = 1024, 256
    win = np.hanning(block)
    for s in range(0, n, hop):
        c = f0 + (f1 - f0) * s / n
        seg = vs.fft_filter(src[s:s + block] * win, vs.band(c / width, c * width, 1.5))
        out[s:s + block] += seg * win
    return out[:n]


def strike():
    t = t_of(0.24)
    x = sweep_noise(0.24, 500, 2200, 1.5, 11) * np.abs(np.sin(np.pi * t / t[-1])) ** 1.5
    return norm(x, 0.6)


def thud():
    t = t_of(0.22)
    body = np.sin(2 * np.pi * np.cumsum(140 + 90 * np.exp(-t * 40)) / R) * np.exp(-t * 22)
    knock = noise(0.22, 300, 2500, 12) * np.exp(-t * 60)
    return norm(body + 0.6 * knock, 0.8)


def crack():
    t = t_of(0.7)
    snap = noise(0.7, 1500, 12000, 13) * np.exp(-t * 45)
    crumble = np.zeros(len(t))
    rng = np.random.default_rng(14)
    for k in range(26):
        at = 0.02 + rng.random() ** 1.6 * 0.55
        grain = noise(0.05, 600 + 2500 * rng.random(), 7000, 100 + k) * np.exp(-t_of(0.05) * 90)
        s = int(at * R)
        crumble[s:s + len(grain)] += grain[: len(crumble) - s] * (0.9 - at)
    body = np.sin(2 * np.pi * 95 * t) * np.exp(-t * 18)
    return norm(snap + 0.5 * crumble + 0.5 * body, 0.9)


def chime():
    t = t_of(1.6)
    x = sum(a * np.sin(2 * np.pi * 880 * r * t) * np.exp(-t * d)
            for a, r, d in ((1.0, 1.0, 2.2), (0.5, 2.76, 3.5), (0.3, 5.4, 5.0), (0.2, 1.5, 2.8)))
    return norm(x * np.minimum(1, t / 0.002), 0.55)


def step():
    t = t_of(0.14)
    crunch = noise(0.14, 400, 6000, 15) * np.exp(-t * 30)
    grit = noise(0.14, 2500, 9000, 16) * (np.random.default_rng(17).random(len(t)) > 0.93) * np.exp(-t * 20)
    thump = np.sin(2 * np.pi * 70 * t) * np.exp(-t * 35)
    return norm(crunch + 0.8 * grit + 0.7 * thump, 0.55)


def jump():
    t = t_of(0.3)
    x = sweep_noise(0.3, 300, 1200, 1.8, 18) * np.abs(np.sin(np.pi * t / t[-1])) ** 2
    push = noise(0.3, 200, 3000, 19) * np.exp(-t * 40)
    return norm(x + 0.5 * push, 0.45)


def land():
    t = t_of(0.35)
    thump = np.sin(2 * np.pi * np.cumsum(60 + 40 * np.exp(-t * 25)) / R) * np.exp(-t * 14)
    sand = noise(0.35, 500, 7000, 20) * np.exp(-t * 16)
    return norm(thump + 0.7 * sand, 0.75)


def slide():
    t = t_of(0.55)
    scrape = noise(0.55, 800, 7000, 21) * (0.7 + 0.3 * np.sin(2 * np.pi * 23 * t))
    env = np.minimum(1, t / 0.03) * np.exp(-t * 3.5)
    return norm(scrape * env, 0.45)


def done():
    out = np.zeros(int(2.4 * R))
    for k, m in enumerate((69, 73, 76, 81)):  # A major, rising
        b = vs.bell(vs.hz(m), 2.4 - 0.16 * k, 1.4)
        s = int(0.16 * k * R)
        out[s:s + len(b)] += b * (0.8 + 0.05 * k)
    return norm(out, 0.7)


def retry():
    t = t_of(0.9)
    x = sum(np.sin(2 * np.pi * f * t) / (i + 1) for i, f in enumerate((110, 220.6, 331, 443)))
    env = np.minimum(1, t / 0.35) ** 2 * np.exp(-np.maximum(t - 0.35, 0) * 6)
    return norm(x * env + 0.2 * noise(0.9, 200, 2000, 22) * env, 0.5)


def tick():
    t = t_of(0.05)
    return norm(np.sin(2 * np.pi * 1800 * t) * np.exp(-t * 120) + 0.3 * noise(0.05, 3000, 9000, 23) *
                np.exp(-t * 200), 0.35)


def wind(seconds=21.0):
    """Wind over the island with the sea below: a breathy roar that rises in gusts, a whistle over
    the stones in the strongest of them, and surf that swells three times round the loop."""
    n = int(seconds * R)
    rng = np.random.default_rng(31)
    gust = sum(vs.lfo(n, c, rng.random()) / c for c in (1, 2, 3, 5, 7, 11))
    gust = (gust - gust.min()) / (gust.max() - gust.min())
    roar = vs.spectral_noise(n, lambda f: vs.band(50, 600, 1.0)(f) / np.sqrt(np.maximum(f, 25)), 32)
    air = vs.spectral_noise(n, vs.band(700, 4500, 1.0), 33)
    whistle = vs.spectral_noise(n, lambda f: np.exp(-((f - 620) / 25.0) ** 2) + 0.6 * np.exp(-((f - 930) / 30.0) ** 2), 34)
    surf_env = np.maximum(vs.lfo(n, int(seconds / 6), 0.2), 0) ** 3 + 0.15
    surf = vs.spectral_noise(n, vs.band(150, 2500, 1.0), 35) * surf_env
    x = roar * (0.5 + 0.5 * gust) + air * 0.3 * gust ** 2 + whistle * 0.15 * np.maximum(gust - 0.55, 0) * 2.2 + 0.35 * surf
    return 0.7 * x / np.max(np.abs(x))


MAKERS = {"strike": strike, "thud": thud, "crack": crack, "chime": chime, "step": step, "jump": jump,
          "land": land, "slide": slide, "done": done, "retry": retry, "tick": tick, "wind": wind}


def main():
    text = open(os.path.join(GAME, "Scripts", "score.lua")).read()
    names = re.findall(r'"([^"]+)"', re.search(r"sounds\s*=\s*\{([^}]*)\}", text).group(1))
    missing = [n for n in names if n not in MAKERS]
    if missing:
        sys.exit("no sound for " + ", ".join(missing))
    for name in names:
        vs.write_wav(os.path.join(GAME, "Audio", name + "_0.wav"), MAKERS[name]())


if __name__ == "__main__":
    main()
