#!/usr/bin/env python3
"""Business-service test server: the HTTP gateway face of the service adaptors.

Listens on 127.0.0.1 only. Gateways by path prefix, one per programming type:
  /asp/   ASP:          default_svcs/<id>.asp, user services <id>.asp
  /jsp/   JSP:          default_service?service_id=<id>, user services <id>.jsp
  /sap/   SAP:          <id> (query values after "&")
  /cpp/   C++ and others: default_service?service_id=<id>, user services <id>
  /jspnx/ JSP (no ext): <id> (query values after "&")
  /vq/<group>/ the platform server: GET or POST <service>
Bodies are XML streams (root/params/param, root/dataset). Control URLs for the
tests: GET /__last (the last request: "METHOD PATH" line, then the body),
POST /__failnext?n=N (the next N calls answer with an error page),
GET /__status/<code>, /__redirect/same|other, /__slow/<seconds>.

TCP face (--tcp-port-file): one request per connection in the communication
library's framing, answered in the request's stream (XML or the binary
stream "BIN", compressed or not); the route's second part names the service
("multi" answers twice, "fx_route" answers the route's parts and the stream
type; the list and source services answer in the dataset "output"; the first
row of a dataset "input" adds variables). A request that does not parse gets
a fail answer.
UDP face (--udp-port-file): the same services, one datagram per message.

Usage: bizsvc_server.py [--port N] [--port-file PATH] [--tls-cert PEM --tls-port-file PATH]
                        [--tcp-port-file PATH] [--udp-port-file PATH]
"""
import argparse
import base64
import os
import re
import socket
import sqlite3
import sys
import threading
import struct
import time
import urllib.parse
import zlib
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

import bizsvc_workbench

GATEWAYS = {"asp": "ASP", "jsp": "JSP", "sap": "SAP", "cpp": "C++", "jspnx": "JSP (no ext)"}


# ---------------------------------------------------------------------------
# XML stream
# ---------------------------------------------------------------------------

# XML 1.0 cannot carry control characters other than tab, LF and CR, nor
# U+FFFE, U+FFFF or lone surrogates, not even as references. The class
# library writes each such UTF-16 unit u as a reference to the private-use
# character U+F0000 + u and reads those back; this server does the same.
def _cannot_carry(c):
    o = ord(c)
    return (o < 0x20 and c not in "\t\n\r") or o in (0xFFFE, 0xFFFF) or 0xD800 <= o <= 0xDFFF


