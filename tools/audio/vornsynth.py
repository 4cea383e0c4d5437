"""A small deterministic synthesiser and composer the games' audio scripts share (numpy).

Pieces are written as loops round a circle: every note and echo that runs past the end carries
on from the start, so the last frame leads straight into the first. Instruments are additive
or FM voices; noise is made in the frequency domain over the whole loop, which makes it periodic
as well. Output: 16-bit WAV (mono, the sound banks' plain 44-byte header) or Ogg Vorbis through
ffmpeg's libvorbis.
"""
import os
import struct
import subprocess
import tempfile

import numpy as np

RATE = 44100
SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
    "phrygian": [0, 1, 3, 5, 7, 8, 10],
    "penta": [0, 2, 4, 7, 9],
    "minpenta": [0, 3, 5, 7, 10],
}


def hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


# --- files -------------------------------------------------------------------------------------

def pcm16(x):
    return np.clip(np.round(np.asarray(x) * 32767.0), -32767, 32767).astype("<i2")


def wav_bytes(x):
    """x: (n,) mono or (n, 2) stereo floats in -1..1."""
    x = np.asarray(x, dtype=np.float64)
    ch = 1 if x.ndim == 1 else x.shape[1]
    data = pcm16(x).tobytes()
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, ch, RATE, RATE * 2 * ch, 2 * ch, 16) + b"data" + struct.pack("<I", len(data))
    return head + data


def write_wav(path, x):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(wav_bytes(x))


def write_ogg(path, x, quality=1):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        with open(wav, "wb") as f:
            f.write(wav_bytes(x))
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a", str(quality),
                        "-ar", str(RATE), "-map_metadata", "-1", "-fflags", "+bitexact", path], check=True)


# --- signal helpers ----------------------------------------------------------------------------

def env_adsr(n, attack, decay, sustain, release, total=None):
    """An envelope of n frames: attack/decay/release in seconds, release at the end."""
    t = np.arange(n) / RATE
    a = np.minimum(1.0, t / max(attack, 1e-4))
    d = sustain + (1 - sustain) * np.exp(-np.maximum(t - attack, 0) / max(decay, 1e-4))
    e = a * d
    r = int(release * RATE)
    if r > 0 and n > 0:
        r = min(r, n)
        e[-r:] *= np.linspace(1.0, 0.0, r) ** 2
    return e


def spectral_noise(n, shape, seed):
    """Periodic noise of n frames whose magnitude follows shape(freqs in Hz) (array -> array)."""
    rng = np.random.default_rng(seed)
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    mag = shape(f)
    mag[0] = 0.0
    spec = mag * np.exp(2j * np.pi * rng.random(len(f)))
    x = np.fft.irfft(spec, n)
    return x / (np.std(x) + 1e-12)


def fft_filter(x, shape):
    """Zero-phase circular filtering of x by the magnitude shape(freqs)."""
    n = len(x)
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    return np.fft.irfft(np.fft.rfft(x) * shape(f), n)


def lfo(n, cycles, phase=0.0):
    """A sine that makes a whole number of cycles over n frames (so it loops)."""
    return np.sin(2 * np.pi * (cycles * np.arange(n) / n + phase))


def band(lo, hi, slope=2.0):
    def shape(f):
        f = np.maximum(f, 1.0)
        return 1.0 / (1.0 + (lo / f) ** (2 * slope)) / (1.0 + (f / hi) ** (2 * slope))
    return shape


# --- instruments (mono arrays) -----------------------------------------------------------------

def additive(freq, dur, amps, decays=None, attack=0.005, release=0.05, vibrato=0.0, detune=0.0, seed=0):
    n = max(1, int(dur * RATE))
    t = np.arange(n) / RATE
    out = np.zeros(n)
    vib = 1.0 + vibrato * np.sin(2 * np.pi * 5.2 * t) * np.minimum(1, t / 0.3)
    rng = np.random.default_rng(seed)
    for k, a in enumerate(amps, 1):
        fk = freq * k * (1 + detune * (k - 1) * 0.0007)
        if fk > 17000 or a == 0:
            continue
        ph = 2 * np.pi * np.cumsum(fk * vib) / RATE + rng.random() * 0.3
        part = a * np.sin(ph)
        if decays is not None:
            part *= np.exp(-t * decays[k - 1])
        out += part
    return out * env_adsr(n, attack, 10.0, 1.0, release)


