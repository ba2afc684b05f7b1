#!/usr/bin/env bash
# Renders the application icon data/icons/orvi-tickora.svg to the PNG sizes
# that the window and the desktop's icon theme use, next to the SVG as
# orvi-tickora-<N>.png. The PNGs are committed, so a build never needs the
# converter; run this again after changing the SVG.
#
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt install librsvg2-bin)" >&2; exit 1; }

svg=data/icons/orvi-tickora.svg
read -r -a sizes < data/icons/sizes.txt
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" --format png "$svg" -o "data/icons/orvi-tickora-$size.png"
  echo "data/icons/orvi-tickora-$size.png"
done
