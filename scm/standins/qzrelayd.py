#!/usr/bin/env python3
"""The host side of the relay (QzRelay.exe): runs the host's command-line tools
for Windows programs under Wine, which cannot read a host program's pipes or
exit code themselves.

One request per connection (see QzRelay.cpp for the framing): the daemon runs
the tool named in it with standard error joined to standard output in one
pipe, puts the Windows text of each converted path back into the output, and
answers the bytes and the exit code. Only the tools given with --tool are run,
never through a shell. It listens on 127.0.0.1 only and ends by itself after
--idle-exit seconds without a request.

cvs: the Windows client's syntax is made the host's (relative paths with
backslashes, "ls" is the host's "rls"), and the optional phrase map
(--phrases: lines of "regular expression<TAB>replacement") rewrites the host's
wording into the one that the adaptor reads.

svn answers as the Windows client of a Korean system does: its messages in
Korean (LANG and LC_MESSAGES ko_KR.UTF-8, or the request's "lc_messages"),
its output with CR LF line ends in code page 949, the paths below a converted
path with backslashes; its input and the message files it reads (-F) are
taken as code page 949 too, unless the request names their encoding
(--encoding), which svn is then left to apply; the paths on the command line
are always the host's (UTF-8).
"""
import argparse
import json
import os
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

# cvs options that take a value, globally and after the command.
CVS_GLOBAL_VALUE = set("desTz")
CVS_COMMAND_VALUE = set("mFrDkjIWbt")
CVS_COMMAND_VALUE_BY_COMMAND = {"checkout": set("d"), "co": set("d"), "export": set("d")}
SECRET_IN_ROOT = re.compile(r"(:[^:@/]*:)[^@]*@")
SECRET_IN_URL = re.compile(r"(://[^:@/\s]*:)[^@/\s]*@")
# A cvs root's password in a tool's words (cvs shows a root it cannot read).
SECRET_IN_TEXT = re.compile(r"(:[A-Za-z]+:[^:@/\s`']*:)[^@\s`']*@")
# How much of a failed run's answer the log keeps.
LOGGED_ANSWER = 400
CHILD_TIMEOUT = 20 * 60
# The Windows side's ANSI code page and the language of svn's messages there.
SVN_CODE_PAGE = "cp949"
SVN_LOCALE = "ko_KR.UTF-8"


class Relay:
    def __init__(self, args):
        self.tools = {}
        for entry in args.tool:
            name, _, program = entry.partition("=")
            self.tools[name.lower()] = program
        self.phrases = load_phrases(args.phrases) if args.phrases else []
        self.home = os.path.abspath(args.home)
        os.makedirs(os.path.join(self.home, "home"), exist_ok=True)
        self.log_path = os.path.join(self.home, "relay.log")
        self.log_lock = threading.Lock()
        self.last_activity = time.monotonic()
        self.busy = 0
        self.busy_lock = threading.Lock()

    def log(self, text):
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(text + "\n")

    def environment(self, tool, messages=""):
        env = dict(os.environ)
        env["HOME"] = os.path.join(self.home, "home")
        env["CVS_PASSFILE"] = os.path.join(self.home, "cvspass")
        env["LC_ALL"] = "C.UTF-8"
        env.pop("CVSROOT", None)
        env.pop("CVS_RSH", None)
        if tool == "svn":
            for name in ("LC_ALL", "LANGUAGE", "LC_CTYPE"):
                env.pop(name, None)
            env["LANG"] = SVN_LOCALE
            env["LC_MESSAGES"] = messages or SVN_LOCALE
        return env

    def serve(self, conn):
        with self.busy_lock:
            self.busy += 1
        try:
            request = read_request(conn)
            if request is None:
                self.log("a connection without a request")
                return
            header, data = request
            tool = str(header.get("tool", "")).lower()
            argv = [str(a) for a in header.get("argv", [])]
            cwd = str(header.get("cwd", "")) or "/"
            paths = [(str(u), str(w)) for u, w in header.get("paths", [])]
            program = self.tools.get(tool)
            if not program:
                answer(conn, b"qzrelayd: the tool '%s' is not served\n" % tool.encode(), 127)
                self.log("refused %s" % tool)
                return
            messages = str(header.get("lc_messages", ""))
            converted = []
            if tool == "cvs":
                argv = cvs_host_syntax(argv)
            elif tool == "svn":
                argv, converted = svn_host_syntax(argv, self.home)
                data = data.decode(SVN_CODE_PAGE, "replace").encode("utf-8")
            try:
                code, output = self.run(conn, [program] + argv, cwd, data, self.environment(tool, messages))
            finally:
                for name in converted:
                    os.unlink(name)
            if tool == "svn":
                output = svn_windows_output(output, paths, cwd)
            else:
                output = restore_paths(output, paths)
            if tool == "cvs":
                output = apply_phrases(output, self.phrases)
            line = "%s %s (in %s) -> %d, %d bytes" % (tool, " ".join(mask(a) for a in argv), cwd, code, len(output))
            if code != 0 or (tool == "svn" and "diff" in argv and output):
                # What a failed run or a difference answered, for a test that did not expect it.
                text = output.decode(SVN_CODE_PAGE if tool == "svn" else "utf-8", "replace")
                line += ": %r" % without_secrets(text, data)[:LOGGED_ANSWER]
            # Logged before the answer: a test that reads the log once the
            # answer came finds the run there.
            self.log(line)
            answer(conn, output, code)
        except Exception as error:  # a broken request must not end the daemon
            self.log("error: %r" % (error,))
        finally:
            try:
                conn.close()
            except OSError:
                pass
            with self.busy_lock:
                self.busy -= 1
                self.last_activity = time.monotonic()

    def run(self, conn, argv, cwd, data, env):
        if not os.path.isdir(cwd):
            return 1, b"qzrelayd: the folder %s does not exist\n" % cwd.encode()
        try:
            child = subprocess.Popen(
                argv, cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT, start_new_session=True)
        except OSError as error:
            return 127, b"qzrelayd: %s\n" % str(error).encode()
        # The input is small (a password); the child reads it when it likes.
        try:
            child.stdin.write(data)
            child.stdin.close()
        except OSError:
            pass
        chunks = []
        deadline = time.monotonic() + CHILD_TIMEOUT
        fd = child.stdout.fileno()
        while True:
            ready, _, _ = select.select([fd, conn], [], [], 1.0)
            if fd in ready:
                piece = os.read(fd, 65536)
                if not piece:
                    break
                chunks.append(piece)
            if conn in ready and not conn.recv(1, socket.MSG_PEEK):
                # The Windows side went away (stopped or cancelled): stop the tool too.
                kill(child)
                break
            if time.monotonic() > deadline:
                kill(child)
                chunks.append(b"\nqzrelayd: the tool did not end within %d seconds\n" % CHILD_TIMEOUT)
                break
        code = child.wait()
        return (code if code >= 0 else 128 - code), b"".join(chunks)


