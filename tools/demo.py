#!/usr/bin/env python3
"""Shows KROMALT at work: a live DOS screen from a headless DOSBox.

  demo.py [--rgb] [--plain] [--ticks N] KROMALT.COM KEYWORDS.TXT

Starts KROMALT with the keyword file, runs a few ordinary DOS commands
whose output holds the keywords, lets the timer tick, captures the text
page with the PAGE helper (built beside the tests, in the build tree) and
prints it with the colours of the 16-colour text palette.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosrun  # noqa: E402

# Text attribute colour numbers in ANSI order: the adapter counts blue,
# green, red as bits 0, 1, 2; ANSI counts red, green, blue.
ANSI_ORDER = [0, 4, 2, 6, 1, 5, 3, 7]

# The standard VGA text palette, for --rgb; colour 6 is brown.
VGA_RGB = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00),
           (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA),
           (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55),
           (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
           (0xFF, 0xFF, 0xFF)]

# Code page 437 shows glyphs for the control codes too.
CP437_LOW = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9"
             "\u2642\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6"
             "\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2"
             "\u25bc")


def cp437(byte):
    if byte < 0x20:
        return CP437_LOW[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


def sgr(attr, rgb):
    """The ANSI codes for one attribute byte: bit 7 blinks (and underlines,
    for terminals that do not blink)."""
    fore, back, blink = attr & 0x0F, (attr >> 4) & 0x07, attr & 0x80
    if rgb:
        codes = ["38;2;%d;%d;%d" % VGA_RGB[fore], "48;2;%d;%d;%d" % VGA_RGB[back]]
    else:
        base = 90 if fore & 8 else 30
        codes = [str(base + ANSI_ORDER[fore & 7]), str(40 + ANSI_ORDER[back])]
    if blink:
        codes += ["5", "4"]
    return "\x1b[0;%sm" % ";".join(codes)


def blank(page, cell):
    return page[2 * cell] in (0x00, 0x20) and page[2 * cell + 1] & 0xF0 == 0


def render(page, rgb=False, plain=False):
    """The page as text lines; trailing blank rows and cells left out."""
    rows = []
    for row in range(dosrun.ROWS):
        cells = range(row * dosrun.COLUMNS, (row + 1) * dosrun.COLUMNS)
        used = [c for c in cells if not blank(page, c)]
        rows.append(cells[:cells.index(used[-1]) + 1] if used else [])
    while rows and not rows[-1]:
        rows.pop()
    lines = []
    for cells in rows:
        out, current = [], None
        for c in cells:
            attr = page[2 * c + 1]
            if not plain and attr != current:
                out.append(sgr(attr, rgb))
                current = attr
            out.append(cp437(page[2 * c]))
        if not plain and cells:
            out.append("\x1b[0m")
        lines.append("".join(out))
    return lines


def helper_path(com):
    here = os.path.join(os.path.dirname(os.path.abspath(com)), "tests", "dos",
                        "PAGE.COM")
    return here if os.path.exists(here) else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("com")
    parser.add_argument("keywords")
    parser.add_argument("--ticks", type=int, default=30,
                        help="timer ticks to let pass before the capture")
    parser.add_argument("--rgb", action="store_true",
                        help="24-bit colours of the VGA palette")
    parser.add_argument("--plain", action="store_true",
                        help="characters only, no colours")
    args = parser.parse_args()
    page_com = helper_path(args.com)
    for path, what in ((args.com, "the program"), (args.keywords,
                       "the keyword file"), (page_com, "the PAGE helper")):
        if not path or not os.path.exists(path):
            sys.exit("demo: %s is missing (%s); run `make demo`"
                     % (what, path or "build/tests/dos/PAGE.COM"))

    # With echo on the prompt and each command show as if typed; the
    # helper's own lines are hidden by @.
    # KROMALT comes last: it paints what others wrote before it, too.
    commands = ["CD DEMO", "CLS", "@echo on", "VER", "DIR",
                "KROMALT KEYWORDS.TXT", "@BIN\\PAGE W %d" % args.ticks,
                "@BIN\\PAGE S SCREEN.PG", "@echo off"]
    result = dosrun.run({"DEMO/KROMALT.COM": args.com,
                         "DEMO/KEYWORDS.TXT": args.keywords,
                         "DEMO/BIN/PAGE.COM": page_com}, commands,
                        timeout=60 + args.ticks)
    try:
        page = result.read("DEMO/SCREEN.PG")
        if result.timed_out or page is None:
            sys.exit("demo: DOSBox did not capture the screen%s\n%s"
                     % (" (timed out)" if result.timed_out else "",
                        result.log[-1500:]))
    finally:
        result.remove()

    print("KROMALT on a live DOS screen (DOSBox), %d timer ticks after "
          "these commands:" % args.ticks)
    print()
    for line in render(page, args.rgb, args.plain):
        print(line)
    print()
    if not args.plain:
        print("Colours follow the 16-colour text palette; underlined "
              "blinking text has attribute bit 7 set.")


if __name__ == "__main__":
    main()
