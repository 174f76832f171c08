#!/usr/bin/env python3
"""A stand-in of the MaxPlus content server on 127.0.0.1, for the tests of the
MaxPlus adaptor. It speaks the adaptor's line protocol over TCP and keeps its
contents in a store folder, which it reads anew for every request, so that a
test may lay out or inspect the store between requests:

  users.tsv      login, password, user name, user id, site ids (comma separated)
  sites.tsv      site id, site name
  <site id>/     the site; each category is a folder "<id> <name>" in it,
                 sub-categories are folders inside their category
    .contents.tsv  per category: content id, file name, version, login of the
                   lock holder (empty when free), date
    <file name>    the content's latest version
    .versions/<file name>.<n>   the earlier versions

Every request is appended to the log as one line, its bytes escaped (\\n,
\\r, \\t, \\\\, \\xNN for other bytes outside printable ASCII); the password
of a log-in shows as "***", upload data as "<N bytes>".

With --split every reply goes out in three writes, --split-delay
milliseconds apart, so that a client sees it arrive in pieces. The server
ends by itself after --idle-exit seconds without traffic.
"""
import argparse
import os
import re
import socket
import sys
import threading
import time

ESC, FS, GS = "\x1b", "\x1c", "\x1d"
ENCODING = "cp1252"
OK = "COMMAND: TRUE \n\n"

store_lock = threading.Lock()
log_lock = threading.Lock()
last_activity = time.monotonic()


def touch():
    global last_activity
    last_activity = time.monotonic()


def escape(data):
    out = []
    for b in data:
        if b == 0x0A:
            out.append("\\n")
        elif b == 0x0D:
            out.append("\\r")
        elif b == 0x09:
            out.append("\\t")
        elif b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def read_tsv(path):
    rows = []
    try:
        with open(path, encoding=ENCODING, newline="") as f:
            for line in f.read().splitlines():
                if line:
                    rows.append(line.split("\t"))
    except FileNotFoundError:
        pass
    return rows


def write_tsv(path, rows):
    with open(path + ".tmp", "w", encoding=ENCODING, newline="") as f:
        for row in rows:
            f.write("\t".join(row) + "\n")
    os.replace(path + ".tmp", path)


def field(rows, i, default=""):
    return rows[i] if i < len(rows) else default


class Store:
    """The content store in a folder; every lookup reads the folder again."""

    def __init__(self, root):
        self.root = root

    def users(self):
        return {r[0]: r for r in read_tsv(os.path.join(self.root, "users.tsv"))}

    def sites(self):
        return [(r[0], field(r, 1)) for r in read_tsv(os.path.join(self.root, "sites.tsv"))]

    def categories(self, site_id):
        """(id, names from the top-level category down, folder) in pre-order."""
        found = []

        def walk(folder, names):
            try:
                entries = sorted(os.listdir(folder), key=lambda n: (int(n.split(" ", 1)[0]) if n.split(" ", 1)[0].isdigit() else 0, n))
            except (FileNotFoundError, NotADirectoryError):
                return
            for entry in entries:
                path = os.path.join(folder, entry)
                m = re.match(r"^(\d+) (.*)$", entry)
                if not m or not os.path.isdir(path):
                    continue
                found.append((m.group(1), names + [m.group(2)], path))
                walk(path, names + [m.group(2)])

        walk(os.path.join(self.root, site_id), [])
        return found

    def all_categories(self):
        return [(site, c) for site, _ in self.sites() for c in self.categories(site)]

    def category(self, site_id, cat_id):
        for c in self.categories(site_id):
            if c[0] == cat_id:
                return c
        return None

    def category_by_path(self, site_id, path):
        names = [n for n in path.split("/") if n]
        for c in self.categories(site_id):
            if [n.lower() for n in c[1]] == [n.lower() for n in names]:
                return c
        return None

    @staticmethod
    def contents(cat):
        return read_tsv(os.path.join(cat[2], ".contents.tsv"))

    @staticmethod
    def save_contents(cat, rows):
        write_tsv(os.path.join(cat[2], ".contents.tsv"), rows)

    def find_content(self, content_id):
        """(site id, category, row) of a content id, or None."""
        for site, cat in self.all_categories():
            for row in self.contents(cat):
                if row[0] == content_id:
                    return site, cat, row
        return None

    def next_content_id(self):
        ids = [int(r[0]) for _, c in self.all_categories() for r in self.contents(c) if r[0].isdigit()]
        return str(max(ids, default=100) + 1)


