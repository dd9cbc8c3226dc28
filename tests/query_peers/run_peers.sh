#!/usr/bin/env bash
# Runs the query engine against real game servers on 127.0.0.1: mvdsv+ktx
# (QuakeWorld), quakespasm and darkplaces (NetQuake), with real player slots
# held by the connector tools, then stops everything it started.
#   run_peers.sh TEST_PROGRAM SOURCE_DIR [gtest arguments...]
# Exit 77 (skipped) when a peer cannot start here, after running the checks
# of the peers that did; never a pass without every peer.
set -u
prog=$1; src=$2; shift 2
peers=$src/tests/peers
export QW_PORT=${QW_PORT:-27611} NQ_PORT=${NQ_PORT:-26611} DP_PORT=${DP_PORT:-26612}
BUSY_QW_PORT=${BUSY_QW_PORT:-27613}   # a second mvdsv with 32 slots, all taken
DPMANY_PORT=${DPMANY_PORT:-26614}     # a second darkplaces for the several-players check alone
RUN=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-query-peers.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  "$peers/stop.sh" "$RUN" >/dev/null 2>&1
  [ -d "$RUN/busy" ] && "$peers/stop.sh" "$RUN/busy" >/dev/null 2>&1
  [ -d "$RUN/dpmany" ] && "$peers/stop.sh" "$RUN/dpmany" >/dev/null 2>&1
  rm -rf "$RUN"
}
trap cleanup EXIT

# probe KIND PORT: 0 when a server of that kind answers within 1 s.
probe() {
  python3 - "$1" "$2" <<'EOF'
import socket, sys
kind, port = sys.argv[1], int(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(1.0)
s.connect(("127.0.0.1", port))
s.send(b"\xff\xff\xff\xffstatus\n" if kind == "qw" else bytes.fromhex("8000000C025155414B450003"))
try: s.recv(4096)
except OSError: sys.exit(1)
EOF
}

declare -A port=([qw]=$QW_PORT [nq]=$NQ_PORT [dp]=$DP_PORT)
declare -A exe=([qw]=/usr/games/mvdsv [nq]=/usr/games/quakespasm [dp]=/usr/games/darkplaces-server)
declare -A why=()
wanted=()
for k in qw nq dp; do
  if [ ! -x "${exe[$k]}" ]; then why[$k]="${exe[$k]} is not installed (tests/peers/install.sh)"
  elif [ $k = qw ] && [ ! -e /usr/lib/quakeworld/ktx/qwprogs.so ]; then why[$k]="ktx is not installed (tests/peers/install.sh)"
  elif probe "$k" "${port[$k]}"; then why[$k]="port ${port[$k]} is already taken by another server"
  else wanted+=("$k"); fi
done
for tool in python3 fteqcc; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tests/peers/install.sh)"; exit 77; }
done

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

# Real players: a QuakeWorld client with colours 4/12, a NetQuake client with
# colours 4/11 (what the connector tools send). darkplaces drops a silent
# client after about ten seconds, so its checks take their own slots.
hold() { timeout 150 python3 "$@" > "$RUN/hold-$$-${#pids[@]}.log" 2>&1 & pids+=($!); }
for k in ${up[*]}; do
  case $k in
    qw) hold "$peers/tools/qwconnect.py" "$QW_PORT" Tester red 120 ;;
    nq) hold "$peers/tools/nqconnect.py" "$NQ_PORT" NqGuy 120 ;;
  esac
done
# A busy QuakeWorld server: 32 slots, 32 players with long names, so its
# status answer comes in more than one datagram.
busy=
if [[ " ${up[*]} " == *" qw "* ]] && ! probe qw "$BUSY_QW_PORT"; then
  mkdir -p "$RUN/busy"
  QW_PORT=$BUSY_QW_PORT QW_ARGS="+set maxclients 32 +map start" timeout 120 "$peers/start.sh" "$RUN/busy" 200 qw \
    > "$RUN/busy/start.out" 2>&1 || true
  for _ in $(seq 1 10); do probe qw "$BUSY_QW_PORT" && { busy=1; break; }; done
  if [ -n "$busy" ]; then
    for i in $(seq 0 31); do
      hold "$peers/tools/qwconnect.py" "$BUSY_QW_PORT" "$(printf 'a rather long player name %02d' "$i")" red 120
      sleep 0.1
    done
  fi
fi
# A darkplaces of its own for the several-players check: a slot of a killed
# connector stays taken a while, so no other check may have used it first.
dpmany=
if [[ " ${up[*]} " == *" dp "* ]] && ! probe dp "$DPMANY_PORT"; then
  mkdir -p "$RUN/dpmany"
  DP_PORT=$DPMANY_PORT timeout 120 "$peers/start.sh" "$RUN/dpmany" 200 dp > "$RUN/dpmany/start.out" 2>&1 || true
  for _ in $(seq 1 10); do probe dp "$DPMANY_PORT" && { dpmany=1; break; }; done
fi
sleep 3   # the connectors' handshakes take a few packets

export TARVIK_PEERS_UP="${up[*]}${busy:+ qwbusy}${dpmany:+ dpmany}" TARVIK_PEER_QW_PORT=$QW_PORT TARVIK_PEER_NQ_PORT=$NQ_PORT TARVIK_PEER_DP_PORT=$DP_PORT
export TARVIK_PEER_QWBUSY_PORT=$BUSY_QW_PORT TARVIK_PEER_DPMANY_PORT=$DPMANY_PORT
for k in qw nq dp; do
  [ -n "${why[$k]:-}" ] && export "TARVIK_PEER_WHY_${k^^}=${why[$k]}"
done
timeout 180 "$prog" "$@"; rc=$?
[ $rc -eq 0 ] || exit $rc
if [ ${#why[@]} -gt 0 ]; then
  for k in "${!why[@]}"; do echo "SKIP: $k peer: ${why[$k]}"; done
  exit 77
fi
exit 0
