#!/usr/bin/env python3
"""KROMALT.COM on the real DOS of DOSBox: one scenario per CTest test.

  scenarios.py --list
  scenarios.py --com KROMALT.COM --map KROMALT.map --helpers DIR NAME...
               [--kromoff KROMOFF.COM] (default: beside KROMALT.COM)

Each scenario is one bounded DOSBox run. Pages are compared whole: the
expected page is the page written, with exactly the expected attribute
bytes changed. A scenario passes or fails, never skips: every check it
makes must be made. The run's folder is kept and named when a scenario
fails, and removed when it passes.
"""

import argparse
import os
import random
import re
import sys
import traceback

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
import dosrun     # noqa: E402  (tools/, on PYTHONPATH)
import dospage    # noqa: E402
from dospage import BANNER, USAGE, Page, diff_pages  # noqa: E402

PRIME = "PAGE E 77"       # a non-zero ERRORLEVEL, so that 0 proves something
# What a tick entry may push on the interrupted stack beyond INT 1Ch's
# frame: one 16-bit register.
ENTRY_STACK_BEYOND_FRAME = 2


class Failed(Exception):
    pass


class Context:
    def __init__(self, args):
        self.com = args.com
        self.kromoff = args.kromoff or os.path.join(
            os.path.dirname(args.com or ""), "KROMOFF.COM")
        self.map = args.map
        self.helpers = args.helpers
        self.dist = args.dist
        self.figures_path = args.figures
        self.errors = []
        self.notes = []
        self.result = None

    def resident_paragraphs(self, entries):
        """What the copy keeps with `entries` loaded: the keyword table is
        the resident part's last, and only its loaded entries stay."""
        table = dospage.map_symbol(self.map, "keyword_table")
        if table is None:
            raise Failed("keyword_table not found in %s" % self.map)
        return (table + 24 * entries + 15) // 16

    def figure(self, name):
        """A figure the emulator measured (the build's figures.txt)."""
        try:
            with open(self.figures_path or "", encoding="ascii") as f:
                for line in f:
                    words = line.split()
                    if len(words) == 2 and words[0] == name:
                        return int(words[1])
        except OSError as e:
            raise Failed("no figures: %s" % e)
        raise Failed("no %s in %s" % (name, self.figures_path))

    def run(self, files, commands, upper_memory=False, timeout=30, **options):
        all_files = {"KROMALT.COM": self.com, "KROMOFF.COM": self.kromoff,
                     "PAGE.COM": os.path.join(self.helpers, "PAGE.COM"),
                     "REGS.COM": os.path.join(self.helpers, "REGS.COM")}
        all_files.update(files)
        r = dosrun.run(all_files, commands, timeout=timeout,
                       upper_memory=upper_memory, **options)
        self.result = r
        if r.timed_out:
            raise Failed("DOSBox did not finish within %d s" % timeout)
        if not r.finished:
            raise Failed("RUN.BAT did not reach its end")
        return r

    def check(self, ok, message):
        if not ok:
            self.errors.append(message)
        return ok

    def status(self, name, want):
        got = self.result.status(name)
        self.check(got == want, "%s: ERRORLEVEL %s, expected %d"
                   % (name, got, want))

    def output(self, name, want):
        got = self.result.read(name)
        if not self.check(got == want, "%s differs from what was expected"
                          % name):
            self.notes.append("got:      %r\nexpected: %r" % (got, want))

    def page(self, name, page):
        got = self.result.read(name)
        if got is not None and len(got) != len(page.expected):
            self.check(False, "%s: %d bytes, expected %d"
                       % (name, len(got), len(page.expected)))
            return
        problems = diff_pages(got, page.expected)
        if self.check(not problems, "%s: page differs" % name):
            return
        self.notes.extend(problems)

    def memory(self, name="MEM.TXT"):
        text = self.result.read(name)
        if text is None:
            raise Failed("%s not written" % name)
        return dospage.MemoryMap(text.decode("ascii", "replace"))

    def resident(self, mem, count):
        copies = mem.copies()
        self.check(len(copies) == count, "%d resident copies, expected %d: %r"
                   % (len(copies), count, copies))
        return copies

    def owns_tick(self, mem, copy):
        """INT 1Ch enters the copy at its interrupt entry."""
        entry = dospage.map_symbol(self.map, "tick_entry")
        if entry is None:
            raise Failed("tick_entry not found in %s" % self.map)
        shown = "%04X:%04X" % mem.vector if mem.vector else "?"
        self.check(mem.vector == (copy[0] + 1, entry),
                   "INT 1Ch is %s, expected %04X:%04X (tick_entry of the "
                   "copy at MCB %04X)" % (shown, copy[0] + 1, entry, copy[0]))


# ------------------------------------------------------------ screen cases

# Keyword file, pages, ticks to wait. Pages get names P1.PG, P2.PG, ...
SCREEN_CASES = {
    "edges_row_end_and_page_end": (
        b"ab red white\r\n",
        [Page()
         .text(79, "ab", (0x74, [0, 1]))                  # cells 79 and 80
         .text(1998, "ab", (0x74, [0, 1]))                # the last cells
         .text(400, "abab", (0x74, [0, 1]))               # one cell passed
         .text(500, "ab ab", (0x74, [0, 1, 3, 4]))
         .text(600, "aab"),                               # no backing up
         Page().text(1999, "a")],                         # 'b' past the end
        3),
    "keywords_take_turns": (
        b"ab red white\n"
        b"KROMALT +bgreen black\n"                         # blinks: 8Ah
        b"Zz +cyan magenta\n"
        b"\xc9\xcd\xcd\xbb +yellow blue\n"                 # line drawing
        b"\xb0\xb1\xb2\xdb bwhite red\n",                  # C7h
        [Page()
         .text(100, "ab", (0x74, [0, 1]))
         .text(180, "KROMALT", (0x8A, range(7)))
         .text(260, "Zz ZZ zz Zz", (0x5B, [0, 1, 9, 10]))
         .text(340, b"\xc9\xcd\xcd\xbb", (0x1E, range(4)))
         .text(420, b"\xc9\xcd\xbb \xb0\xb1\xb2\xdb", (0xC7, [4, 5, 6, 7]))
         .text(1994, "KROMAL")],                 # open at the page end
        12),
}


def screen_case(name):
    keywords, pages, ticks = SCREEN_CASES[name]

    def scenario(ctx):
        files = {"K.TXT": keywords}
        commands = [PRIME, "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT")]
        for i, page in enumerate(pages, 1):
            files["P%d.PG" % i] = bytes(page.data)
            commands.append("PAGE T P%d.PG %d R%d.PG" % (i, ticks, i))
        ctx.run(files, commands)
        ctx.status("ST.TXT", 0)
        for i, page in enumerate(pages, 1):
            ctx.page("R%d.PG" % i, page)
    return scenario