def xml_text(value, attr=False):
    """A text or attribute value as the library writes it: markup escaped,
    CR and the blanks around a text as references (a reader trims them),
    the characters XML cannot carry as their private-use references."""
    s = str(value)
    lead = len(s) - len(s.lstrip(" \t\r\n"))
    trail = len(s.rstrip(" \t\r\n"))
    out = []
    for i, c in enumerate(s):
        if c in "&<>" or (attr and c == '"'):
            out.append({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"}[c])
        elif _cannot_carry(c):
            out.append("&#x%X;" % (0xF0000 + ord(c)))
        elif c == "\r" or (c in " \t\n" and (attr and c != " " or i < lead or i >= trail)):
            out.append("&#%d;" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def xml_attr(value):
    return '"%s"' % xml_text(value, attr=True)


def carried(text):
    """What the library wrote as private-use references, given back."""
    if text is None:
        return None
    return "".join(chr(ord(c) - 0xF0000) if 0xF0000 <= ord(c) <= 0xFFFFF else c for c in text)


def _element_name(cid):
    """Ids made of ASCII letters, digits, "_", "-" and "." (no digit, "-" or
    "." first) are element names; any other id goes in a col element."""
    return bool(re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.-]*", cid or ""))


class Dataset:
    def __init__(self, ds_id, columns=None, rows=None):
        self.id = ds_id
        self.columns = list(columns or [])  # (id, type, size)
        self.rows = [list(r) for r in (rows or [])]

    def to_xml(self, io=None):
        attrs = " id=%s" % xml_attr(self.id)
        if io is not None:
            attrs += " io=%s" % xml_attr(io)
        out = ["<dataset%s>" % attrs]
        for cid, ctype, size in self.columns:
            out.append("<colinfo id=%s type=%s size=\"%d\"/>" % (xml_attr(cid), xml_attr(ctype), size))
        for row in self.rows:
            out.append("<record>")
            for (cid, _, _), value in zip(self.columns, row):
                if _element_name(cid):
                    out.append("<%s>%s</%s>" % (cid, xml_text(value), cid))
                else:
                    out.append("<col id=%s>%s</col>" % (xml_attr(cid), xml_text(value)))
            out.append("</record>")
        out.append("</dataset>")
        return "".join(out)


class Params(dict):
    """The variables of a stream, with the type each was sent with."""

    def __init__(self, *args):
        super().__init__(*args)
        self.types = {}


def parse_stream(body):
    """Answers (variables, datasets) or raises ValueError."""
    if not body.strip():
        return {}, []
    try:
        root = ET.fromstring(body)
    except ET.ParseError as e:
        raise ValueError("not XML: %s" % e)
    if root.tag != "root":
        raise ValueError("not a stream")
    variables = Params()
    datasets = []
    for child in root:
        if child.tag == "params":
            for p in child:
                if p.tag == "param" and p.get("id"):
                    variables[carried(p.get("id"))] = carried(p.text or "")
                    variables.types[carried(p.get("id"))] = (p.get("type") or "string").lower()
        elif child.tag == "dataset":
            cols = [(carried(c.get("id")), c.get("type", "STRING"), int(c.get("size", "255") or 255))
                    for c in child if c.tag == "colinfo"]
            rows = []
            for rec in child:
                if rec.tag != "record":
                    continue
                cells = {}
                for cell in rec:
                    cells[carried(cell.get("id")) if cell.tag == "col" else cell.tag] = carried(cell.text or "")
                rows.append([cells.get(c[0], "") for c in cols])
            datasets.append(Dataset(carried(child.get("id", "")), cols, rows))
    return variables, datasets


def write_stream(variables, datasets=()):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<root><params>"]
    for name, value in variables.items():
        vtype = "int" if isinstance(value, int) else "string"
        out.append("<param id=%s type=\"%s\">%s</param>" % (xml_attr(name), vtype, xml_text(value)))
    out.append("</params>")
    for ds in datasets:
        out.append(ds.to_xml())
    out.append("</root>")
    return "".join(out).encode("utf-8")


# ---------------------------------------------------------------------------
# The service store
# ---------------------------------------------------------------------------

class Store:
    def __init__(self):
        self.lock = threading.Lock()
        self.services = {
            "svc_orders": "SELECT id, name FROM orders WHERE id = :id",
            "svc_customers": "SELECT name FROM customers",
            "svc_report": "int main() { return 0; }",
            # A stored C++ service source with its service XML between the markers.
            "svc_marked": "#include \"svc.h\"\n/**__SERVICE XML BEGIN__<class2 classname=\"Qz_Service\">\n"
                          "<member_var><var id=\"q\" type=\"Sql\">SELECT a\nFROM t</var></member_var>\n"
                          "</class2>__SERVICE XML END__**/\nint main() { return 0; }\n",
        }
        self.request_no = 100
        self.requests = {}
        self.db = sqlite3.connect(":memory:", check_same_thread=False)
        self.db.executescript(
            "CREATE TABLE orders(id INTEGER PRIMARY KEY, name TEXT, amount REAL);"
            "INSERT INTO orders VALUES (1, 'first', 10.5), (2, 'second', 20);"
            "CREATE TABLE customers(name TEXT);"
            "CREATE INDEX orders_name ON orders(name);")

    def svc_list(self, name_filter):
        with self.lock:
            names = sorted(n for n in self.services if name_filter in n)
        return Dataset("svclist", [("name", "STRING", 255)], [[n] for n in names])

    def workbench_svc_list(self):
        """The list as the workbench reads it from an application server:
        "output", one row per stored service, its file name with ".cpp"."""
        with self.lock:
            rows = [[n + ".cpp", n, str(len(self.services[n])), "2026/01/02", "03:04"] for n in sorted(self.services)]
        return Dataset("output", [("name", "STRING", 255), ("class_name", "STRING", 255), ("size", "STRING", 20),
                                  ("date", "STRING", 20), ("time", "STRING", 20)], rows)

    def is_sql_service(self, name):
        with self.lock:
            source = self.services.get(name, "")
        return source.lstrip().split(" ", 1)[0].upper() in ("SELECT", "INSERT", "UPDATE", "DELETE")

    def is_cpp_service(self, name):
        with self.lock:
            source = self.services.get(name, "")
        return "DECLARE_SERVICE_DLL_ENTRY(" in source

    def run_sql_service(self, name, variables):
        # ":name" markers are bound parameters, never text put into the SQL.
        with self.lock:
            sql = self.services[name]
            cur = self.db.execute(sql, dict(variables))
            cols = [d[0] for d in (cur.description or [])]
            rows = cur.fetchall()
        return Dataset("result", [(c, "STRING", 255) for c in cols], rows)

    def order_list(self, min_id):
        with self.lock:
            cur = self.db.execute("SELECT id, name, amount FROM orders WHERE id >= :min ORDER BY id",
                                  {"min": int(min_id or "0")})
            rows = [[str(v) for v in r] for r in cur.fetchall()]
        count = Dataset("count", [("n", "STRING", 20)], [[str(len(rows))]])
        return [count, Dataset("OUTPUT", [("id", "STRING", 20), ("name", "STRING", 255), ("amount", "STRING", 40)], rows)]

    def next_request(self, service):
        with self.lock:
            self.request_no += 1
            number = str(self.request_no)
            self.requests[number] = service
        return number

    def request_log(self, request, kind):
        """The log text of a recorded request by the log's request name, in
        the server's comma-separated record layout; None for a request the
        server never numbered."""
        with self.lock:
            service = self.requests.get(request)
        if service is None:
            return None
        if kind == "GetAccess":
            return "7,%s,127.0.0.1,20261219 10:00:00,20261219 10:00:01,%s,0" % (request, service)
        if kind in ("GetSendPacket", "GetRecvPacket"):
            return "%s %s of request %s\r\nsecond line\r\n" % (kind[3:7].lower(), service, request)
        if kind == "GetError":
            return "7,%s,127.0.0.1,0,4242,x,20261219 10:00:00,%s.cpp,12,0" % (request, service)
        return "7,%s,127.0.0.1,%s %s of request %s" % (request, kind, service, request)

    def exec_sql(self, sql):
        with self.lock:
            cur = self.db.execute(sql)
            cols = [d[0] for d in (cur.description or [])]
            rows = cur.fetchall()
        return Dataset("result", [(c, "STRING", 255) for c in cols], rows)


STORE = Store()

# The service header the compile service offers the sources it checks.
SERVICE_INCLUDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "service")


def compile_source(source):
    """A syntax check of C++ source with the cross compiler or the host's g++
    against the service header of SERVICE_INCLUDE (nothing is run). Answers
    (ok, messages); without a compiler (True, "")."""
    import shutil
    import subprocess
    import tempfile
    compiler = shutil.which("x86_64-w64-mingw32-g++-posix") or shutil.which("g++")
    if not compiler or not source.strip():
        return True, ""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "service.cpp")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source)
        try:
            run = subprocess.run([compiler, "-fsyntax-only", "-I", SERVICE_INCLUDE, "-x", "c++", path], capture_output=True,
                                 text=True, timeout=60)
        except (OSError, subprocess.TimeoutExpired) as e:
            return False, str(e)
    return run.returncode == 0, run.stderr.replace(path, "service.cpp").strip()


COLUMN_TYPES = {1: "STRING", 2: "INT", 4: "DECIMAL", 8: "DATE", 9: "BLOB", 10: "URL", 11: "LONG", 12: "CHAR"}


