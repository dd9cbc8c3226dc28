#!/usr/bin/env bash
# run_peers.sh GROUP TEST_PROGRAM TARVIK_CLI RUN_DIR
# Starts the real peers of GROUP (http, smtp or finger) on 127.0.0.1, runs that
# group's checks and stops the peers again. A peer that does not come up makes
# the checks skip with the reason.
set -u
group=$1 program=$2 cli=$3 run=$4
here=$(cd "$(dirname "$0")" && pwd)
peers=$here/../peers
export HTTP_PORT=18000 NGINX_PORT=18080 SMTP_PORT=12525 FINGER_PORT=10079
case $group in
  http)   which="http nginx"; ports="$HTTP_PORT $NGINX_PORT"; filter='HttpPeer.*:NginxPeer.*' ;;
  smtp)   which="smtp";       ports="$SMTP_PORT";             filter='SmtpPeer.*' ;;
  finger) which="finger";     ports="$FINGER_PORT";           filter='FingerPeer.*' ;;
  *) echo "unknown peer group $group" >&2; exit 2 ;;
esac

"$peers/stop.sh" "$run" >/dev/null 2>&1
rm -rf "$run"
mkdir -p "$run"
trap '"$peers/stop.sh" "$run" >/dev/null 2>&1' EXIT

reason=""
for p in $ports; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
    reason="127.0.0.1:$p is already taken by another program"
  fi
done
if [ -z "$reason" ] && ! timeout 90 "$peers/start.sh" "$run" 240 $which > "$run/start.out" 2>&1; then
  reason="start.sh failed: $(tail -n 3 "$run/start.out" | tr '\n' ' ')"
fi
if [ -z "$reason" ]; then
  for p in $ports; do
    up=0
    for _ in $(seq 1 40); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then up=1; break; fi
      sleep 0.25
    done
    if [ $up = 0 ]; then
      reason="nothing listens on 127.0.0.1:$p: $(tail -q -n 2 "$run"/*.log 2>/dev/null | tr '\n' ' ')"
    fi
  done
fi

NET_PEERS_SKIP="$reason" NET_PEERS_RUN="$run" NET_PEERS_CLI="$cli" \
  timeout 240 "$program" --gtest_filter="$filter"
