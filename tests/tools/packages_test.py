#!/usr/bin/env python3
"""Each command asks for the packages it uses, `make` needs neither
DOSBox nor an X server and `make dist` no emulator: the Makefile's own
commands, run with a `dpkg-query` on PATH that reports packages missing.

  packages_test.py SOURCE_DIR WORK_DIR

Nothing is installed or removed: `apt-get` and `id` on the same PATH
make tools/need-packages name what it would install instead.
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True   # no __pycache__ in the work tree

SOURCE = WORK = None
# What only `make check` (and the targets that run DOSBox, or the
# emulator) may ask for.
NOT_FOR_MAKE = ("dosbox", "xvfb", "x11-apps", "libunicorn-dev",
                "libgtest-dev", "zip", "mtools", "clang")

# The package's figures come from the link map: `make dist` needs no
# emulator, GoogleTest or capstone, and no DOSBox.
NOT_FOR_DIST = ("dosbox", "xvfb", "x11-apps", "pkg-config", "libunicorn-dev",
                "libgtest-dev", "libcapstone-dev", "clang")

DPKG_QUERY = """#!/bin/sh
# dpkg-query -W -f=... PACKAGE: installed unless named in $FAKE_MISSING.
for p; do :; done
case " $FAKE_MISSING " in
    *" all "*|*" $p "*) echo "unknown ok not-installed" ;;
    *) echo "install ok installed" ;;
esac
"""


def fake_bin(folder):
    os.makedirs(folder, exist_ok=True)
    scripts = {"dpkg-query": DPKG_QUERY,
               "id": "#!/bin/sh\necho 1000\n",
               "apt-get": "#!/bin/sh\necho \"apt-get $*\" >>\"$FAKE_LOG\"\n"
                          "exit 1\n"}
    for name, text in scripts.items():
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
    return folder


def make(target, missing, build, jobs=None, extra=()):
    env = dict(os.environ, FAKE_MISSING=" ".join(missing),
               FAKE_LOG=os.path.join(WORK, "apt-get.log"),
               PATH=fake_bin(os.path.join(WORK, "bin")) + os.pathsep +
               os.environ["PATH"])
    env.pop("MAKEFLAGS", None)
    env.pop("MFLAGS", None)
    argv = ["make", "-C", SOURCE, target, "BUILD=" + build]
    if jobs:
        argv.append("JOBS=%d" % jobs)
    argv += extra
    return subprocess.run(argv, env=env, capture_output=True, text=True)


def asked_for(target, extra=()):
    """The packages the target names when none is installed."""
    done = make(target, ["all"], os.path.join(WORK, "never-built"),
                extra=extra)
    prefix = "Missing packages. Run:  sudo apt-get install "
    lines = [x for x in done.stderr.splitlines() if x.startswith(prefix)]
    if done.returncode == 0 or len(lines) != 1:
        raise AssertionError("%s: no one line naming the missing packages:"
                             "\n%s%s" % (target, done.stdout, done.stderr))
    return lines[0][len(prefix):].split()


class Packages(unittest.TestCase):
    def test_each_target_asks_for_what_it_uses(self):
        make_packages = asked_for("build")
        for name in ("g++", "cmake", "binutils", "python3", "libpng-dev"):
            self.assertIn(name, make_packages)
        for name in NOT_FOR_MAKE:
            self.assertNotIn(name, make_packages)
        demo = asked_for("demo")
        self.assertIn("dosbox", demo)
        self.assertNotIn("xvfb", demo)
        self.assertNotIn("libunicorn-dev", demo)
        fuzz = asked_for("fuzz")
        self.assertIn("clang", fuzz)
        self.assertNotIn("dosbox", fuzz)
        self.assertIn("libunicorn-dev", fuzz)
        dist = asked_for("dist")
        for name in ("zip", "mtools"):
            self.assertIn(name, dist)
        for name in NOT_FOR_DIST:
            self.assertNotIn(name, dist)
        # Any file will do as the floppy: the packages come first.
        freedos = asked_for("check-freedos",
                            ["FREEDOS_IMAGE=" + os.path.join(SOURCE, "README.md")])
        for name in set(make_packages) | {"qemu-system-x86", "mtools"}:
            self.assertIn(name, freedos)
        for name in ("dosbox", "xvfb", "libunicorn-dev"):
            self.assertNotIn(name, freedos)
        check = asked_for("check")
        for name in set(make_packages + demo + dist) | {"xvfb", "x11-apps"}:
            self.assertIn(name, check)
        self.assertFalse(os.path.exists(os.path.join(WORK, "apt-get.log")))

    def test_make_and_dist_build_without_dosbox_x_or_the_emulator(self):
        build = os.path.join(WORK, "build")
        done = make("build", NOT_FOR_MAKE, build, jobs=4)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] +
                         done.stderr[-3000:])
        self.assertTrue(os.path.getsize(os.path.join(build, "KROMALT.COM")))
        for tool in ("kromalt-render", "kromalt-check"):
            self.assertTrue(os.path.exists(os.path.join(build, tool)), tool)
        # The configuration never looked for them.
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cache = f.read()
        for entry in ("DOSBOX:", "XVFB:", "XWD:", "UNICORN", "GTest_DIR"):
            self.assertNotIn(entry, cache)
        # Then `make dist` in the same folder, still without the emulator.
        done = make("dist", NOT_FOR_DIST, build, jobs=4)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] +
                         done.stderr[-3000:])
        for name in ("KROMALT.ZIP", "KROMALT.IMG"):
            self.assertTrue(os.path.getsize(os.path.join(build, "dist", name)), name)
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cache = f.read()
        for entry in ("UNICORN", "CAPSTONE", "GTest_DIR"):
            self.assertNotIn(entry, cache)
        self.assertFalse(os.path.exists(os.path.join(WORK, "apt-get.log")))


if __name__ == "__main__":
    SOURCE, WORK = sys.argv[1:3]
    del sys.argv[1:3]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    unittest.main()
