#!/usr/bin/env bash
# Prints a folder for LOCPATH that holds the Chinese locale zh_CN.UTF-8, compiled there (build/locale) the
# first time. Under that locale Wine uses code page 936 and its own Chinese captions (the "是"/"否" of
# message-box buttons); a fresh Debian has no Chinese locale compiled.
# Usage: LOCPATH=$(scripts/zh-locale.sh) LANG=zh_CN.UTF-8 wine ...
set -euo pipefail
dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/locale"
if [ ! -f "$dir/zh_CN.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$dir"
  # localedef exits non-zero on mere warnings: the compiled locale is what counts.
  localedef -i zh_CN -f UTF-8 "$dir/zh_CN.UTF-8" >/dev/null 2>&1 || true
  [ -f "$dir/zh_CN.UTF-8/LC_CTYPE" ] || { echo "zh-locale: localedef could not make zh_CN.UTF-8 in $dir" >&2; exit 1; }
fi
echo "$dir"
