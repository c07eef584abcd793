#!/usr/bin/env python3
"""Every figure the build measures, in one table: the files' sizes, the
memory each program keeps and needs, the stacks, and what a tick costs.

    figures_table.py BUILD_DIR OUT.md [BENCH.TXT]

Reads what the build already wrote: the .COM files and their link maps,
figures.txt (the package's memory figures), the stack check's records
(KROMALT.stack and its companions') and the bench's output (bench.txt,
or the file given).
The free block each program needs is worked out by the rule the DOS
scenarios measure it with (tests/dos/scenario_bodies.py), so the figure
here is the one they hold the README to. `make figures` runs it. Python 3
standard library only, with tools/ and tests/dos/ on PYTHONPATH.
"""

import os
import re
import sys

import scenario_bodies  # noqa: E402

PROGRAMS = ("KROMALT", "KROMOFF", "KROMCHK")


def fail(message):
    sys.exit("figures_table: " + message)


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        fail("%s: %s (run `make figures`, which builds it)" % (path, e.strerror))


def package_figures(build):
    figures = {}
    for line in read(os.path.join(build, "figures.txt")).splitlines():
        parts = line.split()
        if len(parts) == 2 and not line.startswith("#"):
            figures[parts[0]] = int(parts[1])
    return figures


def paragraphs(n):
    return "%s paragraphs (%s bytes)" % (format(n, ","), format(n * 16, ","))


def bench_summary(path):
    """The bench's two summaries: the lines of its first table's header and
    summary (its own six screens), and the tables of the screens people
    see, as the bench prints them (Markdown)."""
    text = read(path).splitlines()
    try:
        rule = next(i for i, t in enumerate(text) if t.startswith("---"))
        first = next(i for i, t in enumerate(text) if t.startswith("median"))
        people = next(i for i, t in enumerate(text) if t.startswith("The screens people see"))
    except StopIteration:
        fail("%s holds no summary of the bench" % path)
    header = [t for t in text[rule - 2:rule] if "|" in t]
    summary = []
    for t in text[first:people]:
        if t.strip():
            summary.append(t.rstrip())
    tables = []
    for t in text[people:]:
        if t.startswith("One keyword of each screen"):
            break
        tables.append(t.rstrip())
    return header + summary, tables


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    build, out = argv[1], argv[2]
    bench = argv[3] if len(argv) == 4 else os.path.join(build, "bench.txt")
    rows = []
    for program in PROGRAMS:
        com = os.path.join(build, program + ".COM")
        rows.append(("%s.COM on disk" % program,
                     "%s bytes" % format(os.path.getsize(com), ","), "the build"))
    figures = package_figures(build)
    rows.append(("kept resident with no keyword", paragraphs(figures["kept_none_paragraphs"])
                 if "kept_none_paragraphs" in figures else "-", "the link map"))
    rows.append(("kept resident with the example (%d keywords)" % figures["example_keywords"],
                 paragraphs(figures["kept_example_paragraphs"]),
                 "the link map and the loader; the emulator's keep call"))
    rows.append(("kept resident at most (%d keywords)" % figures["most_keywords"],
                 paragraphs(figures["kept_most_paragraphs"]),
                 "the link map and the loader; the emulator's keep call"))
    for program in PROGRAMS:
        for dos in (scenario_bodies.FREEDOS, scenario_bodies.DOSBOX):
            need, _, _ = scenario_bodies.block_needed(
                dos, os.path.join(build, program + ".COM"),
                os.path.join(build, program + ".map"))
            rows.append(("%s needs a free block of, on %s (environment %d)"
                         % (program, dos.name, dos.environment_paragraphs),
                         paragraphs(need), "the `%s_needs` scenario" % program.lower()))
    for program in PROGRAMS:
        line = read(os.path.join(build, program + ".stack")).strip()
        rows.append(("%s's stacks" % program, re.sub(r"^stack: ", "", line),
                     "tools/check-stack.py"))

    with open(out, "w", encoding="utf-8") as f:
        f.write("# The figures of this build\n\n"
                "Written by `make figures`; each is measured on the real programs as\n"
                "built, and the tests named hold the README's figures to the same.\n\n"
                "| figure | this build | measured by |\n|---|---|---|\n")
        for what, value, how in rows:
            f.write("| %s | %s | %s |\n" % (what, value, how))
        plain, tables = bench_summary(bench)
        f.write("\n## What a tick costs (`make bench`)\n\n```\n")
        for line in plain:
            f.write(line + "\n")
        f.write("```\n\n")
        for line in tables:
            f.write(line + "\n")
    print("figures: " + out)


if __name__ == "__main__":
    main(sys.argv)
