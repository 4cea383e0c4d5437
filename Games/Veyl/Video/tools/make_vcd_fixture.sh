#!/usr/bin/env bash
# Makes TestData/vcd_352x240.mpg with mjpegtools as a Video CD is muxed: the first pack's system
# header announces the video alone and the second pack's the sound alone. Also keeps the layer II
# stream that went into it (vcd_352x240.mp2), so the sound can be checked against mpg123's decode.
# Needs ffmpeg (for the source pictures and sound) and mjpegtools (mpeg2enc, mp2enc, mplex).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i "testsrc2=size=352x240:rate=30000/1001:duration=0.2" -pix_fmt yuv420p \
  -f yuv4mpegpipe "$work/v.y4m"
# A rising tone on the left and a falling one on the right, so that swapped or repeated blocks show.
ffmpeg -v error -y -f lavfi -i "aevalsrc=0.4*sin(2*PI*(300+2000*t)*t)|0.3*sin(2*PI*(3000-2500*t)*t):s=44100:d=0.3" \
  -c:a pcm_s16le "$work/a.wav"
mpeg2enc -v 0 -f 1 -o "$work/v.m1v" < "$work/v.y4m"
mp2enc -v 0 -V -o "$here/TestData/vcd_352x240.mp2" < "$work/a.wav"
mplex -v 0 -f 1 -o "$here/TestData/vcd_352x240.mpg" "$work/v.m1v" "$here/TestData/vcd_352x240.mp2"
ls -l "$here/TestData/vcd_352x240.mpg" "$here/TestData/vcd_352x240.mp2"
