#!/bin/sh
# Builds Games/Veyl/Video/intro.mpg: four seconds of a drifting dusk gradient with a slow scan
# band, over a low two-tone drone. Pictures and tones are generated here; ffmpeg only encodes.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/Games/Veyl/Video/intro.mpg"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "nullsrc=s=320x240:r=25:d=4,format=yuv420p,geq=lum='40+60*Y/H+40*exp(-pow((Y-mod(T*70,H+40))/14,2))':cb='128+24*sin(X/W*3.1+T)':cr='140+20*cos(Y/H*2.2-T*0.7)'" \
  -f lavfi -i "aevalsrc=0.18*sin(2*PI*110*t)*(0.6+0.4*sin(2*PI*0.5*t))+0.1*sin(2*PI*164.8*t)|0.18*sin(2*PI*110.5*t)*(0.6+0.4*sin(2*PI*0.5*t))+0.1*sin(2*PI*165.2*t):s=44100:d=4" \
  -c:v mpeg1video -b:v 600k -g 12 -bf 2 -c:a mp2 -b:a 128k -ar 44100 -ac 2 -f mpeg "$out"
echo "$out"
