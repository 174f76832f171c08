#!/usr/bin/env python3
"""Loopback FTP servers (Debian's pyftpdlib) for the internet-class tests.

usage: ftp_peer.py WINE_RUN TEST_PROGRAM WORK_FOLDER [TEST ARGS...]

Starts on 127.0.0.1:
  - a server with one user and password, a fresh home folder, active and
    passive transfers;
  - a server that drops the control and data connections in the middle of
    every upload;
and finds a port where nothing listens. Runs TEST_PROGRAM under Wine with
the ports, the login and the home folder in its environment, stops the
servers and passes on the program's exit code. The home folders stand
beside TEST_PROGRAM; WORK_FOLDER is its working folder. Every wait has a
time-out.
"""
import logging
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
from pathlib import Path

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

USER = "velquin"
PASSWORD = "s3cret-Pw"
DROP_AFTER = 64 * 1024  # bytes of an upload before the dropping server hangs up
RUN_TIMEOUT = 240       # seconds for the whole test program


class DroppingDTPHandler(DTPHandler):
    """Receives part of an upload, then closes both connections."""

    def handle_read(self):
        DTPHandler.handle_read(self)
        if self.tot_bytes_received >= DROP_AFTER:
            cmd = self.cmd_channel
            self.close()
            cmd.close()

    handle_read_event = handle_read


class DroppingHandler(FTPHandler):
    dtp_handler = DroppingDTPHandler


def make_server(handler_class, home):
    authorizer = DummyAuthorizer()
    authorizer.add_user(USER, PASSWORD, str(home), perm="elradfmwMT")
    handler = type("Handler", (handler_class,), {})
    handler.authorizer = authorizer
    handler.banner = "Velquin test server ready."
    handler.timeout = 60
    handler.auth_failed_timeout = 0.1  # answer a refused login at once
    server = FTPServer(("127.0.0.1", 0), handler)
    return server


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def main():
    logging.basicConfig(level=logging.WARNING)  # the servers' own log only for problems
    wine_run, program, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    extra = sys.argv[4:]
    # The servers' folders stand beside the test program, not among the
    # programs, one pair a test program (two of them run beside each other).
    stem, tests = Path(program).stem, Path(program).parent
    home = tests / (stem + "_ftp_home")
    drop_home = tests / (stem + "_ftp_drop")
    for folder in (home, drop_home):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)

    server = make_server(FTPHandler, home)
    dropping = make_server(DroppingHandler, drop_home)
    stop = threading.Event()

    def serve():
        # Both servers share pyftpdlib's default loop; one turn at a time so
        # that the loop notices the stop request.
        while not stop.is_set():
            server.serve_forever(timeout=0.1, blocking=False, handle_exit=False)
        server.close_all()
        dropping.close_all()

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()

    env = dict(os.environ,
               VQ_FTP_PORT=str(server.address[1]),
               VQ_FTP_DROP_PORT=str(dropping.address[1]),
               VQ_FTP_CLOSED_PORT=str(free_port()),
               VQ_FTP_USER=USER,
               VQ_FTP_PASSWORD=PASSWORD,
               VQ_FTP_HOME=windows_path(home))
    run = subprocess.Popen([wine_run, program] + extra, cwd=work, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
    try:
        output, _ = run.communicate(timeout=RUN_TIMEOUT)
        code = run.returncode
    except subprocess.TimeoutExpired:
        os.killpg(run.pid, signal.SIGKILL)
        output, _ = run.communicate()
        output += "\nftp_peer: the test program did not end in time\n"
        code = 1
    stop.set()
    thread.join(10)
    print(output)
    return code


if __name__ == "__main__":
    sys.exit(main())
