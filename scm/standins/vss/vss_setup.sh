#!/usr/bin/env bash
# Registers the SourceSafe stand-ins in the test prefix:
#   vss_setup.sh WINE_RUN TEST_FOLDER STATE_FOLDER
# regsvr32 of QzFakeVss320U.dll (ProgID "SourceSafe"); a SourceSafe program
# folder with blanks in its name under STATE_FOLDER holding SSEXP.EXE and the
# file that the registry value SCCServerPath names. (The test puts the
# comparison program's recorder into its own view of the program folder.)
set -eu
wine_run=$1 tests=$(cd "$2" && pwd) state=$3
mkdir -p "$state"
state=$(cd "$state" && pwd)
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

programs="$state/Source Safe/win32"
mkdir -p "$programs"
cp "$tests/SSEXP.exe" "$programs/SSEXP.EXE"
printf 'stand-in\n' >"$programs/ssscc.dll"

"$wine_run" regsvr32 /s "$(winpath "$tests/QzFakeVss320U.dll")"
"$wine_run" reg add 'HKLM\Software\Microsoft\SourceSafe' /v SCCServerPath /t REG_SZ \
  /d "$(winpath "$programs/ssscc.dll")" /f >/dev/null
echo "vss stand-ins registered; program folder $programs"
