#!/usr/bin/env bash
# Installs a Tarvik package on a fresh Debian 12 (a debootstrap minbase
# chroot) with apt, as a user would, and runs the programs from there:
# --version of all three, and tarvik-cli querying a server that tarvik-sim
# serves inside the chroot. Needs root, debootstrap and the Debian mirror;
# takes a few minutes, so it is run by hand, not by CTest.
#
#   tests/package/install_in_chroot.sh tarvik_0.2.0_amd64.deb [CHROOT_DIR]
#
# CHROOT_DIR (default a new temporary folder) is made once and reused.
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
deb=$(realpath "$1")
root=${2:-$(mktemp -d "${TMPDIR:-/tmp}/tarvik-chroot.XXXXXX")}
[ "$(id -u)" -eq 0 ] || { echo "install_in_chroot.sh: needs root (chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "install_in_chroot.sh: apt-get install debootstrap" >&2; exit 2; }
if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
chroot "$root" /bin/sh -ec "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends /tmp/$(basename "$deb")
  for p in tarvik tarvik-cli tarvik-sim; do \$p --version; done
  echo '{\"servers\": [{\"kind\": \"quakeworld\", \"name\": \"Chroot\"}]}' > /tmp/sim.json
  rm -f /tmp/ports.new
  tarvik-sim --seconds 20 /tmp/sim.json > /tmp/ports.new &
  sim=\$!
  for i in 1 2 3 4 5 6 7 8 9 10; do [ -s /tmp/ports.new ] && break; sleep 0.5; done
  tarvik-cli query --kind quakeworld 127.0.0.1:\$(cut -d' ' -f2 /tmp/ports.new) | tee /tmp/query
  kill \$sim 2>/dev/null || true
  grep -q '^Chroot ' /tmp/query
"
echo "installed and ran in $root"
