#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, and
# fetches the editing component's sources from Debian's source package.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
third="$here/third_party"

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine64 xvfb x11-utils imagemagick
  # setarch: every Wine start runs under setarch -R (tools/wine-fixed-layout).
  util-linux
  # The icons the designer's toolbar images are made from (public domain).
  tango-icon-theme
  libz-mingw-w64-dev googletest
  cmake ninja-build ccache dpkg-dev patch python3
  python3-pyftpdlib
  # Reads back the workbooks the spreadsheet stand-in saves (.xlsx).
  python3-openpyxl
  # The source-control tools that the adaptors' relay runs on the host.
  cvs subversion
  # Signs the modules of the browser plug-in's staging tests.
  openssl osslsigncode
  # Fonts the editing component's tests draw with: a Latin-only face and a
  # fixed-width Korean face for the font fallback by code page.
  fonts-dejavu-core fonts-nanum-coding
  # The Korean faces the forms name (굴림, 돋움, 바탕 ...) are mapped onto these
  # in the Wine prefix (tools/wine-env.sh).
  fonts-nanum
  # Wine's own fonts (Marlett for caption buttons and menu glyphs, Tahoma);
  # the Wine set-up copies them into the prefix.
  fonts-wine
  # A Korean host locale, so that tests can run Wine with the ANSI code page 949.
  locales
  # The embedded database's single source file is generated from Debian's
  # sqlite3 sources with the host's compiler and Tcl.
  gcc make tcl
  # The business-service test server builds the services it stores (C++).
  g++
  # The database worker's ODBC route: Wine's odbc32 reaches unixODBC's driver
  # manager, whose PostgreSQL driver talks to the server the tests start.
  unixodbc odbc-postgresql postgresql
  # The script benchmark's baseline: the same scripts in node.
  nodejs
)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# A deb-src entry for the source package, derived from the machine's own entries.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local out=/etc/apt/sources.list.d/velquin-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | grep -v '^#' | sudo_ tee "$out" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      | sudo_ tee /etc/apt/sources.list.d/velquin-deb-src.list >/dev/null
  else
    echo "install-deps: no Debian source entry to derive a deb-src entry from" >&2
    return 1
  fi
  updated=0
}

updated=1
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  sudo_ apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Korean locale (LANG=ko_KR.UTF-8 gives Wine processes the ANSI code page 949).
if ! locale -a 2>/dev/null | grep -qi '^ko_KR\.utf-\?8$'; then
  echo "install-deps: generating the ko_KR.UTF-8 locale"
  if [ -f /etc/locale.gen ] && grep -q '^# *ko_KR.UTF-8 UTF-8' /etc/locale.gen; then
    sudo_ sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    sudo_ locale-gen >/dev/null
  else
    sudo_ localedef -i ko_KR -f UTF-8 ko_KR.UTF-8
  fi
fi

# A Debian source package unpacked into third_party/NAME, its tarball
# checked against the hash pinned in tools/NAME.sha256.
unpack_source() {
  local name=$1
  [ -f "$third/$name/.unpacked" ] && return 0
  ensure_deb_src
  [ "$updated" = 1 ] && [ ${#missing[@]} -gt 0 ] || sudo_ apt-get update -qq
  mkdir -p "$third/dl"
  ( cd "$third/dl" && apt-get source --download-only "$name" >/dev/null )
  # Every tarball the pin file names (a package may have several).
  local want file have dsc
  while read -r want file; do
    have=$(sha256sum "$third/dl/$file" 2>/dev/null | awk '{print $1}')
    if [ "$want" != "$have" ]; then
      echo "install-deps: $third/dl/$file has SHA-256 ${have:-(missing)}, expected $want; refusing it" >&2
      exit 1
    fi
  done < <(grep -v '^#' "$here/tools/$name.sha256")
  rm -rf "$third/$name.tmp"
  dsc=$(ls "$third"/dl/"$name"_*.dsc | head -1)
  dpkg-source --require-valid-signature -x "$dsc" "$third/$name.tmp" >/dev/null 2>&1 \
    || dpkg-source -x "$dsc" "$third/$name.tmp" >/dev/null
  rm -rf "$third/$name"
  mv "$third/$name.tmp" "$third/$name"
  touch "$third/$name/.unpacked"
}

# Scintilla and Lexilla from the scite source package.
unpack_source scite
# pugixml, the fast DOM parser that the XML benchmark measures our loader
# against (built with the same compiler).
unpack_source pugixml
# SQLite, compiled into the database worker: its amalgamation (one C file)
# is generated from the unpacked sources once.
unpack_source sqlite3
if [ ! -f "$third/sqlite3/amalgamation/sqlite3.c" ]; then
  echo "install-deps: generating the SQLite amalgamation"
  rm -rf "$third/sqlite3/amalgamation.tmp"
  mkdir -p "$third/sqlite3/amalgamation.tmp"
  ( cd "$third/sqlite3/amalgamation.tmp" && ../configure >/dev/null && make sqlite3.c >/dev/null )
  mkdir -p "$third/sqlite3/amalgamation"
  cp "$third/sqlite3/amalgamation.tmp/sqlite3.c" "$third/sqlite3/amalgamation.tmp/sqlite3.h" \
     "$third/sqlite3/amalgamation/"
  rm -rf "$third/sqlite3/amalgamation.tmp"
fi
echo "install-deps: all present"