# ------------------------------------------------------------ the others

def usage(ctx):
    ctx.run({}, ["PAGE M MEM0.TXT", PRIME, "KROMALT >OUT.TXT",
                 dosrun.status("ST.TXT"), "PAGE M MEM.TXT"])
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT", BANNER + USAGE)
    before, after = ctx.memory("MEM0.TXT"), ctx.memory()
    ctx.resident(after, 0)
    ctx.check(before.vector == after.vector,
              "INT 1Ch changed by the usage screen: %r, then %r"
              % (before.vector, after.vector))


COLORS = [b"black", b"blue", b"green", b"cyan", b"red", b"magenta",
          b"yellow", b"white"]
COLORS = (COLORS + [b"+" + c for c in COLORS] + [b"b" + c for c in COLORS]
          + [b"+b" + c for c in COLORS])


def echo_redirected(ctx):
    # Enough groups for the 512-byte output buffer to fill twice, in every
    # layout the loader accepts; the last line has no line end.
    groups = [(b"keyword_number_%02d" % i, COLORS[i % 32],
               COLORS[(i * 7 + 3) % 32].upper()) for i in range(32)]
    layouts = [b"%s %s %s\r\n", b"%s\t%s  %s\n", b"  %s %s %s  \r\n\r\n",
               b"%s %s\n%s\n"]
    text = b"".join(layouts[i % 4] % g for i, g in enumerate(groups[:-1]))
    text += b"%s %s %s" % groups[-1]
    ctx.run({"K.TXT": text}, [PRIME, "KROMALT K.TXT >OUT.TXT",
                              dosrun.status("ST.TXT"), "PAGE M MEM.TXT"])
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT",
               BANNER + b"".join(b"%s %s %s\r\n" % g for g in groups))
    mem = ctx.memory()
    copies = ctx.resident(mem, 1)
    resident_size(ctx, mem, copies, 32, 2000)
    # A full table: what the package states as the most it keeps.
    most = ctx.figure("kept_most_paragraphs")
    for seg, size in copies:
        ctx.check(size == most, "resident block at %04X: %d paragraphs, the "
                  "emulator measured %d with a full table" % (seg, size, most))


def echo_on_the_console(ctx):
    # Not redirected, the echo goes to the console a character at a time
    # and must stand on the live screen, where the pass then paints it.
    ctx.run({"K.TXT": b"ab red white\r\nZz +cyan magenta\r\n"},
            ["CLS", PRIME, "KROMALT K.TXT", dosrun.status("ST.TXT"),
             "PAGE W 4", "PAGE S R1.PG"])
    ctx.status("ST.TXT", 0)
    want = dospage.blank_page()[:2 * dosrun.CELLS]
    lines = [BANNER, b"ab red white\r\n", b"Zz +cyan magenta\r\n"]
    for row, line in enumerate(lines):
        dospage.put_text(want, row * dosrun.COLUMNS, line.rstrip(b"\r\n"))
    dospage.paint(want, 1 * dosrun.COLUMNS, 2, 0x74)
    dospage.paint(want, 2 * dosrun.COLUMNS, 2, 0x5B)
    got = ctx.result.read("R1.PG")
    problems = diff_pages(got and got[:len(want)], want)
    if not ctx.check(not problems, "R1.PG: the screen differs"):
        ctx.notes.extend(problems)


def echo_to_nul(ctx):
    # The echo sent nowhere: a silent start that still goes resident and
    # paints.
    page = Page().text(100, "ab", (0x74, [0, 1]))
    ctx.run({"K.TXT": b"ab red white\r\n", "P1.PG": bytes(page.data)},
            ["CLS", PRIME, "KROMALT K.TXT >NUL", dosrun.status("ST.TXT"),
             "PAGE S R0.PG", "PAGE M MEM.TXT", "PAGE T P1.PG 3 R1.PG"])
    ctx.status("ST.TXT", 0)
    want = dospage.blank_page()[:2 * dosrun.CELLS]
    got = ctx.result.read("R0.PG")
    problems = diff_pages(got and got[:len(want)], want)
    if not ctx.check(not problems, "R0.PG: the start wrote to the screen"):
        ctx.notes.extend(problems)
    mem = ctx.memory()
    for copy in ctx.resident(mem, 1):
        ctx.owns_tick(mem, copy)
    ctx.page("R1.PG", page)


def resident_size(ctx, mem, copies, entries, most_bytes=None):
    """Each copy's block holds the fixed part and its entries, and the copy
    owns no other block: its environment went back to DOS."""
    want = ctx.resident_paragraphs(entries)
    for seg, size in copies:
        ctx.check(size == want, "resident block at %04X: %d paragraphs, the "
                  "map says %d with %d entries" % (seg, size, want, entries))
        if most_bytes is not None:
            ctx.check(size * 16 <= most_bytes, "resident block at %04X: %d bytes, "
                      "more than %d" % (seg, size * 16, most_bytes))
        others = [(s, n) for s, _, owner, n, _ in mem.blocks
                  if owner == seg + 1 and s != seg]
        ctx.check(not others, "the copy at %04X still owns the blocks %r "
                  "(its environment?)" % (seg, others))
        ctx.notes.append("resident: %d paragraphs (%d bytes) with %d entries"
                         % (size, size * 16, entries))


# Starts that go resident with an empty table: command tail, files, the
# output after the banner. In the two-word start both words name real
# keyword files, and neither may be read.
EMPTY_TABLE_CASES = {
    "missing_file": ("NOFILE.TXT", {}, b"filename error\r\n"),
    "two_words": ("A B", {"A": b"ab red white\r\n", "B": b"ab red white\r\n"},
                  b""),
}


def empty_table_case(name):
    tail, files, echo = EMPTY_TABLE_CASES[name]

    def scenario(ctx):
        page = Page().text(300, "ab A B filename error")
        ctx.run(dict(files, **{"P1.PG": bytes(page.data)}),
                [PRIME, "KROMALT %s >OUT.TXT" % tail, dosrun.status("ST.TXT"),
                 "PAGE M MEM.TXT", "PAGE T P1.PG 3 R1.PG"])
        ctx.status("ST.TXT", 0)
        ctx.output("OUT.TXT", BANNER + echo)
        mem = ctx.memory()
        copies = ctx.resident(mem, 1)
        if copies:
            ctx.owns_tick(mem, copies[0])
        resident_size(ctx, mem, copies, 0)
        ctx.page("R1.PG", page)
    return scenario


