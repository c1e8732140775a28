#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Velmora need.
# Returns at once when everything is already there.
#   scripts/install-deps.sh          build and run
#   scripts/install-deps.sh --test   also what the headless and end-to-end tests use
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libcdio-dev libcdio-paranoia-dev libcue-dev libsndfile1-dev
  libpulse-dev libasound2-dev libxcb1-dev libzip-dev libdeflate-dev libdiscid-dev qt6-wayland
  # the catalogues: lupdate and lrelease with their CMake functions; Qt's own, for the boxes
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    pulseaudio pulseaudio-utils sox
    pipewire pipewire-pulse wireplumber
    xvfb xauth openbox trayer xdotool x11-utils x11-xserver-utils imagemagick weston
    dbus libglib2.0-bin playerctl python3
    at-spi2-core python3-gi gir1.2-atspi-2.0
    desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db
    # a face with Arial's metrics, for measuring the translated captions
    fonts-urw-base35
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
