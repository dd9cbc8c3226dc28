#!/usr/bin/env python3
"""Writes seed inputs for the query fuzz targets from real servers on 127.0.0.1.

    capture_peers.py QW_PORT NQ_PORT DP_PORT OUT_DIR

Asks mvdsv (QuakeWorld status), quakespasm and darkplaces (NetQuake control:
server info, every rule, players 0-1) and stores each raw reply as one file:
OUT_DIR/quakeworld_status/PEER-status.bin, OUT_DIR/quake_reply/PEER-*.bin.
Loopback only, every wait bounded. The servers come from tests/peers/start.sh;
fuzz/tools/capture_peers.sh runs the whole capture."""
import os, socket, struct, sys

qw_port, nq_port, dp_port = (int(a) for a in sys.argv[1:4])
out = sys.argv[4]

def ask(port, packet):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(1.0)
    try:
        for _ in range(3):
            s.sendto(packet, ("127.0.0.1", port))
            try:
                return s.recvfrom(2048)[0]
            except socket.timeout:
                pass
    finally:
        s.close()
    return None

def save(folder, name, data):
    if data is None:
        print(f"{folder}/{name}: no reply")
        return
    os.makedirs(os.path.join(out, folder), exist_ok=True)
    with open(os.path.join(out, folder, name), "wb") as f:
        f.write(data)
    print(f"{folder}/{name}: {len(data)} bytes")

def ctl(payload):
    return struct.pack(">I", 0x80000000 | (len(payload) + 4)) + payload

save("quakeworld_status", "mvdsv-status.bin", ask(qw_port, b"\xff\xff\xff\xffstatus\n" + b"\0" * 9))
for peer, port in (("quakespasm", nq_port), ("darkplaces", dp_port)):
    save("quake_reply", f"{peer}-server-info.bin", ask(port, ctl(b"\x02QUAKE\x00\x03")))
    rule = b""
    for i in range(64):
        r = ask(port, ctl(b"\x04" + rule + b"\x00"))
        save("quake_reply", f"{peer}-rule-{i:02d}.bin", r)
        if not r or len(r) <= 5 or r[4] != 0x85:
            break
        rule = r[5:].split(b"\x00")[0]
    for p in range(2):
        save("quake_reply", f"{peer}-player-{p}.bin", ask(port, ctl(b"\x03" + bytes([p]))))