def parse_fields(text):
    """The "KEY : value" lines of a request, keys and values without blanks around them."""
    fields = {}
    for line in text.split("\n"):
        if ":" in line:
            key, value = line.split(":", 1)
            fields.setdefault(key.strip().upper(), value.strip())
    return fields


class Session:
    def __init__(self, conn, server):
        self.conn = conn
        self.server = server
        self.store = server.store
        self.buffer = b""
        self.user = None       # the users.tsv row after a log-in
        self.expect = None     # the upload that a check-in or insert announced
        self.staged = None     # an upload received, waiting for "RESULT : 1"
        self.after_upload = False

    # --- the wire ---------------------------------------------------------

    def log(self, text):
        with log_lock, open(self.server.log, "a", encoding="ascii") as f:
            f.write(text + "\n")

    def send(self, reply):
        data = reply.encode(ENCODING, "replace") if isinstance(reply, str) else reply
        if not self.server.split or len(data) < 3:
            self.conn.sendall(data)
            return
        cuts = [0, len(data) // 3, 2 * len(data) // 3, len(data)]
        for i in range(3):
            if i:
                time.sleep(self.server.split_delay)
            self.conn.sendall(data[cuts[i]:cuts[i + 1]])

    def fill(self):
        chunk = self.conn.recv(65536)
        if not chunk:
            return False
        touch()
        self.buffer += chunk
        return True

    def next_request(self):
        """The bytes of the next request (up to its empty line, with the
        blanks that follow it), or None when the peer has gone."""
        while True:
            while self.buffer.startswith(b" "):
                self.buffer = self.buffer[1:]
            end = self.buffer.find(b"\n\n")
            if end >= 0:
                end += 2
                while end < len(self.buffer) and self.buffer[end:end + 1] == b" ":
                    end += 1
                request, self.buffer = self.buffer[:end], self.buffer[end:]
                return request
            if not self.fill():
                return None

    def read_exactly(self, n):
        while len(self.buffer) < n:
            if not self.fill():
                return None
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    # --- the requests -----------------------------------------------------

    def run(self):
        while True:
            request = self.next_request()
            if request is None:
                return
            text = request.decode(ENCODING, "replace")
            fields = parse_fields(text)
            command = fields.get("COMMAND", "")
            if command == "VIVUDAV_PLUGIN" and "PASSWORD" in fields:
                masked = re.sub(r"(PASSWORD :).*?( \n)", r"\1 ***\2", text, count=1, flags=re.S)
                self.log(escape(masked.encode(ENCODING, "replace")))
            else:
                self.log(escape(request))
            if not command:
                if not self.plain_message(text, fields):
                    return
                continue
            if command == "VIVUDAV_END":
                self.send(OK)
                return
            handler = getattr(self, "do_" + command.lower(), None)
            if command != "VIVUDAV_PLUGIN" and self.user is None:
                self.send("ERROR : LOGIN_REQUIRED \n\n")
            elif handler is None:
                self.send("ERROR : UNKNOWN_COMMAND \n\n")
            else:
                with store_lock:
                    reply = handler(fields)
                self.send(reply)

    def plain_message(self, text, fields):
        """The upload header, "RESULT : 1" and "NEXT : TRUE"."""
        if "FILE_NAME" in fields and "LENGTH" in fields:
            try:
                length = int(fields["LENGTH"])
            except ValueError:
                self.send("ERROR : BAD_LENGTH \n\n")
                return True
            data = self.read_exactly(length)
            if data is None:
                return False
            self.log("<%d bytes>" % len(data))
            self.after_upload = True
            if self.expect is None:
                self.send("ERROR : UNEXPECTED_FILE \n\n")
                return True
            self.staged, self.expect = (self.expect, data), None
            self.send("COMMAND: TRUE \nLENGTH: %d \n\n" % len(data))
            return True
        if fields.get("RESULT") is not None and self.after_upload:
            self.after_upload = False
            staged, self.staged = self.staged, None
            if staged is None:
                self.send("ERROR : NOTHING_STAGED \n\n")
                return True
            with store_lock:
                reply = self.commit(*staged)
            self.send(reply)
            return True
        # "RESULT : 1" after a content's header and "NEXT : TRUE" after its
        # data need no answer.
        return True

    def do_vivudav_plugin(self, f):
        row = self.store.users().get(f.get("LOGIN_ID", ""))
        if row is None or field(row, 1) != f.get("PASSWORD", ""):
            self.user = None
            return "COMMAND: LOGIN_FAIL \n\n"
        self.user = row
        sites = [s for s in field(row, 4).split(",") if s]
        return "SITE_ID: " + "".join(s + FS for s in sites) + "COMMAND: LOGIN_OK \n\n"

    def do_vivudav_site_list(self, f):
        return "LIST: " + "".join(i + FS + n + ESC for i, n in self.store.sites()) + OK

    def do_vivudav_category_list(self, f):
        site = f.get("SITE_ID", "")
        cats = self.store.categories(site)
        if "CATEGORY_ID" not in f:
            return "LIST: " + "".join(c[0] + FS + c[1][0] + ESC for c in cats if len(c[1]) == 1) + OK
        top = self.store.category(site, f["CATEGORY_ID"])
        if top is None:
            return "ERROR : NO_CATEGORY \n\n"
        depth = len(top[1])
        below = [c for c in cats if c[1][:depth] == top[1] and
                 (len(c[1]) == depth or f.get("IS_RECURSIVE") == "TRUE" or len(c[1]) == depth + 1)]
        return "LIST: " + "".join(c[0] + FS + "/".join(c[1]) + ESC for c in below) + OK

    def do_vivudav_content_list(self, f):
        cat = self.store.category(f.get("SITE_ID", ""), f.get("CATEGORY_ID", ""))
        if cat is None:
            return "ERROR : NO_CATEGORY \n\n"
        rows = self.store.contents(cat)
        return "LIST: " + "".join(r[0] + FS + r[1] + FS + r[2] + FS + field(r, 4) + ESC for r in rows) + OK

    def do_vivudav_locked_list(self, f):
        site = f.get("SITE_ID", "")
        users = self.store.users()
        records = []
        for cat in self.store.categories(site):
            for r in self.store.contents(cat):
                holder = field(r, 3)
                if not holder:
                    continue
                u = users.get(holder, [holder, "", holder, "0"])
                records.append(FS.join([
                    "FULL_PATH" + GS + "/".join(cat[1] + [r[1]]), "IS_CHECK_OUT" + GS + "TRUE",
                    "LOGIN_ID" + GS + holder, "USER_NAME" + GS + field(u, 2), "USER_ID" + GS + field(u, 3)]) + ESC)
        return "LIST: " + "".join(records) + OK

    def content_of(self, f):
        found = self.store.find_content(f.get("CONTENT_ID", ""))
        if found is None:
            return None, "ERROR : NO_CONTENT \n\n"
        return found, None

    def set_lock(self, cat, content_id, holder):
        rows = self.store.contents(cat)
        for r in rows:
            if r[0] == content_id:
                while len(r) < 5:
                    r.append("")
                r[3] = holder
        self.store.save_contents(cat, rows)

    def do_vivudav_check_out(self, f):
        found, error = self.content_of(f)
        if error:
            return error
        _, cat, row = found
        holder = field(row, 3)
        if holder and holder != self.user[0]:
            return "ERROR : LOCKED_BY %s \n\n" % holder
        self.set_lock(cat, row[0], self.user[0])
        return OK

    def do_vivudav_content_data(self, f):
        found, error = self.content_of(f)
        if error:
            return error
        _, cat, row = found
        try:
            with open(os.path.join(cat[2], row[1]), "rb") as data_file:
                data = data_file.read()
        except OSError:
            return "ERROR : NO_DATA \n\n"
        header = "FILE_NAME : %s \nLENGTH: %d \n\n" % (row[1], len(data))
        return header.encode(ENCODING, "replace") + data

    def my_locked_content(self, f):
        """(category, row) of a content whose lock the user holds, or an error reply."""
        found, error = self.content_of(f)
        if error:
            return None, error
        _, cat, row = found
        if field(row, 3) != self.user[0]:
            return None, "ERROR : NOT_LOCKED \n\n"
        return (cat, row), None

    def do_vivudav_release_lock(self, f):
        mine, error = self.my_locked_content(f)
        if error:
            return error
        cat, row = mine
        self.set_lock(cat, row[0], "")
        return OK

    def do_vivudav_check_in(self, f):
        mine, error = self.my_locked_content(f)
        if error:
            return error
        cat, row = mine
        self.expect = ("check-in", cat[2], row[0])
        return OK

    def do_vivudav_insert_content(self, f):
        name = f.get("FILE_NAME", "")
        cat = self.store.category_by_path(f.get("SITE_ID", ""), f.get("PATH", ""))
        if cat is None:
            return "ERROR : NO_CATEGORY \n\n"
        if not name or any(r[1].lower() == name.lower() for r in self.store.contents(cat)):
            return "ERROR : EXISTS \n\n"
        self.expect = ("insert", cat[2], name)
        return OK

    def commit(self, what, data):
        kind, folder, key = what
        cat = (None, None, folder)
        rows = self.store.contents(cat)
        stamp = time.strftime("%Y-%m-%d %H:%M:%S")
        if kind == "insert":
            content_id = self.store.next_content_id()
            rows.append([content_id, key, "1", "", stamp])
            target, version = key, 1
        else:
            row = next((r for r in rows if r[0] == key), None)
            if row is None or field(row, 3) != self.user[0]:
                return "ERROR : NOT_LOCKED \n\n"
            while len(row) < 5:
                row.append("")
            target, old = row[1], int(row[2] or "0")
            os.makedirs(os.path.join(folder, ".versions"), exist_ok=True)
            if os.path.exists(os.path.join(folder, target)):
                os.replace(os.path.join(folder, target), os.path.join(folder, ".versions", "%s.%d" % (target, old)))
            version = old + 1
            row[2], row[3], row[4] = str(version), "", stamp
        with open(os.path.join(folder, target + ".tmp"), "wb") as out:
            out.write(data)
        os.replace(os.path.join(folder, target + ".tmp"), os.path.join(folder, target))
        self.store.save_contents(cat, rows)
        return "COMMAND: TRUE \nVERSION : %d \n\n" % version


class Server:
    def __init__(self, args):
        self.store = Store(args.store)
        self.log = args.log
        self.split = args.split
        self.split_delay = args.split_delay / 1000.0


def serve(conn, server):
    try:
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        Session(conn, server).run()
    except OSError:
        pass
    finally:
        touch()
        conn.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--store", required=True)
    parser.add_argument("--port", type=int, default=9200)
    parser.add_argument("--port-file")
    parser.add_argument("--log", default=os.devnull)
    parser.add_argument("--split", action="store_true")
    parser.add_argument("--split-delay", type=int, default=1100)
    parser.add_argument("--idle-exit", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.store, exist_ok=True)
    server = Server(args)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(listener.getsockname()[1]))
        os.replace(args.port_file + ".tmp", args.port_file)
    listener.settimeout(1.0)
    while True:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            if args.idle_exit and time.monotonic() - last_activity > args.idle_exit:
                return 0
            continue
        touch()
        conn.settimeout(None)
        threading.Thread(target=serve, args=(conn, server), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
