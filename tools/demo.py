#!/usr/bin/env python3
"""Shows KROMALT at work: a live DOS screen from a headless DOSBox.

  demo.py [--rgb] [--plain] [--ticks N] [--png OUT.png] [--quiet]
          [--check PICTURE.png] KROMALT.COM KEYWORDS.TXT

Starts KROMALT with the keyword file, runs a few ordinary DOS commands
whose output holds the keywords, lets the timer tick, captures the text
page with the PAGE helper (built beside the tests, in the build tree),
prints it with the colours of the 16-colour text palette and draws it in
the PC's font as a PNG, both by kromalt-render.

The screen is the same on every run: the files' dates are fixed and
DOSBox reports a fixed free space. --check compares the picture with one
drawn before (docs/demo.png) and fails when they differ.
"""

import argparse
import filecmp
import os
import subprocess
import sys

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
import dosrun  # noqa: E402  (beside this script)

def render(render_tool, page, png, rgb=False, plain=False):
    """The page as terminal text, by the project's renderer, which also
    draws it into png."""
    argv = [render_tool, "--ansi", "--png", png, "-"]
    if rgb:
        argv.insert(1, "--rgb")
    if plain:
        argv.insert(1, "--plain")
    done = subprocess.run(argv, input=bytes(page[:dosrun.CELLS * 2]),
                          stdout=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit("demo: the renderer failed")
    return done.stdout.decode("utf-8")


# The date DIR shows for every file and folder: 2026-01-01 12:00.
FILE_TIME = 1767268800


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
    parser.add_argument("--png", help="where the picture goes "
                        "(default: demo.png beside the program)")
    parser.add_argument("--quiet", action="store_true",
                        help="only the picture, nothing in the terminal")
    parser.add_argument("--check", metavar="PICTURE",
                        help="fail unless the picture equals PICTURE")
    args = parser.parse_args()
    page_com = helper_path(args.com)
    build = os.path.dirname(os.path.abspath(args.com))
    render_tool = os.path.join(build, "kromalt-render")
    png = args.png or os.path.join(build, "demo.png")
    for path, what in ((args.com, "the program"), (args.keywords,
                       "the keyword file"), (page_com, "the PAGE helper"),
                       (render_tool, "the renderer")):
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
                        timeout=60 + args.ticks, file_time=FILE_TIME)
    try:
        page = result.read("DEMO/SCREEN.PG")
        if result.timed_out or page is None:
            sys.exit("demo: DOSBox did not capture the screen%s\n%s"
                     % (" (timed out)" if result.timed_out else "",
                        result.log[-1500:]))
    finally:
        result.remove()

    shown = render(render_tool, page, png, args.rgb, args.plain)
    if args.check:
        if not filecmp.cmp(png, args.check, shallow=False):
            sys.exit("demo: %s is not the screen the demo draws now (%s); "
                     "`make demo-picture` draws it afresh" % (args.check, png))
        return
    if args.quiet:
        return
    print("KROMALT on a live DOS screen (DOSBox), %d timer ticks after "
          "these commands:" % args.ticks)
    print()
    sys.stdout.write(shown)
    print()
    if not args.plain:
        print("Colours follow the 16-colour text palette; underlined "
              "blinking text has attribute bit 7 set.")
    print("The same screen as the PC shows it: %s" % png)


if __name__ == "__main__":
    main()
