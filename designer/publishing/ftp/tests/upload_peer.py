#!/usr/bin/env python3
"""Loopback FTP servers (Debian's pyftpdlib) for the upload tests.

usage: upload_peer.py WINE_RUN TEST_PROGRAM WORK_FOLDER [TEST ARGS...]

Starts on 127.0.0.1, each with a fresh home folder:
  - the first server: the user velquin (every right), the user reader (may
    only list and fetch), the user norename (may store and delete but
    not rename) and the user umlaut (may list; a password that is not
    ASCII), all on one home folder;
  - a second server with velquin on its own home folder;
  - a server that drops the connections in the middle of every upload;
  - a server whose users each meet one fault after the upload: nomove may
    not rename a ".gftp" file, grow finds a renamed ".gftp" file one byte
    longer, nolist gets no listing once a ".gftp" file was renamed; and
    hangup, whose connection the server closes at its next PWD once a file
    "hangup.now" lies in the home folder, and garble, whose listing of a
    folder named "garbled" is no listing at all and of one named "mixed"
    two readable lines of two layouts around one whose size does not read;
then runs TEST_PROGRAM under Wine with the ports, users and home folders in
its environment, stops the servers and passes on the program's exit code.
The home folders stand beside TEST_PROGRAM; WORK_FOLDER is its working
folder. Every wait has a time-out.
"""
import logging
import os
import shutil
import signal
import subprocess
import sys
import threading
from pathlib import Path

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

PASSWORD = "s3cret-Pw"
# The password of the user "umlaut" on the first server: not ASCII.
UMLAUT_PASSWORD = "P\u00e4sswort-\ud55c"
DROP_AFTER = 64 * 1024
RUN_TIMEOUT = 240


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


class QuirkyHandler(FTPHandler):
    """Faults of a server after the data went over, one per user."""

    def ftp_RNTO(self, path):
        src = self._rnfr or ""
        if self.username == "nomove" and src.endswith(".gftp"):
            self._rnfr = None
            self.respond("550 Renaming refused.")
            return None
        done = FTPHandler.ftp_RNTO(self, path)
        if done and src.endswith(".gftp"):
            self.moved = True
            if self.username == "grow":
                with open(path, "ab") as f:
                    f.write(b"+")
        return done

    def _unlisted(self, path):
        if self.username == "nolist" and getattr(self, "moved", False):
            self.respond("550 Listing refused.")
            return True
        return False

    def ftp_PWD(self, line):
        if self.username == "hangup" and os.path.exists(os.path.join(self.fs.root, "hangup.now")):
            self.close()
            return None
        return FTPHandler.ftp_PWD(self, line)

    def ftp_LIST(self, path):
        if self.username == "garble" and os.path.basename(path.rstrip("/")) == "garbled":
            self.push_dtp_data(b"this is no listing of a folder\r\n", cmd="LIST")
            return path
        if self.username == "garble" and os.path.basename(path.rstrip("/")) == "mixed":
            self.push_dtp_data(b"-rw-r--r--   1 garble   garble        12 Jan 05 10:23 readable.txt\r\n"
                               b"-rw-r--r--   1 garble   garble       1x2 Jan 05 10:23 unreadable.txt\r\n"
                               b"01-15-2020  03:04PM       <DIR>          dos folder\r\n", cmd="LIST")
            return path
        return None if self._unlisted(path) else FTPHandler.ftp_LIST(self, path)

    def ftp_NLST(self, path):
        return None if self._unlisted(path) else FTPHandler.ftp_NLST(self, path)

    def ftp_MLSD(self, path):
        return None if self._unlisted(path) else FTPHandler.ftp_MLSD(self, path)


def make_server(handler_class, home, users):
    authorizer = DummyAuthorizer()
    for name, perm in users:
        authorizer.add_user(name, UMLAUT_PASSWORD if name == "umlaut" else PASSWORD, str(home), perm=perm)
    handler = type("Handler", (handler_class,), {})
    handler.authorizer = authorizer
    handler.banner = "Velquin upload test server ready."
    handler.timeout = 60
    handler.auth_failed_timeout = 0.1
    return FTPServer(("127.0.0.1", 0), handler)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def main():
    logging.basicConfig(level=logging.WARNING)
    wine_run, program, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    # The servers' folders stand beside the test program, not among the programs.
    stem, tests = Path(program).stem, Path(program).parent
    homes = [tests / (stem + "_peer_1"), tests / (stem + "_peer_2"), tests / (stem + "_peer_drop"),
             tests / (stem + "_peer_quirk")]
    for folder in homes:
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    first = make_server(FTPHandler, homes[0],
                        [("velquin", "elradfmwMT"), ("reader", "elr"), ("norename", "elradmw"),
                         ("umlaut", "elr")])
    second = make_server(FTPHandler, homes[1], [("velquin", "elradfmwMT")])
    dropping = make_server(DroppingHandler, homes[2], [("velquin", "elradfmwMT")])
    quirky = make_server(QuirkyHandler, homes[3],
                         [(name, "elradfmwMT") for name in ("nomove", "grow", "nolist", "hangup", "garble")])
    stop = threading.Event()

    def serve():
        while not stop.is_set():
            first.serve_forever(timeout=0.1, blocking=False, handle_exit=False)
        for s in (first, second, dropping, quirky):
            s.close_all()

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    env = dict(os.environ,
               VQ_FTP_PORT=str(first.address[1]),
               VQ_FTP_PORT2=str(second.address[1]),
               VQ_FTP_DROP_PORT=str(dropping.address[1]),
               VQ_FTP_QUIRK_PORT=str(quirky.address[1]),
               VQ_FTP_PASSWORD=PASSWORD,
               VQ_FTP_HOME=windows_path(homes[0]),
               VQ_FTP_HOME2=windows_path(homes[1]),
               VQ_FTP_DROP_HOME=windows_path(homes[2]),
               VQ_FTP_QUIRK_HOME=windows_path(homes[3]))
    run = subprocess.Popen([wine_run, program] + sys.argv[4:], cwd=work, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
    try:
        output, _ = run.communicate(timeout=RUN_TIMEOUT)
        code = run.returncode
    except subprocess.TimeoutExpired:
        os.killpg(run.pid, signal.SIGKILL)
        output, _ = run.communicate()
        output += "\nupload_peer: the test program did not end in time\n"
        code = 1
    stop.set()
    thread.join(10)
    print(output)
    return code


if __name__ == "__main__":
    sys.exit(main())
