#!/usr/bin/env python3
"""Checks of the business-service test server: its gateway URL rules, and its
TCP face byte by byte through a plain socket."""
import base64
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bizsvc_server as bz  # noqa: E402


def chunked(message):
    out, offset = b"", 0
    while True:
        chunk = message[offset:offset + 8187]
        offset += len(chunk)
        more = 1 if offset < len(message) else 0
        out += b"%04d%d" % (len(chunk), more) + chunk
        if not more:
            return out


def read_answers(sock):
    """Answers [(more flag, route, payload, chunk lengths)] until the last."""
    answers = []
    while True:
        message, lengths = b"", []
        while True:
            head = bz.recv_exact(sock, 5)
            lengths.append(int(head[:4]))
            message += bz.recv_exact(sock, int(head[:4]))
            if head[4:5] == b"0":
                break
        stype, more, parts, payload = bz.parse_message(message)
        answers.append((more, ";".join(parts), payload, lengths))
        if more == b"0":
            return answers


class Server:
    def __enter__(self):
        self.dir = tempfile.mkdtemp()
        self.proc = subprocess.Popen([sys.executable, bz.__file__, "--port-file", self.dir + "/http",
                                      "--tcp-port-file", self.dir + "/tcp", "--udp-port-file", self.dir + "/udp"],
                                     stdout=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(self.dir + "/http"):
                break
            time.sleep(0.05)
        self.http = self.port("http")
        self.tcp = self.port("tcp")
        self.udp = self.port("udp")
        return self

    def port(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return int(f.read())

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)

    def call(self, raw):
        with socket.create_connection(("127.0.0.1", self.tcp), timeout=10) as s:
            s.sendall(raw)
            return read_answers(s)


class UrlRules(unittest.TestCase):
    def test_split_call(self):
        cases = [
            ("ASP", "default_svcs/dbm_svc_load_svc.asp", ("dbm_svc_load_svc", {}, False)),
            ("ASP", "svc1.asp", ("svc1", {}, True)),
            ("JSP", "default_service?service_id=a&name_filter=x%26y", ("a", {"name_filter": "x&y"}, False)),
            ("JSP", "svc1.jsp", ("svc1", {}, True)),
            ("SAP", "dbm_get_iolayout&target=a%20b", ("dbm_get_iolayout", {"target": "a b"}, None)),
            ("C++", "svc1", ("svc1", {}, None)),
        ]
        for gateway, rest, want in cases:
            self.assertEqual(want, bz.split_call(gateway, rest), rest)

    def test_stream_round_trip(self):
        body = bz.write_stream({"a": 1, "b": "x<&>"}, [bz.Dataset("d", [("c", "STRING", 9)], [["v"]])])
        variables, datasets = bz.parse_stream(body)
        self.assertEqual({"a": "1", "b": "x<&>"}, variables)
        self.assertEqual([["v"]], datasets[0].rows)
        with self.assertRaises(ValueError):
            bz.parse_stream(b"<html/>")

    def test_characters_xml_cannot_carry_travel_as_the_library_writes_them(self):
        odd = "a\x01b\x1f\ufffe\ud800 z "
        body = bz.write_stream({"v\x02": odd}, [bz.Dataset("d", [("1c\x01", "STRING", 9), ("ok", "STRING", 9)],
                                                              [[odd, "\r\n"]])])
        self.assertIn(b"&#xF0001;", body)
        self.assertIn(b'<col id="1c&#xF0001;">', body)
        variables, datasets = bz.parse_stream(body)  # a strict reader reads it
        self.assertEqual({"v\x02": odd}, variables)
        self.assertEqual([[odd, "\r\n"]], datasets[0].rows)
        self.assertEqual("1c\x01", datasets[0].columns[0][0])


class TcpFace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__()

    def request(self, service, variables, stype="XML", route=None):
        payload = bz.write_stream(variables)
        return bz.build_message(route or "GRP;%s;NORMAL" % service, payload, 0, stype)

    def test_echo_across_chunks(self):
        for size in (100, 8187 - 40, 20000):
            big = "x" * size
            answers = self.server.call(chunked(self.request("echo", {"big": big})))
            self.assertEqual(1, len(answers))
            more, route, payload, lengths = answers[0]
            self.assertEqual(b"0", more)
            self.assertEqual("GRP;echo;NORMAL", route)
            self.assertTrue(all(n <= 8187 for n in lengths))
            self.assertEqual(big, bz.parse_stream(payload)[0]["big"])

    def test_chunk_boundary(self):
        # Messages of exactly 8187 and 8188 bytes: one full chunk, and one
        # full chunk with a one-byte chunk behind it.
        base = len(self.request("echo", {"pad": ""}))
        for total in (8187, 8188):
            msg = self.request("echo", {"pad": "p" * (total - base)})
            self.assertEqual(total, len(msg))
            raw = chunked(msg)
            self.assertEqual(raw[:5], b"81871" if total == 8188 else b"81870")
            answers = self.server.call(raw)
            self.assertEqual("p" * (total - base), bz.parse_stream(answers[0][2])[0]["pad"])

    def test_two_answers(self):
        answers = self.server.call(chunked(self.request("multi", {})))
        self.assertEqual([b"1", b"0"], [a[0] for a in answers])

    def test_refusals_are_fail_answers(self):
        damaged = bz.write_bin_stream({"a": "1"})[:-3]
        # Counts and lengths from the wire that the bytes do not hold: rows of
        # a dataset without columns, more rows than bytes, a container whose
        # data inflates beyond the length it names or fails its CRC.
        head = b"QzBS" + bz.struct.pack("<IIIII", 3100, 65001, 0, 0, 1) + bz.bin_text("d")
        no_columns = head + bz.struct.pack("<III", 0, 0, 0xFFFFFFFF)
        one_column = head + bz.struct.pack("<I", 1) + bz.bin_text("c") + bz.struct.pack("<HIII", 1, 9, 0, 0) + \
            bz.bin_text("") * 3 + bz.struct.pack("<II", 0, 0x7FFFFFFF)

        def packed(plain, original=None, crc=None):
            return b"QzCZ\x01\x01\x00\x00" + bz.struct.pack(
                "<II", len(plain) if original is None else original,
                bz.zlib.crc32(plain) if crc is None else crc) + bz.zlib.compress(plain)
        plain = bz.write_bin_stream({"a": "1"})
        cases = [
            (bz.build_message("GRP;echo;NORMAL", damaged, 0, "BIN"), "truncated"),
            (bz.build_message("GRP;echo;NORMAL", no_columns, 0, "BIN"), "does not hold"),
            (bz.build_message("GRP;echo;NORMAL", one_column, 0, "BIN"), "does not hold"),
            (bz.build_message("GRP;echo;NORMAL", packed(plain + b"\0" * 4000000, len(plain)), 0, "BIN"),
             "wrong length"),
            (bz.build_message("GRP;echo;NORMAL", packed(plain, crc=1), 0, "BIN"), "CRC"),
            (bz.build_message("GRP;echo;NORMAL", b"<root/>", 0, "BIN"), "not a binary stream"),
            (self.request("echo", {}, "ABC"), "unknown stream type"),
            (self.request("echo", {}, route="only;two"), "three parts"),
        ]
        good = self.request("echo", {})
        cases.append((good[:10] + b"0000000999" + good[20:], "do not match"))
        cases.append((good[:4] + b"00x0" + good[8:], "not decimal"))
        for raw, text in cases:
            answers = self.server.call(chunked(raw))
            stype = raw[:3].decode("ascii")
            parse = bz.parse_bin_stream if stype == "BIN" else bz.parse_stream
            variables = parse(answers[0][2])[0]
            self.assertEqual("-1", variables["ErrorCode"])
            self.assertIn(text, variables["ErrorMsg"])
            self.assertIn("__ListenerNo__", variables)
            self.assertIn("__ReqNo__", variables)

    def test_binary_stream_requests_are_answered_in_the_binary_stream(self):
        # Plain and in the compressed container, typed values and a BLOB
        # cell; the answer comes back in BIN with the types the services give.
        value = "naïve 값".encode("utf-8")
        ds = bz.Dataset("input", [("name", "STRING", 80), ("value", "BLOB", 8), ("n", "INT", 10)],
                        [["svc_bin_saved", base64.b64encode(value).decode("ascii"), "5"]])
        plain = bz.write_bin_stream({}, [ds])
        packed = b"QzCZ\x01\x01\x00\x00" + bz.struct.pack("<II", len(plain), bz.zlib.crc32(plain)) + \
            bz.zlib.compress(plain)
        for payload in (plain, packed):
            save = bz.build_message("G1;dbm_svc_save_svc;NORMAL", payload, 0, "BIN")
            answer = self.server.call(chunked(save))[0][2]
            self.assertEqual(b"QzBS", answer[:4])
            variables, _ = bz.parse_bin_stream(answer)
            self.assertEqual(("0", "int"), (variables["ErrorCode"], variables.types["ErrorCode"]))
        load = bz.build_message("G1;dbm_svc_load_svc;NORMAL",
                                bz.write_bin_stream({}, [bz.Dataset("input", [("name", "STRING", 80)],
                                                                    [["svc_bin_saved"]])]), 0, "BIN")
        variables, datasets = bz.parse_bin_stream(self.server.call(chunked(load))[0][2])
        self.assertEqual([("value", "BLOB")], [c[:2] for c in datasets[0].columns])
        self.assertEqual(value, base64.b64decode(datasets[0].rows[0][0]))
        # The reader's refusals: another version, bytes behind the stream.
        with self.assertRaises(ValueError):
            bz.parse_bin_stream(b"QzBS" + bz.struct.pack("<IIII", 3000, 0, 0, 0))
        with self.assertRaises(ValueError):
            bz.parse_bin_stream(plain + b"x")

    def test_route_and_input_row(self):
        answers = self.server.call(chunked(self.request("fx_route", {}, route="G1;fx_route;NORMAL")))
        variables = bz.parse_stream(answers[0][2])[0]
        self.assertEqual(("XML", "G1", "fx_route", "NORMAL"),
                         (variables["stream"], variables["group"], variables["service"], variables["type"]))
        # A service stored from the row of "input" (its BLOB value Base64 of
        # UTF-8) loads back.
        value = base64.b64encode("SELECT 7".encode("utf-8")).decode("ascii")
        ds = bz.Dataset("input", [("name", "STRING", 80), ("value", "BLOB", 8)], [["svc_tcp_saved", value]])
        save = bz.build_message("G1;dbm_svc_save_svc;NORMAL", bz.write_stream({}, [ds]))
        self.assertEqual("0", bz.parse_stream(self.server.call(chunked(save))[0][2])[0]["ErrorCode"])
        ds = bz.Dataset("input", [("name", "STRING", 80)], [["svc_tcp_saved"]])
        load = bz.build_message("G1;dbm_svc_load_svc;NORMAL", bz.write_stream({}, [ds]))
        _, datasets = bz.parse_stream(self.server.call(chunked(load))[0][2])
        self.assertEqual(value, datasets[0].rows[0][0])

    def test_udp_face(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.settimeout(10)
            for stype, payload, expect in (("XML", bz.write_stream({}), "0"), ("BIN", bz.write_bin_stream({}), "0"),
                                           ("BIN", b"QzBS\x1c", "-1")):
                s.sendto(bz.build_message("G2;fx_route;NORMAL", payload, 0, stype), ("127.0.0.1", self.server.udp))
                stype_back, more, parts, payload = bz.parse_message(s.recv(65536))
                parse = bz.parse_bin_stream if stype_back == "BIN" else bz.parse_stream
                variables = parse(payload)[0]
                self.assertEqual((b"0", ["G2", "fx_route", "NORMAL"]), (more, parts))
                self.assertEqual(expect, variables["ErrorCode"])
                if expect == "0":
                    self.assertEqual(stype, variables["stream"])
            self.assertIn("truncated", variables["ErrorMsg"])

    def test_broken_chunk_header_closes(self):
        with socket.create_connection(("127.0.0.1", self.server.tcp), timeout=10) as s:
            s.sendall(b"12a40")
            self.assertEqual(b"", s.recv(10))

    def test_stored_sql_service_binds_variables(self):
        url = "http://127.0.0.1:%d/cpp/svc_orders" % self.server.http
        body = bz.write_stream({"id": "2 OR 1=1"})
        with urllib.request.urlopen(urllib.request.Request(url, data=body), timeout=10) as r:
            _, datasets = bz.parse_stream(r.read())
        self.assertEqual([], datasets[0].rows)
        body = bz.write_stream({"id": 2})
        with urllib.request.urlopen(urllib.request.Request(url, data=body), timeout=10) as r:
            _, datasets = bz.parse_stream(r.read())
        self.assertEqual([["2", "second"]], datasets[0].rows)

    def test_vqserver_face(self):
        base = "http://127.0.0.1:%d/vq/grp1/" % self.server.http
        with urllib.request.urlopen(base + "dbm_svc_get_svclist", timeout=10) as r:
            self.assertEqual("application/octet-stream", r.headers["Content-Type"])
            _, datasets = bz.parse_stream(r.read())
        self.assertIn(["svc_orders"], datasets[0].rows)
        ds = bz.Dataset("input", [("name", "STRING", 255)], [["svc_customers"]])
        body = bz.write_stream({}, [ds])
        req = urllib.request.Request(base + "dbm_svc_load_svc", data=body, headers={"Content-Type": "text/xml"})
        with urllib.request.urlopen(req, timeout=10) as r:
            variables, _ = bz.parse_stream(r.read())
        self.assertEqual("SELECT name FROM customers", variables["source"])

    def test_compile_service(self):
        ok, _ = bz.compile_source("int main() { return 0; }")
        self.assertTrue(ok)
        ok, text = bz.compile_source("int main() { return x; }")
        if text:  # a compiler is there
            self.assertFalse(ok)
            self.assertIn("service.cpp", text)

    def test_stored_cpp_service_is_built_and_run(self):
        if not shutil.which("g++"):
            self.skipTest("no host compiler")
        source = ('#include "QzService.h"\nclass Svc1 : public Qz_Service {\npublic:\n int InitIOData() {\n'
                  '  InitOutDataList("OUT1");\n  AddColumn("OUT1", "n", QZ_COLTYPE_INT, 10, QZ_COLPROP_NORMAL_COL);\n'
                  '  return QZ_SUCCESS; }\n int Execute() { return %s; }\n};\n'
                  'DECLARE_SERVICE_DLL_ENTRY("Tarnhold", Svc1, 1000)\n')
        code, _, datasets = bz.run_cpp_source(source % "QZ_SUCCESS")
        self.assertEqual(0, code)
        self.assertEqual([("OUT1", [("n", "INT", 10)])], [(d.id, d.columns) for d in datasets])
        code, message, _ = bz.run_cpp_source(source % "QZ_FAIL")
        self.assertEqual(-1, code)
        self.assertIn("answered -1", message)
        code, message, _ = bz.run_cpp_source(source.replace("public Qz_Service", "public Basic") % "0")
        self.assertEqual(-1, code)
        self.assertIn("does not build", message)

    def test_workbench_database_refuses_a_bad_setting(self):
        for body in (b"not a port\nu\np\n", b"\xff\n", b"5432\n"):
            req = urllib.request.Request("http://127.0.0.1:%d/__pg" % self.server.http, data=body)
            with self.assertRaises(urllib.error.HTTPError) as caught:
                urllib.request.urlopen(req, timeout=10)
            self.assertEqual(500, caught.exception.code)
            self.assertIn(b"port, user and password", caught.exception.read())
        # and the workbench's SQL still runs, on SQLite.
        url = "http://127.0.0.1:%d/jsp/dbm_svc_exec_sql.jsp" % self.server.http
        ds = bz.Dataset("input", [("SQLSTMT", "STRING", 255)], [["SELECT name FROM wb_items WHERE id = :k"]])
        body = bz.write_stream({"k": "2"}, [ds])
        with urllib.request.urlopen(urllib.request.Request(url, data=body), timeout=10) as r:
            variables, datasets = bz.parse_stream(r.read())
        self.assertEqual("0", variables["ErrorCode"])
        self.assertEqual([["nut"]], [d.rows for d in datasets if d.id == "output"][0])

    def test_http_face_answers_too(self):
        url = "http://127.0.0.1:%d/jsp/add.jsp" % self.server.http
        body = bz.write_stream({"a": 4, "b": 5})
        with urllib.request.urlopen(urllib.request.Request(url, data=body), timeout=10) as r:
            self.assertEqual("9", bz.parse_stream(r.read())[0]["sum"])


if __name__ == "__main__":
    unittest.main()
