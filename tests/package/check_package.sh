#!/usr/bin/env bash
# Checks the Debian package of Tarvik:
#
#   check_package.sh --build BUILD_DIR VERSION SOURCE_DIR   package BUILD_DIR with CPack first
#   check_package.sh --deb FILE.deb VERSION SOURCE_DIR      check a package already built
#
# Its contents (programs, menu entry, clan-file type, icons, metainfo, manual
# pages, doc files), its control fields (version, Depends from
# dpkg-shlibdeps), the unpacked programs' --version, the versions named in the
# changelog and the metainfo, then appstreamcli, lintian, groff and
# desktop-file-validate when they are installed. Exit 77 (skipped) when
# dpkg-deb or CPack's helpers are missing.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 --build BUILD_DIR|--deb FILE.deb VERSION SOURCE_DIR" >&2; exit 2; }
mode=$1 what=$2 version=$3 src=$4

skip() { echo "SKIPPED: $*"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

for tool in dpkg-deb dpkg; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (apt-get install dpkg-dev)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ "$mode" = --build ]; then
  command -v cpack >/dev/null || skip "cpack is not installed"
  command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is not installed (apt-get install dpkg-dev)"
  for f in tarvik tarvik-cli tools/sim/tarvik-sim; do
    [ -x "$what/$f" ] || { echo "FAIL: $what/$f is not built"; exit 1; }
  done
  if ! (cd "$what" && cpack -G DEB -B "$work/out") > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
  fi
  deb=$(ls "$work"/out/tarvik_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: cpack made no tarvik_*.deb"; exit 1; }
else
  deb=$what
fi
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "tarvik_${version}_${arch}.deb" ] && ok "file name $(basename "$deb")" \
  || fail "file name $(basename "$deb"), expected tarvik_${version}_${arch}.deb"

# --- control fields ---
echo "== dpkg-deb -I"
dpkg-deb -I "$deb" | sed 's/^/  /'
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarvik ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# The libraries only dpkg-shlibdeps finds, and the platform plugins named by hand.
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for dep in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6network6 libcurl4 qt6-qpa-plugins; do
  grep -Fxq "$dep" <<<"$names" || fail "Depends lacks $dep: $depends"
done
ok "control fields checked"

# --- contents ---
echo "== dpkg-deb -c"
dpkg-deb -c "$deb" > "$work/list"
sed 's/^/  /' "$work/list"
awk '{ print $6 }' "$work/list" | sed 's|/$||' > "$work/paths"
for path in \
    ./usr/bin/tarvik ./usr/bin/tarvik-cli ./usr/bin/tarvik-sim \
    ./usr/share/applications/tarvik.desktop \
    ./usr/share/mime/packages/tarvik.xml \
    ./usr/share/icons/hicolor/scalable/apps/tarvik.svg \
    ./usr/share/icons/hicolor/scalable/mimetypes/application-x-tarvik-clan.svg \
    ./usr/share/metainfo/io.github.tarvik.Tarvik.metainfo.xml \
    ./usr/share/man/man6/tarvik.6.gz ./usr/share/man/man6/tarvik-cli.6.gz ./usr/share/man/man6/tarvik-sim.6.gz \
    ./usr/share/doc/tarvik/README.md ./usr/share/doc/tarvik/copyright ./usr/share/doc/tarvik/changelog.gz; do
  grep -Fxq "$path" "$work/paths" || fail "the package lacks $path"
done
outside=$(grep -v -e '^\./usr/' -e '^\./usr$' -e '^\.$' "$work/paths")
[ -z "$outside" ] || fail "files outside /usr: $outside"
notroot=$(awk '$2 != "root/root" { print $6 }' "$work/list")
[ -z "$notroot" ] || fail "not owned by root/root: $notroot"
for p in tarvik tarvik-cli tarvik-sim; do
  mode_=$(awk -v p="./usr/bin/$p" '$6 == p { print $1 }' "$work/list")
  [ "$mode_" = -rwxr-xr-x ] || fail "/usr/bin/$p has mode '$mode_'"
done
ok "contents checked"

# --- unpacked: the programs run from there and agree on the version ---
root=$work/root
dpkg-deb -x "$deb" "$root"
for p in tarvik tarvik-cli tarvik-sim; do
  missing=$(ldd "$root/usr/bin/$p" 2>&1 | grep 'not found')
  [ -z "$missing" ] || fail "$p misses libraries: $missing"
  got=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$p" --version 2>&1)
  [ "$got" = "$p $version" ] && ok "$p --version: $got" || fail "$p --version printed '$got', expected '$p $version'"
done
top_entry=$(gzip -dc "$root/usr/share/doc/tarvik/changelog.gz" | head -n 1)
[[ "$top_entry" == "tarvik ($version) "* ]] || fail "the changelog's newest entry is '$top_entry', not $version (add an entry to packaging/changelog)"
metainfo=$root/usr/share/metainfo/io.github.tarvik.Tarvik.metainfo.xml
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is '$newest', not $version (add one to packaging/)"
for page in tarvik tarvik-cli tarvik-sim; do
  gzip -dc "$root/usr/share/man/man6/$page.6.gz" > "$work/$page.6"
  grep -q '@[A-Z_]*@' "$work/$page.6" && fail "$page.6 has a placeholder left"
  grep -q "^\.TH .*\"Tarvik $version\"" "$work/$page.6" || fail "$page.6 does not name version $version"
done
ok "versions of the changelog, metainfo and manual pages checked"

# --- the checkers, when installed ---
if command -v groff >/dev/null; then
  for page in tarvik tarvik-cli tarvik-sim; do
    warnings=$(groff -ww -man -z "$work/$page.6" 2>&1)
    [ -z "$warnings" ] && ok "groff: $page.6 clean" || fail "groff on $page.6: $warnings"
  done
else
  echo "skipped: groff is not installed (apt-get install groff-base)"
fi
if command -v appstreamcli >/dev/null; then
  echo "== appstreamcli validate --no-net"
  if appstreamcli validate --no-net "$metainfo"; then ok "appstreamcli"; else fail "appstreamcli validate"; fi
else
  echo "skipped: appstreamcli is not installed (apt-get install appstream)"
fi
if command -v desktop-file-validate >/dev/null; then
  if desktop-file-validate "$root/usr/share/applications/tarvik.desktop"; then ok "desktop-file-validate"; else fail "desktop-file-validate"; fi
fi
if command -v lintian >/dev/null; then
  echo "== lintian"
  # As root lintian only warns that it should not run as root.
  if lintian --fail-on error --allow-root "$deb"; then ok "lintian: no error"; else fail "lintian found errors"; fi
else
  echo "skipped: lintian is not installed (apt-get install lintian)"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package $(basename "$deb") passed"