def handles_closed(ctx):
    # DOS closes nothing at the keep call: the copy must leave no handle
    # open, the redirected echo file's above all, whose file must be whole.
    ctx.run({"K.TXT": b"ab red white\r\n"},
            [PRIME, "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT", "TYPE K.TXT >T.TXT"])
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT", BANNER + b"ab red white\r\n")
    ctx.output("T.TXT", b"ab red white\r\n")
    mem = ctx.memory()
    for seg, _ in ctx.resident(mem, 1):
        top, handles = mem.psps.get(seg, (0, []))
        if ctx.check(handles and all(e == 0xFF for e in handles),
                     "the copy's handle table: %s" % " ".join(
                         "%02X" % e for e in handles)):
            ctx.notes.append("the copy's handle table: %d entries, all free"
                             % len(handles))


EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "..", "..", "examples", "KEYWORDS.TXT")


def example_memory(ctx):
    # The example file's copy: its seven entries and nothing else.
    with open(EXAMPLE, "rb") as f:
        example = f.read()
    ctx.run({"KEYWORDS.TXT": example},
            [PRIME, "KROMALT KEYWORDS.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT"])
    ctx.status("ST.TXT", 0)
    mem = ctx.memory()
    copies = ctx.resident(mem, 1)
    if copies:
        ctx.owns_tick(mem, copies[0])
    resident_size(ctx, mem, copies, 7, 1300)


def graphics_mode(ctx):
    # In CGA mode 4 the 16 KiB at B800h are pixels: filled with the
    # keyword's character they stay exactly as written. Back in text mode
    # the keyword is painted again.
    page = Page().text(300, "E E", (0x4F, [0, 2]))
    ctx.run({"K.TXT": b"E +white red\r\n", "P1.PG": bytes(page.data)},
            [PRIME, "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             PRIME, "PAGE G 6", dosrun.status("G.TXT"),
             "PAGE T P1.PG 3 R1.PG"])
    ctx.status("ST.TXT", 0)
    ctx.status("G.TXT", 0)
    ctx.page("R1.PG", page)


def two_installs(ctx):
    # The newer copy passes the tick on, so the older one still paints.
    page = (Page().text(100, "ab", (0x74, [0, 1]))
            .text(200, "Zz", (0x5B, [0, 1])))
    ctx.run({"K1.TXT": b"ab red white\r\n", "K2.TXT": b"Zz +cyan magenta\r\n",
             "P1.PG": bytes(page.data)},
            [PRIME, "KROMALT K1.TXT >OUT1.TXT", dosrun.status("ST1.TXT"),
             PRIME, "KROMALT K2.TXT >OUT2.TXT", dosrun.status("ST2.TXT"),
             "PAGE M MEM.TXT", "PAGE T P1.PG 3 R1.PG"])
    ctx.status("ST1.TXT", 0)
    ctx.status("ST2.TXT", 0)
    mem = ctx.memory()
    copies = ctx.resident(mem, 2)
    if len(copies) == 2:
        ctx.owns_tick(mem, max(copies))
    ctx.page("R1.PG", page)


def registers(ctx):
    # Occurrences all over the page give every pass real work, and show
    # afterwards that the passes ran while REGS was in the foreground.
    page = Page()
    for cell in range(0, 1990, 40):
        page.text(cell, "ab KROMALT", (0x74, [0, 1]))
        page.text(cell + 3, "KROMALT", (0x8A, range(7)))
    ctx.run({"K.TXT": b"ab red white\r\nKROMALT +bgreen black\r\n",
             "P1.PG": bytes(page.data)},
            ["REGS >BASE.TXT", dosrun.status("ST0.TXT"),
             "KROMALT K.TXT >OUT.TXT", "PAGE L P1.PG",
             "REGS >REGS.TXT", dosrun.status("ST1.TXT"), "PAGE S R1.PG"])
    ctx.page("R1.PG", page)
    meaning = {1: "EAX", 2: "EBX", 3: "ECX", 4: "EDX", 5: "ESI", 6: "EDI",
               7: "EBP", 8: "ESP", 9: "DS", 10: "ES", 11: "FS", 12: "GS",
               13: "DF", 14: "IF", 15: "too few ticks"}
    for name in ("ST0.TXT", "ST1.TXT"):
        got = ctx.result.status(name)
        ctx.check(got == 0, "%s: REGS found %s changed (ERRORLEVEL %s)"
                  % (name, meaning.get(got, "?"), got))
    base, used = (stack_use(ctx.result.read(n), n) for n in
                  ("BASE.TXT", "REGS.TXT"))
    # The BIOS's own pushes and frames are the same in both runs; the
    # rest is the entry's, beyond the 6-byte frame of INT 1Ch. REGS finds
    # the deepest byte that differs from its fill pattern, so the figure
    # is exact unless the lowest byte pushed happens to equal the fill.
    ctx.notes.append("interrupted stack: %d bytes with KROMALT, %d "
                     "without: the entry adds %d to the 6-byte frame"
                     % (used, base, used - base))
    ctx.check(used - base <= ENTRY_STACK_BEYOND_FRAME, "the entry uses %d "
              "bytes of the interrupted stack beyond the frame, more than %d"
              % (used - base, ENTRY_STACK_BEYOND_FRAME))


def stack_use(report, name):
    """The deepest stack use REGS reports, its fourth word."""
    words = (report or b"").split()
    if len(words) != 4 or not words[3].isdigit():
        raise Failed("%s: not a REGS report: %r" % (name, report))
    return int(words[3])


def load_high(ctx):
    # DOSBox gives a .COM the largest free block: hold conventional memory
    # down to 32 KiB so that the upper block is the largest.
    page = Page().text(100, "ab", (0x74, [0, 1]))
    ctx.run({"K.TXT": b"ab red white\r\n", "P1.PG": bytes(page.data)},
            ["PAGE H 2048", PRIME, "LH KROMALT K.TXT >OUT.TXT",
             dosrun.status("ST.TXT"), "PAGE M MEM.TXT",
             "PAGE T P1.PG 3 R1.PG"], upper_memory=True)
    mem = ctx.memory()
    # The configuration asks for upper memory; without it LH proves nothing.
    if not any(seg >= 0xA000 for seg, *_ in mem.blocks):
        raise Failed("no upper memory in the MCB chain, though the "
                     "configuration asks for it")
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT", BANNER + b"ab red white\r\n")
    copies = ctx.resident(mem, 1)
    if copies:
        ctx.check(copies[0][0] >= 0xA000, "the copy's MCB is at %04X, not "
                  "in upper memory" % copies[0][0])
        ctx.owns_tick(mem, copies[0])
    ctx.page("R1.PG", page)


