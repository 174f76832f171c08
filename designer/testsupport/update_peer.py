#!/usr/bin/env python3
"""A loopback HTTP server for the update-information download test.

usage: update_peer.py WINE_RUN TEST_PROGRAM WORK_FOLDER [TEST ARGS...]

Serves a fresh folder on 127.0.0.1 (a free port), runs TEST_PROGRAM under
Wine with the server's URL and the folder (as a Wine path) in its
environment, stops the server and passes on the program's exit code. Every
wait has a time-out.
"""
import functools
import http.server
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

RUN_TIMEOUT = 120  # seconds for the whole test program
STALL_SECONDS = 20  # how long "/stall" keeps its client waiting


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        # "/stall": the connection is taken and no answer comes for a while.
        if self.path.startswith("/stall"):
            time.sleep(STALL_SECONDS)
            return
        super().do_GET()


def main():
    wine_run, program, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    extra = sys.argv[4:]
    home = work / "update_peer_home"
    shutil.rmtree(home, ignore_errors=True)
    home.mkdir(parents=True)
    handler = functools.partial(QuietHandler, directory=str(home))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
    thread.start()
    env = dict(os.environ,
               VQ_UPDATE_URL="http://127.0.0.1:%d/" % server.server_address[1],
               VQ_UPDATE_HOME="Z:" + str(home).replace("/", "\\"))
    run = subprocess.Popen([wine_run, program] + extra, cwd=work, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
    try:
        output, _ = run.communicate(timeout=RUN_TIMEOUT)
        code = run.returncode
    except subprocess.TimeoutExpired:
        os.killpg(run.pid, signal.SIGKILL)
        output, _ = run.communicate()
        output += "\nupdate_peer: the test program did not end in time\n"
        code = 1
    server.shutdown()
    thread.join(10)
    shutil.rmtree(home, ignore_errors=True)
    print(output)
    return code


if __name__ == "__main__":
    sys.exit(main())
