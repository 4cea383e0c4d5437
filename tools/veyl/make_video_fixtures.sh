#!/usr/bin/env bash
# Makes the MPEG-1 test clips of Games/Veyl/Video/TestData with Debian's ffmpeg.
set -euo pipefail
out="${1:-$(dirname "$0")/../../Games/Veyl/Video/TestData}"
mkdir -p "$out"
ff() { ffmpeg -v error -y -threads 1 "$@"; }
src="testsrc2=size=320x240:rate=25"
tone="sine=frequency=440:sample_rate=44100"
# I, P and B pictures with stereo sound.
ff -f lavfi -i "$src:duration=2" -f lavfi -i "$tone:duration=2" -ac 2 \
  -c:v mpeg1video -b:v 600k -g 12 -bf 2 -c:a mp2 -b:a 128k -f mpeg "$out/ipb_320x240.mpg"
# A size that is not a whole number of macroblocks.
ff -f lavfi -i "testsrc2=size=330x250:rate=25:duration=1" -f lavfi -i "$tone:duration=1" -ac 2 \
  -c:v mpeg1video -b:v 600k -g 10 -bf 2 -c:a mp2 -b:a 128k -f mpeg "$out/ipb_330x250.mpg"
# Intra pictures only, with a matrix of our own.
matrix=$(python3 -c "print(','.join(str(8 + (i % 8) + 2 * (i // 8)) for i in range(64)))")
ff -f lavfi -i "$src:duration=1" -c:v mpeg1video -q:v 4 -g 1 -intra_matrix "$matrix" -an -f mpeg "$out/intra_matrix.mpg"
# 23.976 pictures a second, single-channel sound.
ff -f lavfi -i "testsrc2=size=160x120:rate=24000/1001:duration=1" -f lavfi -i "$tone:duration=1" -ac 1 \
  -c:v mpeg1video -b:v 300k -bf 2 -c:a mp2 -b:a 64k -f mpeg "$out/ntsc_mono.mpg"
# 48 kHz sound.
ff -f lavfi -i "testsrc2=size=160x120:rate=25:duration=1" -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=1" -ac 2 \
  -c:v mpeg1video -b:v 300k -c:a mp2 -b:a 128k -f mpeg "$out/audio_48k.mpg"
# Flat colours, intra only: the decode must match exactly.
ff -f lavfi -i "color=c=0x3366cc:size=64x48:rate=25:duration=0.4" -c:v mpeg1video -q:v 2 -g 1 -an -f mpeg "$out/flat.mpg"
# An MPEG-2 program stream that must be refused.
ff -f lavfi -i "$src:duration=0.4" -c:v mpeg2video -an -f vob "$out/mpeg2.vob"
# Truncated and random bytes.
head -c 30000 "$out/ipb_320x240.mpg" > "$out/truncated.mpg"
python3 -c "import random,sys; r=random.Random(85); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(20000)))" > "$out/random.bin"
# Bare layer II frames at two bitrates, for the decoder on its own.
ff -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=0.3" -ac 2 -c:a mp2 -b:a 192k -f mp2 "$out/tone_192k.mp2"
ff -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=0.2" -ac 2 -c:a mp2 -b:a 96k -f mp2 "$out/tone_96k.mp2"
# A still background with a box moving 1.6 pixels a picture (skipped macroblocks, half-sample
# vectors), three B pictures in a row, 32 kHz sound at a low rate.
ff -f lavfi -i "color=c=0x808080:size=240x176:rate=25:duration=1.5[bg];testsrc=size=96x64:rate=25:duration=1.5[fg];[bg][fg]overlay=x='8+t*40':y='20+t*12'" \
  -f lavfi -i "sine=frequency=500:sample_rate=32000:duration=1.5" -ac 2 \
  -c:v mpeg1video -b:v 400k -g 18 -bf 3 -c:a mp2 -b:a 48k -f mpeg "$out/moving_box_240x176.mpg"
# Many coefficients a block (escape codes, large levels).
ff -f lavfi -i "testsrc2=size=352x240:rate=30:duration=0.7" -f lavfi -i "$tone:duration=0.7" -ac 2 \
  -c:v mpeg1video -q:v 1 -qmin 1 -g 9 -bf 2 -c:a mp2 -b:a 384k -f mpeg "$out/busy_352x240.mpg"