def load_high_as_it_comes(ctx):
    # Upper memory on and conventional memory free, as on a machine just
    # started: DOSBox still gives the program the largest free block.
    ctx.run({"K.TXT": b"ab red white\r\n"},
            [PRIME, "LH KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT"], upper_memory=True)
    mem = ctx.memory()
    if not any(seg >= 0xA000 for seg, *_ in mem.blocks):
        raise Failed("no upper memory in the MCB chain, though the "
                     "configuration asks for it")
    ctx.status("ST.TXT", 0)
    copies = ctx.resident(mem, 1)
    if copies:
        ctx.check(copies[0][0] < 0xA000, "the copy's MCB is at %04X: DOSBox "
                  "loaded it high, where the README says it does not"
                  % copies[0][0])
        ctx.notes.append("LH with conventional memory free: the copy's MCB "
                         "at %04X" % copies[0][0])


README_MD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                         "..", "README.md")


def free_block_after_hold(mem):
    """The free block PAGE H left, from what PAGE M (which runs in it)
    wrote: from the header of PAGE M's environment to the end of memory,
    less that header."""
    last = mem.blocks[-1]
    env = mem.blocks[-2]
    if last[2] != last[0] + 1 or env[2] != last[2]:
        raise Failed("PAGE M is not the last program in the MCB chain: %r"
                     % mem.blocks[-2:])
    return last[0] + 1 + last[3] - env[0] - 1, env[3]


def start_memory(ctx):
    # The least free memory a start takes: its image, the copy of the
    # environment DOS makes for it and its block's header. Tried at the
    # boundary and one paragraph below it, each in a run of its own.
    image = dospage.map_symbol(ctx.map, "image_paragraphs")
    if image is None:
        raise Failed("image_paragraphs not found in %s" % ctx.map)
    env = 8                       # DOSBox's environment copy, checked below
    need = image + env + 1
    for free, enough in ((need - 1, False), (need, True)):
        ctx.run({"K.TXT": b"ab red white\r\n"},
                ["PAGE H %d" % (free + 1), dosrun.status("H.TXT"),
                 "PAGE M MEM0.TXT", PRIME, "KROMALT K.TXT >OUT.TXT",
                 dosrun.status("ST.TXT"), "PAGE M MEM.TXT"])
        ctx.status("H.TXT", 0)
        got_free, got_env = free_block_after_hold(ctx.memory("MEM0.TXT"))
        ctx.check((got_free, got_env) == (free, env), "the free block is %d "
                  "paragraphs and the environment %d, expected %d and %d"
                  % (got_free, got_env, free, env))
        copies = ctx.resident(ctx.memory(), 1 if enough else 0)
        if enough:
            ctx.status("ST.TXT", 0)
            ctx.output("OUT.TXT", BANNER + b"ab red white\r\n")
            if copies:
                ctx.owns_tick(ctx.memory(), copies[0])
        else:
            ctx.status("ST.TXT", 254)
            ctx.output("OUT.TXT", b"Not enough memory")
        if ctx.errors:
            return
        ctx.result.remove()
    ctx.notes.append("a start needs a free block of %d paragraphs (%d "
                     "bytes); %d gives \"Not enough memory\""
                     % (need, need * 16, need - 1))
    # The README states the same figure.
    with open(README_MD, encoding="utf-8") as f:
        stated = re.findall(r"needs\s+a\s+free\s+block\s+of[\s|]*([\d,]+)"
                            r"\s+paragraphs",
                            f.read())
    ctx.check(stated and all(int(x.replace(",", "")) == need
                             for x in stated),
              "README.md states a free block of %s paragraphs; measured %d"
              % (" and ".join(stated) or "no figure for", need))


def short_memory(ctx):
    # A block DOSBox will load the file into, but too short for the image:
    # static storage and the stack lie past the file's end.
    ctx.run({"K.TXT": b"ab red white\r\n"},
            ["PAGE H 470", "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT")])
    ctx.status("ST.TXT", 254)
    ctx.output("OUT.TXT", b"Not enough memory")


# ------------------------------------------------------------ the floppy

def screen_text(page, row):
    """The character bytes of one row of a captured page."""
    return bytes(page[2 * (row * dosrun.COLUMNS + c)]
                 for c in range(dosrun.COLUMNS))


def dos_text_problems(name, data, width):
    """What keeps `data` from showing as typed on an 80-column screen: a
    byte that is not a printable code page 437 character, a line end that
    is not CR LF, a line of more than `width` columns."""
    problems = []
    if not data.endswith(b"\r\n"):
        problems.append("%s does not end with CR LF" % name)
    for n, line in enumerate(data.split(b"\r\n")[:-1], 1):
        bad = sorted(set(b for b in line if b < 0x20 or b in (0x7F, 0xFF)))
        if bad:
            problems.append("%s line %d holds %s" % (
                name, n, " ".join("%02Xh" % b for b in bad)))
        if len(line) > width:
            problems.append("%s line %d is %d columns wide"
                            % (name, n, len(line)))
    return problems


