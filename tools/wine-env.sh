# Shared Wine settings for the runner and the test session (sourced, not run).

vq_wine_env() {
  local build=$1 progdir=$2
  export WINEPREFIX="$build/wineprefix"
  VQ_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  export WINEARCH=win64
  export WINEDEBUG=${VQ_WINEDEBUG:--all}
  # winemenubuilder makes host menu entries and file associations from the
  # prefix: nothing a test needs, and every new Wine session (each window
  # test's) would start it.
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  # DLLs of the program folder are found from programs in its sub-folders too.
  export WINEPATH="Z:${progdir//\//\\}"
  VQ_WINE_LOADER=/usr/lib/wine/wine64
  [ -x "$VQ_WINE_LOADER" ] || VQ_WINE_LOADER=$(command -v wine64 || command -v wine)
  # Every start goes through setarch: see tools/wine-fixed-layout.
  VQ_WINE=$VQ_REPO/tools/wine-fixed-layout
  VQ_WINESERVER=/usr/lib/wine/wineserver64
  [ -x "$VQ_WINESERVER" ] || VQ_WINESERVER=$(command -v wineserver)
  export VQ_WINE VQ_WINE_LOADER VQ_WINESERVER
}

# Wine's own fonts (Debian's fonts-wine): the caption buttons, menu check
# marks and submenu arrows are drawn from Marlett, dialogs use Tahoma. This
# Wine does not look in its data folder for them, so they are copied into the
# prefix's font folder, also into a prefix made before they were installed.
VQ_WINE_FONTS=/usr/share/wine/fonts
vq_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$fonts/.vq-wine-fonts" ] && return 0
  [ -d "$VQ_WINE_FONTS" ] || { echo "wine: $VQ_WINE_FONTS is missing (fonts-wine)" >&2; return 0; }
  (
    flock 9
    [ -f "$fonts/.vq-wine-fonts" ] && exit 0
    mkdir -p "$fonts"
    cp -n "$VQ_WINE_FONTS"/*.ttf "$VQ_WINE_FONTS"/*.fon "$fonts"/ 2>/dev/null
    touch "$fonts/.vq-wine-fonts"
  ) 9>"$WINEPREFIX.fonts.lock"
}

# Korean faces: forms name the Windows Korean faces (굴림, 돋움,
# 바탕, their Latin names and their fixed-width "Che" forms), which Linux
# does not have; without a face, Wine draws Hangul as boxes. The prefix maps
# them by font substitutes to the Nanum faces of Debian's fonts-nanum, which
# Wine finds through fontconfig. The system's own faces (captions, menus,
# message boxes and dialogs draw in Tahoma and "MS Shell Dlg") have no
# Hangul either: font links (SystemLink) send the characters they lack to
# the Nanum faces. Added once per prefix, also to a prefix made before this
# mapping existed.
VQ_KOREAN_FACES_MARK=.vq-korean-faces-2

# A REG_MULTI_SZ value as a .reg file writes it: hex(7), each string given
# in UTF-16LE with its terminating zero, then the closing zero.
vq_reg_multi_sz() {
  local bytes
  bytes=$(printf '%s\0' "$@" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
  printf 'hex(7):%s,00,00' "$bytes"
}
vq_wine_korean_faces() {
  [ -f "$WINEPREFIX/$VQ_KOREAN_FACES_MARK" ] && return 0
  fc-list 2>/dev/null | grep -q 'NanumGothic' || { echo "wine: no Nanum fonts (fonts-nanum)" >&2; return 0; }
  (
    flock 9
    [ -f "$WINEPREFIX/$VQ_KOREAN_FACES_MARK" ] && exit 0
    local reg="$WINEPREFIX/vq-korean-faces.reg" face target
    {
      printf '\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
      while read -r face target; do
        printf '"%s"="%s"\r\n' "$face" "$target"
      done <<'FACES'
굴림 NanumGothic
Gulim NanumGothic
돋움 NanumGothic
Dotum NanumGothic
바탕 NanumMyeongjo
Batang NanumMyeongjo
굴림체 NanumGothicCoding
GulimChe NanumGothicCoding
돋움체 NanumGothicCoding
DotumChe NanumGothicCoding
바탕체 NanumGothicCoding
BatangChe NanumGothicCoding
FACES
      printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
      # Each face with the Nanum files its missing characters come from,
      # the regular face first, then the bold one.
      while IFS=: read -r face regular bold; do
        printf '"%s"=%s\r\n' "$face" "$(vq_reg_multi_sz "$regular" "$bold")"
      done <<'LINKS'
Tahoma:NanumGothic.ttf,NanumGothic:NanumGothicBold.ttf,NanumGothic
Tahoma Bold:NanumGothicBold.ttf,NanumGothic:NanumGothic.ttf,NanumGothic
MS Shell Dlg:NanumGothic.ttf,NanumGothic:NanumGothicBold.ttf,NanumGothic
MS Shell Dlg 2:NanumGothic.ttf,NanumGothic:NanumGothicBold.ttf,NanumGothic
Microsoft Sans Serif:NanumGothic.ttf,NanumGothic:NanumGothicBold.ttf,NanumGothic
MS Sans Serif:NanumGothic.ttf,NanumGothic:NanumGothicBold.ttf,NanumGothic
Segoe UI:NanumGothic.ttf,NanumGothic:NanumGothicBold.ttf,NanumGothic
Arial:NanumGothic.ttf,NanumGothic:NanumGothicBold.ttf,NanumGothic
Times New Roman:NanumMyeongjo.ttf,NanumMyeongjo:NanumMyeongjoBold.ttf,NanumMyeongjo
Courier New:NanumGothicCoding.ttf,NanumGothicCoding:NanumGothicCodingBold.ttf,NanumGothicCoding
LINKS
    } | iconv -f UTF-8 -t UTF-16LE >"$reg"
    "$VQ_WINE" regedit /S "$(vq_wine_path "$reg")" >/dev/null 2>&1 && touch "$WINEPREFIX/$VQ_KOREAN_FACES_MARK"
    rm -f "$reg"
  ) 9>"$WINEPREFIX.faces.lock"
}

# The user folders of a prefix (Documents, Desktop, Downloads, Music,
# Pictures, Videos, and Templates below AppData) are plain folders inside
# it. Wine makes them links to the host's home folder, so that a program's
# default working folder, the copies a program keeps in the user's
# Templates, and every test that uses them, would write outside the prefix,
# into one folder that every prefix and every run on the machine share.
# Checked on every use of the prefix (a prefix made before, or one Wine has
# updated, is mended too): each such link is replaced by an empty folder.
vq_user_folder_links() {
  local users=$1
  shift
  find "$users" -mindepth 2 -maxdepth 2 -type l "$@" 2>/dev/null
  find "$users" -mindepth 6 -maxdepth 6 -type l -path '*/AppData/Roaming/Microsoft/Windows/*' "$@" 2>/dev/null
}

vq_wine_own_folders() {
  local links
  links=$(vq_user_folder_links "$WINEPREFIX/drive_c/users" -print)
  [ -z "$links" ] && return 0
  (
    flock 9
    local link
    while IFS= read -r -d '' link; do
      rm -f "$link" && mkdir -p "$link" || { echo "wine: $link could not be made a folder" >&2; exit 1; }
    done < <(vq_user_folder_links "$WINEPREFIX/drive_c/users" -print0)
  ) 9>"$WINEPREFIX.folders.lock"
}

# A host path as Wine's Z: drive sees it.
vq_wine_path() { local p=${1//\//\\}; echo "Z:$p"; }

# Creates the prefix once (under a lock, for parallel test runs).
vq_wine_prefix() {
  # Every Wine start goes through setarch (tools/wine-fixed-layout).
  command -v setarch >/dev/null 2>&1 ||
    { echo "wine: setarch is missing (util-linux): Wine is started under setarch -R" >&2; return 1; }
  [ -f "$WINEPREFIX/.vq-ready-2" ] && { vq_wine_fonts; vq_wine_korean_faces; vq_wine_own_folders; return 0; }
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/.vq-ready-2" ] && exit 0
    "$VQ_WINE" wineboot -i >/dev/null 2>&1
    # A crashing test must end, not wait on a crash dialog.
    "$VQ_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Without a window manager, managed windows make every DestroyWindow wait
    # two seconds for a withdraw that never comes.
    "$VQ_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    "$VQ_WINESERVER" -w
    touch "$WINEPREFIX/.vq-ready-2"
  ) 9>"$WINEPREFIX.lock"
  [ -f "$WINEPREFIX/.vq-ready-2" ] || { echo "wine: the prefix could not be created" >&2; return 1; }
  vq_wine_fonts
  vq_wine_korean_faces
  vq_wine_own_folders
}

vq_display_ok() {
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# The prepared prefix that window tests start from: made once per build like
# the shared one, with the build's ActiveX controls registered in it and the
# steps of prefix-setups.tsv run in it (a command a line, its words separated
# by tabs; wine-run runs their programs in this prefix); readied again when a
# control module or the list of steps is newer than the last time.
#
# Two locks: running window tests hold the template lock shared for their
# whole run, and the one that readies the prefix takes it exclusively. The
# programs that found the prefix not ready queue on the preparation lock, not
# on the template lock: a queued exclusive flock is never granted while other
# tests keep taking the shared one, so once the first has readied the prefix,
# the rest would wait for a moment without any window test running.
vq_gui_template() {
  local build=$1 progdir=$2
  local template="$build/wineprefix-gui"
  vq_gui_template_ready "$template" "$progdir" "$build" && return 0
  (
    flock 8
    vq_gui_template_ready "$template" "$progdir" "$build" && exit 0
    vq_gui_template_prepare "$build" "$progdir"
  ) 8>"$build/wineprefix-gui.prepare.lock"
}

vq_gui_template_prepare() {
  local build=$1 progdir=$2
  local template="$build/wineprefix-gui" stamp="$build/wineprefix-gui/.vq-controls"
  (
    flock 9
    WINEPREFIX=$template
    export WINEPREFIX
    vq_wine_prefix || exit 1
    if ! vq_gui_template_ready "$template" "$progdir" "$build"; then
      touch "$stamp.new"
      bash "$VQ_REPO/tools/register-controls.sh" "$build" "$template" || exit 1
      if [ -f "$build/prefix-setups.tsv" ]; then
        local step
        while IFS=$'\t' read -r -a step; do
          [ ${#step[@]} -gt 0 ] || continue
          VQ_WINE_IN_PREPARED=1 "${step[@]}" </dev/null >/dev/null || { echo "wine: failed: ${step[*]}" >&2; exit 1; }
        done <"$build/prefix-setups.tsv"
      fi
      "$VQ_WINESERVER" -w
      mv "$stamp.new" "$stamp"
    fi
  ) 9>"$build/wineprefix-gui.template.lock"
}

vq_gui_template_ready() {
  local template=$1 progdir=$2 build=$3 stamp=$1/.vq-controls
  [ -f "$template/.vq-ready-2" ] && [ -f "$stamp" ] && [ -f "$template/$VQ_KOREAN_FACES_MARK" ] &&
    [ -z "$(vq_user_folder_links "$template/drive_c/users" -print)" ] &&
    [ -z "$(find "$progdir" -maxdepth 2 -name '*.ocx' -newer "$stamp" -print -quit)" ] &&
    { [ ! -f "$build/prefix-setups.tsv" ] || [ ! "$build/prefix-setups.tsv" -nt "$stamp" ]; }
}

# Whether a window test can run in a mount namespace of its own with the
# prepared prefix and the program folder as overlays (root, or a user
# namespace, and overlayfs).
vq_overlay_ok() {
  unshare -m --propagation private true 2>/dev/null && grep -qw overlay /proc/filesystems
}

# A private copy of the prepared prefix for one window test: the large
# folders of Wine's own binaries are hard links (no test writes them), the
# registry, the user folders and the rest are real copies. Prints its path.
vq_private_prefix() {
  local build=$1 name=$2
  local template="$build/wineprefix-gui"
  mkdir -p "$build/prefixes"
  local dir
  dir=$(mktemp -d "$build/prefixes/$name.XXXXXX") || return 1
  local win="$template/drive_c/windows"
  # Everything but the linked folders (and the server's socket folder) copied
  # for real, never while a fixture changes the prepared prefix.
  (
    flock -s 9
    tar -C "$template" -cf - --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/winsxs \
      --exclude=./drive_c/windows/syswow64 --exclude=./drive_c/windows/Fonts \
      --exclude=./wineserver --exclude=./.vq-controls.new . | tar -C "$dir" -xf -
  ) 9>"$build/wineprefix-gui.template.lock" || { rm -rf "$dir"; return 1; }
  local sub
  for sub in system32 winsxs syswow64 Fonts; do
    [ -d "$win/$sub" ] && cp -al "$win/$sub" "$dir/drive_c/windows/$sub"
  done
  echo "$dir"
}

# Starts Xvfb on a free display; sets DISPLAY and VQ_XVFB_PID.
vq_start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$fifo" >/dev/null 2>&1 &
  VQ_XVFB_PID=$!
  local n
  read -r -t 20 n <"$fifo"
  rm -f "$fifo"
  [ -n "$n" ] || { kill "$VQ_XVFB_PID" 2>/dev/null; return 1; }
  export DISPLAY=":$n"
  export VQ_XVFB_PID
}

# A Wine session for a run of many programs: an X display (a virtual one
# when there is none), a resident wineserver, which keeps program start-up
# short, and Wine's own services started away from the caller's pipes.
# vq_wine_session_end stops what the session started.
vq_wine_session() {
  VQ_SESSION_XVFB=
  if ! vq_display_ok; then
    vq_start_xvfb || { echo "wine: no X display and Xvfb did not start" >&2; return 1; }
    VQ_SESSION_XVFB=$VQ_XVFB_PID
  fi
  # One left from an earlier Wine program refuses -p: wait for it to end first.
  "$VQ_WINESERVER" -w 2>/dev/null || true
  # The server starts without randomisation like every Wine start (see
  # tools/wine-fixed-layout); the programs do not take its layout (each has
  # the layout of the program that started it).
  setarch "$(uname -m)" -R "$VQ_WINESERVER" -p || { echo "wine: wineserver -p failed" >&2; return 1; }
  "$VQ_WINE" wineboot </dev/null >/dev/null 2>&1 || true
}

vq_wine_session_end() {
  "$VQ_WINESERVER" -k 2>/dev/null || true
  if [ -n "${VQ_SESSION_XVFB:-}" ]; then kill "$VQ_SESSION_XVFB" 2>/dev/null || true; fi
}
