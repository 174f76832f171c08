#!/usr/bin/env python3
"""An independent framing peer for the communication library's tests.

usage: link_peer.py WINE_RUN TEST_PROGRAM WORK_FOLDER

Written from the message layout alone: a 20-byte header (3 bytes stream
type, 1 byte more flag, 6 digits route length, 10 digits payload length),
the route "GROUP;SERVICE;TYPE" and the payload; over TCP in chunks of at
most 8187 bytes, each led by 4 digits of length and a digit 1 (more) or 0.
Serves TCP and UDP on 127.0.0.1, runs the LinkPeer tests of TEST_PROGRAM
under Wine and fails when a test failed or the peer saw a fault.
"""
import os
import socket
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ET
import zlib

FAULTS = []
CHUNK_MAX = 8187


def fault(text):
    FAULTS.append(text)


def exact(conn, n):
    got = b""
    while len(got) < n:
        part = conn.recv(n - len(got))
        if not part:
            raise ConnectionError("closed after %d of %d bytes" % (len(got), n))
        got += part
    return got


def read_packet(conn):
    """Chunks until the last; answers the bytes and the chunk headers."""
    data, heads = b"", []
    while True:
        head = exact(conn, 5)
        heads.append(head.decode("ascii"))
        if not head[:4].isdigit() or head[4:5] not in (b"0", b"1"):
            raise ValueError("bad chunk header %r" % head)
        n = int(head[:4])
        if n < 1 or n > CHUNK_MAX:
            fault("chunk length %d outside 1..%d" % (n, CHUNK_MAX))
        data += exact(conn, n)
        if head[4:5] == b"0":
            return data, heads


def chunked(data):
    out, at = b"", 0
    while True:
        part = data[at:at + CHUNK_MAX]
        at += len(part)
        out += b"%04d%d" % (len(part), 1 if at < len(data) else 0) + part
        if at >= len(data):
            return out


def message(payload, more=0, route=b"grp;svc;NORMAL", kind=b"XML"):
    return kind + (b"1" if more else b"0") + b"%06d%010d" % (len(route), len(payload)) + route + payload


def xml_stream(pairs):
    params = "".join('<param id="%s" type="string">%s</param>' % (k, v) for k, v in pairs)
    return ('<?xml version="1.0" encoding="utf-8"?><root><params>%s</params></root>' % params).encode()


def split_message(msg):
    """Checks the header byte by byte; answers (type, more, route, payload)."""
    if len(msg) < 20:
        raise ValueError("message of %d bytes" % len(msg))
    kind, more, rlen, plen = msg[:3], msg[3:4], msg[4:10], msg[10:20]
    if kind not in (b"XML", b"BIN", b"xml", b"bin") or more not in (b"0", b"1"):
        raise ValueError("header %r" % msg[:20])
    if not rlen.isdigit() or not plen.isdigit():
        raise ValueError("lengths %r" % msg[:20])
    rlen, plen = int(rlen), int(plen)
    if 20 + rlen + plen != len(msg):
        raise ValueError("lengths %d+%d do not fill %d bytes" % (rlen, plen, len(msg)))
    return kind, more, msg[20:20 + rlen], msg[20 + rlen:]


def params_of(payload):
    root = ET.fromstring(payload)
    if root.tag != "root":
        raise ValueError("stream root %s" % root.tag)
    return {p.get("id"): (p.text or "") for p in root.iter("param")}


def scene_of(route):
    parts = route.decode("ascii", "replace").split(";")
    if len(parts) != 3:
        raise ValueError("route %r" % route)
    return parts


