#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, skipping
# packages that are already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  nlohmann-json3-dev
  xvfb xauth xdotool x11-utils trayer openssl dbus-daemon
  dpkg-dev desktop-file-utils
  fonts-noto-cjk fonts-noto-color-emoji qt6-translations-l10n
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