def kill(child):
    try:
        os.killpg(child.pid, signal.SIGKILL)
    except OSError:
        pass


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        piece = conn.recv(n - len(data))
        if not piece:
            return None
        data += piece
    return data


def read_request(conn):
    """The request's header and input; None when the connection ends before
    them or does not start with the magic."""
    conn.settimeout(30)
    if read_exact(conn, 4) != b"QZR1":
        return None
    length = read_exact(conn, 4)
    header = read_exact(conn, struct.unpack(">I", length)[0]) if length else None
    length = read_exact(conn, 4) if header is not None else None
    if length is None:
        return None
    m = struct.unpack(">I", length)[0]
    data = read_exact(conn, m) if m else b""
    if data is None:
        return None
    header = json.loads(header.decode("utf-8"))
    conn.settimeout(None)
    return header, data


def answer(conn, output, code):
    conn.sendall(b"O" + struct.pack(">I", len(output)) + output + b"X" + struct.pack(">I", code & 0xFFFFFFFF))


def mask(arg):
    """The text with the password of a cvs root or of a URL hidden."""
    arg = SECRET_IN_ROOT.sub(lambda m: m.group(1) + "********@", arg)
    return SECRET_IN_URL.sub(lambda m: m.group(1) + "********@", arg)


def without_secrets(text, data):
    """A tool's answer for the log: the passwords of roots and URLs hidden,
    and each line of the input the tool was given (a password), which a
    tool may show back, too."""
    for given in data.decode("utf-8", "replace").splitlines():
        given = given.strip()
        if given:
            text = text.replace(given, "********")
    text = SECRET_IN_TEXT.sub(lambda m: m.group(1) + "********@", text)
    return SECRET_IN_URL.sub(lambda m: m.group(1) + "********@", text)


