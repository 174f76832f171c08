#!/usr/bin/env python3
"""The local web server of the web-reference tests, on 127.0.0.1.

usage: localweb_server.py start STATE_FOLDER SERVED_FOLDER
       localweb_server.py stop STATE_FOLDER
       localweb_server.py serve STATE_FOLDER SERVED_FOLDER

Serves SERVED_FOLDER on a free port (written to STATE_FOLDER/http.port).
A request for "x.asmx?WSDL" answers the file "x.wsdl" beside x.asmx, any
other path the file itself. Every request line goes to
STATE_FOLDER/requests.txt. The server ends by itself after 300 seconds
without a request; "stop" ends exactly the process "start" recorded.
"""
import http.server
import os
import signal
import subprocess
import sys
import threading
import time
import urllib.parse
from pathlib import Path

IDLE_EXIT = 300


class Handler(http.server.BaseHTTPRequestHandler):
    served = None
    log_path = None
    last = [time.time()]
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.last[0] = time.time()
        with self.lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        parts = urllib.parse.urlsplit(self.path)
        relative = urllib.parse.unquote(parts.path).lstrip("/")
        target = (self.served / relative).resolve()
        if parts.query.upper() == "WSDL" and target.suffix.lower() == ".asmx":
            target = target.with_suffix(".wsdl")
        if self.served not in target.parents or not target.is_file():
            self.send_error(404)
            return
        body = target.read_bytes()
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(state, served):
    Handler.served = served.resolve()
    Handler.log_path = str(state / "requests.txt")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
    thread.start()
    (state / "http.port.tmp").write_text(str(server.server_address[1]), encoding="ascii")
    os.replace(state / "http.port.tmp", state / "http.port")
    while time.time() - Handler.last[0] < IDLE_EXIT:
        time.sleep(1)
    server.shutdown()


def start(state, served):
    stop(state)
    (state / "http.port").unlink(missing_ok=True)
    (state / "requests.txt").write_text("", encoding="utf-8")
    with open(state / "server.log", "w") as log:
        process = subprocess.Popen([sys.executable, __file__, "serve", str(state), str(served)], stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
    (state / "server.pid").write_text(str(process.pid), encoding="ascii")
    for _ in range(100):
        if (state / "http.port").exists():
            return 0
        time.sleep(0.1)
    print("localweb: the server did not start (see %s)" % (state / "server.log"), file=sys.stderr)
    return 1


def stop(state):
    pid_file = state / "server.pid"
    if pid_file.exists():
        try:
            os.kill(int(pid_file.read_text()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
        pid_file.unlink(missing_ok=True)
    return 0


def main():
    command, state = sys.argv[1], Path(sys.argv[2])
    state.mkdir(parents=True, exist_ok=True)
    if command == "start":
        return start(state, Path(sys.argv[3]))
    if command == "stop":
        return stop(state)
    if command == "serve":
        serve(state, Path(sys.argv[3]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
