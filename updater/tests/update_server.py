#!/usr/bin/env python3
"""The update tests' HTTP server: serves the files of one folder on 127.0.0.1.

usage: update_server.py ROOT PORT_FILE

Binds a free loopback port, writes it to PORT_FILE, and answers GET requests
for the files under ROOT (404 for anything else). Every request is appended
to ROOT/../requests.log as "GET /path status".
"""
import http.server
import os
import sys
from pathlib import Path


def main():
    root = Path(sys.argv[1]).resolve()
    port_file = Path(sys.argv[2])
    root.mkdir(parents=True, exist_ok=True)
    log = root.parent / "requests.log"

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
    tmp = port_file.with_suffix(".tmp")
    tmp.write_text(str(server.server_address[1]))
    os.replace(tmp, port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