def run_cpp_source(source):
    """Builds a stored C++ service with the host's g++ and the run of
    service/QzServiceRun.cpp, and runs it: (error code, message, output
    datasets as the service declared them, without rows)."""
    import shutil
    import subprocess
    import tempfile
    compiler = shutil.which("g++")
    if not compiler:
        return -1, "No compiler to build the service with.", []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "service.cpp")
        program = os.path.join(folder, "service_run")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source)
        try:
            build = subprocess.run([compiler, "-I", SERVICE_INCLUDE, "-x", "c++", path, "-x", "c++",
                                    os.path.join(SERVICE_INCLUDE, "QzServiceRun.cpp"), "-o", program],
                                   capture_output=True, text=True, timeout=60)
            if build.returncode != 0:
                return -1, "The service does not build: " + build.stderr.replace(path, "service.cpp").strip(), []
            run = subprocess.run([program], capture_output=True, text=True, timeout=20)
        except (OSError, subprocess.TimeoutExpired) as e:
            return -1, str(e), []
    outputs, columns, result = [], {}, None
    for line in run.stdout.splitlines():
        parts = line.split(" ")
        if parts[0] == "OUTPUT" and len(parts) > 1:
            outputs = [p for p in parts[1].split(",") if p]
        elif parts[0] == "COLUMN" and len(parts) == 5:
            columns.setdefault(parts[1], []).append((parts[2], COLUMN_TYPES.get(int(parts[3]), "STRING"),
                                                     int(parts[4])))
        elif parts[0] == "RESULT" and len(parts) == 2:
            result = int(parts[1])
    if result is None:
        return -1, "The service ended without a result (exit code %d)." % run.returncode, []
    datasets = [Dataset(ds_id, columns.get(ds_id, []), []) for ds_id in outputs]
    return result, "" if result == 0 else "The service answered %d." % result, datasets


CANNED = {
    "bw_cube_list": ("cubes", "cube", ["SALES", "STOCK"]),
    "bw_dim_list": ("dimensions", "dimension", ["TIME", "REGION"]),
    "bw_measure_list": ("measures", "measure", ["AMOUNT", "COUNT"]),
    "bw_member_list": ("members", "member", ["2025", "2026"]),
    "bw_variable_list": ("variables", "variable", ["V_YEAR"]),
    "bw_cat_list": ("catalogs", "catalog", ["MAIN"]),
    "bw_property_list": ("properties", "property", ["KEY", "TEXT"]),
    "bw_hry_list": ("hierarchies", "hierarchy", ["H_REGION"]),
    "bw_level_list": ("levels", "level", ["L01", "L02"]),
    "r3_func_list": ("functions", "function", ["BAPI_ORDER_GET"]),
    "r3_param_list": ("params", "param", ["ORDER_ID", "RETURN"]),
    "dbm_svc_get_schemalist": ("schemas", "schema", ["main"]),
    "dbm_svc_get_plan": ("plan", "step", ["SCAN orders"]),
    "dbm_svc_get_msg": ("messages", "message", ["ready"]),
}


def merge_input_row(variables, datasets):
    """The first row of the request dataset "input" as further variables (the
    workbench's requests): BLOB cells are Base64 of UTF-8 text."""
    for ds in datasets:
        if ds.id != "input" or not ds.rows:
            continue
        for (cid, ctype, _), value in zip(ds.columns, ds.rows[0]):
            if ctype.upper() == "BLOB" and value:
                try:
                    value = base64.b64decode(value).decode("utf-8")
                except (ValueError, UnicodeDecodeError):
                    pass
            variables.setdefault(cid, value)


SYSTEM_PREFIXES = ("dbm_", "bw_", "r3_", "fx_")


def run_service(service_id, variables, datasets, gateway):
    """Answers (status, content type, body bytes)."""
    answer = {"ErrorCode": 0, "ErrorMsg": "", "__service__": service_id, "__gateway__": gateway}
    out = []
    workbench = bizsvc_workbench.workbench_answer(service_id, variables, datasets)
    if workbench is not None:
        code, message, table = workbench
        answer.update(ErrorCode=code, ErrorMsg=message)
        if service_id in CANNED:
            ds_id, col, values = CANNED[service_id]
            out.append(Dataset(ds_id, [(col, "STRING", 255)], [[v] for v in values]))
        if table is not None:
            cols, rows = table
            out.append(Dataset("output", [(c, "STRING", 255) for c in cols],
                               [["" if v is None else str(v) for v in r] for r in rows]))
        return 200, "text/xml; charset=utf-8", write_stream(answer, out)
    if service_id == "dbm_svc_get_svclist":
        out.append(STORE.svc_list(variables.get("name_filter", "")))
        if gateway == "C++" and "group" in variables:  # the workbench's request of an application server
            out.append(STORE.workbench_svc_list())
    elif service_id == "dbm_svc_load_svc":
        name = variables.get("name", "")
        with STORE.lock:
            source = STORE.services.get(name)
        if source is None:
            answer.update(ErrorCode=-1, ErrorMsg="Service %s does not exist." % name)
        else:
            answer["source"] = source
            # The workbench reads the stored text from "output" (UTF-8 bytes).
            out.append(Dataset("output", [("value", "BLOB", len(source.encode("utf-8")))],
                               [[base64.b64encode(source.encode("utf-8")).decode("ascii")]]))
    elif service_id == "dbm_svc_save_svc":
        name = variables.get("name", "")
        if name.startswith("Locked"):  # a server that refuses the text in its answer
            answer.update(ErrorCode=-1, ErrorMsg="Service %s is locked." % name)
        else:
            with STORE.lock:
                STORE.services[name] = variables.get("source", variables.get("value", ""))
    elif service_id == "dbm_svc_delete_svc":
        with STORE.lock:
            existed = STORE.services.pop(variables.get("name", ""), None) is not None
        if not existed:
            answer.update(ErrorCode=-1, ErrorMsg="Service %s does not exist." % variables.get("name", ""))
    elif service_id in ("dbm_svc_get_tablelist", "dbm_svc_get_collist", "dbm_svc_get_idxlist"):
        sql = {"dbm_svc_get_tablelist": "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
               "dbm_svc_get_collist": "SELECT name, type FROM pragma_table_info(:table)",
               "dbm_svc_get_idxlist": "SELECT name FROM pragma_index_list(:table)"}[service_id]
        with STORE.lock:
            cur = STORE.db.execute(sql, {"table": variables.get("table", "")})
            cols = [d[0] for d in cur.description]
            rows = cur.fetchall()
        out.append(Dataset("list", [(c, "STRING", 255) for c in cols], rows))
    elif service_id == "dbm_svc_get_varinfo":
        out.append(Dataset("varinfo", [("name", "STRING", 255), ("type", "STRING", 32)],
                           [["id", "INTEGER"]]))
    elif service_id == "dbm_svc_exec_sql":
        try:
            out.append(STORE.exec_sql(variables.get("sql", "")))
        except sqlite3.Error as e:
            answer.update(ErrorCode=-1, ErrorMsg=str(e))
    elif service_id == "dbm_svc_compile":
        name = variables.get("name", variables.get("SERVICENAME", ""))
        with STORE.lock:
            source = variables.get("source") or STORE.services.get(name, "")
        ok, text = compile_source(source)
        answer["COMPILE_MSG"] = text if text else "Compiled %s: 0 error(s)." % name
        # The workbench reads the message from row 0 of "output".
        out.append(Dataset("output", [("COMPILE_MSG", "STRING", 4000)], [[answer["COMPILE_MSG"]]]))
        if not ok:
            answer.update(ErrorCode=-1, ErrorMsg="Compile of %s failed." % name)
    elif service_id == "dbm_svc_get_msg" and "__ReqName__" in variables:
        log = STORE.request_log(variables.get("__ReqNo__", ""), variables.get("__ReqName__", ""))
        if log is None:
            answer.update(ErrorCode=-1, ErrorMsg="Request %s is unknown." % variables.get("__ReqNo__", ""))
        else:
            data = log.encode("utf-8")
            out.append(Dataset("log", [("message", "BLOB", len(data))], [[base64.b64encode(data).decode("ascii")]]))
    elif service_id == "order_list":
        # A user service of two answer datasets; on an application server
        # the answer names the request and its listener.
        try:
            out.extend(STORE.order_list(variables.get("min_id", "0")))
        except (sqlite3.Error, ValueError) as e:
            answer.update(ErrorCode=-1, ErrorMsg=str(e))
        if gateway in ("C++", "TCP"):
            answer["__ListenerNo__"] = "7"
            answer["__ReqNo__"] = STORE.next_request("order_list")
    elif service_id in CANNED:
        ds_id, col, values = CANNED[service_id]
        out.append(Dataset(ds_id, [(col, "STRING", 255)], [[v] for v in values]))
    elif STORE.is_sql_service(service_id):
        try:
            out.append(STORE.run_sql_service(service_id, variables))
        except sqlite3.Error as e:
            answer.update(ErrorCode=-1, ErrorMsg=str(e))
    elif service_id == "echo":
        answer.update({k: v for k, v in variables.items() if k not in answer})
        out.extend(datasets)
    elif service_id == "add":
        try:
            answer["sum"] = int(variables.get("a", "0")) + int(variables.get("b", "0"))
        except ValueError:
            answer.update(ErrorCode=-1, ErrorMsg="a and b must be numbers")
    elif STORE.is_cpp_service(service_id):
        # Any other stored C++ service is built and run: its declared outputs answer.
        with STORE.lock:
            source = STORE.services[service_id]
        code, message, declared = run_cpp_source(source)
        answer.update(ErrorCode=code, ErrorMsg=message)
        out.extend(declared)
    else:
        answer.update(ErrorCode=-1, ErrorMsg="Unknown service %s" % service_id)
    if gateway == "TCP" and answer["ErrorCode"] == 0 and "__ReqNo__" not in answer and \
            not service_id.startswith(SYSTEM_PREFIXES):
        # The application server numbers every user request it serves and
        # keeps its logs (a failure answer with numbers is the communication
        # server's refusal).
        answer["__ListenerNo__"] = "7"
        answer["__ReqNo__"] = STORE.next_request(service_id)
    return 200, "text/xml; charset=utf-8", write_stream(answer, out)