def floppy(ctx):
    # The package as a user meets it: the program started from drive A:,
    # its echo and a painted keyword on the live screen, then the README
    # typed a screenful at a time.
    image = os.path.join(ctx.dist or "", "KROMALT.IMG")
    readme_path = os.path.join(ctx.dist or "", "README.TXT")
    if not (ctx.dist and os.path.exists(image) and
            os.path.exists(readme_path)):
        raise Failed("no KROMALT.IMG and README.TXT in %s: `make dist` "
                     "makes them" % ctx.dist)
    with open(readme_path, "rb") as f:
        readme = f.read()
    lines = readme.split(b"\r\n")[:-1]
    shown = dosrun.ROWS - 1            # the cursor's row stays below
    chunks = [lines[i:i + shown] for i in range(0, len(lines), shown)]
    files = {"R%02d.TXT" % k: b"".join(x + b"\r\n" for x in chunk)
             for k, chunk in enumerate(chunks)}
    commands = ["DIR A: >DIR.TXT", "TYPE A:\\KEYWORDS.TXT >KW.TXT",
                "CLS", PRIME, "A:\\KROMALT A:\\KEYWORDS.TXT",
                dosrun.status("ST.TXT"), "PAGE W 20", "PAGE S ECHO.PG",
                "PAGE M MEM.TXT",
                "TYPE A:\\README.TXT >README.TXT",
                "TYPE A:\\FILE_ID.DIZ >DIZ.TXT"]
    for k in range(len(chunks)):
        commands += ["CLS", "TYPE R%02d.TXT" % k, "PAGE S T%02d.PG" % k]
    commands += ["CLS", "TYPE A:\\README.TXT", "PAGE S TAIL.PG",
                 PRIME, "A:\\KROMOFF >OFF.TXT", dosrun.status("OFF_ST.TXT")]
    ctx.run(files, commands, floppy=image, timeout=60)
    ctx.status("OFF_ST.TXT", 0)
    off = ctx.result.read("OFF.TXT") or b""
    ctx.check(off.startswith(b"KROMALT removed, "), "A:\\KROMOFF said %r"
              % off)

    listing = ctx.result.read("DIR.TXT") or b""
    for name in (b"KROMALT  COM", b"KROMOFF  COM", b"KEYWORDS TXT",
                 b"README   TXT", b"LICENSE", b"FILE_ID  DIZ"):
        ctx.check(name in listing, "%s not on the floppy" % name.decode())
    ctx.status("ST.TXT", 0)
    # What the package states it keeps with its own keyword file.
    want = ctx.figure("kept_example_paragraphs")
    for seg, size in ctx.resident(ctx.memory(), 1):
        ctx.check(size == want, "resident block at %04X: %d paragraphs, the "
                  "emulator measured %d with the example" % (seg, size, want))

    # The echo: the banner, then each group of the file on the floppy.
    words = (ctx.result.read("KW.TXT") or b"").split()
    echo = [BANNER.rstrip()] + [b" ".join(words[i:i + 3])
                                for i in range(0, len(words) - 2, 3)]
    page = ctx.result.read("ECHO.PG")
    if page is None:
        raise Failed("ECHO.PG not captured")
    for row in range(dosrun.ROWS):
        want = echo[row] if row < len(echo) else b""
        got = screen_text(page, row).rstrip()
        ctx.check(got == want, "echo row %d: %r, expected %r"
                  % (row, got, want))
    # The example's own group shows itself painted: KROMALT in bright
    # white on red (4Fh), the rest of its row as DOS wrote it.
    group = b"KROMALT +white red"
    if ctx.check(group in echo, "the example no longer holds %r" % group):
        row = echo.index(group)
        attrs = [page[2 * (row * dosrun.COLUMNS + c) + 1]
                 for c in range(dosrun.COLUMNS)]
        want = [0x4F] * 7 + [0x07] * (dosrun.COLUMNS - 7)
        ctx.check(attrs == want, "row %d attributes %s, expected 4Fh on "
                  "KROMALT and 07h after it" % (row, " ".join(
                      "%02X" % a for a in attrs[:24])))
    # Each keyword is painted in its own echo row.
    for row, line in enumerate(echo[1:], 1):
        cells = len(line.split()[0])
        attrs = set(page[2 * (row * dosrun.COLUMNS + c) + 1]
                    for c in range(cells))
        ctx.check(len(attrs) == 1 and attrs != {0x07}, "keyword of echo "
                  "row %d not painted: attributes %s" % (row, sorted(attrs)))

    # The README as TYPE gives it, and as it shows a screenful at a time.
    typed = ctx.result.read("README.TXT")
    ctx.check(typed == readme, "TYPE A:\\README.TXT differs from "
              "README.TXT as built")
    ctx.check(b"KROMOFF" in readme, "README.TXT says nothing of KROMOFF")
    for problem in dos_text_problems("README.TXT", typed or b"", 79):
        ctx.check(False, problem)
    diz = ctx.result.read("DIZ.TXT") or b""
    for problem in dos_text_problems("FILE_ID.DIZ", diz, 45):
        ctx.check(False, problem)
    ctx.check(0 < diz.count(b"\r\n") <= 10, "FILE_ID.DIZ has %d lines"
              % diz.count(b"\r\n"))
    screens = [("T%02d.PG" % k, chunk) for k, chunk in enumerate(chunks)]
    screens.append(("TAIL.PG", lines[-shown:]))
    for name, chunk in screens:
        page = ctx.result.read(name)
        if not ctx.check(page is not None, "%s not captured" % name):
            continue
        for row in range(dosrun.ROWS):
            want = chunk[row] if row < len(chunk) else b""
            got = screen_text(page, row)
            if not ctx.check(got == want.ljust(dosrun.COLUMNS),
                             "%s row %d shows %r, expected %r"
                             % (name, row, got.rstrip(), want)):
                break                  # the rows below have moved too
    ctx.notes.append("README.TXT: %d lines, %d screens, widest %d columns"
                     % (len(lines), len(chunks),
                        max(len(x) for x in lines)))

# ------------------------------------------------------------ hostile starts

WHITE = b" \t\n\v\f\r"
KEYWORD_SIZE, NAME_SIZE, CAPACITY = 22, 12, 32


def expected_load(data):
    """What the loader echoes for a file: the word rules read plainly."""
    words = []
    i = 0
    while i < len(data):
        if data[i] in WHITE:
            i += 1
            continue
        start = i
        while i < len(data) and data[i] not in WHITE:
            i += 1
        words.append(data[start:i])

    def kept(word, size):
        return word.split(b"\0")[0][:size - 1]

    echo, at = b"", 0
    for _ in range(CAPACITY):
        group = words[at:at + 3]
        if len(group) < 3:
            if group and not (len(group) == 1 and
                              kept(group[0], KEYWORD_SIZE) == b"\x1a"):
                echo += (b"incomplete last group ignored: " +
                         b" ".join([kept(group[0], KEYWORD_SIZE)] +
                                   [kept(w, NAME_SIZE) for w in group[1:]]) +
                         b"\r\n")
            return echo
        echo += b"%s %s %s\r\n" % (kept(group[0], KEYWORD_SIZE),
                                    kept(group[1], NAME_SIZE),
                                    kept(group[2], NAME_SIZE))
        at += 3
    rest = words[at:]
    if rest and not (len(rest) == 1 and kept(rest[0], KEYWORD_SIZE) == b"\x1a"):
        echo += b"keyword table full, rest of file ignored\r\n"
    return echo


MESSAGES = (b"filename error", b"keyword table full, rest of file ignored",
            b"keyword file too long, rest ignored")


def echo_within_fields(ctx, out):
    """Every echo line is three words that fit their fields."""
    for line in (out or b"")[len(BANNER):].split(b"\r\n")[:-1]:
        if line in MESSAGES or line.startswith(b"incomplete last group"):
            continue
        words = line.split(b" ")
        ctx.check(len(words) == 3 and len(words[0]) < KEYWORD_SIZE and
                  len(words[1]) < NAME_SIZE and len(words[2]) < NAME_SIZE,
                  "echo line %r does not fit the fields" % line)


def blank_page():
    """A Page of blanks, which no keyword can match."""
    page = Page()
    for cell in range(dosrun.CELLS):
        page.data[2 * cell] = page.expected[2 * cell] = 0x20
    return page


