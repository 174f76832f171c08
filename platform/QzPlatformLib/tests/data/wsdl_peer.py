#!/usr/bin/env python3
"""A loopback HTTP server for the WSDL client's tests.

usage: wsdl_peer.py WINE_RUN TEST_PROGRAM WORK_FOLDER SERVED_FOLDER [TEST ARGS...]

Serves SERVED_FOLDER on 127.0.0.1 (a free port; the query of a request is
ignored, so "shop.wsdl?WSDL" answers shop.wsdl), runs TEST_PROGRAM under
Wine with the server's URL in VQ_WSDL_URL and the file the server logs every
requested path to (as a Wine path) in VQ_WSDL_LOG, stops the server and
passes on the program's exit code (a failure too when the program asked the
server for nothing). Every wait has a time-out.
"""
import functools
import http.server
import os
import signal
import subprocess
import sys
import threading
from pathlib import Path

RUN_TIMEOUT = 120  # seconds for the whole test program


class LoggingHandler(http.server.SimpleHTTPRequestHandler):
    log_path = None
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def do_GET(self):
        with self.lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        super().do_GET()


def main():
    wine_run, program, work, served = sys.argv[1], sys.argv[2], Path(sys.argv[3]), sys.argv[4]
    extra = sys.argv[5:]
    log = work / "wsdl_peer_requests.txt"
    log.write_text("", encoding="utf-8")
    LoggingHandler.log_path = str(log)
    handler = functools.partial(LoggingHandler, directory=served)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
    thread.start()
    env = dict(os.environ,
               VQ_WSDL_URL="http://127.0.0.1:%d/" % server.server_address[1],
               VQ_WSDL_LOG="Z:" + str(log.resolve()).replace("/", "\\"))
    run = subprocess.Popen([wine_run, program] + extra, cwd=work, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
    try:
        output, _ = run.communicate(timeout=RUN_TIMEOUT)
        code = run.returncode
    except subprocess.TimeoutExpired:
        os.killpg(run.pid, signal.SIGKILL)
        output, _ = run.communicate()
        output += "\nwsdl_peer: the test program did not end in time\n"
        code = 1
    server.shutdown()
    thread.join(10)
    requests = log.read_text(encoding="utf-8").split()
    log.unlink(missing_ok=True)
    if code == 0 and not requests:
        output += "\nwsdl_peer: the test program asked the server for nothing\n"
        code = 1
    print(output)
    return code


if __name__ == "__main__":
    sys.exit(main())
