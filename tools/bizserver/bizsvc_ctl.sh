#!/usr/bin/env bash
# Starts or stops the business-service test server for the tests.
#   bizsvc_ctl.sh start <state-folder>   writes <state-folder>/http.port, tcp.port, udp.port (https.port with a
#                                        self-signed certificate when openssl is there) and server.pid
#   bizsvc_ctl.sh stop <state-folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=$1
dir=$2
mkdir -p "$dir"
case "$cmd" in
  start)
    if [ -f "$dir/server.pid" ] && kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then
      kill "$(cat "$dir/server.pid")" 2>/dev/null || true
    fi
    rm -f "$dir/http.port" "$dir/https.port" "$dir/tcp.port" "$dir/udp.port"
    # A self-signed certificate for the TLS face, when openssl is there.
    tls=()
    if command -v openssl >/dev/null; then
      if [ ! -s "$dir/selfsigned.pem" ]; then
        openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=127.0.0.1" \
          -addext "subjectAltName=IP:127.0.0.1" -keyout "$dir/selfsigned.pem" -out "$dir/cert.pem" \
          >/dev/null 2>&1 && cat "$dir/cert.pem" >>"$dir/selfsigned.pem"
      fi
      [ -s "$dir/selfsigned.pem" ] && tls=(--tls-cert "$dir/selfsigned.pem" --tls-port-file "$dir/https.port")
    fi
    setsid python3 "$here/bizsvc_server.py" --port 0 --port-file "$dir/http.port" \
      --tcp-port-file "$dir/tcp.port" --udp-port-file "$dir/udp.port" "${tls[@]}" \
      >"$dir/server.log" 2>&1 </dev/null &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 100); do
      [ -s "$dir/http.port" ] && exit 0
      sleep 0.1
    done
    echo "bizsvc: the server did not start (see $dir/server.log)" >&2
    exit 1
    ;;
  stop)
    if [ -f "$dir/server.pid" ]; then
      kill "$(cat "$dir/server.pid")" 2>/dev/null || true
      rm -f "$dir/server.pid"
    fi
    ;;
  *)
    echo "usage: $0 start|stop <state-folder>" >&2
    exit 2
    ;;
esac