def binary_file():
    # NUL, 1Ah and high bytes among a third of white space, so that words
    # of every length come and go.
    rnd = random.Random(60)
    return bytes(rnd.choice(WHITE) if rnd.random() < 0.3 else
                 rnd.choice(b"\x00\x1a\xff\x80\xc4") if rnd.random() < 0.2 else
                 rnd.randrange(256) for _ in range(60 * 1024))


GROUPS_1000 = b"".join(b"kw%03d red white\r\n" % i for i in range(1000))
CR_ONLY = b"DIR\rred\rblue\rVER +green black\r\rMEM cyan\rwhite"
# With the blank before it, 126 bytes: the whole command tail.
LONG_NAME = "C:\\" + "ABCDEFGH\\" * 13 + "L.TXT"

# Command tail, files, output after the banner (None: from the file by
# the loader's rules), the page P1.PG with what it should show, its ticks.
HOSTILE_STARTS = {
    "hostile_aux_device": ("AUX", {}, b"",
                           blank_page().text(300, "ab AUX"), 3),
    "hostile_nul_device": ("NUL", {},
                           b"keyword file too long, rest ignored\r\n",
                           blank_page().text(300, "ab NUL"), 3),
    "hostile_directory": ("SUBDIR", {"SUBDIR/K.TXT": b"ab red white\r\n"},
                          b"filename error\r\n",
                          blank_page().text(300, "ab SUBDIR"), 3),
    "hostile_binary_60k": ("BIN.DAT", {"BIN.DAT": binary_file()}, None,
                           blank_page(), 34),
    "hostile_1000_groups": ("G.TXT", {"G.TXT": GROUPS_1000}, None,
                            blank_page()
                            .text(100, "kw000", (0x74, range(5)))
                            .text(200, "kw031", (0x74, range(5)))
                            .text(300, "kw032 kw999"), 34),
    "hostile_cr_only": ("CR.TXT", {"CR.TXT": CR_ONLY}, None,
                        blank_page()
                        .text(100, "DIR", (0x14, range(3)))
                        .text(200, "VER", (0x0A, range(3)))
                        .text(300, "MEM", (0x73, range(3))), 4),
    "hostile_full_tail": (LONG_NAME, {}, b"filename error\r\n",
                          blank_page().text(300, "ab L.TXT"), 3),
}


def hostile_start(name):
    tail, files, echo, page, ticks = HOSTILE_STARTS[name]

    def scenario(ctx):
        if echo is None:
            want = expected_load(next(iter(files.values())))
        else:
            want = echo
        before = blank_page().text(0, "KROMALT hostile start " + tail[:40])
        ctx.run(dict(files, **{"P0.PG": bytes(before.data),
                               "P1.PG": bytes(page.data)}),
                [PRIME, "PAGE L P0.PG", "KROMALT %s >OUT.TXT" % tail,
                 dosrun.status("ST.TXT"), "PAGE S R0.PG", "PAGE M MEM.TXT",
                 "PAGE T P1.PG %d R1.PG" % ticks, "PAGE E 3",
                 dosrun.status("NEXT.TXT")], timeout=60,
                serial1="dummy" if tail == "AUX" else "disabled")
        ctx.status("ST.TXT", 0)
        ctx.status("NEXT.TXT", 3)
        out = ctx.result.read("OUT.TXT")
        ctx.output("OUT.TXT", BANNER + want)
        echo_within_fields(ctx, out)
        ctx.notes.append("%s: %d echo lines" % (name, (out or b"").count(b"\r\n") - 1))
        # The start itself writes nothing on the screen: the characters
        # are those loaded, whatever the first ticks painted.
        got = ctx.result.read("R0.PG")
        ctx.check(got is not None and
                  got[0:2 * dosrun.CELLS:2] == bytes(before.data[0:2 * dosrun.CELLS:2]),
                  "the start changed characters on the screen")
        mem = ctx.memory()
        copies = ctx.resident(mem, 1)
        if copies:
            ctx.owns_tick(mem, copies[0])
        ctx.page("R1.PG", page)
    return scenario



# ------------------------------------------------------------ the companion

REMOVED = b"KROMALT removed, %d bytes freed\r\n"
NOT_RESIDENT = b"KROMALT is not resident\r\n"
HOOKED = (b"KROMALT not removed: the program at %04X:%04X hooked the timer "
          b"tick after it\r\n")


def copy_bytes(mem, copy):
    """What removing a copy gives back: its block and every other block
    it owns (its environment), from the chain."""
    psp = copy[0] + 1
    return 16 * sum(size for _, _, owner, size, _ in mem.blocks
                    if owner == psp)


def merged_free(blocks):
    """The chain as DOS's next allocation there sees it: free neighbours
    as one block, a free block's name meaning nothing."""
    out = []
    for seg, kind, owner, size, name in blocks:
        if owner == 0 and out and out[-1][2] == 0 and \
                out[-1][0] + out[-1][3] + 1 == seg:
            out[-1] = (out[-1][0], kind, 0, out[-1][3] + size + 1, "")
        else:
            out.append((seg, kind, owner, size, "" if owner == 0 else name))
    return out


def same_chain(ctx, got, want, what, merge_free=False):
    """The chains block for block: segment, type, owner, size, name."""
    g, w = got.blocks, want.blocks
    if merge_free:
        g, w = merged_free(g), merged_free(w)
    if ctx.check(g == w, "%s: the memory chain differs" % what):
        return
    ctx.notes.append("%s:\n  got:      %r\n  expected: %r" % (what, g, w))


def remove_then_start_again(ctx):
    # The chain comes back block for block, the tick goes back to the BIOS,
    # and a new start with another file paints that file's keywords only.
    page = (Page().text(100, "ab", None)
            .text(200, "Zz", (0x5B, [0, 1])))
    ctx.run({"K1.TXT": b"ab red white\r\n", "K2.TXT": b"Zz +cyan magenta\r\n",
             "P1.PG": bytes(page.data)},
            ["PAGE M MEM0.TXT", "KROMALT K1.TXT >OUT1.TXT", "PAGE M MEM1.TXT",
             PRIME, "KROMOFF X >USAGE.TXT", dosrun.status("USAGE_ST.TXT"),
             "PAGE M MEM2.TXT",
             PRIME, "KROMOFF >OFF.TXT", dosrun.status("OFF_ST.TXT"),
             "PAGE M MEM3.TXT", "KROMALT K2.TXT >OUT2.TXT",
             "PAGE T P1.PG 3 R1.PG"])
    before, started = ctx.memory("MEM0.TXT"), ctx.memory("MEM1.TXT")
    copies = ctx.resident(started, 1)
    # A word on the command line: the usage, and nothing changed.
    ctx.status("USAGE_ST.TXT", 3)
    usage = ctx.result.read("USAGE.TXT") or b""
    ctx.check(usage.startswith(b"Syntax:  KROMOFF\r\n"), "KROMOFF X said %r"
              % usage)
    after_usage = ctx.memory("MEM2.TXT")
    same_chain(ctx, after_usage, started, "after KROMOFF X")
    ctx.check(after_usage.vector == started.vector, "KROMOFF X moved INT 1Ch")

    ctx.status("OFF_ST.TXT", 0)
    if copies:
        ctx.output("OFF.TXT", REMOVED % copy_bytes(started, copies[0]))
        ctx.notes.append("freed: %d bytes" % copy_bytes(started, copies[0]))
    removed = ctx.memory("MEM3.TXT")
    same_chain(ctx, removed, before, "after the removal")
    ctx.check(removed.vector == before.vector, "INT 1Ch is %r, before the "
              "start it was %r" % (removed.vector, before.vector))
    ctx.page("R1.PG", page)


