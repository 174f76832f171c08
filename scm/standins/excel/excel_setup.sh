#!/usr/bin/env bash
# Registers the spreadsheet stand-in in the test prefix:
#   excel_setup.sh WINE_RUN TEST_FOLDER
# QzFakeExcel.exe /RegServer (ProgID "Excel.Application", a local server).
set -eu
wine_run=$1 tests=$(cd "$2" && pwd)
"$wine_run" "$tests/QzFakeExcel.exe" /RegServer
echo "spreadsheet stand-in registered"
