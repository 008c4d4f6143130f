#!/usr/bin/env bash
# Start-up counted in instructions, which do not swing with the machine's load the way wall time
# does: the program and the empty Qt window each run once under callgrind (offscreen platform),
# counted from the first instruction of the process to the first frame of its window, and with
# closing it. Each is counted at its second start, after one start outside valgrind (the paint
# cache filled, files cached) and, for the program, with the privacy consent given, as a user's
# second start finds it; the program's first start (a new store: the consent is asked for over
# the first frame, the caches are empty) is counted too, and so is the window with only the login
# page's texts in plain widgets, the floor that Qt's text costs put under the program. Prints the
# totals, their ratios, and where the instructions go by object and by function.
# Usage: bench/startup_instructions.sh [top-N] (needs a built tree in build/ and valgrind).
set -euo pipefail
TOP="${1:-12}"
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
# shellcheck source=bench/startup_programs.sh
source "$(dirname "${BASH_SOURCE[0]}")/startup_programs.sh"

python3 - "$PROGRAM" "$EMPTY" "$TEXTS" "$TOP" <<'PY'
import collections, glob, os, re, subprocess, sys, tempfile
program, empty, texts, top = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
work = tempfile.mkdtemp(prefix="tessaro-callgrind-")

def homeEnv(name, consented):
    home = os.path.join(work, name + "-home")
    if consented:
        # The program's store with the privacy consent given, as the consent dialog leaves it.
        os.makedirs(os.path.join(home, "tessaro"))
        with open(os.path.join(home, "tessaro", "prefs.json"), "w") as f:
            f.write('{"format":1,"values":{"isSP":{"bool":true}}}')
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", MERCAVO_REPORT_FIRST_FRAME="1",
                XDG_DATA_HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home)

def profile(name, cmd, second=True):
    # Both programs report the first frame through peakResidentKiB(): the first count is cut just
    # before it, and what the window does after, to close and exit, is the final count.
    out = os.path.join(work, name + ".out")
    env = homeEnv(name, consented=second)
    if second:
        subprocess.run([cmd], cwd=os.path.dirname(cmd), env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                           "--dump-before=*peakResidentKiB*", "--dump-instr=no", cmd],
                          cwd=os.path.dirname(cmd), env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0 or b"first-frame-monotonic-ms=" not in done.stderr:
        sys.exit("%s failed (%d): %s" % (cmd, done.returncode, done.stderr.decode(errors="replace")[-3000:]))
    parts = sorted(glob.glob(out + ".*"), key=lambda p: int(p.rsplit(".", 1)[1]))
    if not parts:
        sys.exit("%s: callgrind made no dump at the first frame" % cmd)
    # The rest of the run (closing the window, tearing Qt down) is in the final dump.
    return parse(parts[0]) + (parse(out)[0],)

def parse(path):
    # Self cost per object and per function from callgrind's format (compressed names, Ir only).
    names = {"ob": {}, "fn": {}, "fl": {}}
    def name(kind, text):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind].get(m.group(1), "?")
    by_object = collections.Counter()
    by_function = collections.Counter()
    ob = fn = "?"
    skip_next = False
    total = 0
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            head = line[0]
            if head.isdigit() or head in "+-*":
                if skip_next:  # the inclusive cost of a call, not this function's own
                    skip_next = False
                    continue
                fields = line.split()
                if len(fields) > 1:
                    cost = int(fields[1])
                    by_object[ob] += cost
                    by_function[(ob, fn)] += cost
                continue
            key, _, value = line.partition("=")
            if key == "ob":
                ob = name("ob", value)
            elif key == "fn":
                fn = name("fn", value)
            elif key in ("cob", "cfn", "cfi", "cfl", "fl", "fi", "fe"):
                name({"cob": "ob", "cfn": "fn"}.get(key, "fl"), value)
            elif key == "calls":
                skip_next = True
            elif line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split()[1])
    return total or sum(by_object.values()), by_object, by_function

def mega(n):
    return "%.1f M" % (n / 1e6)

def short(ob):
    return os.path.basename(ob)

results = {"program": profile("program", program), "empty": profile("empty", empty)}
floor = profile("texts", texts)
first = profile("program-first-start", program, second=False)
pt, et = results["program"][0], results["empty"][0]
pw, ew = pt + results["program"][3], et + results["empty"][3]
print("instructions (callgrind, offscreen)  to the first frame   whole run, with exit")
print("  empty Qt window :               %10s   %10s" % (mega(et), mega(ew)))
print("  Tessaro program :               %10s   %10s" % (mega(pt), mega(pw)))
print("  ratio           :               %9.2fx   %9.2fx  (aim: at most 2.5x)" % (pt / et, pw / ew))
fw = floor[0] + floor[3]
print("  program's first start:          %10s   %10s  (%.2fx; the consent made after the frame)"
      % (mega(first[0]), mega(first[0] + first[3]), (first[0] + first[3]) / ew))
# The floor: the page's texts alone in plain widgets. Its own ratio is what text costs in Qt here.
print("  login texts only:               %10s   %10s  (%.2fx; the program %.2fx this floor)"
      % (mega(floor[0]), mega(fw), fw / ew, pw / fw))
print("  against the floor (whole run):  second start %.2fx (aim: at most 1.15x), first start %.2fx (aim: at most 1.3x)"
      % (pw / fw, (first[0] + first[3]) / fw))
for label, (total, objects, functions, _) in results.items():
    print("\n%s: by object (self cost)" % label)
    for ob, cost in objects.most_common(top):
        print("  %10s  %5.1f%%  %s" % (mega(cost), 100.0 * cost / total, short(ob)))
    print("%s: by function (self cost)" % label)
    for (ob, fn), cost in functions.most_common(top):
        print("  %10s  %5.1f%%  %s  [%s]" % (mega(cost), 100.0 * cost / total, fn[:110], short(ob)))
print("\ncallgrind files: %s" % work)
PY
