#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Clinora 5 needs.
# Idempotent: when everything is present it returns at once without touching apt. Every name below is a
# real package (never a virtual one, which dpkg never reports as installed, so apt would run every time).
set -euo pipefail

# qt6-declarative-dev: Data Visualization's CMake package needs Qt Qml's.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-translations-l10n qt6-l10n-tools qt6-svg-dev
  libsqlcipher-dev sqlcipher libssl-dev
  qt6-datavisualization-dev qt6-declarative-dev
  libsane-dev libsane1 sane-utils libgl-dev libgl1-mesa-dri
  libdcmtk-dev dcmtk
  libpq-dev postgresql
  libzip-dev libxml2-utils
  dpkg-dev appstream desktop-file-utils
  python3 python3-aiosmtpd python3-icalendar openssl
  xvfb xauth poppler-utils fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
