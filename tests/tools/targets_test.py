#!/usr/bin/env python3
"""`make check-freedos` and `make bench-qemu` build every file their
runners take from the build, starting from an empty build folder: each
target's own commands (`make -n`), run but for the package check, with the
runner asked only for the files it would use (--needs), each of which must
then exist.

  targets_test.py SOURCE_DIR WORK_DIR
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True   # no __pycache__ in the work tree

SOURCE = WORK = None


def commands(target, build):
    """The target's shell commands as make would run them into `build`."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    # Any file will do as the floppy: nothing boots.
    done = subprocess.run(
        ["make", "-n", "-C", SOURCE, target, "BUILD=" + build, "JOBS=4",
         "FREEDOS_IMAGE=" + os.path.join(SOURCE, "README.md")],
        env=env, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("make -n %s:\n%s" % (target, done.stderr))
    lines, joined = [], ""
    for line in done.stdout.splitlines():
        if line.startswith("make"):          # make's own "Entering ..."
            continue
        joined += line
        if joined.endswith("\\"):
            joined = joined[:-1] + " "
            continue
        lines.append(joined)
        joined = ""
    return lines


class Targets(unittest.TestCase):
    def needs_of(self, target, runner):
        build = os.path.join(WORK, target)
        shutil.rmtree(build, ignore_errors=True)
        needed = None
        for command in commands(target, build):
            if command.startswith("tools/need-packages"):
                continue
            is_runner = runner in command
            done = subprocess.run(command + (" --needs" if is_runner else ""),
                                  shell=True, cwd=SOURCE,
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, "%s: %s\n%s%s" % (
                target, command, done.stdout[-3000:], done.stderr[-3000:]))
            if is_runner:
                needed = done.stdout.split()
        self.assertTrue(needed, "%s runs no %s" % (target, runner))
        missing = [p for p in needed if not os.path.isfile(p)]
        self.assertEqual(missing, [], "%s does not build what %s uses"
                         % (target, runner))
        return needed

    def test_check_freedos_builds_what_its_scenarios_use(self):
        needed = self.needs_of("check-freedos", "tests/freedos/scenarios.py")
        names = [os.path.basename(p) for p in needed]
        for name in ("KROMALT.COM", "KROMOFF.COM", "KROMCHK.COM",
                     "PAGE.COM", "CTRLC.COM", "checker_rows"):
            self.assertIn(name, names)

    def test_bench_qemu_builds_what_its_counts_use(self):
        needed = self.needs_of("bench-qemu", "tests/freedos/icount.py")
        names = [os.path.basename(p) for p in needed]
        for name in ("KROMALT.COM", "ICOUNT.COM", "PAGE.COM", "emu_bench"):
            self.assertIn(name, names)


if __name__ == "__main__":
    SOURCE, WORK = sys.argv[1:3]
    del sys.argv[1:3]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    unittest.main()