def pluck(freq, dur, bright=1.0, decay=2.5):
    """A guitar/harp-like pluck: upper partials die sooner."""
    amps = [bright ** (k - 1) / k for k in range(1, 16)]
    decays = [decay * (1 + 0.6 * (k - 1)) for k in range(1, 16)]
    return additive(freq, dur, amps, decays, attack=0.002, release=0.04)


def epiano(freq, dur, index=1.4, decay=1.8):
    """A soft FM electric piano / bell."""
    n = max(1, int(dur * RATE))
    t = np.arange(n) / RATE
    idx = index * np.exp(-t * 3.0)
    mod = np.sin(2 * np.pi * freq * t)
    car = np.sin(2 * np.pi * freq * t + idx * mod) + 0.25 * np.sin(2 * np.pi * 2 * freq * t)
    return car * np.exp(-t * decay) * env_adsr(n, 0.003, 10, 1, 0.06)


def bell(freq, dur, decay=1.2):
    n = max(1, int(dur * RATE))
    t = np.arange(n) / RATE
    idx = 2.5 * np.exp(-t * 1.5)
    car = np.sin(2 * np.pi * freq * t + idx * np.sin(2 * np.pi * freq * 3.5 * t))
    return car * np.exp(-t * decay) * env_adsr(n, 0.002, 10, 1, 0.1)


def lead(freq, dur, kind="square", vibrato=0.004, attack=0.02, release=0.08, soft=1.0):
    if kind == "square":
        amps = [(1.0 / k if k % 2 else 0.0) * soft ** (k - 1) for k in range(1, 14)]
    elif kind == "saw":
        amps = [soft ** (k - 1) / k for k in range(1, 14)]
    elif kind == "flute":
        amps = [1.0, 0.25, 0.08, 0.03]
    else:  # "reed"
        amps = [1.0, 0.5, 0.6, 0.3, 0.25, 0.1, 0.08]
    return additive(freq, dur, amps, attack=attack, release=release, vibrato=vibrato)


def pad(freqs, dur, attack=0.6, release=0.8, bright=0.5):
    n = max(1, int(dur * RATE))
    out = np.zeros(n)
    amps = [bright ** (k - 1) / k for k in range(1, 9)]
    for j, f in enumerate(freqs):
        for d in (-0.004, 0.004):
            out += additive(f * (1 + d), dur, amps, attack=0.01, release=0.01, seed=j)
    return out / max(1, len(freqs)) * env_adsr(n, attack, 10, 1, release)


def bass(freq, dur, kind="round", decay=3.0):
    if kind == "round":
        amps, dec = [1.0, 0.35, 0.12], [decay * 0.5, decay, decay * 1.5]
    elif kind == "pick":
        amps, dec = [1.0, 0.6, 0.4, 0.25, 0.15, 0.1], [decay * (0.6 + 0.4 * k) for k in range(6)]
    else:  # "synth"
        amps = [1.0 / k for k in range(1, 10)]
        dec = [decay * (0.4 + 0.35 * k) for k in range(9)]
    return additive(freq, dur, amps, dec, attack=0.004, release=0.04)


def kick(tone=52.0, punch=1.0):
    n = int(0.35 * RATE)
    t = np.arange(n) / RATE
    f = tone + 110 * punch * np.exp(-t * 30)
    x = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t * 9)
    click = np.exp(-t * 400) * 0.3
    return x + click


def snare(seed=1, tone=190.0, snap=1.0, length=0.22):
    n = int(length * RATE)
    t = np.arange(n) / RATE
    noise = np.random.default_rng(seed).standard_normal(n)
    noise = fft_filter(noise, band(1200, 9000, 1.0)) * 0.5
    body = np.sin(2 * np.pi * tone * t) * np.exp(-t * 25)
    return (snap * noise * np.exp(-t * 18) + 0.6 * body) * env_adsr(n, 0.001, 10, 1, 0.02)


