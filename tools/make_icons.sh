#!/usr/bin/env bash
# Renders the application icon data/icons/orvi-tickora.svg to the PNG sizes
# that the window and the desktop's icon theme use, next to the SVG as
# orvi-tickora-<N>.png, and packs those PNGs into orvi-tickora.ico, the
# Windows program's and installer's icon (uncompressed bitmaps below 256 px,
# the 256 px one as PNG). All are committed, so a build never needs the
# converters; run this again after changing the SVG.
#
# Needs rsvg-convert (Debian: librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt install librsvg2-bin)" >&2; exit 1; }
command -v convert >/dev/null || { echo "convert is missing (apt install imagemagick)" >&2; exit 1; }

svg=data/icons/orvi-tickora.svg
read -r -a sizes < data/icons/sizes.txt
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" --format png "$svg" -o "data/icons/orvi-tickora-$size.png"
  echo "data/icons/orvi-tickora-$size.png"
done

# Without the PNG time chunks the same PNGs give the same file.
pngs=()
for size in "${sizes[@]}"; do pngs+=("data/icons/orvi-tickora-$size.png"); done
convert "${pngs[@]}" -define png:exclude-chunks=date,time data/icons/orvi-tickora.ico
echo data/icons/orvi-tickora.ico
