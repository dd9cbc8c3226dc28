#!/usr/bin/env bash
# Refreshes the query seed corpora from real servers (tests/peers) on
# 127.0.0.1: starts mvdsv, quakespasm and darkplaces, puts a player on the
# QuakeWorld and the NetQuake server, captures every reply, stops them.
#   fuzz/tools/capture_peers.sh [OUT_DIR]     (default fuzz/corpus)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$top/fuzz/corpus}
run=$(mktemp -d)
trap '"$top/tests/peers/stop.sh" "$run" >/dev/null 2>&1 || true; rm -rf "$run"' EXIT
export QW_PORT=27831 NQ_PORT=26831 DP_PORT=26832
"$top/tests/peers/start.sh" "$run" 120 qw nq dp
sleep 3
python3 "$top/tests/peers/tools/qwconnect.py" "$QW_PORT" Fuzzer red 20 >/dev/null 2>&1 &
python3 "$top/tests/peers/tools/nqconnect.py" "$NQ_PORT" Fuzzer 20 >/dev/null 2>&1 &
sleep 4
python3 "$top/fuzz/tools/capture_peers.py" "$QW_PORT" "$NQ_PORT" "$DP_PORT" "$out"
wait