def cvs_host_syntax(argv):
    """The Windows client's arguments in the host's form."""
    out = []
    i = 0
    # Global options up to the command.
    while i < len(argv) and argv[i].startswith("-"):
        option = argv[i]
        out.append(option)
        if len(option) == 2 and option[1] in CVS_GLOBAL_VALUE and i + 1 < len(argv):
            out.append(argv[i + 1])
            i += 1
        i += 1
    if i >= len(argv):
        return out
    command = argv[i]
    i += 1
    if command == "ls":
        # The Windows client's ls lists the repository: the host's rls, which
        # names the module it lists only when not quiet.
        command = "rls"
        out = [o for o in out if o != "-q"]
    out.append(command)
    value_options = CVS_COMMAND_VALUE | CVS_COMMAND_VALUE_BY_COMMAND.get(command, set())
    names_only = False
    while i < len(argv):
        arg = argv[i]
        if arg == "--" and not names_only:
            # After "--" every argument is a name, one that begins with "-" too.
            out.append(arg)
            names_only = True
        elif arg.startswith("-") and len(arg) >= 2 and not names_only:
            out.append(arg)
            if len(arg) == 2 and arg[1] in value_options and i + 1 < len(argv):
                out.append(argv[i + 1])
                i += 1
        else:
            out.append(arg.replace("\\", "/"))
        i += 1
    return out


def svn_host_syntax(argv, home):
    """A message file (-F) of the Windows client is in its code page unless
    the command names its encoding. svn's --encoding would also change how it
    reads the names on the command line (svn lock does), so the relay does not
    add it: it gives svn a UTF-8 copy of the file instead. Answers the
    arguments and the copies to remove after the run."""
    if any(a == "--encoding" or a.startswith("--encoding=") for a in argv):
        return argv, []
    out, copies = [], []
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg == "--":
            out.extend(argv[i:])
            break
        if arg in ("-F", "--file") and i + 1 < len(argv):
            out += [arg, utf8_copy(argv[i + 1], home, copies)]
            i += 2
            continue
        if arg.startswith("--file="):
            out.append("--file=" + utf8_copy(arg[len("--file="):], home, copies))
        else:
            out.append(arg)
        i += 1
    return out, copies


def utf8_copy(path, home, copies):
    try:
        with open(path, "rb") as f:
            text = f.read().decode(SVN_CODE_PAGE, "replace")
    except OSError:
        return path  # svn reports the missing file itself
    handle, name = tempfile.mkstemp(prefix="message-", dir=home)
    with os.fdopen(handle, "wb") as f:
        f.write(text.encode("utf-8"))
    copies.append(name)
    return name


def svn_windows_output(output, paths, cwd):
    """svn's output as the Windows client prints it: converted paths (svn
    shows those below the current folder relative to it) in their Windows
    text with backslashes below them, CR LF line ends, code page 949."""
    pairs = [(host.rstrip("/"), windows.rstrip("\\") if len(windows) > 3 else windows) for host, windows in paths]
    folder = cwd.rstrip("/")
    here = next((w for h, w in pairs if h == folder), None)
    if folder and here:
        for host, windows in list(pairs):
            if host.startswith(folder + "/") and windows.lower().startswith(here.lower() + "\\"):
                pairs.append((host[len(folder) + 1:], windows[len(here) + 1:]))
    for host, windows in sorted(pairs, key=lambda p: -len(p[0])):
        if not host:
            continue
        pattern = re.compile(rb"(?<![^\s'\"])" + re.escape(host.encode("utf-8")) + rb"(?![^\s'\"/])((?:/[^\s'\"/]+)*)")
        target = windows.encode("utf-8")
        output = pattern.sub(lambda m: target + m.group(1).replace(b"/", b"\\"), output)
    output = output.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    return output.decode("utf-8", "replace").encode(SVN_CODE_PAGE, "replace")


def restore_paths(output, paths):
    # Longest host form first, so that a folder does not eat a path below it.
    for host, windows in sorted(paths, key=lambda p: -len(p[0])):
        if host and host != "/":
            output = output.replace(host.encode("utf-8"), windows.encode("utf-8"))
    return output


def load_phrases(path):
    phrases = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#") or "\t" not in line:
                continue
            pattern, replacement = line.split("\t", 1)
            phrases.append((re.compile(pattern.encode("utf-8"), re.M), replacement.encode("utf-8")))
    return phrases


def apply_phrases(output, phrases):
    for pattern, replacement in phrases:
        output = pattern.sub(replacement, output)
    return output


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=47311)
    parser.add_argument("--port-file")
    parser.add_argument("--tool", action="append", default=[], help="NAME=PROGRAM")
    parser.add_argument("--phrases")
    parser.add_argument("--home", required=True, help="folder for the log, HOME and the password file")
    parser.add_argument("--idle-exit", type=int, default=0)
    args = parser.parse_args()
    relay = Relay(args)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(16)
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(server.getsockname()[1]))
        os.replace(args.port_file + ".tmp", args.port_file)
    server.settimeout(1.0)
    while True:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            with relay.busy_lock:
                idle = relay.busy == 0 and time.monotonic() - relay.last_activity
            if args.idle_exit and idle and idle > args.idle_exit:
                return 0
            continue
        conn.settimeout(None)
        threading.Thread(target=relay.serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