def layout_answer(target, gateway):
    sap = gateway == "SAP"
    root, members = ("root", "params") if sap else ("class2", "member_var")
    if target == "empty":
        return "<%s/>" % root
    ins = [Dataset("in1", [("id", "INT", 10)], []), Dataset("in2", [("name", "STRING", 50)], [])]
    outs = [Dataset("out1", [("id", "INT", 10), ("total", "DECIMAL", 18)], [])]
    parts = ['<?xml version="1.0" encoding="UTF-8"?>', "<%s>" % root, "<%s>" % members,
             '<var id="target">%s</var>' % escape(target), '<var id="gateway">%s</var>' % escape(gateway),
             "<var>no id</var>", "</%s>" % members,
             ins[0].to_xml("input"), outs[0].to_xml("output"), ins[1].to_xml("INPUT"), "</%s>" % root]
    return "".join(parts)


# ---------------------------------------------------------------------------
# Error pages
# ---------------------------------------------------------------------------

JSP_500 = """<html><head><title>Error report</title></head>
<body><h1>HTTP Status 500 - </h1><p><b>exception</b></p>
<pre>first trace line</pre>
<p><b>root cause</b></p>
<pre>java.lang.NullPointerException: order &lt;42&gt; &amp; more</pre>
</body></html>"""

JSP_500_NO_PRE = "<html><body><h1>Internal error</h1></body></html>"

# The last "pre" is empty: its text is the error text, so the status text stands.
JSP_500_LAST_EMPTY = """<html><body><h1>HTTP Status 500</h1>
<pre>an earlier trace</pre>
<pre></pre>
</body></html>"""

ASP_500 = """<html><head><title>The page cannot be displayed</title></head>
<body><h2>HTTP 500.100 - Internal server error</h2>
<ul>
<li>Technical information</li>
<li>오류 형식:</li>
<li>Script runtime (0x800A000D)</li>
<li><b>Type mismatch:</b> &apos;CInt&apos;</li>
<li>/default_svcs/broken.asp, line 12</li>
</ul>
</body></html>"""

ASP_500_BODY_ONLY = "<html><body>Service down for maintenance<p>later</p></body></html>"



# ---------------------------------------------------------------------------
# TCP face: the message framing of the communication library
# ---------------------------------------------------------------------------
# A message: 3 bytes stream type ("XML"/"BIN"), 1 byte more flag, 6 digits
# route length, 10 digits payload length, the route "GROUP;SERVICE;TYPE" and
# the payload. Over TCP it travels in chunks of at most 8187 bytes, each led by
# 4 digits of length and 1 digit that is 1 while more chunks follow.

CHUNK = 8187
MAX_MESSAGE = 64 * 1024 * 1024
TCP_TIMEOUT = 30


class FrameError(Exception):
    pass


def recv_exact(conn, n):
    data = bytearray()
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            raise FrameError("connection closed after %d of %d bytes" % (len(data), n))
        data += part
    return bytes(data)


