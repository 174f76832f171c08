#!/usr/bin/env bash
# Registers the ClearCase stand-ins in the test prefix:
#   cc_setup.sh WINE_RUN TEST_FOLDER STATE_FOLDER
# regsvr32 of QzFakeCc320U.dll (the application's class id); a ClearCase
# program folder with a blank in its name under STATE_FOLDER holding the five
# programs and the file that SCCServerPath names; the provider key
# InstalledSCCProviders "ClearCase" naming a key of ours with SCCServerPath.
set -eu
wine_run=$1 tests=$(cd "$2" && pwd) state=$3
mkdir -p "$state"
state=$(cd "$state" && pwd)
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

programs="$state/Clear Case/bin"
mkdir -p "$programs"
for tool in cleartool cleardlg clearhistory clearvtree clearexplorer; do
  cp "$tests/QzFakeClearTool.exe" "$programs/$tool.exe"
done
printf 'stand-in\n' >"$programs/ccscc.dll"

provider='SOFTWARE\VelquinTests\ClearCaseProvider'
"$wine_run" regsvr32 /s "$(winpath "$tests/QzFakeCc320U.dll")"
"$wine_run" reg add 'HKLM\SOFTWARE\SourceCodeControlProvider\InstalledSCCProviders' /v ClearCase /t REG_SZ \
  /d "$provider" /f >/dev/null
"$wine_run" reg add "HKLM\\$provider" /v SCCServerPath /t REG_SZ /d "$(winpath "$programs/ccscc.dll")" /f >/dev/null
echo "cc stand-ins registered; program folder $programs"