def serve_tcp(conn):
    with conn:
        try:
            data, heads = read_packet(conn)
        except Exception as e:  # noqa: BLE001
            fault("request: %s" % e)
            return
        if not data[:3] in (b"XML", b"BIN"):
            # A raw packet: answer its chunk headers.
            conn.sendall(chunked(",".join(heads).encode()))
            return
        try:
            kind, more, route, payload = split_message(data)
            group, scene, stype = scene_of(route)
        except Exception as e:  # noqa: BLE001
            fault("request: %s" % e)
            return
        if more != b"0" or stype != "NORMAL":
            fault("%s: more %r type %r" % (scene, more, stype))
        if scene == "echo2":
            if group != "grp":
                fault("echo2: group %r" % group)
            got = params_of(payload)
            if got.get("a") != "1":
                fault("echo2: params %r" % got)
            conn.sendall(chunked(message(xml_stream([("first", "one"), ("a", got.get("a"))]), more=1)))
            conn.sendall(chunked(message(xml_stream([("second", "two")]))))
        elif scene == "nogroup":
            if group != "empty":
                fault("nogroup: group %r" % group)
            conn.sendall(chunked(message(xml_stream([("group", group)]))))
        elif scene == "big":
            got = params_of(payload)
            if len(got.get("blob", "")) != 20000 or heads[0] != "81871" or heads[-1][-1] != "0":
                fault("big: %d bytes, chunks %r" % (len(got.get("blob", "")), heads))
            conn.sendall(chunked(message(xml_stream([("blob", got.get("blob", ""))]))))
        elif scene == "bin":
            if kind != b"BIN" or payload[:4] != b"QzCZ":
                fault("bin: type %r payload %r" % (kind, payload[:8]))
            elif zlib.decompress(payload[16:])[:4] != b"QzBS":
                fault("bin: the container holds no binary stream")
            conn.sendall(chunked(message(xml_stream([("kind", kind.decode())]))))
        elif scene == "truncated":
            # The header announces 5000 payload bytes, 100 follow.
            msg = message(b"x" * 5000)[:20 + 14 + 100]
            conn.sendall(chunked(msg))
        elif scene == "cut":
            conn.sendall(b"81870" + b"y" * 100)
        elif scene == "badlen":
            conn.sendall(chunked(b"XML000001400000000x1" + b"grp;svc;NORMAL"))
        elif scene == "badchunk":
            conn.sendall(b"ab120" + b"z" * 120)
        elif scene == "badtype":
            conn.sendall(chunked(message(xml_stream([]), kind=b"ABC")))
        elif scene == "route2":
            conn.sendall(chunked(message(xml_stream([]), route=b"grp;svc")))
        elif scene == "notstream":
            conn.sendall(chunked(message(b"<html>gateway error</html>")))
        elif scene == "wide":
            # Chunks of 9999 bytes: longer than a sender writes, still valid.
            msg = message(xml_stream([("w", "v" * 30000)]))
            out, at = b"", 0
            while at < len(msg):
                part = msg[at:at + 9999]
                at += len(part)
                out += b"%04d%d" % (len(part), 1 if at < len(msg) else 0) + part
            conn.sendall(out)
        elif scene == "silent":
            time.sleep(4)
        elif scene == "close":
            pass
        elif scene == "callme":
            got = params_of(payload)
            verdict = call_server(int(got.get("port", "0")))
            conn.sendall(chunked(message(xml_stream([("verdict", verdict)]))))
        elif scene == "callstrict":
            got = params_of(payload)
            verdict = call_strictly(int(got.get("port", "0")))
            conn.sendall(chunked(message(xml_stream([("verdict", verdict)]))))
        else:
            fault("unknown scene %r" % scene)


