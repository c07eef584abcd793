#!/usr/bin/env python3
"""Instructions a tick of KROMALT.COM executes on a real BIOS and DOS,
beside the CPU emulator's count for the same keyword and screen.

  PYTHONPATH=tools:tests/dos python3 tests/freedos/icount.py --image FLOPPY
      --com KROMALT.COM --helpers DIR --bench EMU_BENCH [--jobs N]

FreeDOS boots under QEMU with -icount shift=0, where virtual time is one
nanosecond an instruction and RDTSC reads it (-cpu pentium, the first of
QEMU's CPUs with RDTSC; the program runs the same instructions on it as on
a 486). ICOUNT.COM is hooked to INT 1Ch before KROMALT.COM and again after
it, so that each tick passes the outer hook, KROMALT's handler and the
inner hook in turn, with interrupts off throughout; each hook reads RDTSC.
A boot without KROMALT.COM between the hooks measures the hooks' own part
of the difference, which is taken off. What is left runs from KROMALT's
INT 1Ch entry to its jump to the vector it chained, that jump included,
as the bench counts (tests/emu/bench.cpp). Each boot is one keyword of
the bench, its file "KEYWORD +white red" as there, over the pages of
that keyword's rows, which `emu_bench --screens` writes; ICOUNT.COM puts
each on the page with interrupts off, so that the first tick to see it
sees it whole, and records the next 32 ticks.

Both count the same instructions (a repeated string instruction once for
each element, as the bench's emulator reports it), so any difference is a
fault: a path the bench's fake PC takes and a real one does not, or a
fault of the count. Exit status 1 when a boot fails or a count differs
from the bench's; the table is printed either way.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True   # no __pycache__ in the work tree

import qemurun    # noqa: E402

COLORS = "+white red"
QEMU_OPTIONS = ["-icount", "shift=0,sleep=off"]
CPU = "pentium"


def bench_rows(bench):
    """{(screen, keyword): instructions a pass} from the bench's table."""
    out = subprocess.run([bench], capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        m = re.match(r'^(.{20}) "(.*)"\s*\|\s*([\d,]+)\s', line)
        if m:
            rows[(m.group(1).strip(), m.group(2))] = int(
                m.group(3).replace(",", ""))
    return rows, out


def bench_screens(bench, folder):
    """The bench's rows in its order, (file, screen, keyword) each, their
    pages written into folder."""
    subprocess.run([bench, "--screens", folder], check=True)
    with open(os.path.join(folder, "SCREENS.TXT"), encoding="latin-1") as f:
        return [tuple(line.rstrip("\n").split("\t")) for line in f]


def boot(args, folder, keyword, pages):
    """Counts of one boot, {page file: [differences]}, with KROMALT between
    the hooks for a keyword, without it for None."""
    files = {"ICOUNT.COM": needs(args)[1]}
    commands = ["ICOUNT I", "CALL STATUS ST_I.TXT"]
    if keyword is not None:
        files["KROMALT.COM"] = needs(args)[0]
        files["KW.TXT"] = ("%s %s\r\n" % (keyword, COLORS)).encode("latin-1")
        commands += ["KROMALT KW.TXT", "CALL STATUS ST_K.TXT"]
    commands += ["ICOUNT O", "CALL STATUS ST_O.TXT"]
    for i, page in enumerate(pages):
        files[page] = os.path.join(folder, page)
        commands += ["ICOUNT T %s C%d.CNT" % (page, i),
                     "CALL STATUS ST%d.TXT" % i]
    r = qemurun.run(args.image, files, commands, timeout=60,
                    helpers=args.helpers, cpu=CPU, qemu_options=QEMU_OPTIONS)
    try:
        what = ("keyword %r" % keyword if keyword is not None
                else "the hooks alone")
        if r.timed_out or not r.finished:
            raise RuntimeError("%s: the boot did not finish (QEMU status "
                               "%s)\n%s" % (what, r.status_code,
                                            r.log[-1500:]))
        statuses = ["ST_I", "ST_O"] + (["ST_K"] if keyword is not None else [])
        statuses += ["ST%d" % i for i in range(len(pages))]
        for st in statuses:
            if r.status(st + ".TXT") != 0:
                raise RuntimeError("%s: %s.TXT holds %r"
                                   % (what, st, r.read(st + ".TXT")))
        counts = {}
        for i, page in enumerate(pages):
            data = r.read("C%d.CNT" % i)
            n = struct.unpack_from("<H", data)[0] if data else 0
            if n == 0:
                raise RuntimeError("%s: no tick recorded on %s" % (what, page))
            counts[page] = list(struct.unpack_from("<%dI" % n, data, 2))
        return counts
    finally:
        r.remove()


def needs(args):
    """The build's files a count uses: KROMALT.COM, the hook, the helper
    that ends each run, and the bench."""
    return [args.com, os.path.join(args.helpers, "ICOUNT.COM"),
            os.path.join(args.helpers, qemurun.HELPER), args.bench]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--image", required=True)
    parser.add_argument("--com", required=True)
    parser.add_argument("--helpers", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--jobs", type=int, default=4)
    # needs(), one a line, and nothing run.
    parser.add_argument("--needs", action="store_true")
    args = parser.parse_args()
    if args.needs:
        print("\n".join(needs(args)))
        return 0

    folder = tempfile.mkdtemp(prefix="kromalt-icount-")
    try:
        rows = bench_screens(args.bench, folder)
        bench, bench_out = bench_rows(args.bench)
        keywords = list(dict.fromkeys(k for _, _, k in rows))
        pages = {k: [f for f, _, kk in rows if kk == k] for k in keywords}
        # the hooks alone over the first keyword's pages
        pages[None] = pages[keywords[0]]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            runs = {k: pool.submit(boot, args, folder, k, pages[k])
                    for k in [None] + keywords}
            counts = {}
            failed = False
            for k, f in runs.items():
                try:
                    counts[k] = f.result()
                except Exception as e:
                    print(e)
                    failed = True
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failed:
        return 1

    hooks = sorted({c for cs in counts[None].values() for c in cs})
    print("One KROMALT tick on FreeDOS under QEMU (SeaBIOS, -icount shift=0,\n"
          "-cpu %s), counted by RDTSC between two INT 1Ch hooks around the\n"
          "program, beside the CPU emulator's count (make bench).\n"
          "The hooks' own instructions, measured without KROMALT between "
          "them: %s.\n" % (CPU, ", ".join(map(str, hooks))))
    if len(hooks) != 1:
        print("icount: the hooks alone did not count the same on every tick")
        return 1
    own = hooks[0]
    print("%-20s %-23s | %11s %11s %9s %7s" % (
        "screen", "keyword", "QEMU", "emulator", "QEMU-emu", "ticks"))
    print("-" * 88)
    bad = False
    group_before = None
    for page, screen, keyword in rows:
        group = "full of" if screen.startswith("full of") else screen
        if group_before is not None and group != group_before:
            print("-" * 88)
        group_before = group
        ticks = [c - own for c in counts[keyword][page]]
        emu = bench.get((screen, keyword))
        low, high = min(ticks), max(ticks)
        measured = "%d" % low if low == high else "%d-%d" % (low, high)
        if emu is None:
            print("%-20s %-23s | %11s %11s" % (screen, '"%s"' % keyword,
                                               measured, "?"))
            bad = True
            continue
        worst = high if abs(high - emu) > abs(low - emu) else low
        bad = bad or low != emu or high != emu
        print("%-20s %-23s | %11s %11d %+9d %7d" % (
            screen, '"%s"' % keyword, measured, emu, worst - emu, len(ticks)))
    if bad:
        print("icount: a count differs from the bench's")
        if not bench:
            print(bench_out)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
