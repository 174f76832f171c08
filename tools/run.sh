#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts the designer
# (run.sh wqb: the service workbench WQB320U.exe instead).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tools/build.sh"
vq_build
program=Nxd320U title="Nxd320 Unicode" splash_title="initializing ..." shot_name=designer
if [ "${1:-}" = wqb ]; then
  program=WQB320U title="WQB (Larkspan) V3.2.0 Unicode" splash_title="" shot_name=workbench
fi
designer="$VQ_BUILD/bin/$program.exe"
if [ ! -f "$designer" ]; then
  echo "The program folder is built in $VQ_BUILD/bin; $program.exe is not built yet."
  exit 0
fi
source "$repo/tools/wine-env.sh"
vq_wine_env "$VQ_BUILD" "$VQ_BUILD/bin"
vq_wine_prefix
# The updater hosts the installer control: register the control modules.
bash "$repo/tools/register-controls.sh" "$VQ_BUILD" || true
# Let the Wine server of those steps end first: they ran without a display,
# and a program joining that server's desktop would get no X windows.
"$VQ_WINESERVER" -w 2>/dev/null || true
if vq_display_ok; then
  cd "$VQ_BUILD/bin" && exec "$VQ_WINE" "$designer"
fi
# No display: run on a virtual one and save screenshots of the splash and of
# the main window once it is up.
vq_start_xvfb
trap 'kill $VQ_XVFB_PID 2>/dev/null' EXIT
cd "$VQ_BUILD/bin"
"$VQ_WINE" "$designer" &
pid=$!
has_window() { xwininfo -root -tree 2>/dev/null | grep -q "\"$1\""; }
splash="$VQ_BUILD/$shot_name-splash.png" shot="$VQ_BUILD/$shot_name.png"
rm -f "$splash" "$shot"
for _ in $(seq 1 300); do
  if [ -n "$splash_title" ] && [ ! -f "$splash" ] && has_window "$splash_title"; then
    import -window root "$splash" && echo "Screenshot of the splash: $splash"
  fi
  has_window "$title" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
sleep "${VQ_SHOT_AFTER:-5}"
import -window root "$shot" && echo "Screenshot of $program: $shot"
kill $pid 2>/dev/null || true
"$VQ_WINESERVER" -k 2>/dev/null || true
