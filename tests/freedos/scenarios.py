#!/usr/bin/env python3
"""KROMALT.COM on FreeDOS under QEMU, a real DOS on a real PC BIOS.

  PYTHONPATH=tools:tests/dos scenarios.py --image FLOPPY --com KROMALT.COM
      --map KROMALT.map --helpers DIR [--jobs N] [NAME...]
  PYTHONPATH=tools:tests/dos scenarios.py --list
  PYTHONPATH=tools:tests/dos scenarios.py --com ... --helpers DIR --needs

The scenarios are tests/dos/scenario_bodies.py's, those it runs on
FREEDOS. Each is one boot of the FreeDOS floppy given (its AUTOEXEC.BAT
replaced by the scenario's commands), with the programs, their files and
the helper programs on a second floppy, drive B:. The scenarios run side
by side, each in its own QEMU. The run's folder is kept and named when a
scenario fails, and removed when it passes.
"""

import argparse
import concurrent.futures
import importlib
import os
import sys
import time
import traceback

sys.dont_write_bytecode = True   # no __pycache__ in the work tree

import dospage    # noqa: E402  (tests/dos/, on PYTHONPATH)
import qemurun    # noqa: E402
import scenario_bodies as bodies  # noqa: E402  (tests/dos/)
from scenario_bodies import FREEDOS, Failed  # noqa: E402


class FreeDosContext(bodies.Context):
    dos = FREEDOS
    image = None

    def _run(self, files, commands, timeout, upper_memory, serial, floppy,
             keys):
        if floppy:
            raise Failed("the FreeDOS runner mounts no second floppy image")
        r = qemurun.run(self.image, files, commands, timeout=timeout,
                        keys=keys, serial=serial, helpers=self.helpers)
        self.result = r
        if r.boots > 1:
            self.notes.append("booted %d times: AUTOEXEC.BAT was not "
                              "reached" % r.boots)
        if r.timed_out:
            if r.screen:
                self.notes.append("the screen at the timeout:\n" +
                                  dospage.page_text(r.screen))
            raise Failed("FreeDOS did not finish within %d s" % timeout)
        if not r.finished:
            raise Failed("AUTOEXEC.BAT did not reach its end (QEMU status "
                         "%s)" % r.status_code)
        return r


def run_one(args, name):
    ctx = FreeDosContext(args.com, args.map, args.helpers,
                         soak_ticks=args.soak_ticks)
    ctx.image = args.image
    started = time.monotonic()
    try:
        bodies.SCENARIOS[name].body(ctx)
    except Failed as e:
        ctx.errors.append(str(e))
    except Exception:
        ctx.errors.append("scenario raised:\n" + traceback.format_exc())
    lines = list(ctx.notes)
    r = ctx.result
    seconds = time.monotonic() - started
    if ctx.errors:
        lines.append("%s: FAILED (%.1f s)" % (name, seconds))
        lines += ["  " + e for e in ctx.errors]
        if r is not None:
            lines.append("  run folder kept: %s" % r.root)
            lines.append("  QEMU log (end):\n" + r.log[-1500:])
    else:
        lines.append("%s: passed (%.1f s)" % (name, seconds))
        if r is not None:
            r.remove()
    return not ctx.errors, "\n".join(lines)


def main():
    for module in bodies.EXTRA_MODULES:
        importlib.import_module(module)
    names_here = bodies.on(FREEDOS)
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    # The build's files the scenarios use, one a line, and nothing run.
    parser.add_argument("--needs", action="store_true")
    parser.add_argument("--image")
    parser.add_argument("--com")
    parser.add_argument("--map")
    parser.add_argument("--helpers")
    # Side by side, but not so many that the ticks, in real time, fall
    # behind on a loaded machine.
    parser.add_argument("--jobs", type=int, default=10)
    parser.add_argument("--soak-ticks", type=int, default=400)
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.list:
        print(";".join(names_here))
        return 0
    if args.needs:
        print("\n".join(bodies.built_files(args.com, args.helpers)))
        return 0
    if not args.image or not os.path.isfile(args.image):
        print("FreeDOS boot floppy not found: %s" % args.image,
              file=sys.stderr)
        return 2
    names = args.names or names_here
    unknown = [n for n in names if n not in names_here]
    if unknown:
        print("no such scenario on FreeDOS: %s" % " ".join(unknown),
              file=sys.stderr)
        return 2
    started = time.monotonic()
    passed = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for ok, report in pool.map(lambda n: run_one(args, n), names):
            print(report, flush=True)
            passed += ok
    print("FreeDOS: %d of %d scenarios passed in %.1f s"
          % (passed, len(names), time.monotonic() - started))
    return 0 if passed == len(names) else 1


if __name__ == "__main__":
    sys.exit(main())