def remove_two_copies(ctx):
    # Newest first: the second removal takes the first copy, the third
    # finds none.
    page = (Page().text(100, "ab", (0x74, [0, 1]))
            .text(200, "Zz", None))
    ctx.run({"K1.TXT": b"ab red white\r\n", "K2.TXT": b"Zz +cyan magenta\r\n",
             "P1.PG": bytes(page.data)},
            ["PAGE M MEM0.TXT", "KROMALT K1.TXT >OUT1.TXT",
             "KROMALT K2.TXT >OUT2.TXT", "PAGE M MEM1.TXT",
             PRIME, "KROMOFF >OFF1.TXT", dosrun.status("ST1.TXT"),
             "PAGE M MEM2.TXT", "PAGE T P1.PG 3 R1.PG",
             PRIME, "KROMOFF >OFF2.TXT", dosrun.status("ST2.TXT"),
             "PAGE M MEM3.TXT",
             PRIME, "KROMOFF >OFF3.TXT", dosrun.status("ST3.TXT")])
    before, both = ctx.memory("MEM0.TXT"), ctx.memory("MEM1.TXT")
    copies = ctx.resident(both, 2)
    ctx.status("ST1.TXT", 0)
    ctx.status("ST2.TXT", 0)
    ctx.status("ST3.TXT", 1)
    ctx.output("OFF3.TXT", NOT_RESIDENT)
    if len(copies) != 2:
        return
    older, newer = sorted(copies)
    ctx.output("OFF1.TXT", REMOVED % copy_bytes(both, newer))
    ctx.output("OFF2.TXT", REMOVED % copy_bytes(both, older))
    one = ctx.memory("MEM2.TXT")
    left = ctx.resident(one, 1)
    ctx.check(left == [older], "after one removal %r is left, expected the "
              "older copy %r" % (left, older))
    if left:
        ctx.owns_tick(one, left[0])
    ctx.page("R1.PG", page)
    none = ctx.memory("MEM3.TXT")
    same_chain(ctx, none, before, "after both removals")
    ctx.check(none.vector == before.vector, "INT 1Ch not back: %r, before "
              "%r" % (none.vector, before.vector))


def ticks_block(ctx, mem):
    blocks = [seg for seg, _, owner, _, name in mem.blocks
              if name.upper() == "TICKS" and owner == seg + 1]
    ctx.check(len(blocks) == 1, "TICKS.COM is not resident once: %r"
              % blocks)
    return blocks[0] if blocks else None


def remove_refused_under_ticks(ctx):
    # TICKS hooked the tick after KROMALT: nothing may change, KROMALT goes
    # on painting and TICKS on counting (SOAK checks TICKS saw every tick).
    page = Page().text(100, "ab", (0x74, [0, 1]))
    ctx.run({"K.TXT": b"ab red white\r\n", "P1.PG": bytes(page.data),
             "TICKS.COM": os.path.join(ctx.helpers, "TICKS.COM"),
             "SOAK.COM": os.path.join(ctx.helpers, "SOAK.COM")},
            ["KROMALT K.TXT >OUT.TXT", "TICKS", "PAGE M MEM1.TXT",
             PRIME, "KROMOFF >OFF.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM2.TXT", "PAGE T P1.PG 3 R1.PG",
             "SOAK 20 >SOAK.TXT", dosrun.status("SOAK_ST.TXT")], timeout=60)
    hooked, after = ctx.memory("MEM1.TXT"), ctx.memory("MEM2.TXT")
    ctx.resident(hooked, 1)
    ticks = ticks_block(ctx, hooked)
    ctx.status("ST.TXT", 2)
    if hooked.vector:
        ctx.output("OFF.TXT", HOOKED % hooked.vector)
    ctx.check(ticks is None or hooked.vector_block() == ticks,
              "INT 1Ch is not TICKS's: %r" % (hooked.vector,))
    same_chain(ctx, after, hooked, "after the refusal")
    ctx.check(after.vector == hooked.vector, "INT 1Ch moved: %r, then %r"
              % (hooked.vector, after.vector))
    ctx.page("R1.PG", page)
    got = ctx.result.status("SOAK_ST.TXT")
    ctx.check(got == 0, "SOAK found %s (ERRORLEVEL %s)"
              % (SOAK_MEANING.get(got, "?"), got))


def remove_from_under_ticks(ctx):
    # TICKS hooked the tick before KROMALT: KROMALT comes out, the tick goes
    # to TICKS straight, which still sees every one, and nothing paints.
    page = Page().text(100, "ab", None)
    ctx.run({"K.TXT": b"ab red white\r\n", "P1.PG": bytes(page.data),
             "TICKS.COM": os.path.join(ctx.helpers, "TICKS.COM"),
             "SOAK.COM": os.path.join(ctx.helpers, "SOAK.COM")},
            ["TICKS", "PAGE M MEM0.TXT", "KROMALT K.TXT >OUT.TXT",
             "PAGE M MEM1.TXT",
             PRIME, "KROMOFF >OFF.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM2.TXT", "PAGE T P1.PG 3 R1.PG",
             "SOAK 20 >SOAK.TXT", dosrun.status("SOAK_ST.TXT")], timeout=60)
    before, started, after = (ctx.memory("MEM%d.TXT" % i) for i in range(3))
    copies = ctx.resident(started, 1)
    ctx.status("ST.TXT", 0)
    if copies:
        ctx.output("OFF.TXT", REMOVED % copy_bytes(started, copies[0]))
    ctx.resident(after, 0)
    same_chain(ctx, after, before, "after the removal")
    ticks = ticks_block(ctx, after)
    ctx.check(after.vector == before.vector and
              after.vector_block() == ticks, "INT 1Ch is %r, expected "
              "TICKS's %r" % (after.vector, before.vector))
    ctx.page("R1.PG", page)
    got = ctx.result.status("SOAK_ST.TXT")
    ctx.check(got == 0, "SOAK found %s (ERRORLEVEL %s)"
              % (SOAK_MEANING.get(got, "?"), got))