def recv_message(conn):
    message = bytearray()
    while True:
        head = recv_exact(conn, 5)
        if not head.isdigit():
            raise FrameError("bad chunk header %r" % head)
        length, more = int(head[:4]), head[4:5]
        if more not in (b"0", b"1"):
            raise FrameError("bad chunk flag %r" % more)
        if len(message) + length > MAX_MESSAGE:
            raise FrameError("message too large")
        message += recv_exact(conn, length)
        if more == b"0":
            return bytes(message)


def send_message(conn, message):
    offset = 0
    while True:
        chunk = message[offset:offset + CHUNK]
        offset += len(chunk)
        more = 1 if offset < len(message) else 0
        conn.sendall(b"%04d%d" % (len(chunk), more) + chunk)
        if not more:
            return


def parse_message(message):
    if len(message) < 20:
        raise FrameError("message shorter than its header")
    stype, more = message[:3].decode("ascii", "replace"), message[3:4]
    rlen, plen = message[4:10], message[10:20]
    if not (rlen.isdigit() and plen.isdigit()):
        raise FrameError("header lengths are not decimal")
    rlen, plen = int(rlen), int(plen)
    if 20 + rlen + plen != len(message):
        raise FrameError("header lengths do not match the message (%d + %d + 20 != %d)" % (rlen, plen, len(message)))
    route = message[20:20 + rlen].decode("latin-1")
    parts = split_route(route)
    if len(parts) != 3:
        raise FrameError("route %r does not have three parts" % route)
    return stype, more, parts, message[20 + rlen:]


def split_route(route):
    parts, cur, i = [], "", 0
    while i < len(route):
        c = route[i]
        if c == "\\" and i + 1 < len(route):
            cur += route[i + 1]
            i += 2
            continue
        if c == ";":
            parts.append(cur)
            cur = ""
        else:
            cur += c
        i += 1
    parts.append(cur)
    return parts


def build_message(route, payload, more=0, stype="XML"):
    r = route.encode("latin-1", "replace")
    return b"%s%d%06d%010d" % (stype.encode("ascii"), more, len(r), len(payload)) + r + payload


def tcp_service(service_id, variables, datasets):
    """The business-service server's own list and source services: the
    dataset "output" with name (stored names + ".cpp"), class_name, size,
    date and time; or with the source in "value" (BLOB; STRING for names
    starting "fx_text"). None for the other services."""
    ok = {"ErrorCode": 0, "ErrorMsg": ""}
    if service_id == "dbm_svc_get_svclist":
        with STORE.lock:
            items = sorted(STORE.services.items())
        columns = [("name", "STRING", 255), ("class_name", "STRING", 255), ("size", "INT", 10),
                   ("date", "STRING", 10), ("time", "STRING", 8)]
        rows = [[name + ".cpp", "Qz_Service", len(source.encode("utf-8")), "2025-01-02", "10:20:30"]
                for name, source in items]
        return write_stream(ok, [Dataset("output", columns, rows)])
    if service_id == "dbm_svc_load_svc":
        name = variables.get("name", "")
        for ds in datasets:
            if ds.id == "input" and ds.rows and ds.columns and ds.columns[0][0] == "name":
                name = ds.rows[0][0]
        with STORE.lock:
            source = STORE.services.get(name[len("fx_text"):] if name.startswith("fx_text") else name)
        if source is None:
            return write_stream({"ErrorCode": -1, "ErrorMsg": "Service %s does not exist." % name})
        if name.startswith("fx_text"):
            return write_stream(ok, [Dataset("output", [("value", "STRING", 4000)], [[source]])])
        value = base64.b64encode(source.encode("utf-8")).decode("ascii")
        return write_stream(ok, [Dataset("output", [("value", "BLOB", len(source))], [[value]])])
    return None


def fail_answer(code, msg, listener=0, request=0, stype="XML"):
    body = write_stream({"__ListenerNo__": listener, "__ReqNo__": request, "ErrorCode": code, "ErrorMsg": msg})
    return xml_to_bin(body) if stype.upper() == "BIN" else body


# ---------------------------------------------------------------------------
# The binary stream of the class library ("BIN")
# ---------------------------------------------------------------------------
# "QzBS", then little-endian U32 version 3100, code page, flag, the variables
# (count; name, value) and the datasets (count; id, columns, constants, rows).
# A text is a U32 count of UTF-16 units and the units; a value is a U16 type
# (0 empty, 1 null, 3 int, 5 double, 6 currency, 7 date, 8 text, 13 binary)
# and its payload. A payload may come in the compressed container "QzCZ"
# (16-byte header, zlib data). Values travel here as the XML stream's texts:
# binary as Base64, so the services serve both streams alike.

BIN_MAGIC = b"QzBS"
BIN_VERSION = 3100
COMPRESS_MAGIC = b"QzCZ"
COL_TYPE_NAMES = {0: "STRING", 1: "STRING", 2: "INT", 4: "DECIMAL", 6: "CURRENCY", 8: "DATE", 9: "BLOB",
                  10: "URL", 11: "LONG", 12: "CHAR"}
COL_TYPE_CODES = {"STRING": 1, "TEXT": 1, "INT": 2, "INTEGER": 2, "NUMBER": 2, "DECIMAL": 4, "DOUBLE": 4,
                  "CURRENCY": 6, "DATE": 8, "BLOB": 9, "BINARY": 9, "URL": 10, "LONG": 11, "LONGTEXT": 11,
                  "CHAR": 12}
VAR_TYPE_NAMES = {0: "empty", 1: "null", 3: "int", 5: "decimal", 6: "currency", 7: "date", 8: "string",
                  13: "blob"}


class BinReader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise ValueError("binary stream truncated at byte %d" % self.at)
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def text(self):
        n = self.u32()
        return self.take(2 * n).decode("utf-16-le", "surrogatepass")

    def value(self):
        """(type name, text) of one value."""
        vt = self.u16()
        if vt in (0, 1, 9):
            return VAR_TYPE_NAMES.get(vt, "empty"), ""
        if vt == 3:
            return "int", str(struct.unpack("<i", self.take(4))[0])
        if vt in (5, 7):
            d = struct.unpack("<d", self.take(8))[0]
            return VAR_TYPE_NAMES[vt], repr(d)
        if vt == 6:
            return "currency", repr(struct.unpack("<q", self.take(8))[0] / 10000.0)
        if vt == 8:
            return "string", self.text()
        if vt == 13:
            return "blob", base64.b64encode(self.take(self.u32())).decode("ascii")
        raise ValueError("unknown value type %d" % vt)


