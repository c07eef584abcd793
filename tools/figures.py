#!/usr/bin/env python3
"""The figures the package states about KROMALT.COM, from the build itself:
its size on disk and the paragraphs its keep call asks for with the example
keyword file and with a full table.

    figures.py --com KROMALT.COM --map KROMALT.map --checker KROMALT-CHECK
               --example KEYWORDS.TXT --out FIGURES.TXT

What stays ends at the last loaded entry of the keyword table, the resident
part's last (startup/install.cpp): the link map gives where the table lies
and how long it is, and KROMALT's own loader, run by kromalt-check on the
test bed, how many entries the example and a file longer than the table
store. `make dist` writes them into FILE_ID.DIZ and a test holds the README
to them; the emulator's measurement of the real keep call
(tests/emu/figures.cpp) must give the same. Python 3 standard library only.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile


def fail(message):
    print("figures: " + message, file=sys.stderr)
    sys.exit(1)


def map_symbols(path, names):
    found = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[1] in names and parts[0].startswith("0x"):
                found.setdefault(parts[1], int(parts[0], 16))
    missing = [n for n in names if n not in found]
    if missing:
        fail("%s: no %s" % (path, ", ".join(missing)))
    return found


def stored(checker, path):
    """The entries KROMALT's loader stores from the file, as the checker
    counts them."""
    done = subprocess.run([checker, "--color=never", path], capture_output=True, text=True)
    m = re.search(r": (\d+) keywords? stored", done.stdout)
    if not m:
        fail("%s %s: no count of the keywords stored\n%s%s"
             % (checker, path, done.stdout, done.stderr))
    return int(m.group(1))


def main():
    parser = argparse.ArgumentParser()
    for name in ("com", "map", "checker", "example", "out"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    symbols = map_symbols(args.map, ["keyword_table", "keyword_table_end"])
    table, table_end = symbols["keyword_table"], symbols["keyword_table_end"]
    example = stored(args.checker, args.example)
    with tempfile.TemporaryDirectory() as folder:
        # More groups than any table holds, each keyword as long as it may be.
        full = os.path.join(folder, "FULL.TXT")
        with open(full, "w", newline="") as f:
            for i in range(256):
                f.write("keyword_of_21_chars_%s +white red\r\n" % chr(ord("A") + i % 26))
        most = stored(args.checker, full)
    if most <= 0 or (table_end - table) % most != 0:
        fail("a table of %d bytes does not hold %d entries" % (table_end - table, most))
    entry = (table_end - table) // most

    def kept(entries):
        return -(-(table + entries * entry) // 16)

    with open(args.out, "w", encoding="ascii") as f:
        f.write("# KROMALT.COM: its size, and the paragraphs its keep call asks for\n"
                "com_bytes %d\n"
                "kept_none_paragraphs %d\n"
                "example_keywords %d\n"
                "kept_example_paragraphs %d\n"
                "most_keywords %d\n"
                "kept_most_paragraphs %d\n"
                % (os.path.getsize(args.com), kept(0), example, kept(example), most, kept(most)))


if __name__ == "__main__":
    main()
