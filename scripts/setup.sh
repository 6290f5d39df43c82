#!/usr/bin/env bash
# Installs what the build needs from Debian and npm; quiet and quick when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

DEB_PACKAGES=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-nanum fontconfig
  poppler-utils python3-mido
  libfluidsynth-dev librtmidi-dev timgm6mb-soundfont
  clang libclang-rt-dev clang-format
  libsndfile1-dev libmpg123-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libmp3lame-dev libtwolame-dev libvorbis-dev libspandsp-dev libsamplerate0-dev
  qt6-webengine-dev
  libqt6sql6-psql libpq-dev
  postgresql-15
  libcurl4-openssl-dev
  python3-pyftpdlib
  python3-openssl
  xvfb x11-utils xdotool
  portaudio19-dev
  libasound2-dev
  dosfstools fusefat
)

missing=()
# npm may come from another source than Debian (the machine's own Node.js);
# only a machine without it gets Debian's.
if ! command -v npm >/dev/null 2>&1; then
  DEB_PACKAGES+=(nodejs npm)
fi
for p in "${DEB_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The music font ships in an npm package; package-lock.json pins it.
if [ ! -f node_modules/@vexflow-fonts/bravura/bravura.otf ]; then
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi
