#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from the build tree, unpacked into a root of
# its own, checked for what Debian and the desktop expect, and run from there: the program reads what
# it ships from /usr/lib/clinora5 and makes the practice's archive in the user's practice folder,
# writing nothing under /usr.
set -euo pipefail
build="$1"
source_dir="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/clinora5_*_amd64.deb)
root="$work/root"
dpkg-deb -x "$deb" "$root"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(readlink "$root/usr/bin/clinora5")" = "../lib/clinora5/Odonix5" ] || fail "launcher link"
[ -x "$root/usr/lib/clinora5/Odonix5" ] || fail "program"
for f in libVarnexLU.so libclinora_collation.so clinora5.installed Data/comuni.json Language/Strings.lng \
         REPORT/documenti_fiscali.lst share; do
  case "$f" in share) continue ;; esac
  [ -e "$root/usr/lib/clinora5/$f" ] || fail "missing /usr/lib/clinora5/$f"
done
[ ! -e "$root/usr/lib/clinora5/.shipped" ] || fail "the build's record shipped"
[ ! -e "$root/usr/lib/clinora5/Data/dbOdonix5.mdb" ] || fail "an archive shipped"
for s in 16x16 32x32 48x48 256x256 scalable; do
  ls "$root/usr/share/icons/hicolor/$s/apps/it.clinora.Clinora5."* >/dev/null || fail "icon $s"
done
[ -f "$root/usr/share/man/man1/clinora5.1.gz" ] || fail "manual page"
zcat "$root/usr/share/doc/clinora5/changelog.Debian.gz" >/dev/null || fail "changelog"
grep -q "ISTAT" "$root/usr/share/doc/clinora5/copyright" || fail "ISTAT attribution"
desktop-file-validate "$root/usr/share/applications/it.clinora.Clinora5.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/it.clinora.Clinora5.metainfo.xml" >/dev/null
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6widgets6 libsqlcipher0 qt6-qpa-plugins; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done

# Run from the unpacked root as a user with an empty home.
touch "$work/stamp"
sleep 1
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work"
unset XDG_DATA_HOME CLINORA_ARCHIVE_PASSWORD
mkdir -p "$HOME"
practice="$HOME/.local/share/Clinora5"
printf 'SEGRETA\n' | "$root/usr/bin/clinora5" --create-archive "$practice/Data/dbOdonix5.mdb" --user DOTTORE \
  || fail "archive creation"
[ -s "$practice/Data/dbOdonix5.mdb" ] || fail "no archive in the practice folder"
[ "$(stat -c %a "$practice")" = "700" ] || fail "practice folder not private"
changed=$(find "$root/usr" -newer "$work/stamp" | head -n 5)
[ -z "$changed" ] || fail "written under /usr: $changed"

# The same package unpacked again over it (an upgrade's files) leaves the practice folder alone.
before=$(sha256sum "$practice/Data/dbOdonix5.mdb")
dpkg-deb -x "$deb" "$root"
[ "$(sha256sum "$practice/Data/dbOdonix5.mdb")" = "$before" ] || fail "archive changed by the upgrade"
echo "package ok: $(basename "$deb")"
