#!/usr/bin/env python3
"""KROMALT.COM on the real DOS of DOSBox: one scenario per CTest test.

  scenarios.py --list
  scenarios.py --com KROMALT.COM --map KROMALT.map --helpers DIR NAME...
               [--kromoff KROMOFF.COM] (default: beside KROMALT.COM)

The scenarios are scenario_bodies.py's, those it runs on DOSBOX; each is
one bounded DOSBox run. The run's folder is kept and named when a
scenario fails, and removed when it passes.
"""

import argparse
import importlib
import os
import sys
import traceback

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
import dosrun     # noqa: E402  (tools/, on PYTHONPATH)
import scenario_bodies as bodies  # noqa: E402
from scenario_bodies import DOSBOX, Failed  # noqa: E402

# `make check` runs a few hundred ticks; `make soak` sets the full length.
SOAK_TICKS = int(os.environ.get("KROMALT_SOAK_TICKS", "300"))


class DosboxContext(bodies.Context):
    dos = DOSBOX

    def _run(self, files, commands, timeout, upper_memory, serial, floppy,
             keys):
        r = dosrun.run(files, commands, timeout=timeout,
                       upper_memory=upper_memory, floppy=floppy,
                       serial1="dummy" if serial else "disabled")
        self.result = r
        if r.timed_out:
            raise Failed("DOSBox did not finish within %d s" % timeout)
        if not r.finished:
            raise Failed("RUN.BAT did not reach its end")
        return r


def main():
    for module in bodies.EXTRA_MODULES:
        importlib.import_module(module)
    names_here = bodies.on(DOSBOX)
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--com")
    parser.add_argument("--map")
    parser.add_argument("--helpers")
    parser.add_argument("--dist")
    parser.add_argument("--kromoff")
    parser.add_argument("--figures")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.list:
        print(";".join(names_here))
        return 0
    unknown = [n for n in args.names if n not in names_here]
    if unknown:
        print("no such scenario on DOSBox: %s" % " ".join(unknown),
              file=sys.stderr)
        return 2
    worst = 0
    for name in args.names or names_here:
        ctx = DosboxContext(args.com, args.map, args.helpers,
                            kromoff=args.kromoff, dist=args.dist,
                            figures=args.figures, soak_ticks=SOAK_TICKS)
        try:
            bodies.SCENARIOS[name].body(ctx)
        except Failed as e:
            ctx.errors.append(str(e))
        except Exception:
            # A fault in the scenario itself is a failure like any other,
            # and keeps the run folder like any other.
            ctx.errors.append("scenario raised:\n" + traceback.format_exc())
        r = ctx.result
        for note in ctx.notes:
            print(note)
        if ctx.errors:
            print("%s: FAILED" % name)
            for e in ctx.errors:
                print("  " + e)
            if r is not None:
                print("  run folder kept: %s" % r.root)
                print("  DOSBox log (end):\n" + r.log[-1500:])
            worst = 1
        else:
            print("%s: passed (%.1f s)" % (name, r.seconds if r else 0))
            if r is not None:
                r.remove()
    return worst


if __name__ == "__main__":
    sys.exit(main())
