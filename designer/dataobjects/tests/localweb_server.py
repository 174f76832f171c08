#!/usr/bin/env python3
"""The local web server of the web-reference tests, on 127.0.0.1.

usage: localweb_server.py start STATE_FOLDER SERVED_FOLDER
       localweb_server.py stop STATE_FOLDER
       localweb_server.py serve STATE_FOLDER SERVED_FOLDER

Serves SERVED_FOLDER on a free port (written to STATE_FOLDER/http.port).
A request for "x.asmx?WSDL" answers the file "x.wsdl" beside x.asmx, any
other path the file itself. A POST to "/uddi/inquire" is a UDDI version 2
inquiry (find_service, find_business, get_serviceDetail,
get_businessDetail, get_tModelDetail) answered from the registry
SERVED_FOLDER/uddi_registry.xml ("{base}" there stands for the server's own
address; names match from their start without case, "%" matches anything;
lists longer than the registry's maxRows are cut and marked truncated; the
name "!fault" gets a SOAP fault; "/uddi/silent" answers the same after 8
seconds). Every request line (for an inquiry the
call and its values) goes to STATE_FOLDER/requests.txt. The server ends by itself after 300 seconds
without a request; "stop" ends exactly the process "start" recorded.
"""
import http.server
import os
import signal
import subprocess
import sys
import threading
import time
import re
import urllib.parse
import xml.etree.ElementTree as ET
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

    def do_POST(self):
        self.last[0] = time.time()
        length = int(self.headers.get("Content-Length", "0"))
        request = self.rfile.read(length)
        path = urllib.parse.urlsplit(self.path).path
        if path == "/uddi/silent":
            # A registry that takes too long: the answer comes after 8 seconds.
            with self.lock, open(self.log_path, "a", encoding="utf-8") as log:
                log.write("POST %s\n" % self.path)
            time.sleep(8)
            path = "/uddi/inquire"
        if path != "/uddi/inquire":
            self.send_error(404)
            return
        try:
            body = next(iter(ET.fromstring(request).find("{%s}Body" % SOAP)))
            call, values = local(body.tag), [c.text or "" for c in body]
        except (ET.ParseError, StopIteration, TypeError):
            call, values = "", []
        with self.lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write("POST %s %s %s\n" % (self.path, call, "|".join(values)))
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        registry = ET.parse(self.served / "uddi_registry.xml").getroot()
        status, answer = inquire(registry, base, call, values) if call else (500, fault("E_fatalError"))
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
UDDI = "urn:uddi-org:api_v2"


def local(tag):
    return tag.rsplit("}", 1)[-1]


def envelope(body):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s"><soap:Body>%s'
            '</soap:Body></soap:Envelope>' % (SOAP, body)).encode("utf-8")


def fault(text):
    return envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>%s</faultstring>"
                    "</soap:Fault>" % text)


def matches(pattern, name):
    expression = "".join(".*" if c == "%" else re.escape(c) for c in pattern)
    return re.match(expression, name, re.IGNORECASE) is not None


def first_name(element):
    name = element.find("name")
    return name.text if name is not None and name.text else ""


def inquire(registry, base, call, values):
    text = ET.tostring(registry, encoding="unicode").replace("{base}", base)
    registry = ET.fromstring(text)
    rows = int(registry.get("maxRows", "100"))
    services = registry.findall(".//businessService")
    if "!fault" in values:
        return 500, fault("E_invalidValue: the name is not allowed")
    if call == "find_service":
        found = [s for s in services if any(matches(v, first_name(s)) for v in values)]
        infos = "".join('<serviceInfo serviceKey="%s" businessKey="%s"><name>%s</name></serviceInfo>'
                        % (s.get("serviceKey"), s.get("businessKey"), first_name(s)) for s in found[:rows])
        cut = ' truncated="true"' if len(found) > rows else ""
        return 200, envelope('<serviceList generic="2.0" xmlns="%s"%s><serviceInfos>%s</serviceInfos>'
                             '</serviceList>' % (UDDI, cut, infos))
    if call == "find_business":
        found = [b for b in registry.findall("businessEntity") if any(matches(v, first_name(b)) for v in values)]
        infos = "".join('<businessInfo businessKey="%s"><name>%s</name></businessInfo>'
                        % (b.get("businessKey"), first_name(b)) for b in found[:rows])
        cut = ' truncated="true"' if len(found) > rows else ""
        return 200, envelope('<businessList generic="2.0" xmlns="%s"%s><businessInfos>%s</businessInfos>'
                             '</businessList>' % (UDDI, cut, infos))
    details = {"get_serviceDetail": ("serviceDetail", services, "serviceKey"),
               "get_businessDetail": ("businessDetail", registry.findall("businessEntity"), "businessKey"),
               "get_tModelDetail": ("tModelDetail", registry.findall("tModel"), "tModelKey")}
    if call in details:
        answer, elements, key = details[call]
        chosen = [e for v in values for e in elements if e.get(key) == v]
        inner = "".join(ET.tostring(e, encoding="unicode") for e in chosen)
        return 200, envelope('<%s generic="2.0" xmlns="%s">%s</%s>' % (answer, UDDI, inner, answer))
    return 500, fault("E_unsupported: %s" % call)


def serve(state, served):
    Handler.base = None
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
