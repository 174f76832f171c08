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
from pathlib import Path

RUN_TIMEOUT = 120  # seconds for the whole test program


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    wine_run, program, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    extra = sys.argv[4:]
    home = work / "update_peer_home"
    shutil.rmtree(home, ignore_errors=True)
    home.mkdir(parents=True)
    handler = functools.partial(QuietHandler, directory=str(home))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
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
