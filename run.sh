#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo archive when there is none and starts Clinora 5.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --parallel "$(nproc)"

PROGRAM_DIR="build/Clinora5"
ARCHIVE="$PROGRAM_DIR/Data/dbOdonix5.mdb"
DEMO_USER="DEMO"
DEMO_PASSWORD="CLINORA5"
# An empty file holds nothing (an older version could leave one when its creation was interrupted).
if [ -f "$ARCHIVE" ] && [ ! -s "$ARCHIVE" ]; then
  echo "Archivio vuoto rimosso: $ARCHIVE"
  rm -f "$ARCHIVE"
fi
# The archive is built under a temporary name and renamed into place when complete, so after an
# interrupted creation there is no archive here and it is simply made again.
if [ ! -f "$ARCHIVE" ]; then
  printf '%s\n' "$DEMO_PASSWORD" | "$PROGRAM_DIR/Odonix5" --create-archive "$ARCHIVE" --user "$DEMO_USER"
  echo "Archivio dimostrativo creato: $ARCHIVE"
  echo "Accesso dimostrativo: utente $DEMO_USER, password $DEMO_PASSWORD"
fi
exec "$PROGRAM_DIR/Odonix5" "$@"
