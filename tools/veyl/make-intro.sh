#!/bin/sh
# Builds Games/Veyl/Video/intro.mpg: four seconds of a street at the blue hour (a lamp, a figure in a
# hat under it, lit windows, a wet road, the title) drawn frame by frame by veyl_intro.py, over a
# low two-tone drone. Pictures and tones are generated here; ffmpeg only encodes.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/Games/Veyl/Video/intro.mpg"
python3 "$root/tools/veyl/veyl_intro.py" | ffmpeg -hide_banner -loglevel error -y \
  -f rawvideo -pix_fmt rgb24 -s 320x240 -r 25 -i - \
  -f lavfi -i "aevalsrc=0.18*sin(2*PI*110*t)*(0.6+0.4*sin(2*PI*0.5*t))+0.1*sin(2*PI*164.8*t)|0.18*sin(2*PI*110.5*t)*(0.6+0.4*sin(2*PI*0.5*t))+0.1*sin(2*PI*165.2*t):s=44100:d=4" \
  -c:v mpeg1video -pix_fmt yuv420p -b:v 420k -maxrate 520k -bufsize 327680 -g 12 -bf 2 -c:a mp2 -b:a 128k -ar 44100 -ac 2 -f mpeg "$out"
echo "$out"