def hat(seed=2, length=0.06, bright=1.0):
    n = int(length * RATE)
    t = np.arange(n) / RATE
    noise = np.random.default_rng(seed).standard_normal(n)
    noise = fft_filter(noise, band(6000 * bright, 16000, 1.5))
    return noise * np.exp(-t * (6.0 / length)) * 0.5


def shaker(seed=3):
    n = int(0.09 * RATE)
    t = np.arange(n) / RATE
    noise = fft_filter(np.random.default_rng(seed).standard_normal(n), band(3000, 11000, 1.0))
    return noise * np.sin(np.pi * t / t[-1]) ** 2 * 0.35


def clap(seed=4):
    n = int(0.25 * RATE)
    t = np.arange(n) / RATE
    noise = fft_filter(np.random.default_rng(seed).standard_normal(n), band(900, 5000, 1.2))
    e = np.zeros(n)
    for k, off in enumerate((0.0, 0.011, 0.022)):
        e += np.where(t >= off, np.exp(-(t - off) * (60 if k < 2 else 16)), 0)
    return noise * e * 0.5


def rim(seed=5):
    n = int(0.08 * RATE)
    t = np.arange(n) / RATE
    return (np.sin(2 * np.pi * 820 * t) + 0.5 * np.sin(2 * np.pi * 1650 * t)) * np.exp(-t * 70)


def tom(freq=110.0):
    n = int(0.45 * RATE)
    t = np.arange(n) / RATE
    f = freq * (1 + 0.4 * np.exp(-t * 20))
    return np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t * 7)


# --- the loop mixer ----------------------------------------------------------------------------

class Loop:
    """A stereo loop of n frames; whatever is added past the end wraps to the start."""

    def __init__(self, seconds=None, frames=None):
        self.n = frames if frames is not None else int(round(seconds * RATE))
        self.buses = {}

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = np.zeros((self.n, 2))
        return self.buses[name]

    def add(self, t, x, gain=1.0, pan=0.0, bus="dry"):
        b = self.bus(bus)
        s = int(round(t * RATE)) % self.n
        x = np.asarray(x) * gain
        gl, gr = np.sqrt((1 - pan) / 2), np.sqrt((1 + pan) / 2)
        pos = 0
        while pos < len(x):
            take = min(len(x) - pos, self.n - s)
            b[s:s + take, 0] += x[pos:pos + take] * gl
            b[s:s + take, 1] += x[pos:pos + take] * gr
            pos += take
            s = 0

    def mix(self, reverb=0.25, room=1.6, delay=None, peak=0.89, seed=9):
        out = np.zeros((self.n, 2))
        for name, b in self.buses.items():
            out += b
        if "wet" in self.buses or reverb > 0:
            send = out * reverb + self.buses.get("wet", 0) * 1.0
            out += circular_reverb(send, room, seed)
        if delay is not None:
            sec, fb, amount = delay
            d = int(sec * RATE)
            echo = np.zeros_like(out)
            tap = out.copy()
            g = amount
            for k in range(1, 5):
                tap = np.roll(tap, d, axis=0)
                echo[:, k % 2] += tap[:, k % 2] * g
                echo[:, 1 - k % 2] += tap[:, 1 - k % 2] * g * 0.4
                g *= fb
            out += echo
        out -= out.mean(axis=0)
        if peak is None:
            return out
        top = np.max(np.abs(out)) + 1e-12
        return out * (peak / top)


def circular_reverb(x, seconds, seed):
    """Circular convolution of a stereo signal with a decaying noise tail per side."""
    n = len(x)
    m = min(n, int(seconds * RATE * 1.5))
    t = np.arange(m) / RATE
    out = np.zeros_like(x)
    for c in range(2):
        rng = np.random.default_rng(seed + c)
        ir = rng.standard_normal(m) * np.exp(-t * 6.9 / seconds)
        ir[: int(0.012 * RATE)] = 0
        ir = fft_filter(np.pad(ir, (0, n - m)), band(120, 6000, 1.0))
        ir /= np.sqrt(np.sum(ir ** 2)) + 1e-12
        out[:, c] = np.fft.irfft(np.fft.rfft(x[:, c]) * np.fft.rfft(ir), n) * 0.6
    return out


