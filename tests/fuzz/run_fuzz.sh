#!/usr/bin/env bash
# Runs the replay fuzz target for a bounded time. Builds nothing: give it the build directory of the fuzz
# preset (clang, libFuzzer, ASan and UBSan), e.g.
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#         -DVELKHORN_TESTS=OFF -DVELKHORN_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug && cmake --build build/fuzz --target fuzz_replay
#   tests/fuzz/run_fuzz.sh build/fuzz [seconds]
# First every kept regression input is replayed; then the fuzzer runs, seeded with a copy of the shared replay
# corpus (when present) and the regression inputs. A crash it finds is copied into tests/fuzz/regressions/.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run_fuzz.sh BUILD_DIR [SECONDS]}"
seconds="${2:-60}"
target="$build/tests/fuzz/fuzz_replay"
corpus_src="${VELKHORN_REPLAY_CORPUS:-$here/../../../shared/replays}"
regressions="$here/regressions"

if [[ ! -x "$target" ]]; then
  echo "run_fuzz.sh: $target not built" >&2
  exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"

shopt -s nullglob
kept=("$regressions"/*)
if (( ${#kept[@]} > 0 )); then
  echo "replaying ${#kept[@]} regression inputs"
  UBSAN_OPTIONS=halt_on_error=1 "$target" -runs=1 "${kept[@]}" >"$work/regressions.log" 2>&1 || { cat "$work/regressions.log"; exit 1; }
fi

if [[ -d "$corpus_src" ]]; then
  find "$corpus_src" -type f -name '*.w3g' -size -2M -print0 |
    while IFS= read -r -d '' f; do cp "$f" "$work/corpus/$(basename "$f" | tr ' ' '_')"; done
  # Decompressed streams of the replays (the first blocks), for the stream mode of the target; from 1.32 on
  # block headers hold 32-bit sizes.
  if command -v python3 >/dev/null; then
    python3 - "$corpus_src" "$work/corpus" <<'PY' || true
import glob, os, struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
for path in sorted(glob.glob(os.path.join(src, '**', '*.w3g'), recursive=True)):
    data = open(path, 'rb').read()
    if len(data) < 0x44 or data[0x24] == 0:
        continue
    version = struct.unpack_from('<I', data, 0x34)[0]
    newer = version >= 10032
    version = version - 10000 if version >= 10000 else version & 0xFF
    offset, stream = data[0x1C], b''
    for _ in range(min(3, struct.unpack_from('<H', data, 0x2C)[0])):
        n = struct.unpack_from('<I' if newer else '<H', data, offset)[0]
        head = 12 if newer else 8
        stream += zlib.decompressobj().decompress(data[offset + head:offset + head + n])
        offset += head + n
    name = os.path.basename(path).replace(' ', '_') + '.stream'
    open(os.path.join(dst, name), 'wb').write(b'VKS1' + bytes([version]) + stream[1:])
PY
  fi
else
  echo "shared replay corpus not found at $corpus_src: seeding with the regression inputs only"
fi
for f in "${kept[@]}"; do cp "$f" "$work/corpus/"; done

# Undefined behaviour counts as a crash, so that it is kept like one.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"

status=0
"$target" "$work/corpus" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=2048 -timeout=20 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 || status=$?

found=("$work"/artifacts/*)
for f in "${found[@]}"; do
  cp "$f" "$regressions/"
  echo "kept $(basename "$f") in tests/fuzz/regressions/"
done
exit "$status"
