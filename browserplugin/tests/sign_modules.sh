#!/usr/bin/env bash
# Makes the signed modules of the staging tests: copies of one module signed
# by two throw-away signers of their own ("A" twice, as an installed module
# and as a staged one, and "B"), one signed by A whose code was changed
# afterwards, and the module unsigned.
set -euo pipefail
module=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for signer in A B; do
  cat >"$work/$signer.cnf" <<CNF
[req]
distinguished_name=dn
prompt=no
[dn]
CN=Velquin Test Signer $signer
O=Velquin Tests
[ext]
basicConstraints=critical,CA:TRUE
keyUsage=critical,digitalSignature,keyCertSign
extendedKeyUsage=codeSigning
CNF
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/$signer.key" -out "$work/$signer.crt" -days 3650 \
    -config "$work/$signer.cnf" -extensions ext 2>/dev/null
done
sign() {  # signer, description, output
  osslsigncode sign -certs "$work/$1.crt" -key "$work/$1.key" -n "$2" -in "$module" -out "$work/$3" >/dev/null
}
sign A installed a_installed.dll
sign A staged a_staged.dll
sign B staged b_staged.dll
cp "$work/a_staged.dll" "$work/a_changed.dll"
# One byte of the code (the first section starts at 0x400 or later).
python3 - "$work/a_changed.dll" <<'PY'
import sys
p = sys.argv[1]
d = bytearray(open(p, 'rb').read())
d[0x800] ^= 0xFF
open(p, 'wb').write(d)
PY
cp "$module" "$work/unsigned.dll"
cp "$work"/*.dll "$out"/