# --- composition -------------------------------------------------------------------------------

def chord_notes(root, quality):
    iv = {"maj": [0, 4, 7], "min": [0, 3, 7], "7": [0, 4, 7, 10], "m7": [0, 3, 7, 10], "maj7": [0, 4, 7, 11],
          "sus": [0, 5, 7], "dim": [0, 3, 6], "add9": [0, 4, 7, 14], "m9": [0, 3, 7, 10, 14]}[quality]
    return [root + i for i in iv]


def parse_chords(text, key):
    """'I vi IV V' style numerals or note-offset pairs: '0:maj 9:min 5:maj 7:7' relative to key."""
    out = []
    for tok in text.split():
        off, q = tok.split(":")
        out.append(chord_notes(key + int(off), q))
    return out


class Melody:
    """Motif-based melody: a rhythm cell and a contour, varied per phrase, landing on chord tones."""

    def __init__(self, key, scale, low, high, seed):
        self.rng = np.random.default_rng(seed)
        self.key, self.low, self.high = key, low, high
        self.pitches = [m for m in range(low, high + 1) if (m - key) % 12 in SCALES[scale]]

    def nearest(self, m, allowed):
        cands = [p for p in self.pitches if (p % 12) in allowed] or self.pitches
        return min(cands, key=lambda p: (abs(p - m), p))

    def rhythm(self, beats_per_bar, density):
        """A one-bar rhythm: list of (start beat, length beats)."""
        cells = [[1, 1], [0.5, 0.5, 1], [1.5, 0.5], [0.5, 0.5, 0.5, 0.5], [2], [0.75, 0.25, 1], [0.5, 1, 0.5]]
        weights = np.array([3, 3, 2, 1.5 * density, 1.5 / density, 1 * density, 1.5])
        weights /= weights.sum()
        out, t = [], 0.0
        while t < beats_per_bar - 1e-6:
            cell = cells[self.rng.choice(len(cells), p=weights)]
            for d in cell:
                if t + d > beats_per_bar + 1e-6:
                    d = beats_per_bar - t
                if d <= 0:
                    break
                out.append((t, d))
                t += d
        # A rest now and then keeps it breathing.
        if len(out) > 3 and self.rng.random() < 0.4:
            out.pop(int(self.rng.integers(1, len(out))))
        return out

    def phrase(self, chords, beats_per_bar, density=1.0, start=None, cadence=True, motif=None):
        """Notes (beat, length, midi) over len(chords) bars. motif: (rhythm, steps) to reuse."""
        if motif is None:
            rhy = self.rhythm(beats_per_bar, density)
            steps = [int(s) for s in self.rng.choice([-2, -1, -1, 1, 1, 2, 0, 3, -3], size=16)]
            motif = (rhy, steps)
        rhy, steps = motif
        notes = []
        cur = start if start is not None else (self.low + self.high) // 2
        for b, ch in enumerate(chords):
            tones = {c % 12 for c in ch}
            last_bar = cadence and b == len(chords) - 1
            bar_rhy = [(0, beats_per_bar * 0.75)] if last_bar else rhy
            if b % 2 == 1 and not last_bar:
                bar_rhy = self.rhythm(beats_per_bar, density) if self.rng.random() < 0.5 else rhy
            for i, (t, d) in enumerate(bar_rhy):
                idx = self.pitches.index(self.nearest(cur, set(range(12))))
                idx = int(np.clip(idx + steps[(i + b) % len(steps)], 0, len(self.pitches) - 1))
                cur = self.pitches[idx]
                if t == 0 or d >= 1 or last_bar:
                    cur = self.nearest(cur, tones)
                if cur > self.high - 2:
                    cur -= 5
                if cur < self.low + 2:
                    cur += 5
                strong = t == 0 or last_bar
                cur = self.nearest(cur, tones if strong else set(range(12)))
                step = steps[(i + b) % len(steps)]
                if notes and cur == notes[-1][2] and step != 0:
                    # Snapping undid the step: move on to the next chord tone (or scale note) that way.
                    allowed = tones if (strong or d >= 1) else set(range(12))
                    ahead = [p for p in self.pitches if (p % 12) in allowed and (p - cur) * step > 0]
                    if ahead:
                        nxt = min(ahead, key=lambda p: abs(p - cur))
                        if self.low + 2 <= nxt <= self.high - 2:
                            cur = nxt
                notes.append((b * beats_per_bar + t, d, cur))
        return notes, motif


