#!/usr/bin/env bash
# Builds the Debian package of Clinora 5: build/deb/clinora5_<version>-1_amd64.deb, then checks it
# with lintian and appstreamcli when they are installed. Install it with
#   sudo apt install ./build/deb/clinora5_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --parallel "$(nproc)"
rm -rf build/deb/_CPack_Packages
(cd build && cpack -G DEB -B deb)
deb=$(ls -t build/deb/clinora5_*_amd64.deb | head -n 1)
echo "Pacchetto: $deb"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain packaging/it.clinora.Clinora5.metainfo.xml
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
fi
