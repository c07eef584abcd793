#!/usr/bin/env python3
"""The build does not care where it lies: a copy of the sources in a folder
whose path holds resident/ (where a path pattern would take every object
for resident) configures and builds, its KROMALT.COM is byte for byte the
one built here, and the test bed's own checks of the start pass there.

    resident_path_test.py SOURCE_DIR BUILD_DIR KROMALT.COM

Python 3 standard library, cmake and the build's own tools only.
"""

import os
import shutil
import subprocess
import sys


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: resident_path_test.py SOURCE_DIR BUILD_DIR KROMALT.COM")
    source, build, com = (os.path.abspath(a) for a in argv[1:])
    root = os.path.join(build, "tests", "resident")
    copy = os.path.join(root, "kromalt")
    shutil.rmtree(root, ignore_errors=True)

    def ignore(folder, names):
        return [n for n in names
                if n in (".git", "__pycache__")
                or os.path.abspath(os.path.join(folder, n)) == build]

    shutil.copytree(source, copy, ignore=ignore)
    copy_build = os.path.join(copy, "build")
    steps = [
        ["cmake", "-S", copy, "-B", copy_build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DKROMALT_TESTS=ON"],
        ["cmake", "--build", copy_build, "-j", "4", "--target", "kromalt_com", "host_tests"],
        [os.path.join(copy_build, "host_tests"), "--gtest_brief=1",
         "--gtest_filter=Driver.*:Install.*"],
    ]
    for step in steps:
        run = subprocess.run(step, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("in %s: %s failed:\n%s%s" % (copy, " ".join(step),
                                                  run.stdout[-3000:], run.stderr[-3000:]))
    with open(com, "rb") as f:
        here = f.read()
    with open(os.path.join(copy_build, "KROMALT.COM"), "rb") as f:
        there = f.read()
    if here != there:
        sys.exit("KROMALT.COM built in %s (%d bytes) differs from %s (%d bytes)"
                 % (copy, len(there), com, len(here)))
    shutil.rmtree(root)
    print("built from %s: KROMALT.COM the same %d bytes, the test bed's start checks pass"
          % (copy, len(here)))


if __name__ == "__main__":
    main(sys.argv)
