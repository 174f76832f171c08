#!/usr/bin/env python3
"""A cvs password server on 127.0.0.1: accepts connections and hands each one
to the host's "cvs pserver" as its standard input and output, as inetd would.
Only the given repository is served (--allow-root). Ends by itself after
--idle-exit seconds without a connection.
"""
import argparse
import os
import socket
import subprocess
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", default=os.devnull)
    parser.add_argument("--cvs", default="/usr/bin/cvs")
    parser.add_argument("--idle-exit", type=int, default=0)
    args = parser.parse_args()
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(16)
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.settimeout(1.0)
    log = open(args.log, "ab")
    last = time.monotonic()
    while True:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            if args.idle_exit and time.monotonic() - last > args.idle_exit:
                return 0
            continue
        last = time.monotonic()
        conn.settimeout(None)
        child = subprocess.Popen([args.cvs, "-f", "--allow-root=" + args.repo, "pserver"],
                                 stdin=conn.fileno(), stdout=conn.fileno(), stderr=log,
                                 cwd="/", start_new_session=True)
        conn.close()
        threading.Thread(target=child.wait, daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