def remove_nothing_resident(ctx):
    ctx.run({}, ["PAGE M MEM0.TXT", PRIME, "KROMOFF >OFF.TXT",
                 dosrun.status("ST.TXT"), "PAGE M MEM1.TXT"])
    ctx.status("ST.TXT", 1)
    ctx.output("OFF.TXT", NOT_RESIDENT)
    before, after = ctx.memory("MEM0.TXT"), ctx.memory("MEM1.TXT")
    same_chain(ctx, after, before, "after KROMOFF")
    ctx.check(after.vector == before.vector, "INT 1Ch moved")


def remove_loaded_high(ctx):
    # The copy in upper memory is found through the link KROMOFF makes for
    # its walk, and its blocks are freed. DOSBox leaves freed upper blocks
    # side by side rather than merged, so the chain is compared with free
    # neighbours taken as one.
    page = Page().text(100, "ab", None)
    ctx.run({"K.TXT": b"ab red white\r\n", "P1.PG": bytes(page.data)},
            ["PAGE H 2048", "PAGE M MEM0.TXT", "LH KROMALT K.TXT >OUT.TXT",
             "PAGE M MEM1.TXT", PRIME, "KROMOFF >OFF.TXT",
             dosrun.status("ST.TXT"), "PAGE M MEM2.TXT",
             "PAGE T P1.PG 3 R1.PG"], upper_memory=True)
    before, started, after = (ctx.memory("MEM%d.TXT" % i) for i in range(3))
    copies = ctx.resident(started, 1)
    if copies:
        ctx.check(copies[0][0] >= 0xA000, "the copy's MCB is at %04X, not "
                  "in upper memory" % copies[0][0])
        ctx.output("OFF.TXT", REMOVED % copy_bytes(started, copies[0]))
    ctx.status("ST.TXT", 0)
    ctx.resident(after, 0)
    same_chain(ctx, after, before, "after the removal", merge_free=True)
    ctx.check(after.vector == before.vector, "INT 1Ch not back")
    ctx.page("R1.PG", page)


# ------------------------------------------------------------ the long run

# `make check` runs a few hundred ticks; `make soak` sets the full length.
SOAK_TICKS = int(os.environ.get("KROMALT_SOAK_TICKS", "300"))
SOAK_MEANING = {1: "EAX", 2: "EBX", 3: "ECX", 4: "EDX", 5: "ESI", 6: "EDI",
                7: "EBP", 8: "ESP", 9: "DS", 10: "ES", 11: "FS", 12: "GS",
                13: "DF", 14: "IF", 15: "its memory",
                16: "the ticks TICKS.COM saw", 17: "a tick out of turn",
                18: "bad usage"}


def long_run(kromalt_first):
    def scenario(ctx):
        page = Page()
        for cell in range(0, 1990, 80):
            page.text(cell, "ab KROMALT Zz", (0x74, [0, 1]))
            page.text(cell + 3, "KROMALT", (0x8A, range(7)))
            page.text(cell + 11, "Zz", (0x5B, [0, 1]))
        install = ["KROMALT K.TXT >OUT.TXT", "TICKS"]
        if not kromalt_first:
            install.reverse()
        seconds = SOAK_TICKS * 0.055 * 1.5 + 30
        ctx.run({"K.TXT": b"ab red white\r\nKROMALT +bgreen black\r\n"
                          b"Zz +cyan magenta\r\n",
                 "P1.PG": bytes(page.data),
                 "TICKS.COM": os.path.join(ctx.helpers, "TICKS.COM"),
                 "SOAK.COM": os.path.join(ctx.helpers, "SOAK.COM")},
                install + ["PAGE M MEM.TXT", "PAGE L P1.PG",
                           "SOAK %d >SOAK.TXT" % SOAK_TICKS,
                           dosrun.status("ST.TXT"), "PAGE S R1.PG"],
                timeout=seconds)
        got = ctx.result.status("ST.TXT")
        ctx.check(got == 0, "SOAK found %s changed (ERRORLEVEL %s)"
                  % (SOAK_MEANING.get(got, "?"), got))
        report = (ctx.result.read("SOAK.TXT") or b"").split()
        ctx.notes.append("%s first: %s" % ("KROMALT" if kromalt_first
                                           else "TICKS",
                                           b" ".join(report).decode()))
        if len(report) == 6 and report[1].isdigit():
            ctx.check(int(report[1]) >= SOAK_TICKS, "only %s ticks passed"
                      % report[1].decode())
        mem = ctx.memory()
        copies = ctx.resident(mem, 1)
        ticks = [seg for seg, _, owner, _, name in mem.blocks
                 if name.upper() == "TICKS" and owner == seg + 1]
        ctx.check(len(ticks) == 1, "TICKS.COM is not resident once: %r"
                  % ticks)
        # The last one installed owns the vector and passes the tick on.
        if copies and ticks:
            owner = mem.vector_block()
            want = ticks[0] if kromalt_first else copies[0][0]
            ctx.check(owner == want, "INT 1Ch is in the block at MCB %s, "
                      "expected %04X" % (owner, want))
        ctx.page("R1.PG", page)
    return scenario


SCENARIOS = dict(
    usage=usage,
    echo_redirected=echo_redirected,
    echo_on_the_console=echo_on_the_console,
    echo_to_nul=echo_to_nul,
    handles_closed=handles_closed,
    two_installs=two_installs,
    example_memory=example_memory,
    graphics_mode=graphics_mode,
    registers=registers,
    load_high=load_high,
    load_high_as_it_comes=load_high_as_it_comes,
    start_memory=start_memory,
    short_memory=short_memory,
    floppy=floppy,
    **{name: screen_case(name) for name in SCREEN_CASES},
    **{name: empty_table_case(name) for name in EMPTY_TABLE_CASES})
SCENARIOS.update({name: hostile_start(name) for name in HOSTILE_STARTS})
SCENARIOS.update(remove_then_start_again=remove_then_start_again,
                 remove_two_copies=remove_two_copies,
                 remove_refused_under_ticks=remove_refused_under_ticks,
                 remove_from_under_ticks=remove_from_under_ticks,
                 remove_nothing_resident=remove_nothing_resident,
                 remove_loaded_high=remove_loaded_high)
SCENARIOS.update(long_run_kromalt_first=long_run(True),
                 long_run_ticks_first=long_run(False))


def main():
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
        print(";".join(SCENARIOS))
        return 0
    worst = 0
    for name in args.names or list(SCENARIOS):
        ctx = Context(args)
        try:
            SCENARIOS[name](ctx)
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