def decompress(payload):
    if len(payload) < 16 or payload[:4] != COMPRESS_MAGIC:
        return payload
    original, crc = struct.unpack("<II", payload[8:16])
    if original > MAX_MESSAGE:
        raise ValueError("compressed payload too large")
    # Inflated no further than the length the container names: more data
    # than that is refused, not expanded.
    inflater = zlib.decompressobj()
    try:
        plain = inflater.decompress(payload[16:], original + 1)
    except zlib.error as e:
        raise ValueError("compressed payload damaged: %s" % e)
    if len(plain) != original or not inflater.eof:
        raise ValueError("compressed payload of the wrong length")
    if zlib.crc32(plain) != crc:
        raise ValueError("compressed payload damaged: CRC mismatch")
    return plain


def parse_bin_stream(payload):
    """The binary stream as parse_stream answers the XML one: (variables,
    datasets) of texts; raises ValueError."""
    rd = BinReader(decompress(payload))
    if rd.take(4) != BIN_MAGIC:
        raise ValueError("not a binary stream")
    if rd.u32() != BIN_VERSION:
        raise ValueError("binary stream of another version")
    rd.u32()  # code page: texts are UTF-16
    rd.u32()  # the writer's flag
    variables = Params()
    for _ in range(rd.u32()):
        name = rd.text()
        vtype, text = rd.value()
        variables[name] = text
        variables.types[name] = vtype
    datasets = []
    for _ in range(rd.u32()):
        ds_id = rd.text()
        columns = []
        for _ in range(rd.u32()):
            cid, ctype, size = rd.text(), rd.u16(), rd.u32()
            rd.u32(), rd.u32(), rd.text(), rd.text(), rd.text()  # sums, bound column, map value
            columns.append((cid, COL_TYPE_NAMES.get(ctype, "STRING"), size))
        for _ in range(rd.u32()):
            rd.text(), rd.value()  # constant columns are not served
        count = rd.u32()
        # Rows without columns hold nothing: a count of them is damage (and
        # each row of columns takes at least two bytes a cell).
        if (not columns and count) or count * len(columns) * 2 > len(rd.data) - rd.at:
            raise ValueError("binary stream of %d rows does not hold them" % count)
        rows = [[rd.value()[1] for _ in columns] for _ in range(count)]
        datasets.append(Dataset(ds_id, columns, rows))
    if rd.at != len(rd.data):
        raise ValueError("binary stream followed by %d more bytes" % (len(rd.data) - rd.at))
    return variables, datasets


