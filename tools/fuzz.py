#!/usr/bin/env python3
"""Runs the libFuzzer targets side by side and prints their figures.

    fuzz.py BUILD_DIR SEED_DIR RUNS JOBS TARGET...

Each target gets a share of JOBS fuzzing processes (libFuzzer's -jobs),
which together make RUNS executions, start from its seed corpus
(SEED_DIR/TARGET) and share what they find in BUILD_DIR/corpus/TARGET.
A crash leaves its input in BUILD_DIR/artifacts; each process's log is
BUILD_DIR/TARGET/fuzz-N.log. Then BUILD_DIR/cover_TARGET replays the
corpus with clang's source-based coverage, and llvm-cov gives the share of
lines and branches of the code under test that it reached. libFuzzer's
own edge count covers every source of the test bed, and its edges include
the sanitizers' never-taken error paths. Python 3 standard library only.
"""

import glob
import os
import re
import subprocess
import sys
import time

# How slow one execution is, roughly: the loader runs the whole start on
# the test bed, the tick fuzzer up to two ticks in the emulator with the
# reference pass beside each.
WEIGHT = {"loader": 6, "tick": 6}

# The sources each target is about.
UNDER_TEST = {
    "loader": ["keywords/loader.cpp", "platform/file_stream.cpp"],
    "command_line": ["startup/command_line.cpp"],
    "colors": ["keywords/colors.cpp"],
    "checker": ["checker/reading.cpp", "checker/findings.cpp",
                "checker/lines.cpp", "checker/groups.cpp",
                "checker/bytes.cpp", "checker/overlaps.cpp",
                "checker/report.cpp", "checker/color_advice.cpp",
                "checker/text.cpp"],
    # The DOS program's pass runs in the emulator: no host source of it to
    # measure (libFuzzer follows the emulated code's edges instead).
    "tick": [],
}
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def source_coverage(build, target, folders):
    """(lines covered %, branches covered %) of the target's own sources."""
    if not UNDER_TEST[target]:
        return "-", "-"
    raw = os.path.join(build, target, "cover.profraw")
    data = os.path.join(build, target, "cover.profdata")
    binary = os.path.join(build, "cover_" + target)
    env = dict(os.environ, LLVM_PROFILE_FILE=raw)
    subprocess.run([binary] + folders, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    subprocess.run(["llvm-profdata", "merge", "-o", data, raw], check=True)
    report = subprocess.run(
        ["llvm-cov", "report", binary, "-instr-profile=" + data] +
        [os.path.join(ROOT, f) for f in UNDER_TEST[target]],
        stdout=subprocess.PIPE, check=True).stdout.decode()
    total = [line.split() for line in report.splitlines()
             if line.startswith("TOTAL")][0]
    # TOTAL regions missed % functions missed % lines missed % branches missed %
    return total[9], total[12]


def shares(targets, jobs):
    weights = [WEIGHT.get(t, 1) for t in targets]
    total = sum(weights)
    return {t: max(1, jobs * w // total) for t, w in zip(targets, weights)}


def figures(logs):
    """Executions, executions per second, edges covered, edges in all,
    features (libFuzzer's edges and counters together; for `tick`, whose
    guidance is the emulated code's edges, the only figure)."""
    runs = speed = cov = edges = features = 0
    for log in logs:
        with open(log, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        r = re.findall(r"stat::number_of_executed_units:\s*(\d+)", text)
        s = re.findall(r"stat::average_exec_per_sec:\s*(\d+)", text)
        c = re.findall(r"cov: (\d+) ft:", text)
        e = re.findall(r"\((\d+) inline 8-bit counters\)", text)
        f = re.findall(r"ft: (\d+) corp:", text)
        runs += int(r[-1]) if r else 0
        speed += int(s[-1]) if s else 0
        cov = max(cov, int(c[-1]) if c else 0)
        edges = max(edges, int(e[-1]) if e else 0)
        features = max(features, int(f[-1]) if f else 0)
    return runs, speed, cov, edges, features


def main():
    build, seeds = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs, jobs, targets = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:]
    artifacts = os.path.join(build, "artifacts")
    os.makedirs(artifacts, exist_ok=True)
    share = shares(targets, jobs)
    procs = {}
    started = time.monotonic()
    for t in targets:
        corpus = os.path.join(build, "corpus", t)
        folder = os.path.join(build, t)
        os.makedirs(corpus, exist_ok=True)
        os.makedirs(folder, exist_ok=True)
        for old in glob.glob(os.path.join(folder, "fuzz-*.log")):
            os.remove(old)
        n = share[t]
        argv = [os.path.join(build, "fuzz_" + t), "-runs=%d" % -(-runs // n),
                "-jobs=%d" % n, "-workers=%d" % n, "-print_final_stats=1",
                "-max_len=9000", "-artifact_prefix=%s/%s-" % (artifacts, t),
                corpus, os.path.join(seeds, t)]
        procs[t] = subprocess.Popen(argv, cwd=folder, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
    print("%-13s %5s %12s %9s %9s %8s %7s %8s  %s" % (
        "target", "procs", "executions", "exec/s", "edges", "features", "lines", "branches",
        "result"))
    worst = 0
    for t in targets:
        code = procs[t].wait()
        logs = sorted(glob.glob(os.path.join(build, t, "fuzz-*.log")))
        done, speed, cov, edges, features = figures(logs)
        found = glob.glob(os.path.join(artifacts, t + "-*"))
        # A unit libFuzzer saw run long (a stall of a loaded machine, as
        # often as not) is reported, not a failure: replay it to see.
        slow = [a for a in found if os.path.basename(a).startswith(t + "-slow-unit-")]
        crashes = [a for a in found if a not in slow]
        ok = code == 0 and done >= runs and not crashes
        lines, branches = source_coverage(
            build, t, [os.path.join(build, "corpus", t), os.path.join(seeds, t)])
        print("%-13s %5d %12d %9d %4d/%-4d %8d %7s %8s  %s%s" % (
            t, share[t], done, speed, cov, edges, features, lines, branches,
            "ok" if ok else "FAILED: see %s/%s/fuzz-*.log" % (build, t),
            "; slow units: %s" % " ".join(slow) if slow else ""))
        if not ok:
            worst = 1
    print("%.0f s in all" % (time.monotonic() - started))
    return worst


if __name__ == "__main__":
    sys.exit(main())
