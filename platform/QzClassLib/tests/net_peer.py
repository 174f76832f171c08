#!/usr/bin/env python3
"""An independent peer for the compression and socket tests.

usage: net_peer.py WINE_RUN TEST_PROGRAM WORK_FOLDER

Writes zlib containers of its own into net_peer beside TEST_PROGRAM, serves a
loopback TCP peer on 127.0.0.1, runs the NetPeer tests of TEST_PROGRAM
under Wine (working folder WORK_FOLDER) and then checks the containers
those tests wrote with Python's zlib.
"""
import os
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib
from pathlib import Path

HEADER = 16


def pattern(start, n):
    return bytes(((i * 31 + i // 256) & 0xFF) for i in range(start, start + n))


def container(data, method, level):
    head = b"QzCZ" + bytes([method, 1, 0, 0]) + struct.pack("<II", len(data), zlib.crc32(data))
    return head + zlib.compress(data, level)


def write_own(folder):
    samples = [b"", b"x", os.urandom(50_000) + b"<a>text</a>" * 5000, pattern(0, 5 * 1024 * 1024)]
    for i, data in enumerate(samples):
        (folder / ("py%d.raw" % i)).write_bytes(data)
        (folder / ("py%d.qz" % i)).write_bytes(container(data, 1 + i % 2, (-1, 9, 1, 6)[i]))


def check_theirs(folder):
    faults = []
    count = 0
    for packed_path in sorted(folder.glob("qz*.qz")):
        raw = packed_path.with_suffix(".raw").read_bytes()
        data = packed_path.read_bytes()
        count += 1
        magic, method, fmt, zero, length, crc = struct.unpack("<4sBBHII", data[:HEADER])
        if magic != b"QzCZ" or method not in (1, 2) or fmt != 1 or zero != 0:
            faults.append("%s: header %r" % (packed_path.name, data[:HEADER]))
            continue
        plain = zlib.decompress(data[HEADER:])
        if plain != raw or length != len(raw) or crc != zlib.crc32(plain):
            faults.append("%s: content, length or crc differs" % packed_path.name)
    if count < 6:
        faults.append("only %d containers written" % count)
    return faults


def serve_one(conn):
    with conn:
        scene = conn.recv(1)
        if scene == b"P":
            data = pattern(0, 20000)
            at, step, a, b = 0, 0, 1, 2
            while at < len(data):
                conn.sendall(data[at:at + a])
                at += a
                a, b = b, a + b if a + b < 4000 else 1
                step += 1
                if step % 3 == 0:
                    time.sleep(0.02)
            conn.sendall(pattern(20000, 37))
        elif scene == b"Q":
            conn.sendall(b"abc")
            time.sleep(4)
        elif scene == b"E":
            def exact(n):
                got = b""
                while len(got) < n:
                    part = conn.recv(n - len(got))
                    if not part:
                        raise ConnectionError("closed")
                    got += part
                return got
            n = struct.unpack("<I", exact(4))[0]
            data = exact(n)
            at, size = 0, 1
            while at < n:
                conn.sendall(data[at:at + size])
                at += size
                size = size * 3 + 1 if size < 20000 else 7


def serve(listener):
    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve_one, args=(conn,), daemon=True).start()


def main():
    wine_run, program, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    folder = Path(program).parent / "net_peer"  # beside the test program
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    write_own(folder)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    threading.Thread(target=serve, args=(listener,), daemon=True).start()

    env = dict(os.environ, QZNET_PEER_PORT=str(listener.getsockname()[1]), QZNET_PEER_DIR="Z:" + str(folder).replace("/", "\\"))
    run = subprocess.run([wine_run, program, "--gtest_filter=NetPeer.*"], cwd=work, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    listener.close()
    print(run.stdout)
    if run.returncode != 0 or "[  SKIPPED ]" in run.stdout:
        print("the test program failed or skipped: %d" % run.returncode)
        return 1
    faults = check_theirs(folder)
    for fault in faults:
        print(fault)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
