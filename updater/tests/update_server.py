#!/usr/bin/env python3
"""The update tests' HTTP server: serves the files of one folder on 127.0.0.1.

usage: update_server.py start STATE_FOLDER   serves STATE_FOLDER/www in the background,
                                             writes STATE_FOLDER/http.port and server.pid
       update_server.py stop STATE_FOLDER
       update_server.py serve STATE_FOLDER   (what start runs)

Answers GET requests for the files under www (404 for anything else,
folders included) and appends every request to STATE_FOLDER/requests.log as
"GET /path status".
"""
import http.server
import os
import signal
import subprocess
import sys
import time
from pathlib import Path


def serve(state):
    root = state / "www"
    log = state / "requests.log"

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=str(root), **kwargs)

        def list_directory(self, path):
            self.send_error(404)
            return None

        def log_request(self, code="-", size="-"):
            with open(log, "a", encoding="utf-8") as f:
                f.write("%s %s %s\n" % (self.command, self.path, code))

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    tmp = state / "http.port.tmp"
    tmp.write_text(str(server.server_address[1]))
    os.replace(tmp, state / "http.port")
    server.serve_forever()


def started_here(pid, state):
    """Whether the process is still this folder's server: the pid of a run
    long gone may belong to another program by now."""
    try:
        args = Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")
    except OSError:
        return False
    return any(a.endswith(b"update_server.py") for a in args) and b"serve" in args and os.fsencode(str(state)) in args


def stop(state):
    pid_file = state / "server.pid"
    if pid_file.exists():
        try:
            pid = int(pid_file.read_text())
            if started_here(pid, state):
                os.kill(pid, signal.SIGTERM)
        except (ProcessLookupError, ValueError):
            pass
        pid_file.unlink()


def start(state):
    stop(state)
    for name in ("http.port", "requests.log"):
        (state / name).unlink(missing_ok=True)
    with open(state / "server.log", "w") as out:
        child = subprocess.Popen([sys.executable, __file__, "serve", str(state)], stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=out, start_new_session=True)
    (state / "server.pid").write_text(str(child.pid))
    for _ in range(100):
        if (state / "http.port").exists():
            return 0
        if child.poll() is not None:
            break
        time.sleep(0.1)
    print("update server: it did not start (see %s)" % (state / "server.log"), file=sys.stderr)
    return 1


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        print(__doc__, file=sys.stderr)
        return 2
    state = Path(sys.argv[2]).resolve()
    (state / "www").mkdir(parents=True, exist_ok=True)
    if sys.argv[1] == "serve":
        serve(state)
    elif sys.argv[1] == "stop":
        stop(state)
    else:
        return start(state)
    return 0


if __name__ == "__main__":
    sys.exit(main())
