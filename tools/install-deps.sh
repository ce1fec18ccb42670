#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the bar need.
# Runs apt-get only when something is missing, so it is cheap to repeat.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libglib2.0-dev libcanberra-dev libasound2-dev libfontconfig-dev
  pulseaudio libcanberra-pulse
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-image-formats-plugins qt6-wayland
  adwaita-icon-theme hicolor-icon-theme fonts-liberation fonts-noto-cjk
  xvfb xauth x11-apps x11-utils x11-xserver-utils openbox imagemagick dbus-daemon weston trayer xdotool libxcb-damage0-dev libxcb-xtest0-dev libxcb1-dev
  at-spi2-core python3-pyatspi orca
  desktop-file-utils appstream man-db dpkg-dev file
  gettext qt6-translations-l10n
  clang-14 libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev googletest wine wine64 fonts-wine wixl locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
