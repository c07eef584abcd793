#!/usr/bin/env python3
"""Runs the libFuzzer targets side by side and prints their figures.

    fuzz.py BUILD_DIR SEED_DIR RUNS JOBS TARGET...

Each target gets a share of JOBS fuzzing processes (libFuzzer's -jobs),
which together make RUNS executions, start from its seed corpus
(SEED_DIR/TARGET) and share what they find in BUILD_DIR/corpus/TARGET.
A crash leaves its input in BUILD_DIR/artifacts; each process's log is
BUILD_DIR/TARGET/fuzz-N.log. Python 3 standard library only.
"""

import glob
import os
import re
import subprocess
import sys
import time

# How slow one execution is, roughly: the loader runs the whole start on
# the test bed, the pass fuzzer four passes and the literal version.
WEIGHT = {"loader": 6, "scan": 3}


def shares(targets, jobs):
    weights = [WEIGHT.get(t, 1) for t in targets]
    total = sum(weights)
    return {t: max(1, jobs * w // total) for t, w in zip(targets, weights)}


def figures(logs):
    """Executions, executions per second, edges covered, edges in all."""
    runs = speed = cov = edges = 0
    for log in logs:
        with open(log, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        r = re.findall(r"stat::number_of_executed_units:\s*(\d+)", text)
        s = re.findall(r"stat::average_exec_per_sec:\s*(\d+)", text)
        c = re.findall(r"cov: (\d+) ft:", text)
        e = re.findall(r"\((\d+) inline 8-bit counters\)", text)
        runs += int(r[-1]) if r else 0
        speed += int(s[-1]) if s else 0
        cov = max(cov, int(c[-1]) if c else 0)
        edges = max(edges, int(e[-1]) if e else 0)
    return runs, speed, cov, edges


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
    print("%-13s %5s %12s %9s %14s  %s" % ("target", "procs", "executions", "exec/s",
                                          "edges covered", "result"))
    worst = 0
    for t in targets:
        code = procs[t].wait()
        logs = sorted(glob.glob(os.path.join(build, t, "fuzz-*.log")))
        done, speed, cov, edges = figures(logs)
        crashes = glob.glob(os.path.join(artifacts, t + "-*"))
        ok = code == 0 and done >= runs and not crashes
        print("%-13s %5d %12d %9d %8d/%-5d  %s" % (
            t, share[t], done, speed, cov, edges,
            "ok" if ok else "FAILED: see %s/%s/fuzz-*.log" % (build, t)))
        if not ok:
            worst = 1
    print("%.0f s in all" % (time.monotonic() - started))
    return worst


if __name__ == "__main__":
    sys.exit(main())