def normalise_rms(x, peak=0.9):
    top = np.max(np.abs(x)) + 1e-12
    return x * (peak / top)


# --- a whole song ------------------------------------------------------------------------------

DRUMS = {"k": "kick", "s": "snare", "h": "hat", "o": "openhat", "c": "clap", "r": "rim", "t": "tom", "z": "shaker"}


def _drum_kit(style_seed, kit):
    tone = kit.get("kick_tone", 52.0)
    return {
        "kick": kick(tone, kit.get("punch", 1.0)),
        "snare": snare(style_seed, kit.get("snare_tone", 190.0), kit.get("snap", 1.0)),
        "hat": hat(style_seed + 1, 0.05, kit.get("hat_bright", 1.0)),
        "openhat": hat(style_seed + 2, 0.22, kit.get("hat_bright", 1.0)),
        "clap": clap(style_seed + 3),
        "rim": rim(),
        "tom": tom(kit.get("tom_tone", 110.0)),
        "shaker": shaker(style_seed + 4),
    }


def render_song(s, form=None, extra_bars=0):
    """s: a dict describing a song (see the games' scripts). Returns a stereo float array that
    loops: its length is exactly the form's bars at the tempo."""
    bpm, bpb = s["bpm"], s.get("beats_per_bar", 4)
    beat = 60.0 / bpm
    steps = s.get("steps_per_beat", 4)
    form = form or s["form"]
    bars_total = sum(len(s["sections"][name].split()) for name in form) + extra_bars
    song = Loop(frames=int(round(bars_total * bpb * beat * RATE)))
    key = s["key"]
    mel = Melody(key, s.get("scale", "major"), s.get("lead_low", key + 7), s.get("lead_high", key + 24), s["seed"])
    kit = _drum_kit(s["seed"], s.get("kit", {}))
    swing = s.get("swing", 0.0)
    lead_fn = s.get("lead", lambda f, d: lead(f, d))
    bass_fn = s.get("bass", lambda f, d: bass(f, d))
    comp = s.get("comp", "pad")
    comp_fn = s.get("comp_voice", lambda f, d: pluck(f, d, 0.5))
    motifs = {}
    human = np.random.default_rng(s["seed"] + 77)
    bar0 = 0
    seen = {}
    for part in form:
        chords = parse_chords(s["sections"][part], key)
        opts = s.get("parts", {}).get(part, {})
        t0 = bar0 * bpb * beat
        n_bars = len(chords)
        seen[part] = seen.get(part, 0) + 1
        # Drums.
        pattern = s["drums"].get(opts.get("drums", "main"), {}) if opts.get("drums", "main") else {}
        for b in range(n_bars):
            fill = opts.get("fill", True) and b == n_bars - 1 and "fill" in s["drums"]
            pat = s["drums"]["fill"] if fill else pattern
            for inst, row in pat.items():
                row = row.replace(" ", "")
                for i, ch in enumerate(row):
                    if ch == ".":
                        continue
                    name = DRUMS.get(inst, inst)
                    st = i / steps
                    if swing and i % 2 == 1:
                        st += swing / steps
                    vel = 1.0 if ch.isupper() or ch == "x" else 0.55
                    g = s.get("drum_gain", {}).get(name, 0.6) * vel * (0.92 + 0.08 * human.random())
                    pan = {"hat": 0.25, "openhat": 0.25, "shaker": -0.35, "rim": -0.2, "tom": 0.1}.get(name, 0.0)
                    song.add(t0 + (b * bpb + st) * beat, kit[name], g, pan, bus="dry" if name == "kick" else "drum")
        # Bass.
        bass_pat = s.get("bass_pattern", [(0, 1.0, 0), (2, 1.0, 0)])
        if opts.get("bass", True):
            for b, ch in enumerate(chords):
                root = ch[0] % 12 + s.get("bass_octave", 36)
                for (st, ln, deg) in bass_pat:
                    m = root + {0: 0, 5: 7, 8: 12, 3: ch[1] - ch[0], -1: -12}.get(deg, 0)
                    song.add(t0 + (b * bpb + st) * beat, bass_fn(hz(m), ln * beat), s.get("bass_gain", 0.5), 0.0)
        # Chords.
        if opts.get("comp", True):
            for b, ch in enumerate(chords):
                tb = t0 + b * bpb * beat
                voiced = [c + s.get("comp_octave", 12) for c in ch]
                if comp == "pad":
                    song.add(tb, pad([hz(c) for c in voiced], bpb * beat + 0.4, bright=s.get("pad_bright", 0.5)),
                             s.get("comp_gain", 0.25), -0.2, bus="wet")
                elif comp == "arp":
                    order = voiced + [voiced[0] + 12, voiced[1] + 12 if len(voiced) > 1 else voiced[0] + 12]
                    seq = s.get("arp_order", [0, 1, 2, 3, 4, 3, 2, 1])
                    step = s.get("arp_step", 0.5)
                    k = 0
                    tt = 0.0
                    while tt < bpb - 1e-6:
                        m = order[seq[k % len(seq)] % len(order)]
                        song.add(tb + tt * beat, comp_fn(hz(m), step * beat * 2.5), s.get("comp_gain", 0.2),
                                 0.4 * np.sin(k * 1.3), bus="wet")
                        k += 1
                        tt += step
                else:  # stabs on the given beats
                    for st in s.get("stab_beats", [0, 1.5, 2.5]):
                        for j, c in enumerate(voiced):
                            song.add(tb + (st + 0.012 * j) * beat, comp_fn(hz(c), beat * 0.9),
                                     s.get("comp_gain", 0.2) / len(voiced) * 2, -0.3 + 0.2 * j, bus="wet")
                if s.get("pad_under") and comp != "pad":
                    song.add(tb, pad([hz(c) for c in voiced], bpb * beat + 0.4, bright=0.3),
                             s["pad_under"], 0.2, bus="wet")
        # Melody: a motif per section name, repeated with variation on later visits.
        if opts.get("lead", True):
            phrase_bars = s.get("phrase_bars", 4)
            for p0 in range(0, n_bars, phrase_bars):
                sub = chords[p0:p0 + phrase_bars]
                mk = (part, (p0 // phrase_bars) % 2)
                motif = motifs.get(mk)
                if motif is not None and seen[part] > 1 and human.random() < 0.5:
                    motif = None  # a new answer on a later visit
                start = opts.get("start", None)
                if start is None:
                    start = key + (19 if opts.get("high") else 12)
                notes, motif = mel.phrase(sub, bpb, opts.get("density", s.get("density", 1.0)), start=start,
                                          cadence=(p0 // phrase_bars) % 2 == 1, motif=motifs.get(mk) or motif)
                motifs.setdefault(mk, motif)
                for (st, ln, m) in notes:
                    when = t0 + (p0 * bpb + st) * beat
                    if swing and abs((st * 2) % 2 - 1) < 1e-6:
                        when += swing * beat / 2
                    g = s.get("lead_gain", 0.3) * (0.9 + 0.1 * human.random())
                    song.add(when, lead_fn(hz(m + opts.get("octave", 0)), ln * beat * s.get("legato", 0.95)), g,
                             s.get("lead_pan", 0.1), bus="wet")
                    if s.get("double"):
                        song.add(when, s["double"](hz(m + 12), ln * beat), g * 0.3, -0.3, bus="wet")
        bar0 += n_bars
    return song.mix(reverb=s.get("reverb", 0.2), room=s.get("room", 1.8), delay=s.get("delay"), peak=s.get("peak", 0.85) if s.get("normalise", True) else None,
                    seed=s["seed"])
