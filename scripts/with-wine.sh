#!/usr/bin/env bash
# Runs a Windows program under Wine on a private virtual display and a private Wine prefix, then ends
# both. Usage: scripts/with-wine.sh PREFIX_DIR PROGRAM.exe [ARGS...]
set -uo pipefail
prefix=$1
shift
wine_bin=$(command -v wine || command -v wine64)

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "with-wine: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
deadline=$((SECONDS + 20))
until xdpyinfo -display "$display" >/dev/null 2>&1; do
  if [ $SECONDS -ge $deadline ]; then echo "with-wine: Xvfb did not come up on $display" >&2; exit 1; fi
  sleep 0.1
done

export DISPLAY=$display WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
wineserver -p >/dev/null 2>&1
"$wine_bin" cmd /c exit 0 >/dev/null 2>&1
"$wine_bin" "$@"
