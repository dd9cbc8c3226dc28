#!/usr/bin/env bash
# Writes the clan-file and server-list-file seeds with the program itself
# (tarvik-cli clan from-json / servers from-json).
#   fuzz/tools/make_file_seeds.sh TARVIK_CLI [OUT_DIR]   (default fuzz/corpus)
set -euo pipefail
cli=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
out=${2:-$top/fuzz/corpus}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out/clan_file" "$out/server_list_file"
long=$(printf 'x%.0s' $(seq 300))
echo '{}' > "$tmp/empty.json"
cat > "$tmp/full.json" <<JSON
{"members": [{"name": "F\u00e9\u00ffd", "topColor": 4, "webUrl": "http://f/"}, {"name": "second", "email": "s@x"}],
 "wars": [{"enemy": "A", "homeFrags": 3, "enemyFrags": 1}, {"enemy": "B"}],
 "frequentServers": [{"name": "srv", "ip": "1.2.3.4", "port": "27500", "map": "dm4"}],
 "links": [{"name": "home", "url": "http://x/"}],
 "lastPath": "/saved/here.cla", "clanName": "Clan", "hexenDir": "/h2", "hexenCommand": "h2 -dedicated",
 "gameOption": {"rate": 9000, "password": "secret"}, "player": {"name": "me"}}
JSON
cat > "$tmp/long.json" <<JSON
{"clanName": "$long", "links": [{"name": "$long", "url": "http://x/$long"}]}
JSON
for j in empty full long; do
  "$cli" clan from-json "$tmp/$j.json" "$out/clan_file/$j.cla" >/dev/null
done
cat > "$tmp/lists.json" <<JSON
{"lists": [{"servers": [{"name": "h2", "ip": "10.0.0.1", "port": "26900"}]},
           {"servers": [{"name": "q", "ip": "10.0.0.2", "port": "26000", "players": "3/8"},
                        {"name": "qw", "ip": "10.0.0.3", "port": "27500", "map": "e1m1"}]}]}
JSON
echo '{"lists": []}' > "$tmp/nolists.json"
for j in lists nolists; do
  "$cli" servers from-json "$tmp/$j.json" "$out/server_list_file/$j.dat" >/dev/null
done
ls -l "$out/clan_file" "$out/server_list_file"