def bin_text(s):
    units = str(s).encode("utf-16-le", "surrogatepass")
    return struct.pack("<I", len(units) // 2) + units


def bin_value(vtype, text):
    """One value of the XML stream's type name and text."""
    vtype = (vtype or "string").lower()
    try:
        if vtype in ("int", "integer", "number"):
            return struct.pack("<Hi", 3, int(text or "0"))
        if vtype in ("decimal", "double"):
            return struct.pack("<Hd", 5, float(text or "0"))
        if vtype in ("blob", "binary"):
            data = base64.b64decode(text or "")
            return struct.pack("<HI", 13, len(data)) + data
    except (ValueError, struct.error):
        pass
    if vtype == "empty":
        return struct.pack("<H", 0)
    if vtype == "null":
        return struct.pack("<H", 1)
    return struct.pack("<H", 8) + bin_text(text)


CELL_VALUE_TYPES = {"INT": "int", "INTEGER": "int", "NUMBER": "int", "DECIMAL": "decimal", "DOUBLE": "decimal",
                    "BLOB": "blob", "BINARY": "blob"}


def write_bin_stream(variables, datasets=()):
    types = getattr(variables, "types", {})
    out = [BIN_MAGIC, struct.pack("<IIII", BIN_VERSION, 65001, 0, len(variables))]
    for name, value in variables.items():
        vtype = types.get(name) or ("int" if isinstance(value, int) else "string")
        out += [bin_text(name), bin_value(vtype, value)]
    out.append(struct.pack("<I", len(datasets)))
    for ds in datasets:
        out += [bin_text(ds.id), struct.pack("<I", len(ds.columns))]
        for cid, ctype, size in ds.columns:
            code = COL_TYPE_CODES.get(str(ctype).upper(), 1)
            out += [bin_text(cid), struct.pack("<HIII", code, size, 0, 0), bin_text(""), bin_text(""), bin_text("")]
        out.append(struct.pack("<II", 0, len(ds.rows) if ds.columns else 0))
        for row in ds.rows if ds.columns else []:
            for (_, ctype, _), value in zip(ds.columns, row):
                text = "" if value is None else str(value)
                # An empty cell travels as an empty value (the reader leaves it).
                out.append(struct.pack("<H", 0) if text == "" else
                           bin_value(CELL_VALUE_TYPES.get(str(ctype).upper(), "string"), text))
    return b"".join(out)


def xml_to_bin(body):
    """An answer of the services (an XML stream) as the binary stream."""
    variables, datasets = parse_stream(body)
    return write_bin_stream(variables, datasets)


def parse_payload(stype, payload):
    if stype.upper() == "BIN":
        return parse_bin_stream(payload)
    if stype.upper() != "XML":
        raise FrameError("unknown stream type %r" % stype)
    return parse_stream(payload)


class TcpFace:
    def __init__(self, port=0):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", port))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.requests = 0

    def serve_forever(self):
        while True:
            conn, _ = self.sock.accept()
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        conn.settimeout(TCP_TIMEOUT)
        with conn:
            try:
                message = recv_message(conn)
            except (FrameError, OSError):
                return
            self.requests += 1
            route, stype = "empty;empty;NORMAL", "XML"
            try:
                stype, _, parts, payload = parse_message(message)
                route = ";".join(p.replace("\\", "\\\\").replace(";", "\\;") for p in parts)
                variables, datasets = parse_payload(stype, payload)
                # The workbench's requests carry their values in "input".
                merge_input_row(variables, datasets)
            except (FrameError, ValueError) as e:
                answer_type = "BIN" if stype.upper() == "BIN" else "XML"
                try:
                    send_message(conn, build_message(route, fail_answer(-1, str(e), 0, self.requests, answer_type),
                                                     stype=answer_type))
                except OSError:
                    pass
                return
            if parts[1] == "fx_endless":
                endless_answers(conn, route, stype)
                return
            answers = tcp_answers(stype, parts, variables, datasets)
            if answers is None:
                return
            try:
                for i, body in enumerate(answers):
                    send_message(conn, answer_message(route, stype, body, 1 if i + 1 < len(answers) else 0))
            except OSError:
                pass


def endless_answers(conn, route, stype):
    """A server that never sends its last answer: one that says more is to
    come every quarter second, until the client goes or TCP_TIMEOUT ends."""
    end = time.time() + TCP_TIMEOUT
    part = 0
    while time.time() < end:
        part += 1
        try:
            send_message(conn, answer_message(route, stype, write_stream({"part": part}), 1))
        except OSError:
            return
        time.sleep(0.25)


def answer_message(route, stype, body, more):
    """An answer in the request's stream: the services answer XML, which a
    BIN request gets as the binary stream."""
    if stype.upper() == "BIN":
        return build_message(route, xml_to_bin(body), more, "BIN")
    return build_message(route, body, more)


def tcp_answers(stype, parts, variables, datasets):
    """The answer payloads of one framed request, in order; None for the
    fixture that never answers (after it waited)."""
    service = parts[1]
    if service == "multi":
        # Two answers that the client accumulates.
        return [write_stream({"part": 1}, [Dataset("first", [("n", "INT", 10)], [[1]])]),
                write_stream({"ErrorCode": 0, "ErrorMsg": "", "last": 1},
                             [Dataset("second", [("n", "INT", 10)], [[2]])])]
    if service == "fx_route":
        # What the request's header and route said.
        return [write_stream({"ErrorCode": 0, "ErrorMsg": "", "stream": stype, "group": parts[0],
                              "service": parts[1], "type": parts[2]})]
    if service == "fx_refuse":
        # The answer a request the server cannot take gets.
        return [fail_answer(-1, "The request is refused by the stand-in.", 0, 0)]
    if service == "fx_silent":
        time.sleep(TCP_TIMEOUT)
        return None
    own = tcp_service(service, variables, datasets)
    return [own if own is not None else run_service(service, variables, datasets, "TCP")[2]]


class UdpFace:
    """The same services over UDP: a message is one datagram without chunk
    headers, each answer one datagram back to the sender."""

    def __init__(self, port=0):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", port))
        self.port = self.sock.getsockname()[1]

    def serve_forever(self):
        while True:
            message, peer = self.sock.recvfrom(65536)
            threading.Thread(target=self.serve, args=(message, peer), daemon=True).start()

    def serve(self, message, peer):
        route, stype = "empty;empty;NORMAL", "XML"
        try:
            stype, _, parts, payload = parse_message(message)
            route = ";".join(p.replace("\\", "\\\\").replace(";", "\\;") for p in parts)
            variables, datasets = parse_payload(stype, payload)
            merge_input_row(variables, datasets)
        except (FrameError, ValueError) as e:
            answers = [fail_answer(-1, str(e))]
            stype = "XML"
        else:
            answers = tcp_answers(stype, parts, variables, datasets)
        for i, body in enumerate(answers or []):
            try:
                self.sock.sendto(answer_message(route, stype, body, 1 if i + 1 < len(answers) else 0), peer)
            except OSError:
                pass


# ---------------------------------------------------------------------------
# HTTP face
# ---------------------------------------------------------------------------

class State:
    lock = threading.Lock()
    last = (b"", b"")
    fail_next = 0


def split_call(gateway_type, rest):
    """Answers (service id, query dict, user call) from the path after the gateway prefix."""
    path, _, query = rest.partition("?")
    params = {}
    if query:
        params = {k: v[0] for k, v in urllib.parse.parse_qs(query, keep_blank_values=True).items()}
    # SAP and "JSP (no ext)" gateways carry their values after "&" in the path.
    path_parts = path.split("&")
    path = urllib.parse.unquote(path_parts[0])
    for extra in path_parts[1:]:
        k, _, v = extra.partition("=")
        params[urllib.parse.unquote(k)] = urllib.parse.unquote(v)
    if path == "default_service" and "service_id" in params:
        return params.pop("service_id"), params, False
    if path.startswith("default_svcs/") and path.endswith(".asp"):
        return path[len("default_svcs/"):-4], params, False
    for ext in (".asp", ".jsp"):
        if path.endswith(ext):
            # A service of a group folder ("<group>/<service>.jsp").
            return path[:-len(ext)].rsplit("/", 1)[-1], params, True
    return path, params, None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "BizSvc/1.0"

    def log_message(self, fmt, *args):
        if os.environ.get("BIZSVC_VERBOSE"):
            sys.stderr.write("bizsvc: " + fmt % args + "\n")

    def send(self, status, ctype, body, reason=None, extra=()):
        self.send_response(status, reason)
        if ctype:
            self.send_header("Content-Type", ctype)
        for k, v in extra:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n > 0 else b""

    def do_GET(self):
        self.handle_any(b"")

    def do_POST(self):
        self.handle_any(self.read_body())

    def handle_any(self, body):
        path = self.path
        if path.startswith("/__"):
            return self.control(path, body)
        with State.lock:
            State.last = (("%s %s" % (self.command, path)).encode("utf-8"), body)
        prefix, _, rest = path.lstrip("/").partition("/")
        if prefix == "vq":
            return self.vqserver(rest, body)
        gateway = GATEWAYS.get(prefix)
        if gateway is None:
            return self.send(404, "text/html", b"<html><body>No such gateway</body></html>", "Not Found")
        service_id, params, user = split_call(gateway, rest)
        with State.lock:
            failing = State.fail_next > 0
            if failing:
                State.fail_next -= 1
        if failing:
            page = JSP_500 if gateway == "JSP" else ASP_500
            return self.send(500, "text/html", page.encode("utf-8"), "Internal Server Error")
        if service_id.startswith("fx_"):
            return self.fixture(service_id)
        if service_id == "dbm_get_iolayout":
            return self.send(200, "text/xml; charset=utf-8",
                             layout_answer(params.get("target", ""), gateway).encode("utf-8"))
        try:
            variables, datasets = parse_stream(body)
        except ValueError as e:
            return self.send(400, "text/html", ("<html><body><pre>%s</pre></body></html>" % escape(str(e))).encode(),
                             "Bad Request")
        for k, v in params.items():
            variables.setdefault(k, v)
        merge_input_row(variables, datasets)
        status, ctype, answer = run_service(service_id, variables, datasets, gateway)
        self.send(status, ctype, answer)

    def vqserver(self, rest, body):
        # The platform server: GET <group URL><service> without a body, POST
        # <group URL>dbm_svc_load_svc with the dataset "input" holding "name".
        group, _, service = rest.partition("/")
        service = urllib.parse.unquote(service.partition("?")[0])
        if not group or not service:
            return self.send(404, "text/plain", b"no group or service", "Not Found")
        try:
            variables, datasets = parse_stream(body)
        except ValueError as e:
            return self.send(400, "text/plain", str(e).encode(), "Bad Request")
        for ds in datasets:
            if ds.id == "input" and ds.rows:
                for (cid, _, _), value in zip(ds.columns, ds.rows[0]):
                    variables.setdefault(cid, value)
        status, ctype, answer = run_service(service, variables, datasets, "VqServer")
        self.send(status, "application/octet-stream", answer)

    def fixture(self, name):
        if name == "fx_jsp500":
            return self.send(500, "text/html", JSP_500.encode("utf-8"), "Internal Server Error")
        if name == "fx_jsp500_nopre":
            return self.send(500, "text/html", JSP_500_NO_PRE.encode("utf-8"), "Internal Server Error")
        if name == "fx_jsp500_lastempty":
            return self.send(500, "text/html", JSP_500_LAST_EMPTY.encode("utf-8"), "Internal Server Error")
        if name == "fx_asp500":
            return self.send(500, "text/html; charset=utf-8", ASP_500.encode("utf-8"), "Internal Server Error")
        if name == "fx_asp500_body":
            return self.send(500, "text/html", ASP_500_BODY_ONLY.encode("utf-8"), "Internal Server Error")
        if name == "fx_notpage":
            return self.send(502, "text/plain", b"gateway broke", "Bad Gateway")
        if name == "fx_empty":
            return self.send(200, "text/xml", b"")
        if name == "fx_text200":
            return self.send(200, "text/plain", b"this is not a stream")
        if name == "fx_short":
            # Declares more than it sends, then closes.
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(write_stream({"ErrorCode": 0})[:60])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_WR)
            return
        if name == "fx_long":
            # Declares less than the stream it sends.
            body = write_stream({"ErrorCode": 0, "pad": "x" * 200})
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(body) // 2))
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
            return
        if name == "fx_chunkcut":
            # A chunked answer that stops inside its first chunk.
            body = write_stream({"ErrorCode": 0, "pad": "x" * 200})
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n" % len(body) + body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_WR)
            return
        if name == "fx_close":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if name == "fx_hang":
            time.sleep(20)
            return self.send(200, "text/xml", write_stream({"ErrorCode": 0}))
        return self.send(404, "text/html", b"<html><body><pre>No such fixture</pre></body></html>", "Not Found")

    def control(self, path, body):
        route, _, query = path.partition("?")
        params = urllib.parse.parse_qs(query)
        if route == "/__last":
            with State.lock:
                line, last_body = State.last
            return self.send(200, "application/octet-stream", line + b"\n" + last_body)
        if route == "/__pg":
            try:
                bizsvc_workbench.DATABASES.configure_pg(body)
            except bizsvc_workbench.WorkbenchError as e:
                return self.send(500, "text/plain", str(e).encode("utf-8"), "PostgreSQL")
            return self.send(200, "text/plain", b"ok")
        if route == "/__sqlite":
            bizsvc_workbench.DATABASES.use_sqlite()
            return self.send(200, "text/plain", b"ok")
        if route == "/__failnext":
            with State.lock:
                State.fail_next = int(params.get("n", ["1"])[0])
            return self.send(200, "text/plain", b"ok")
        if route.startswith("/__status/"):
            code = int(route.rsplit("/", 1)[1])
            return self.send(code, "text/plain", ("status %d" % code).encode(), "Fixture")
        if route == "/__echo":
            with State.lock:
                State.last = (("%s %s" % (self.command, path)).encode("utf-8"), body)
            ctype = self.headers.get("Content-Type", "")
            return self.send(200, "application/octet-stream", body, extra=(("X-Request-Type", ctype),
                             ("X-User-Agent", self.headers.get("User-Agent", ""))))
        if route == "/__redirect/same":
            return self.send(302, "text/plain", b"moved", extra=(("Location", "/__status/200"),))
        if route == "/__redirect/other":
            return self.send(302, "text/plain", b"moved",
                             extra=(("Location", "http://localhost:%d/__status/200" % self.server.server_port),))
        if route.startswith("/__slow/"):
            time.sleep(float(route.rsplit("/", 1)[1]))
            return self.send(200, "text/plain", b"late")
        return self.send(404, "text/plain", b"no such control")