def call_server(port):
    """Plays a client of the template's server side; answers "ok" or a fault."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            body = xml_stream([("q", "x" * 9000)])
            msg = message(body, route=b"grp;pysvc;NORMAL")
            # The same request in uneven chunks: 10 bytes, then the rest.
            s.sendall(b"00101" + msg[:10] + chunked(msg[10:]))
            answers = []
            while True:
                data, heads = read_packet(s)
                kind, more, route, payload = split_message(data)
                answers.append((kind, more, route, params_of(payload), heads))
                if more == b"0":
                    break
            if len(answers) != 2 or answers[0][1] != b"1":
                return "answers %r" % [(a[0], a[1]) for a in answers]
            if answers[0][3].get("len") != "9000" or answers[1][3].get("ErrorMsg") != "done":
                return "values %r" % [a[3] for a in answers]
            if answers[0][2] != b"empty;pysvc;NORMAL":
                return "route %r" % answers[0][2]
            if any(int(h[:4]) > CHUNK_MAX for a in answers for h in a[4]):
                return "chunk over %d" % CHUNK_MAX
            if s.recv(1) != b"":
                return "bytes after the last answer"
            return "ok"
    except Exception as e:  # noqa: BLE001
        return "client: %s" % e


def carried(text):
    """The characters XML cannot carry come as private-use characters of
    U+F0000..U+FFFFF (the writer's rule): give them back."""
    return "".join(chr(ord(c) - 0xF0000) if 0xF0000 <= ord(c) <= 0xFFFFF else c for c in text)


def ask(port, msg):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(chunked(msg))
        data, _ = read_packet(s)
    kind, more, _, payload = split_message(data)
    if kind not in (b"XML", b"BIN"):
        raise ValueError("answer of type %r" % kind)
    return kind, ET.fromstring(payload)


def call_strictly(port):
    """Asks the template's server twice; its answers must be XML 1.0."""
    try:
        kind, root = ask(port, message(xml_stream([("q", "1")]), kind=b"ABC"))
        params = {p.get("id"): p.text or "" for p in root.iter("param")}
        if kind != b"XML" or params.get("ErrorCode") != str(0x84A60108 - (1 << 32)) and \
                params.get("ErrorCode") != str(0x84A60108):
            return "bad type answer %r %r" % (kind, params)
        body = ('<?xml version="1.0" encoding="utf-8"?><root><params>'
                '<param id="v" type="string">a&#x1;b&#x1F;&#xFFFF;c</param></params></root>').encode()
        kind, root = ask(port, message(body, route=b"grp;sv\x01c\x1f;NORMAL"))
        params = {p.get("id"): carried(p.text or "") for p in root.iter("param")}
        if params.get("v") != "a\x01b\x1f\uffffc" or params.get("service") != "sv\x01c\x1f":
            return "values %r" % params
        return "ok"
    except Exception as e:  # noqa: BLE001
        return "client: %s" % e


def serve_udp(sock):
    while True:
        try:
            data, addr = sock.recvfrom(70000)
        except OSError:
            return
        try:
            kind, more, route, payload = split_message(data)
            group, scene, _ = scene_of(route)
            got = params_of(payload)
            if scene == "udpsilent":
                continue
            if scene != "udp" or got.get("ping") != "1":
                fault("udp: %s %r" % (scene, got))
            sock.sendto(message(xml_stream([("pong", "2")])), addr)
        except Exception as e:  # noqa: BLE001
            fault("udp: %s" % e)


def serve(listener):
    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        conn.settimeout(20)
        threading.Thread(target=serve_tcp, args=(conn,), daemon=True).start()


def main():
    wine_run, program, work = sys.argv[1], sys.argv[2], sys.argv[3]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", 0))
    threading.Thread(target=serve, args=(listener,), daemon=True).start()
    threading.Thread(target=serve_udp, args=(udp,), daemon=True).start()
    env = dict(os.environ, LINK_PEER_TCP=str(listener.getsockname()[1]),
               LINK_PEER_UDP=str(udp.getsockname()[1]))
    run = subprocess.run([wine_run, program, "--gtest_filter=LinkPeer.*"], cwd=work, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                         timeout=240)
    listener.close()
    udp.close()
    print(run.stdout)
    for f in FAULTS:
        print("peer fault:", f)
    if "[  PASSED  ]" not in run.stdout or "tests, listed below" in run.stdout:
        print("the LinkPeer tests did not all pass")
        return 1
    return 1 if FAULTS or run.returncode else 0


if __name__ == "__main__":
    sys.exit(main())
