#!/usr/bin/env python3
"""Packages KROMALT the way DOS software travels: a ZIP and a floppy image.

  dist.py --com KROMALT.COM --map KROMALT.map --source DIR --out DIR
          [--kromoff KROMOFF.COM] (default: beside KROMALT.COM)

Writes into --out the five files a DOS user gets (KROMALT.COM,
KROMOFF.COM, KEYWORDS.TXT, README.TXT, FILE_ID.DIZ), then KROMALT.ZIP
(Debian's zip)
and KROMALT.IMG, a 1.44 MB FAT12 floppy (Debian's mtools), holding them.

README.TXT is the README's user-facing sections as code page 437 text for
an 80-column screen. Every file gets the time of the last commit (or
SOURCE_DATE_EPOCH), so the same sources give the same ZIP and image.
Python 3 standard library only.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosrun    # noqa: E402
import dostext   # noqa: E402

# README sections for the user on DOS, chosen by words in their headings;
# a heading holding an excluded word is left out even then, and so is a
# list item labelled with one ("To build and test: ...").
INCLUDE = ("requirement", "install", "usage", "keyword file", "colour",
           "color", "limit", "memory", "errorlevel", "exit code")
EXCLUDE = ("build", "test", "source", "folder", "check", "bench", "demo",
           "develop", "stress", "fuzz", "picture", "zip", "floppy")

VOLUME = "KROMALT"
# The BBS convention: at most 10 lines of at most 45 characters.
FILE_ID = """\
KROMALT {version} - keyword highlighter for DOS
A resident utility that shows chosen words
on the 80x25 colour text screen in colours
of your choice, whatever program wrote
them. Keywords and colours come from a
plain text file. Keeps {kb} KB resident.
Needs a 386 or later, a colour display and
MS-DOS 3.0 or later, FreeDOS or DOSBox.
KROMOFF.COM takes it out of memory again.
"""
FILES = ("KROMALT.COM", "KROMOFF.COM", "KEYWORDS.TXT", "README.TXT",
         "FILE_ID.DIZ")
# When neither git nor SOURCE_DATE_EPOCH says: 2026-01-01 00:00 UTC.
FALLBACK_TIME = 1767225600


def fail(message):
    print("dist: " + message, file=sys.stderr)
    sys.exit(1)


def banner(com):
    """(version, what the program calls itself) from the banner it prints."""
    with open(com, "rb") as f:
        m = re.search(rb"KROMALT Ver (\d+\.\d+) +([ -~]+)", f.read())
    if not m:
        fail("no banner (KROMALT Ver n.nn ...) in %s" % com)
    return m.group(1).decode(), m.group(2).decode().strip()


def file_id(version, kb):
    text = FILE_ID.format(version=version, kb=kb)
    lines = text.splitlines()
    if len(lines) > 10 or any(len(x) > 45 for x in lines):
        fail("FILE_ID.DIZ breaks its 10 x 45 limits")
    return dostext.encode(lines)


def release_time(source):
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        out = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True)
        return int(out.stdout.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        return FALLBACK_TIME


def tool(name):
    path = shutil.which(name)
    if not path:
        fail("%s not found (Debian's %s package)"
             % (name, "zip" if name == "zip" else "mtools"))
    return path


def run(argv, env):
    done = subprocess.run(argv, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        fail("%s failed:\n%s%s" % (" ".join(argv), done.stdout, done.stderr))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--kromoff")
    args = parser.parse_args()

    version, what = banner(args.com)
    with open(os.path.join(args.source, "README.md"), encoding="utf-8") as f:
        markdown = f.read()
    try:
        readme, left_out = dostext.convert(
            markdown, INCLUDE, EXCLUDE,
            title="KROMALT %s - %s" % (version, what))
    except dostext.TextError as e:
        fail("README.TXT: %s" % e)
    paragraphs = dosrun.map_symbol(args.map, "image_paragraphs")
    if paragraphs is None:
        fail("image_paragraphs not found in %s" % args.map)
    with open(os.path.join(args.source, "examples", "KEYWORDS.TXT"),
              "rb") as f:
        keywords = f.read()
    with open(args.com, "rb") as f:
        program = f.read()
    with open(args.kromoff or os.path.join(os.path.dirname(args.com),
                                           "KROMOFF.COM"), "rb") as f:
        remover = f.read()
    contents = {"KROMALT.COM": program, "KROMOFF.COM": remover,
                "KEYWORDS.TXT": keywords,
                "README.TXT": readme,
                "FILE_ID.DIZ": file_id(version,
                                       math.ceil(paragraphs * 16 / 1024))}

    os.makedirs(args.out, exist_ok=True)
    when = release_time(args.source)
    paths = []
    for name in FILES:
        path = os.path.join(args.out, name)
        with open(path, "wb") as f:
            f.write(contents[name])
        os.chmod(path, 0o644)
        os.utime(path, (when, when))
        paths.append(path)

    # DOS keeps local times: UTC makes them the same on every machine.
    env = dict(os.environ, TZ="UTC", SOURCE_DATE_EPOCH=str(when))
    archive = os.path.join(args.out, "KROMALT.ZIP")
    image = os.path.join(args.out, "KROMALT.IMG")
    for old in (archive, image):
        if os.path.exists(old):
            os.remove(old)
    # -k: DOS names and attributes only, as PKZIP writes them; -X: no
    # Unix extras (owner, extended times).
    run([tool("zip"), "-q", "-X", "-k", "-j", archive] + paths, env)
    run([tool("mformat"), "-C", "-i", image, "-f", "1440", "-v", VOLUME,
         "-N", "%08X" % (when & 0xFFFFFFFF), "::"], env)
    run([tool("mcopy"), "-m", "-i", image] + paths + ["::"], env)
    print("dist: %s and %s (KROMALT %s); README.TXT leaves out: %s"
          % (archive, image, version, ", ".join(left_out) or "nothing"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
