#!/usr/bin/env bash
# Once every package is installed, scripts/install-deps.sh returns at once and never runs apt: apt-get,
# apt and sudo are replaced by stand-ins that record a call and fail.
set -euo pipefail
source_dir="$1"
stubs="$(mktemp -d)"
trap 'rm -rf "$stubs"' EXIT
for tool in apt-get apt sudo; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\nexit 1\n' "$tool" "$stubs" > "$stubs/$tool"
  chmod +x "$stubs/$tool"
done

# Every name in the list is a real package that dpkg reports installed (a virtual name never is).
packages=$(sed -n '/^PACKAGES=(/,/^)/p' "$source_dir/scripts/install-deps.sh" | grep -v '^PACKAGES=(\|^)')
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    echo "not installed (or not a real package): $p" >&2
    exit 1
  fi
done

PATH="$stubs:$PATH" "$source_dir/scripts/install-deps.sh"
if [ -e "$stubs/calls" ]; then
  echo "install-deps.sh ran apt although everything is installed:" >&2
  cat "$stubs/calls" >&2
  exit 1
fi