def write_port(path, port):
    if path:
        tmp = path + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=int(os.environ.get("QZ_BIZSVC_HTTP", "0")))
    ap.add_argument("--port-file")
    ap.add_argument("--tls-cert", help="certificate and key (PEM) of an optional TLS face")
    ap.add_argument("--tls-port-file")
    ap.add_argument("--tcp-port", type=int, default=int(os.environ.get("QZ_BIZSVC_TCP", "0")))
    ap.add_argument("--tcp-port-file")
    ap.add_argument("--udp-port-file")
    args = ap.parse_args()
    if args.tcp_port_file or args.tcp_port:
        tcp = TcpFace(args.tcp_port)
        threading.Thread(target=tcp.serve_forever, daemon=True).start()
        write_port(args.tcp_port_file, tcp.port)
    if args.udp_port_file:
        udp = UdpFace()
        threading.Thread(target=udp.serve_forever, daemon=True).start()
        write_port(args.udp_port_file, udp.port)
    if args.tls_cert:
        import ssl
        tls = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        tls.daemon_threads = True
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.tls_cert)
        tls.socket = ctx.wrap_socket(tls.socket, server_side=True)
        threading.Thread(target=tls.serve_forever, daemon=True).start()
        write_port(args.tls_port_file, tls.server_address[1])
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    write_port(args.port_file, port)
    print("bizsvc: HTTP on 127.0.0.1:%d" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
