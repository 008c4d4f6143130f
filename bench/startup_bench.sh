#!/usr/bin/env bash
# Start-up benchmark: time from process start to the first frame of the login page, and peak
# memory then, for the program against an empty Qt Widgets window, both under the offscreen
# platform in the same run, and the window with only the login page's texts (the floor under the
# program) beside them. Usage: bench/startup_bench.sh [runs] (needs a built tree in build/).
set -euo pipefail
RUNS="${1:-10}"
# shellcheck source=bench/startup_programs.sh
source "$(dirname "${BASH_SOURCE[0]}")/startup_programs.sh"

python3 - "$PROGRAM" "$EMPTY" "$TEXTS" "$RUNS" <<'PY'
import os, re, statistics, subprocess, sys, tempfile, time
program, empty, texts, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
home = tempfile.mkdtemp(prefix="tessaro-bench-")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", MERCAVO_REPORT_FIRST_FRAME="1",
           XDG_DATA_HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home)

def once(cmd):
    start = time.monotonic()
    done = subprocess.run([cmd], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, timeout=60)
    m = re.search(rb"first-frame-monotonic-ms=(\d+) peak-rss-kib=(\d+)", done.stderr)
    if done.returncode != 0 or not m:
        sys.exit("%s failed (%d): %s" % (cmd, done.returncode, done.stderr.decode(errors="replace")))
    return int(m.group(1)) - start * 1000, int(m.group(2)) / 1024

results = {"program": [], "empty": [], "texts": []}
once(program); once(empty); once(texts)  # warm the file cache
for _ in range(runs):
    results["program"].append(once(program))
    results["empty"].append(once(empty))
    results["texts"].append(once(texts))
def summary(rows):
    return statistics.median(r[0] for r in rows), max(r[1] for r in rows)
pt, pm = summary(results["program"])
et, em = summary(results["empty"])
tt, tm = summary(results["texts"])
print("runs: %d (medians of time, maxima of peak memory)" % runs)
print("empty Qt window : first frame %7.1f ms, peak %6.1f MiB" % (et, em))
print("Tessaro program : first frame %7.1f ms, peak %6.1f MiB" % (pt, pm))
print("login texts only: first frame %7.1f ms, peak %6.1f MiB (%.2fx the empty window)" % (tt, tm, tt / et))
print("ratios          : start-up %.2fx, memory %.2fx (aim: start-up <= 2x, peak < 80 MiB)" % (pt / et, pm / em))
PY
