#!/usr/bin/env bash
# Makes the designer's toolbar and pane image strips from the Tango icon
# theme (Debian's tango-icon-theme, public domain): one 16-pixel cell per
# button, side by side, as 24-bit BMP files that the resource script
# compiles in.
#   make-toolbar-icons.sh OUTDIR
# The toolbar strips (cells 16 x 15) are masked by silver, RGB(192, 192,
# 192), the pane strip (cells 16 x 16) by green, RGB(0, 255, 0): what is
# less than half opaque in an icon becomes the mask colour, the rest is
# laid over it, and a pixel that is the mask colour by chance is moved off
# it by one step.
set -euo pipefail

out=${1:?usage: make-toolbar-icons.sh OUTDIR}
theme=${VQ_TANGO_DIR:-/usr/share/icons/Tango/16x16}
[ -d "$theme" ] || { echo "make-toolbar-icons: $theme is missing (tango-icon-theme)" >&2; exit 1; }
command -v convert >/dev/null || { echo "make-toolbar-icons: ImageMagick's convert is missing" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cell ICON HEIGHT MASK FILE: one cell; ICON is "folder/name", with
# "@90" behind it for the icon turned a quarter clockwise.
cell() {
  local icon=${1%@*} turn=0 height=$2 mask=$3 file=$4 nudge
  [ "$1" != "$icon" ] && turn=${1#*@}
  [ -f "$theme/$icon.png" ] || { echo "make-toolbar-icons: no icon $icon" >&2; exit 1; }
  case $mask in '#C0C0C0') nudge='#C1C1C1' ;; '#FF0000') nudge='#FE0000' ;; *) nudge='#00FE00' ;; esac
  convert "$theme/$icon.png" -rotate "$turn" -background none -gravity center -extent "16x$height" \
    -fill "$nudge" -opaque "$mask" \
    -channel A -threshold 50% +channel -background "$mask" -alpha remove -alpha off "$file"
}

# strip NAME HEIGHT MASK ICON...: the cells side by side in NAME.bmp.
strip() {
  local name=$1 height=$2 mask=$3 i=0 cells=()
  shift 3
  for icon in "$@"; do
    cells+=("$work/$name-$i.png")
    cell "$icon" "$height" "$mask" "$work/$name-$i.png"
    i=$((i + 1))
  done
  convert "${cells[@]}" +append -type TrueColor "BMP3:$work/$name.bmp"
  mv -f "$work/$name.bmp" "$out/$name.bmp"
}

silver='#C0C0C0'
green='#00FF00'

# "Main": New, Open Project, Save, Save All | Cut, Copy, Paste, Undo, Redo |
# Find in Files, Launch Project, Quick View, Output.
strip main 15 "$silver" actions/document-new actions/document-open actions/document-save devices/media-floppy \
  actions/edit-cut actions/edit-copy actions/edit-paste actions/edit-undo actions/edit-redo \
  actions/system-search apps/preferences-system-windows actions/document-print-preview apps/utilities-terminal
# "Debug": Start, Debug Form, Stop | Step In, Step Over, Step Out, Run To
# Cursor, Toggle Breakpoint, Delete All Breakpoints.
strip debug 15 "$silver" actions/media-playback-start actions/media-seek-forward actions/media-playback-stop \
  actions/go-down actions/go-jump actions/go-up actions/go-last actions/media-record actions/edit-clear
# "Align": Left, Horizontal Centers, Right | Top, Vertical Centers, Bottom |
# Same Width, Same Height | Same Space Horizontally, Vertically | Lock.
strip align 15 "$silver" actions/format-justify-left actions/format-justify-center actions/format-justify-right \
  actions/format-justify-left@90 actions/format-justify-center@90 actions/format-justify-right@90 \
  actions/format-justify-fill actions/format-justify-fill@90 \
  actions/format-indent-more actions/format-indent-more@90 actions/system-lock-screen
# "Source Control": Get Latest, Check Out, Check In, Undo Check Out, Add,
# History, Compare, Refresh Status.
strip scm 15 "$silver" actions/go-bottom apps/accessories-text-editor actions/go-top actions/edit-undo \
  actions/list-add mimetypes/x-office-calendar actions/edit-find-replace actions/view-refresh
# The panes: Project Explorer, Properties, Output, Variables, Watch, Toolbox.
strip panes 16 "$green" places/folder actions/document-properties apps/utilities-terminal \
  mimetypes/x-office-spreadsheet apps/utilities-system-monitor mimetypes/package-x-generic
# The dialogs' button icons: Add, Delete, Copy.
strip buttons 16 "$green" actions/list-add actions/list-remove actions/edit-copy
# The workbench's toolbar: New Service, Open Service, Save, Save All | Cut,
# Copy, Paste | Compile, Execute | Run SQL, Plan SQL, Import SQL, Export SQL
# | Open Service Group, Close Service Group, Refresh | Service List, SQL
# Helper, Message, Result | Options.
strip wqbmain 15 "$silver" actions/document-new actions/document-open actions/document-save devices/media-floppy \
  actions/edit-cut actions/edit-copy actions/edit-paste \
  categories/applications-development actions/media-playback-start \
  actions/go-next actions/edit-find actions/go-bottom actions/go-top \
  places/network-server actions/process-stop actions/view-refresh \
  places/folder mimetypes/x-office-spreadsheet apps/utilities-terminal mimetypes/x-office-document \
  categories/preferences-system
# The workbench's panes: Service List, Message, SQL Helper.
strip wqbpanes 16 "$green" places/folder apps/utilities-terminal mimetypes/x-office-spreadsheet
# The workbench's SQL helper, masked by red, RGB(255, 0, 0): its tabs SQL
# and Tables; the SQL page's Result and Plan; the Tables page's Column and
# Index; the BW tree's three levels; the query pane's row buttons (cell 0
# unused, then Delete Row, Up, Down).
red='#FF0000'
strip wqbsqltab 16 "$red" apps/accessories-text-editor mimetypes/x-office-spreadsheet
strip wqbsqlpage 16 "$red" mimetypes/x-office-spreadsheet actions/format-indent-more
strip wqbtables 16 "$red" actions/format-justify-fill actions/edit-find
strip wqbbwtree 16 "$red" places/network-server places/folder mimetypes/x-office-spreadsheet
strip wqbquery 16 "$red" actions/list-add actions/edit-delete actions/go-up actions/go-down
