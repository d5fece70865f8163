#!/usr/bin/env bash
# Runs the end-to-end tests (Xvfb + Wine + the stand-in game) against a Windows build dir.
# Usage: tests/e2e/run_e2e.sh BUILD_DIR [-k PATTERN ...]
# Installs the tools it needs with apt-get when they are missing and it runs as root.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

need=()
command -v python3 >/dev/null || need+=(python3)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
command -v xdpyinfo >/dev/null || need+=(x11-utils)
command -v wine >/dev/null || command -v wine64 >/dev/null || need+=(wine wine64)
# Chinese text in the game window and in Velkhorn needs a font with Chinese glyphs.
if command -v fc-list >/dev/null && [ -z "$(fc-list :lang=zh family 2>/dev/null)" ]; then need+=(fonts-wqy-microhei); fi
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "e2e: installing ${need[*]}"
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "e2e: missing packages: ${need[*]}" >&2
  fi
fi

exec python3 "$here/run_e2e.py" "$@"
