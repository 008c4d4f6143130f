#!/usr/bin/env bash
# Instructions of a benchmark's timed step, which do not swing with the machine's load as its time
# does: the bench runs under callgrind with collection off, and only the steps it brackets with
# bench::CountedStep are counted. Prints the mean per step and the function that costs most.
# Usage: bench/instructions.sh BENCH [FILTER] [BENCH OPTIONS...]
#   e.g. bench/instructions.sh nav_bench BM_DialogPresentation --benchmark_min_time=0.05
# (needs a tree configured with -DTESSARO_BUILD_BENCH=ON in build/, and valgrind).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TESSARO_BUILD_DIR:-$ROOT/build}"
BENCH="${1:?name a bench, e.g. nav_bench}"
FILTER="${2:-.}"
shift $(($# < 2 ? $# : 2))
EXE="$BUILD_DIR/bench/$BENCH"
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
[ -x "$EXE" ] || { echo "build $BENCH first (cmake --build $BUILD_DIR --target $BENCH)" >&2; exit 1; }
OUT="$(mktemp -d)/callgrind.out"
# A bench whose median misses its time budget exits non-zero, which valgrind's slowness makes
# certain for some: its counted steps still stand, so only a run that counted none fails here.
status=0
valgrind --tool=callgrind --collect-atstart=no --dump-instr=no --callgrind-out-file="$OUT" \
  "$EXE" --benchmark_filter="$FILTER" "$@" >/dev/null 2>"$OUT.log" || status=$?
steps="$(sed -n 's/^counted-steps=\([0-9]*\)$/\1/p' "$OUT.log" | tail -1)"
if [ -z "$steps" ] || [ ! -s "$OUT" ]; then
  tail -20 "$OUT.log" >&2
  exit "$((status ? status : 1))"
fi
total="$(sed -n 's/^totals: \([0-9]*\)$/\1/p' "$OUT")"
[ -n "$steps" ] && [ "$steps" -gt 0 ] || { echo "$BENCH counted no step (is its timed step a bench::CountedStep?)" >&2; exit 1; }
awk -v t="$total" -v n="$steps" -v b="$BENCH" -v f="$FILTER" \
  'BEGIN { printf "%s %s: %.2f M instructions a step (%d steps counted)\n", b, f, t / n / 1e6, n }'
callgrind_annotate --threshold=100 "$OUT" 2>/dev/null | sed -n '/file:function/,$p' | sed -n '2,13p'
echo "callgrind file: $OUT"
