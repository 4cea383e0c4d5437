#!/usr/bin/env python3
"""Makes the layer II fixtures whose frames change mode, channels, bitrate or sampling frequency.

twolame in joint stereo mode picks stereo or joint stereo frame by frame by itself; the other
changes are spliced from whole frames of encodes of the same material (the same encoder, so frame n
of each covers the same samples). Besides, mjpegtools' mp2enc gives a 32 kHz clip with CRCs. Needs
ffmpeg, twolame and mp2enc. Writes into ../TestData.
"""
import os
import subprocess
import sys
import tempfile

RATES = [44100, 48000, 32000, 0]
BITRATES = [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0]


def frames(data):
    """The whole frames of a layer II elementary stream, as bytes."""
    out, i = [], 0
    while i + 4 <= len(data):
        if data[i] == 0xFF and (data[i + 1] & 0xFE) == 0xFC:
            bitrate = BITRATES[data[i + 2] >> 4]
            rate = RATES[(data[i + 2] >> 2) & 3]
            if bitrate and rate:
                size = bitrate * 144000 // rate + ((data[i + 2] >> 1) & 1)
                out.append(data[i:i + size])
                i += size
                continue
        i += 1
    return out


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = os.path.join(here, "..", "TestData")
    with tempfile.TemporaryDirectory() as tmp:
        # One second: pink noise on the left, a 440 Hz tone on the right.
        source = os.path.join(tmp, "source.wav")
        run("ffmpeg", "-nostdin", "-v", "error", "-y",
            "-f", "lavfi", "-i", "anoisesrc=color=pink:sample_rate=44100:duration=1:amplitude=0.25:seed=1",
            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
            "-filter_complex", "[0][1]amerge=inputs=2[a]", "-map", "[a]", "-c:a", "pcm_s16le", source)
        source48 = os.path.join(tmp, "source48.wav")
        run("ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-ar", "48000", source48)

        def encode(name, *options, wav=source):
            path = os.path.join(tmp, name)
            run("twolame", "--quiet", *options, wav, path)
            with open(path, "rb") as f:
                return frames(f.read())

        def write(name, spliced):
            with open(os.path.join(out_dir, name), "wb") as f:
                f.write(b"".join(spliced))

        # Stereo and joint stereo as the encoder chooses them.
        write("layer2_joint_switch.mp2", encode("joint.mp2", "-m", "j", "-b", "112"))
        # Runs of five stereo frames (with CRCs) and five single-channel frames.
        stereo = encode("stereo.mp2", "-m", "s", "-b", "112", "-p")
        mono = encode("mono.mp2", "-m", "m", "-b", "112")
        write("layer2_mono_stereo.mp2", [(stereo if (n // 5) % 2 == 0 else mono)[n] for n in range(len(stereo))])
        # Runs of four frames at 192 and at 96 kbit/s.
        high = encode("high.mp2", "-m", "s", "-b", "192")
        low = encode("low.mp2", "-m", "s", "-b", "96")
        write("layer2_bitrate_switch.mp2", [(high if (n // 4) % 2 == 0 else low)[n] for n in range(len(high))])
        # Ten frames at 44.1 kHz, ten at 48 kHz, ten more at 44.1 kHz.
        base = encode("base.mp2", "-m", "s", "-b", "64")
        other = encode("other.mp2", "-m", "s", "-b", "64", wav=source48)
        write("layer2_rate_change.mp2", base[:10] + other[10:20] + base[10:20])
        # 64 kbit/s stereo at 32 kHz (the smallest allocation table), with CRCs, from mp2enc.
        source32 = os.path.join(tmp, "source32.wav")
        run("ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-t", "0.6", "-ar", "32000", source32)
        mp2enc = os.path.join(tmp, "mp2enc.mp2")
        with open(source32, "rb") as wav:
            subprocess.run(["mp2enc", "-v", "0", "-r", "32000", "-b", "64", "-e", "-o", mp2enc], stdin=wav,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(mp2enc, "rb") as f:
            write("layer2_mp2enc_32k_crc.mp2", frames(f.read()))


if __name__ == "__main__":
    sys.exit(main())
