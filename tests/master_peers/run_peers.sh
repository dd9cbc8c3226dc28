#!/usr/bin/env bash
# Real game servers announce themselves to tarvik-sim's masters on 127.0.0.1:
# mvdsv+ktx (QuakeWorld, "setmaster") and darkplaces ("sv_public 1" and its
# master cvars, all pointed at loopback so no heartbeat leaves this host).
#   run_peers.sh TEST_PROGRAM SOURCE_DIR TARVIK_SIM [gtest arguments...]
# Exit 77 (skipped) when a peer cannot start here, after running the checks
# of the peers that did.
set -u
prog=$1; src=$2; simexe=$3; shift 3
peers=$src/tests/peers
export QW_PORT=${QW_PORT:-27621} DP_PORT=${DP_PORT:-26621}
QWM_PORT=${QWM_PORT:-27631}; DPM_PORT=${DPM_PORT:-27961}
RUN=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-master-peers.XXXXXX")
simpid=
cleanup() {
  [ -n "$simpid" ] && kill "$simpid" 2>/dev/null
  "$peers/stop.sh" "$RUN" >/dev/null 2>&1
  rm -rf "$RUN"
}
trap cleanup EXIT

for tool in python3 fteqcc; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tests/peers/install.sh)"; exit 77; }
done

# The masters first: mvdsv sends its first heartbeat as soon as it starts.
printf '{"servers": [{"kind": "qwmaster", "port": %d, "listOwn": false},\n {"kind": "dpmaster", "port": %d, "listOwn": false}]}\n' \
  "$QWM_PORT" "$DPM_PORT" > "$RUN/masters.json"
timeout 250 "$simexe" "$RUN/masters.json" > "$RUN/sim.out" 2> "$RUN/sim.err" & simpid=$!
for _ in $(seq 1 50); do [ "$(wc -l < "$RUN/sim.out")" -ge 2 ] && break; sleep 0.1; done
if [ "$(wc -l < "$RUN/sim.out")" -lt 2 ]; then
  echo "SKIP: tarvik-sim could not serve the master ports $QWM_PORT/$DPM_PORT: $(cat "$RUN/sim.err")"; exit 77
fi

# probe KIND PORT: 0 when a server of that kind answers within 1 s.
probe() {
  python3 - "$1" "$2" <<'PY'
import socket, sys
kind, port = sys.argv[1], int(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(1.0)
s.connect(("127.0.0.1", port))
s.send(b"\xff\xff\xff\xffstatus\n" if kind == "qw" else bytes.fromhex("8000000C025155414B450003"))
try: s.recv(4096)
except OSError: sys.exit(1)
PY
}

declare -A port=([qw]=$QW_PORT [dp]=$DP_PORT)
declare -A exe=([qw]=/usr/games/mvdsv [dp]=/usr/games/darkplaces-server)
declare -A why=()
wanted=()
for k in qw dp; do
  if [ ! -x "${exe[$k]}" ]; then why[$k]="${exe[$k]} is not installed (tests/peers/install.sh)"
  elif [ $k = qw ] && [ ! -e /usr/lib/quakeworld/ktx/qwprogs.so ]; then why[$k]="ktx is not installed (tests/peers/install.sh)"
  elif probe "$k" "${port[$k]}"; then why[$k]="port ${port[$k]} is already taken by another server"
  else wanted+=("$k"); fi
done

dpm=127.0.0.1:$DPM_PORT
export QW_ARGS="+setmaster 127.0.0.1:$QWM_PORT"
export DP_ARGS="+set sv_public 1 +set sv_master1 $dpm +set sv_master2 $dpm +set sv_master3 $dpm +set sv_master4 $dpm +set sv_masterextra1 $dpm +set sv_masterextra2 $dpm +set sv_masterextra3 $dpm"
up=()
if [ ${#wanted[@]} -gt 0 ]; then
  timeout 120 "$peers/start.sh" "$RUN" 200 ${wanted[*]} > "$RUN/start.out" 2>&1 || true
  for k in ${wanted[*]}; do
    ok=
    for _ in $(seq 1 10); do probe "$k" "${port[$k]}" && { ok=1; break; }; done   # at most ~10 s
    if [ -n "$ok" ]; then up+=("$k")
    else why[$k]="${exe[$k]} did not answer on port ${port[$k]}: $(tail -c 300 "$RUN"/*"${k}"*.log 2>/dev/null | tr '\n' ' ')"; fi
  done
fi

export TARVIK_PEERS_UP="${up[*]}" TARVIK_PEER_QW_PORT=$QW_PORT TARVIK_PEER_DP_PORT=$DP_PORT
export TARVIK_QW_MASTER=127.0.0.1:$QWM_PORT TARVIK_DP_MASTER=127.0.0.1:$DPM_PORT
for k in qw dp; do
  [ -n "${why[$k]:-}" ] && export "TARVIK_PEER_WHY_${k^^}=${why[$k]}"
done
timeout 150 "$prog" "$@"; rc=$?
if [ $rc -ne 0 ]; then
  echo "--- tarvik-sim: $(cat "$RUN/sim.err")"; tail -n 20 "$RUN"/mvdsv.log "$RUN"/darkplaces.log 2>/dev/null
  exit $rc
fi
if [ ${#why[@]} -gt 0 ]; then
  for k in "${!why[@]}"; do echo "SKIP: $k peer: ${why[$k]}"; done
  exit 77
fi
exit 0
