#!/usr/bin/env python3
"""Packages KROMALT the way DOS software travels: a ZIP and a floppy image.

  dist.py --com KROMALT.COM --figures FIGURES.TXT --source DIR --out DIR
          [--kromoff KROMOFF.COM] [--kromchk KROMCHK.COM]
          (both by default beside KROMALT.COM)

Writes into --out the files a DOS user gets (KROMALT.COM, KROMOFF.COM,
KROMCHK.COM, KEYWORDS.TXT, README.TXT, LICENSE, FILE_ID.DIZ), then
KROMALT.ZIP
(Debian's zip) and KROMALT.IMG, a 1.44 MB FAT12 floppy (Debian's mtools),
holding them.

README.TXT is the README's sections for the DOS user as code page 437 text
for an 80-column screen, and LICENSE the licence as DOS text. FILE_ID.DIZ
states the resident size (FIGURES.TXT, which tools/figures.py works out
from the link map). Every file gets the time of the last commit
(or SOURCE_DATE_EPOCH), so the same sources give the same ZIP and image.
Python 3 standard library only.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import textwrap

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
import dostext   # noqa: E402  (beside this script)

# README sections for the user on DOS, chosen by words in their headings;
# a heading holding an excluded word is left out even then, and so is a
# list item labelled with one ("To build and test: ...").
INCLUDE = ("requirement", "install", "usage", "keyword file", "colour",
           "color", "limit", "memory", "errorlevel", "exit code", "choice",
           "licen")
EXCLUDE = ("build", "test", "source", "folder", "check", "bench", "demo",
           "develop", "stress", "fuzz", "picture", "zip", "floppy")

VOLUME = "KROMALT"
# The BBS convention: at most 10 lines of at most 45 characters.
FILE_ID_WIDTH, FILE_ID_LINES = 45, 10
FILE_ID = ("KROMALT {version} - keyword highlighter for DOS",
           "A resident utility that shows chosen words in colours of your "
           "choice on the 80x25 colour text screen, whatever program wrote "
           "them. KROMCHK.COM checks a keyword file, KROMOFF.COM unloads "
           "it. Keeps {example} bytes resident with the example file, "
           "{most} at most. Needs a 386. MIT licence. Tried on {tried}; "
           "{expected} expected to work.")
# The DOS it has run on in the tests, and those it is expected to run on.
TRIED = ("DOSBox 0.74", "FreeDOS (kernel 2040)")
EXPECTED = ("MS-DOS 3.0 or later",)
FILES = ("KROMALT.COM", "KROMOFF.COM", "KROMCHK.COM", "KEYWORDS.TXT",
         "README.TXT", "LICENSE", "FILE_ID.DIZ")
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


def read_figures(path):
    """The measured figures: {name: number}."""
    figures = {}
    try:
        with open(path, encoding="ascii") as f:
            for line in f:
                words = line.split()
                if len(words) == 2 and not line.startswith("#") and \
                        words[1].isdigit():
                    figures[words[0]] = int(words[1])
    except OSError as e:
        fail("no figures: %s" % e)
    for name in ("kept_example_paragraphs", "kept_most_paragraphs"):
        if name not in figures:
            fail("%s: no %s" % (path, name))
    return figures


def grouped(n):
    return "{:,}".format(n)


def joined(names):
    return names[0] if len(names) == 1 else \
        ", ".join(names[:-1]) + " and " + names[-1]


def file_id_lines(version, figures):
    """FILE_ID.DIZ as lines of text."""
    body = FILE_ID[1].format(
        example=grouped(figures["kept_example_paragraphs"] * 16),
        most=grouped(figures["kept_most_paragraphs"] * 16),
        tried=joined(TRIED), expected=joined(EXPECTED))
    lines = [FILE_ID[0].format(version=version)] + \
        textwrap.wrap(body, FILE_ID_WIDTH, break_on_hyphens=False)
    if len(lines) > FILE_ID_LINES or any(len(x) > FILE_ID_WIDTH
                                         for x in lines):
        fail("FILE_ID.DIZ breaks its %d x %d limits"
             % (FILE_ID_LINES, FILE_ID_WIDTH))
    return lines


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
    parser.add_argument("--figures", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--kromoff")
    parser.add_argument("--kromchk")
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
    figures = read_figures(args.figures)
    with open(os.path.join(args.source, "examples", "KEYWORDS.TXT"),
              "rb") as f:
        keywords = f.read()
    with open(os.path.join(args.source, "LICENSE"), encoding="ascii") as f:
        licence = f.read()
    with open(args.com, "rb") as f:
        program = f.read()
    beside = os.path.dirname(args.com)
    with open(args.kromoff or os.path.join(beside, "KROMOFF.COM"), "rb") as f:
        remover = f.read()
    with open(args.kromchk or os.path.join(beside, "KROMCHK.COM"), "rb") as f:
        checker = f.read()
    contents = {"KROMALT.COM": program, "KROMOFF.COM": remover,
                "KROMCHK.COM": checker,
                "KEYWORDS.TXT": keywords,
                "README.TXT": readme,
                "LICENSE": dostext.encode(licence.splitlines()),
                "FILE_ID.DIZ": dostext.encode(file_id_lines(version,
                                                            figures))}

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
