"""The scenarios: the real KROMALT.COM and KROMOFF.COM on a real DOS, one
set of bodies for every DOS the suites run on.

Two runners run them: tests/dos/scenarios.py on DOSBox (one CTest test a
scenario) and tests/freedos/scenarios.py on FreeDOS under QEMU (`make
check-freedos`). Each gives its Context a `run` and a `dos`, the DOS's
known differences as data (DOSBOX, FREEDOS below), which a body reads
instead of knowing which DOS it is on.

Adding a scenario: write `def name(ctx)` (or a function that makes one
from a table row), then add it to SCENARIOS with the DOSes it runs on:

    add("name", body, DOSBOX, FREEDOS)

A scenario that needs what only one runner offers (keys typed at the
console: FreeDOS; upper memory, the package's floppy: DOSBox) names that
DOS alone. Another module may add its own with add() too: the runners
import it after this one (see EXTRA_MODULES).

A scenario passes or fails, never skips: every check it makes must be
made. Pages are compared whole: the expected page is the page written,
with exactly the expected attribute bytes changed.
"""

import os
import random
import re
import subprocess
import tempfile

import dosrun     # noqa: E402  (tools/, on PYTHONPATH)
import dospage    # noqa: E402
from dospage import BANNER, USAGE, Page, diff_pages  # noqa: E402

PRIME_STATUS = 77
PRIME = "PAGE E %d" % PRIME_STATUS   # a non-zero ERRORLEVEL, so that 0 proves something
# What a tick entry may push on the interrupted stack beyond INT 1Ch's
# frame: one 16-bit register.
ENTRY_STACK_BEYOND_FRAME = 2
FREE = 0xFF               # a free handle table entry


class Failed(Exception):
    pass


class Dos:
    """What a scenario meets differently on one DOS and its runner."""

    def __init__(self, name, lh_passes_errorlevel, ctrl_c_errorlevel,
                 nul_reads_zeros, dir_bytes_word, environment_paragraphs,
                 com_block, refusal_errorlevel, types_keys, upper_memory,
                 seconds_per_tick):
        self.name = name
        # The shell's LH hands on the program's ERRORLEVEL (FreeCOM's
        # leaves it as it was).
        self.lh_passes_errorlevel = lh_passes_errorlevel
        # What a program ended by Ctrl-C leaves as ERRORLEVEL.
        self.ctrl_c_errorlevel = ctrl_c_errorlevel
        # NUL answers every read with the full count of zero bytes
        # (otherwise with the end of the file at once).
        self.nul_reads_zeros = nul_reads_zeros
        # The word DIR's summary lines count bytes in.
        self.dir_bytes_word = dir_bytes_word
        # The copy of the environment DOS makes for a program of a name as
        # long as KROMALT, in paragraphs (the *_needs scenarios check it).
        self.environment_paragraphs = environment_paragraphs
        # The least block DOS loads a .COM of so many bytes into, in
        # paragraphs: below it DOS refuses to start the program. Seen:
        # DOSBox asks 32 paragraphs past the file's; FreeDOS the PSP and
        # the file's whole paragraphs, and then reads the file whole, a
        # part paragraph past the block's end over the next block's header.
        self.com_block = com_block
        # The ERRORLEVEL the shell sets when DOS refuses to load a program
        # (None: it leaves the one before).
        self.refusal_errorlevel = refusal_errorlevel
        # The runner can type keys when a text shows on the screen.
        self.types_keys = types_keys
        # The runner can give the machine upper memory (run(upper_memory=)).
        self.upper_memory = upper_memory
        # Wall-clock seconds a timer tick takes, to bound a long run.
        self.seconds_per_tick = seconds_per_tick

    def __repr__(self):
        return self.name


# DOSBox 0.74's own DOS and shell; ticks at 10000 fixed cycles.
DOSBOX = Dos("DOSBox", lh_passes_errorlevel=True, ctrl_c_errorlevel=None,
             nul_reads_zeros=True, dir_bytes_word=b"Bytes",
             environment_paragraphs=8,
             com_block=lambda size: (size + 16) // 16 + 32,
             refusal_errorlevel=None,
             types_keys=False, upper_memory=True,
             seconds_per_tick=0.055 * 1.5)
# The FreeDOS kernel 2040 and FreeCOM 0.82 pl3 of the boot floppy; no
# upper memory (no HIMEM/EMM386 there); ticks in real time. FreeCOM also
# gives every program a sixth open handle (CON), its console swallows
# Ctrl-Z, and AUX with no serial port asks Abort, Ignore, Retry, Fail.
FREEDOS = Dos("FreeDOS", lh_passes_errorlevel=False, ctrl_c_errorlevel=3,
              nul_reads_zeros=False, dir_bytes_word=b"bytes",
              environment_paragraphs=8,
              com_block=lambda size: size // 16 + 16,
              refusal_errorlevel=8,
              types_keys=True, upper_memory=False,
              seconds_per_tick=1 / 18.2)


# What the scenarios take from the build: the programs and their maps
# beside KROMALT.COM, and the helper programs. The target that runs them
# builds every one (tests/tools/targets_test.py holds `make check-freedos`
# to that), and run() copies no other file from those folders.
BUILT = ("KROMALT.COM", "KROMALT.map", "KROMOFF.COM", "KROMOFF.map",
         "KROMCHK.COM", "KROMCHK.map")
HELPERS = ("PAGE.COM", "REGS.COM", "TICKS.COM", "SOAK.COM", "CTRLC.COM",
           "checker_rows")


def built_files(com, helpers):
    """The paths of BUILT and HELPERS for a build's KROMALT.COM and helper
    programs' folder."""
    beside = os.path.dirname(os.path.abspath(com))
    return ([os.path.join(beside, n) for n in BUILT] +
            [os.path.join(os.path.abspath(helpers), n) for n in HELPERS])


class Context:
    """One scenario's run and checks. A runner's subclass provides
    _run(files, commands, timeout, upper_memory, serial, floppy, keys),
    which returns a dosrun.Result or raises Failed."""

    dos = None

    def __init__(self, com, map_path, helpers, kromoff=None, dist=None,
                 figures=None, soak_ticks=300):
        self.com = com
        self.kromoff = kromoff or os.path.join(os.path.dirname(com or ""),
                                               "KROMOFF.COM")
        self.map = map_path
        self.helpers = helpers
        self.dist = dist
        self.figures_path = figures
        self.soak_ticks = soak_ticks
        self.errors = []
        self.notes = []
        self.result = None

    def helper(self, name):
        return os.path.join(self.helpers, name)

    def symbol(self, name):
        value = dospage.map_symbol(self.map, name)
        if value is None:
            raise Failed("%s not found in %s" % (name, self.map))
        return value

    def resident_paragraphs(self, entries):
        """What the copy keeps with `entries` loaded: the keyword table is
        the resident part's last, and only its loaded entries stay."""
        return (self.symbol("keyword_table") + 24 * entries + 15) // 16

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

    def run(self, files, commands, timeout=30, upper_memory=False,
            serial=False, floppy=None, keys=()):
        """Runs the batch lines on a drive holding the programs, PAGE.COM,
        REGS.COM and `files`. serial: a COM1 with nothing attached. keys:
        (text on the screen, key names) steps, typed when the text shows."""
        if keys and not self.dos.types_keys:
            raise Failed("the %s runner types no keys" % self.dos)
        if upper_memory and not self.dos.upper_memory:
            raise Failed("the %s runner gives no upper memory" % self.dos)
        all_files = {"KROMALT.COM": self.com, "KROMOFF.COM": self.kromoff,
                     "PAGE.COM": self.helper("PAGE.COM"),
                     "REGS.COM": self.helper("REGS.COM")}
        all_files.update(files)
        built = built_files(self.com, self.helpers)
        folders = {os.path.dirname(p) for p in built}
        for path in all_files.values():
            if isinstance(path, str) and \
                    os.path.dirname(os.path.abspath(path)) in folders and \
                    os.path.abspath(path) not in built:
                raise Failed("%s is none of the files the scenarios' target "
                             "builds (BUILT, HELPERS)" % path)
        self.result = None
        self.result = self._run(all_files, commands, timeout, upper_memory,
                                serial, floppy, keys)
        return self.result

    def check(self, ok, message):
        if not ok:
            self.errors.append(message)
        return ok

    def status(self, name, want):
        got = self.result.status(name)
        self.check(got == want, "%s: ERRORLEVEL %s, expected %d"
                   % (name, got, want))
        return got

    def output(self, name, want):
        got = self.result.read(name)
        if not self.check(got == want, "%s differs from what was expected"
                          % name):
            self.notes.append("%s got:      %r\n%s expected: %r"
                              % (name, got, name, want))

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

    def owns_tick(self, mem, copy):
        """INT 1Ch enters the copy at its interrupt entry."""
        entry = self.symbol("tick_entry")
        shown = "%04X:%04X" % mem.vector if mem.vector else "?"
        self.check(mem.vector == (copy[0] + 1, entry),
                   "INT 1Ch is %s, expected %04X:%04X (tick_entry of the "
                   "copy at MCB %04X)" % (shown, copy[0] + 1, entry, copy[0]))

    def resident(self, mem, count, entries=None, owner=True):
        """The resident copies: `count` of them. Given `entries`, each is
        also held to what a copy leaves: `entries` keywords loaded, kept at
        the size it worked out for itself, owning no other block (its
        environment went back), every handle closed, and (owner) the
        newest owning INT 1Ch at its entry."""
        copies = mem.copies()
        self.check(len(copies) == count, "%d resident copies, expected %d: "
                   "%r" % (len(copies), count, copies))
        if entries is None:
            return copies
        if copies and owner:
            self.owns_tick(mem, max(copies))
        want = self.resident_paragraphs(entries)
        for seg, size in copies:
            psp = mem.psps.get(seg)
            if not self.check(psp is not None, "no PSP listed for the copy "
                              "at MCB %04X" % seg):
                continue
            top, handles = psp
            # The program writes the end it keeps into PSP:02h before the
            # shrink: DOS's block must be exactly that.
            self.check(size == top - (seg + 1), "the copy at MCB %04X keeps "
                       "%d paragraphs, its PSP says %d" % (seg, size,
                                                          top - seg - 1))
            self.check(size == want, "the copy at MCB %04X keeps %d "
                       "paragraphs, the map says %d with %d entries"
                       % (seg, size, want, entries))
            others = [(s, n) for s, _, owner_psp, n, _ in mem.blocks
                      if owner_psp == seg + 1 and s != seg]
            self.check(not others, "the copy at MCB %04X still owns the "
                       "blocks %r (its environment?)" % (seg, others))
            still = [h for h, e in enumerate(handles) if e != FREE]
            self.check(handles and not still, "the copy at MCB %04X still "
                       "holds handles %s open (table %s)" % (
                           seg, still, " ".join("%02X" % e for e in handles)))
        if copies:
            sizes = sorted({str(size) for _, size in copies})
            tables = sorted({str(len(mem.psps.get(seg, (0, []))[1]))
                             for seg, _ in copies})
            where = " ".join("%04X" % seg for seg, _ in copies[:3])
            self.notes.append("resident: %d %s of %s paragraphs each "
                              "(MCB %s%s), handle tables of %s entries" % (
                                  len(copies),
                                  "copy" if len(copies) == 1 else "copies",
                                  "/".join(sizes), where,
                                  " ..." if len(copies) > 3 else "",
                                  "/".join(tables)))
        return copies


_KEY_NAMES = {" ": "spc", "\r": "ret", ".": "dot", "-": "minus",
              "\\": "backslash", ":": "shift-semicolon", "+": "shift-equal",
              "_": "shift-minus"}


def keys_for(text):
    """The key presses that type `text` on a US keyboard (QEMU's names)."""
    keys = []
    for ch in text:
        if ch in _KEY_NAMES:
            keys.append(_KEY_NAMES[ch])
        elif ch.isdigit() or ch.islower():
            keys.append(ch)
        elif ch.isupper():
            keys.append("shift-" + ch.lower())
        else:
            raise ValueError("no key for %r" % ch)
    return keys


def blank_page():
    """A Page of blanks, which no keyword can match."""
    page = Page()
    for cell in range(dosrun.CELLS):
        page.data[2 * cell] = page.expected[2 * cell] = 0x20
    return page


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




# ------------------------------------------------------------ main paths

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


def echo_and_dir(ctx):
    # The echo redirected, then a listing on the live screen painted by
    # the resident copy: every occurrence, and nothing else.
    dir_keywords = [(b"KROMALT", 0x4F, b"+white red"),
                    (b"COM", 0x0A, b"+green black"),
                    (b"TXT", 0x1E, b"+yellow blue"),
                    (ctx.dos.dir_bytes_word, 0x0B, b"+cyan black")]
    keywords = b"".join(b"%s %s\r\n" % (k, c) for k, _, c in dir_keywords)
    ctx.run({"K.TXT": keywords},
            [PRIME, "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT", "CLS", "DIR", "PAGE W 9", "PAGE S R1.PG"])
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT", BANNER + keywords)
    ctx.resident(ctx.memory(), 1, len(dir_keywords))
    got = ctx.result.read("R1.PG")
    if got is None:
        raise Failed("R1.PG not captured")
    want = bytearray(got[:2 * dosrun.CELLS])
    for cell in range(dosrun.CELLS):
        want[2 * cell + 1] = 0x07
    for keyword, attr, _ in dir_keywords:
        want = bytearray(subprocess.run(
            [ctx.helper("oracles"), "paint", keyword.hex(), "%02x" % attr],
            input=bytes(want), check=True, stdout=subprocess.PIPE).stdout)
        ctx.check(keyword in bytes(want[0::2]), "%r is not on the screen, so "
                  "the listing proves nothing for it" % keyword)
    problems = diff_pages(got[:2 * dosrun.CELLS], want)
    if not ctx.check(not problems, "R1.PG: the listing is painted wrong"):
        ctx.notes.extend(problems)
        ctx.notes.append(dospage.page_text(got))


def two_copies(ctx):
    # The newer copy passes the tick on, so the older one still paints.
    # The second is started with LH: with no upper memory given it loads
    # low, and the shell's LH may not pass its ERRORLEVEL on.
    page = (Page().text(100, "ab", (0x74, [0, 1]))
            .text(200, "Zz", (0x5B, [0, 1])))
    ctx.run({"K1.TXT": b"ab red white\r\n", "K2.TXT": b"Zz +cyan magenta\r\n",
             "P1.PG": bytes(page.data)},
            [PRIME, "KROMALT K1.TXT >OUT1.TXT", dosrun.status("ST1.TXT"),
             PRIME, "LH KROMALT K2.TXT >OUT2.TXT", dosrun.status("ST2.TXT"),
             "PAGE M MEM.TXT", "PAGE T P1.PG 3 R1.PG"])
    ctx.status("ST1.TXT", 0)
    ctx.status("ST2.TXT", 0 if ctx.dos.lh_passes_errorlevel else PRIME_STATUS)
    ctx.output("OUT1.TXT", BANNER + b"ab red white\r\n")
    ctx.output("OUT2.TXT", BANNER + b"Zz +cyan magenta\r\n")
    copies = ctx.resident(ctx.memory(), 2, 1)
    ctx.check(all(seg < 0xA000 for seg, _ in copies), "a copy above 640 KB: "
              "%r" % copies)
    ctx.page("R1.PG", page)


def handles_closed(ctx):
    # DOS keeps whatever a resident program left open. With FILES=20, a
    # copy that kept its redirected echo file open used up the system file
    # table within 16 starts; after that every redirection got an empty
    # file. Twenty starts in a row must all come out whole, and so must a
    # redirection after them.
    starts = 20
    keywords = b"ab red white\r\nZz +cyan magenta\r\n"
    commands = []
    for i in range(starts):
        commands += ["KROMALT K.TXT >E%02d.TXT" % i,
                     dosrun.status("S%02d.TXT" % i)]
    page = (Page().text(100, "ab", (0x74, [0, 1]))
            .text(200, "Zz", (0x5B, [0, 1])))
    ctx.run({"K.TXT": keywords, "P1.PG": bytes(page.data)},
            commands + ["TYPE K.TXT >T.TXT", "PAGE M MEM.TXT",
                        "PAGE T P1.PG 3 R1.PG"], timeout=60)
    whole = 0
    for i in range(starts):
        got = ctx.result.read("E%02d.TXT" % i)
        whole += got == BANNER + keywords
        ctx.check(got == BANNER + keywords, "start %d: its echo file holds "
                  "%r" % (i + 1, got))
        ctx.status("S%02d.TXT" % i, 0)
    ctx.notes.append("%d of %d redirected starts wrote their whole echo"
                     % (whole, starts))
    ctx.output("T.TXT", keywords)
    ctx.resident(ctx.memory(), starts, 2)
    ctx.page("R1.PG", page)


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
        ctx.resident(ctx.memory(), 1, 0)
        ctx.page("R1.PG", page)
    return scenario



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


def upper_memory(ctx):
    """DOS's memory blocks after a run configured with upper memory, which
    must be there: without it LH proves nothing."""
    mem = ctx.memory()
    if not any(seg >= 0xA000 for seg, *_ in mem.blocks):
        raise Failed("no upper memory in the MCB chain, though the "
                     "configuration asks for it")
    return mem


def load_high(ctx):
    # DOSBox gives a .COM the largest free block: hold conventional memory
    # down to 32 KiB so that the upper block is the largest.
    page = Page().text(100, "ab", (0x74, [0, 1]))
    ctx.run({"K.TXT": b"ab red white\r\n", "P1.PG": bytes(page.data)},
            ["PAGE H 2048", PRIME, "LH KROMALT K.TXT >OUT.TXT",
             dosrun.status("ST.TXT"), "PAGE M MEM.TXT",
             "PAGE T P1.PG 3 R1.PG"], upper_memory=True)
    mem = upper_memory(ctx)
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
    mem = upper_memory(ctx)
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

# PAGE.COM under a name as long as the programs', so that DOS makes its
# environment the same size as theirs: it maps the free block they get.
MAPPER = "KROMMAP"


def free_block_of(mem, name=MAPPER):
    """(the free block the program `name` was started in, its environment):
    from the header of its environment to the end of its block, less that
    header, in paragraphs."""
    for i, (seg, _, owner, size, n) in enumerate(mem.blocks):
        if n.upper() == name and owner == seg + 1 and i > 0:
            env = mem.blocks[i - 1]
            if env[2] != owner or env[0] + env[3] + 1 != seg:
                break
            return seg + 1 + size - env[0] - 1, env[3]
    raise Failed("no block of %s with its environment just below it: %r"
                 % (name, mem.blocks))


def stated_needs(program):
    """The free block README.md says `program` needs: {DOS name: paragraphs}
    from its row of the table of needs (the last column's "the same" is
    the first's)."""
    with open(README_MD, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip().replace("`", "") for c in line.split("|")]
            if len(cells) == 5 and cells[1] == program:
                figures = [re.match(r"([\d,]+) paragraphs = ([\d,]+) bytes",
                                    c) for c in cells[2:4]]
                if figures[0] is None or (figures[1] is None and
                                          cells[3] != "the same"):
                    raise Failed("README.md's need for %s reads %r"
                                 % (program, cells[2:4]))
                paragraphs = [int(m.group(1).replace(",", "")) if m else None
                              for m in figures]
                for m, n in zip(figures, paragraphs):
                    if m and int(m.group(2).replace(",", "")) != n * 16:
                        raise Failed("README.md: %s paragraphs are not %s "
                                     "bytes" % (m.group(1), m.group(2)))
                return {"FreeDOS": paragraphs[0],
                        "DOSBox": paragraphs[1] or paragraphs[0]}
    raise Failed("README.md has no row of needs for %s" % program)


# How each program shows it ran: the command, its ERRORLEVEL and what its
# output starts with. KROMOFF with nothing resident says so.
NEED_RUNS = {
    "KROMALT": ("KROMALT K.TXT", 0, BANNER + b"ab red white\r\n"),
    "KROMOFF": ("KROMOFF", 1, b"KROMALT is not resident"),
    "KROMCHK": ("KROMCHK K.TXT", 0, b"ab red white\r\nK.TXT: 1 keyword stored"),
}


def block_needed(dos, com, map_path):
    """The free block a program must find on `dos`: what DOS's loader asks
    for the file (its PSP and the file, DOSBox 512 bytes more) or the
    memory the program checks for, whichever is more, then the
    environment's copy and the block's header. Returns (need, the block
    DOS loads the file into, the program's image), in paragraphs."""
    image = dospage.map_symbol(map_path, "image_paragraphs")
    if image is None:
        raise Failed("image_paragraphs not found in %s" % map_path)
    loads = dos.com_block(os.path.getsize(com))
    return max(loads, image) + dos.environment_paragraphs + 1, loads, image


def program_needs(program):
    def body(ctx):
        # Tried at the boundary and one paragraph below it, each in a run
        # of its own. Below it KROMALT is never started: its file holds all
        # it uses, so the DOS's own refusal comes first.
        com = os.path.join(os.path.dirname(ctx.com), program + ".COM")
        need, loads, image = block_needed(
            ctx.dos, com, os.path.join(os.path.dirname(ctx.map), program + ".map"))
        size = os.path.getsize(com)
        if loads * 16 < 256 + size:
            raise Failed("DOS loads %s.COM (%d bytes) into a block of %d "
                         "paragraphs, which the file overruns"
                         % (program, size, loads))
        if program == "KROMALT" and loads < image:
            raise Failed("DOS loads KROMALT.COM into a block of %d paragraphs"
                         ", short of the %d its start uses" % (loads, image))
        env = ctx.dos.environment_paragraphs
        command, status, output = NEED_RUNS[program]
        for free, enough in ((need - 1, False), (need, True)):
            ctx.run({"K.TXT": b"ab red white\r\n", program + ".COM": com,
                     MAPPER + ".COM": ctx.helper("PAGE.COM")},
                    ["PAGE H %d" % (free + 1), dosrun.status("H.TXT"),
                     MAPPER + " M MEM0.TXT", PRIME,
                     "%s >OUT.TXT" % command, dosrun.status("ST.TXT"),
                     "PAGE M MEM.TXT"])
            ctx.status("H.TXT", 0)
            got = free_block_of(ctx.memory("MEM0.TXT"))
            ctx.check(got == (free, env), "the free block is %d paragraphs "
                      "and the environment %d, expected %d and %d"
                      % (got + (free, env)))
            copies = ctx.resident(ctx.memory(), 1 if enough and
                                  program == "KROMALT" else 0)
            out = ctx.result.read("OUT.TXT") or b""
            if enough:
                ctx.status("ST.TXT", status)
                ctx.check(out.startswith(output), "%s in a free block of %d "
                          "paragraphs said %r" % (program, free, out[:200]))
                if copies:
                    ctx.owns_tick(ctx.memory(), copies[0])
            elif loads >= image:
                # DOS refused the file: the program said nothing.
                ctx.check(out == b"", "%s in a free block of %d paragraphs,"
                          " which DOS loads no file of %d bytes into, said "
                          "%r" % (program, free, size, out))
                refused = ctx.dos.refusal_errorlevel
                ctx.status("ST.TXT", PRIME_STATUS if refused is None
                           else refused)
            else:
                ctx.status("ST.TXT", 254)
                ctx.output("OUT.TXT", b"Not enough memory")
            if ctx.errors:
                return
            ctx.result.remove()
        ctx.notes.append("%s needs a free block of %d paragraphs (%d bytes)"
                         " on %s" % (program, need, need * 16, ctx.dos))
        stated = stated_needs(program)[ctx.dos.name]
        ctx.check(stated == need, "README.md states a free block of %s "
                  "paragraphs for %s on %s; measured %d"
                  % (stated, program, ctx.dos, need))
    return body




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

def expected_load(ctx, data):
    """What the loader echoes for a file, by its model."""
    with tempfile.NamedTemporaryFile() as f:
        f.write(data)
        f.flush()
        return subprocess.run([ctx.helper("oracles"), "echo", f.name], check=True,
                              stdout=subprocess.PIPE).stdout


MESSAGES = (b"filename error", b"keyword table full, rest of file ignored",
            b"keyword file too long, rest ignored")


def echo_within_fields(ctx, out):
    """Every echo line is three words that fit their fields."""
    fields = subprocess.run([ctx.helper("oracles"), "fields"], check=True,
                            stdout=subprocess.PIPE).stdout.split()
    keyword_size, name_size = (int(x) for x in fields)
    for line in (out or b"")[len(BANNER):].split(b"\r\n")[:-1]:
        if line in MESSAGES or line.startswith(b"incomplete last group"):
            continue
        words = line.split(b" ")
        ctx.check(len(words) == 3 and len(words[0]) < keyword_size and
                  len(words[1]) < name_size and len(words[2]) < name_size,
                  "echo line %r does not fit the fields" % line)



def binary_file():
    # NUL, 1Ah and high bytes among a third of white space, so that words
    # of every length come and go (the file's bytes only: the rule that
    # reads them is the loader's model).
    rnd = random.Random(60)
    return bytes(rnd.choice(b" \t\n\v\f\r") if rnd.random() < 0.3 else
                 rnd.choice(b"\x00\x1a\xff\x80\xc4") if rnd.random() < 0.2 else
                 rnd.randrange(256) for _ in range(60 * 1024))


GROUPS_1000 = b"".join(b"kw%03d red white\r\n" % i for i in range(1000))
CR_ONLY = b"DIR\rred\rblue\rVER +green black\r\rMEM cyan\rwhite"
# With the blank before it, 126 bytes: the whole command tail.
LONG_NAME = "C:\\" + "ABCDEFGH\\" * 13 + "L.TXT"

# Command tail, files, output after the banner (None: from the file by
# the loader's rules; a function: of the DOS), the page P1.PG with what it
# should show, its ticks.
HOSTILE_STARTS = {
    "hostile_aux_device": ("AUX", {}, b"",
                           blank_page().text(300, "ab AUX"), 3),
    "hostile_nul_device": ("NUL", {},
                           lambda dos: b"keyword file too long, rest ignored\r\n"
                           if dos.nul_reads_zeros else b"",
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
            want = expected_load(ctx, next(iter(files.values())))
        elif callable(echo):
            want = echo(ctx.dos)
        else:
            want = echo
        before = blank_page().text(0, "KROMALT hostile start " + tail[:40])
        ctx.run(dict(files, **{"P0.PG": bytes(before.data),
                               "P1.PG": bytes(page.data)}),
                [PRIME, "PAGE L P0.PG", "KROMALT %s >OUT.TXT" % tail,
                 dosrun.status("ST.TXT"), "PAGE S R0.PG", "PAGE M MEM.TXT",
                 "PAGE T P1.PG %d R1.PG" % ticks, "PAGE E 3",
                 dosrun.status("NEXT.TXT")], timeout=60,
                serial=tail == "AUX")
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
# DOS names the program in its block's header: TICKS, the helper.
HOOKED = (b"KROMALT not removed: TICKS at %04X:%04X hooked the timer "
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



# A Ctrl-C that DOS sees during the start (BREAK ON), at one of the calls
# from the first close on: CTRLC, resident on INT 21h, puts it into the
# keyboard buffer at the chosen call of KROMALT's start and tells what it
# saw. Either the start went on and the copy paints, or DOS ended it and
# INT 1Ch is what it was with nothing of the program left; a start ended
# with the tick hooked hangs the machine within a few programs.
CTRL_C_ROWS = [("closes", 0x3E), ("shrink", 0x4A), ("keep", 0x31)]


def ctrl_c_in_start(call):
    def body(ctx):
        keywords = b"ab red white\r\n"
        painted = Page().text(100, "ab", (0x74, [0, 1]))
        ctx.run({"K.TXT": keywords, "P1.PG": bytes(painted.data),
                 "CTRLC.COM": ctx.helper("CTRLC.COM")},
                ["BREAK ON", "CTRLC %02X" % call, "PAGE M MEM0.TXT", PRIME,
                 "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
                 "CTRLC R >SEEN.TXT", "PAGE M MEM.TXT", "PAGE T P1.PG 40 R1.PG"],
                # FreeCOM's question when DOS ends a program of a batch file
                keys=[("Terminate batch", ["n", "ret"])])
        seen = (ctx.result.read("SEEN.TXT") or b"").decode("ascii", "replace")
        fields = dict(f.split("=", 1) for f in seen.split() if "=" in f)
        ctx.notes.append("CTRLC: %s" % seen.strip())
        if fields.get("fired") != "1" or fields.get("ah") != "%02X" % call:
            raise Failed("no %02Xh call of the start came: %r" % (call, seen))
        ctx.check(fields.get("stuffed") == "1", "the BIOS refused the Ctrl-C")
        # Gone by the next call: DOS read it during the chosen one.
        ctx.check(fields.get("taken") == "1", "the Ctrl-C was still in the "
                  "keyboard buffer after the %02Xh call" % call)
        before, mem = ctx.memory("MEM0.TXT"), ctx.memory()
        if mem.copies():
            ctx.status("ST.TXT", 0)
            ctx.output("OUT.TXT", BANNER + keywords)
            copies = ctx.resident(mem, 1, 1)
            ctx.page("R1.PG", painted)
            # DOS put back the shell's handlers from the PSP at the keep
            # call: the copy keeps no Ctrl-C or critical error handler.
            for vector in ("now23", "now24"):
                seg, _, off = fields.get(vector, "").partition(":")
                linear = int(seg or "0", 16) * 16 + int(off or "0", 16)
                for mcb, size in copies:
                    ctx.check(not (mcb + 1) * 16 <= linear < (mcb + 1 + size) * 16,
                              "INT %sh still points into the copy: %s"
                              % (vector[3:], fields.get(vector)))
        else:
            ctx.notes.append("ended by DOS")
            ctx.check(mem.vector == before.vector, "ended, but INT 1Ch is "
                      "%r, was %r" % (mem.vector, before.vector))
            ctx.page("R1.PG", Page().text(100, "ab"))
    return body


# ------------------------------------------------------ what keys and blocks show

def memory_block(ctx, short):
    # PAGE B leaves the next program a block of exactly the size asked;
    # MAPKROM (PAGE again, named as long as KROMALT, so that its
    # environment is as large) shows that block first. The least block
    # DOS loads the file into holds all the start uses: there it goes
    # resident, and one paragraph less DOS does not start it.
    need = ctx.symbol("image_paragraphs")
    size = os.path.getsize(ctx.com)
    loads = ctx.dos.com_block(size)
    if loads < need or loads * 16 < 256 + size:
        raise Failed("DOS loads KROMALT.COM into a block of %d paragraphs, "
                     "short of the %d its start uses" % (loads, need))
    block = loads - 1 if short else loads
    ctx.run({"K.TXT": b"ab red white\r\n",
             "MAPKROM.COM": ctx.helper("PAGE.COM")},
            ["PAGE B %d" % block, "MAPKROM M MEMH.TXT", PRIME,
             "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT"])
    held = [size for seg, _, owner, size, name in ctx.memory("MEMH.TXT").blocks
            if name.upper() == "MAPKROM" and owner == seg + 1]
    if held != [block]:
        raise Failed("the hold gave a block of %s paragraphs, not %d"
                     % (held, block))
    ctx.notes.append("a block of %d paragraphs (the file's %d, the start "
                     "uses %d)" % (block, loads, need))
    if short:
        ctx.output("OUT.TXT", b"")
        ctx.resident(ctx.memory(), 0)
    else:
        ctx.status("ST.TXT", 0)
        ctx.output("OUT.TXT", BANNER + b"ab red white\r\n")
        ctx.resident(ctx.memory(), 1, 1)


def console_ended_by_keys(ctx):
    # KROMALT CON read the way COPY CON reads: the keys typed through QEMU
    # give a line, Ctrl-Z ends the file. A second start is ended by Ctrl-C
    # after one line: it ends there, before anything was hooked, and the
    # batch file goes on.
    page = (Page().text(100, "ab", (0x74, [0, 1]))
            .text(200, "Zz"))
    ctx.run({"P1.PG": bytes(page.data)},
            ["ECHO first: a line, then Ctrl-Z", PRIME, "KROMALT CON >OUT.TXT",
             dosrun.status("ST1.TXT"), "PAGE M MEM1.TXT", "CLS",
             "ECHO second: a line, then Ctrl-C", "KROMALT CON",
             dosrun.status("ST2.TXT"), "PAGE M MEM2.TXT",
             "PAGE T P1.PG 3 R1.PG"],
            timeout=30,
            # The BIOS holds 15 keys: typed once the program reads (its
            # banner shows when not redirected), or a second after the
            # start, when it is.
            keys=[("first: a line", []),
                  (1.0, keys_for("ab red white\r") +
                   ["ctrl-z", "ret"]),
                  ("second: a line", []),
                  ("KROMALT Ver", keys_for("Zz +cyan magenta\r") +
                   ["ctrl-c"]),
                  # FreeCOM's own question after a Ctrl-C in a batch file
                  ("Terminate batch file", ["n", "ret"])])
    ctx.status("ST1.TXT", 0)
    ctx.output("OUT.TXT", BANNER + b"ab red white\r\n")
    first = ctx.memory("MEM1.TXT")
    copies = ctx.resident(first, 1, 1)
    second = ctx.memory("MEM2.TXT")
    ctx.check(second.copies() == copies and second.vector == first.vector,
              "the start ended by Ctrl-C left something: %r, INT 1Ch %r"
              % (second.copies(), second.vector))
    ctx.status("ST2.TXT", ctx.dos.ctrl_c_errorlevel)
    ctx.page("R1.PG", page)


def aux_without_a_port(ctx):
    # No serial port: DOS asks Abort, Retry, Ignore, Fail. Fail: the read
    # counts as the end, so the copy goes resident with an empty table.
    # Abort: DOS ends the program before anything was hooked.
    ctx.run({}, ["ECHO first AUX start", "KROMALT AUX >OUT1.TXT",
                 dosrun.status("ST1.TXT"), "PAGE M MEM1.TXT", "CLS",
                 "ECHO second AUX start", "KROMALT AUX >OUT2.TXT",
                 "PAGE M MEM2.TXT"],
            timeout=30,
            keys=[("first AUX", []), ("(F)ail?", ["f"]),
                  ("second AUX", []), ("(F)ail?", ["a"])])
    ctx.status("ST1.TXT", 0)
    ctx.output("OUT1.TXT", BANNER)
    first = ctx.memory("MEM1.TXT")
    copies = ctx.resident(first, 1, 0)
    second = ctx.memory("MEM2.TXT")
    ctx.check(second.copies() == copies and second.vector == first.vector,
              "the aborted start left something: %r, INT 1Ch %r"
              % (second.copies(), second.vector))



# ------------------------------------------------------------ the long run

SOAK_MEANING = {1: "EAX", 2: "EBX", 3: "ECX", 4: "EDX", 5: "ESI", 6: "EDI",
                7: "EBP", 8: "ESP", 9: "DS", 10: "ES", 11: "FS", 12: "GS",
                13: "DF", 14: "IF", 15: "its memory",
                16: "the ticks TICKS.COM saw", 17: "a tick out of turn",
                18: "bad usage"}
REGS_MEANING = {1: "EAX", 2: "EBX", 3: "ECX", 4: "EDX", 5: "ESI", 6: "EDI",
                7: "EBP", 8: "ESP", 9: "DS", 10: "ES", 11: "FS", 12: "GS",
                13: "DF", 14: "IF", 15: "too few ticks"}


def long_run(kromalt_first):
    # TICKS.COM shares the tick, SOAK.COM keeps every register busy and
    # checks them round after round on a page full of keywords, for the
    # runner's soak_ticks; REGS.COM measures what the entries take of the
    # interrupted stack. Whichever was installed last owns the vector and
    # passes the tick on.
    def scenario(ctx):
        ticks = ctx.soak_ticks
        page = Page()
        for cell in range(0, 1990, 80):
            page.text(cell, "ab KROMALT Zz", (0x74, [0, 1]))
            page.text(cell + 3, "KROMALT", (0x8A, range(7)))
            page.text(cell + 11, "Zz", (0x5B, [0, 1]))
        install = ["KROMALT K.TXT >OUT.TXT", "TICKS"]
        if not kromalt_first:
            install.reverse()
        ctx.run({"K.TXT": b"ab red white\r\nKROMALT +bgreen black\r\n"
                          b"Zz +cyan magenta\r\n",
                 "P1.PG": bytes(page.data),
                 "TICKS.COM": ctx.helper("TICKS.COM"),
                 "SOAK.COM": ctx.helper("SOAK.COM")},
                ["REGS >BASE.TXT", dosrun.status("SR0.TXT")] + install +
                ["PAGE M MEM.TXT", "REGS >REGS.TXT", dosrun.status("SR1.TXT"),
                 "PAGE L P1.PG", "SOAK %d >SOAK.TXT" % ticks,
                 dosrun.status("ST.TXT"), "PAGE S R1.PG"],
                timeout=ticks * ctx.dos.seconds_per_tick + 40)
        for name in ("SR0.TXT", "SR1.TXT"):
            got = ctx.result.status(name)
            ctx.check(got == 0, "%s: REGS found %s changed (ERRORLEVEL %s)"
                      % (name, REGS_MEANING.get(got, "?"), got))
        got = ctx.result.status("ST.TXT")
        ctx.check(got == 0, "SOAK found %s changed (ERRORLEVEL %s)"
                  % (SOAK_MEANING.get(got, "?"), got))
        report = (ctx.result.read("SOAK.TXT") or b"").split()
        ctx.notes.append("%s first: SOAK %s" % (
            "KROMALT" if kromalt_first else "TICKS", b" ".join(report).decode()))
        ctx.check(len(report) == 6 and report[1].isdigit() and
                  int(report[1]) >= ticks, "SOAK ran too few ticks: %r" % report)
        words = [(ctx.result.read(n) or b"").split() for n in ("BASE.TXT",
                                                                 "REGS.TXT")]
        if all(len(w) == 4 and w[3].isdigit() for w in words):
            base, used = int(words[0][3]), int(words[1][3])
            ctx.notes.append("interrupted stack: %d bytes with KROMALT and "
                             "TICKS, %d without" % (used, base))
            ctx.check(used - base <= 6, "the entries use %d bytes of the "
                      "interrupted stack beyond the frame" % (used - base))
        else:
            ctx.check(False, "REGS reports: %r" % words)
        mem = ctx.memory()
        copies = ctx.resident(mem, 1, 3, owner=False)
        ticks_blocks = [seg for seg, _, owner, _, name in mem.blocks
                        if name.upper() == "TICKS" and owner == seg + 1]
        ctx.check(len(ticks_blocks) == 1, "TICKS.COM is not resident once: "
                  "%r" % ticks_blocks)
        if copies and ticks_blocks:
            owner = mem.vector_block()
            want = ticks_blocks[0] if kromalt_first else copies[0][0]
            ctx.check(owner == want, "INT 1Ch is in the block at MCB %s, "
                      "expected %04X" % (owner, want))
        ctx.page("R1.PG", page)
    return scenario


# ------------------------------------------------------------ where each runs

class Scenario:
    def __init__(self, body, doses):
        self.body = body
        self.doses = doses


SCENARIOS = {}


def add(name, body, *doses):
    """Adds a scenario run on each of `doses` (DOSBOX, FREEDOS)."""
    if name in SCENARIOS:
        raise ValueError("two scenarios named %s" % name)
    SCENARIOS[name] = Scenario(body, doses)


def on(dos):
    """The names of the scenarios that run on `dos`, in order."""
    return [name for name, s in SCENARIOS.items() if dos in s.doses]


BOTH = (DOSBOX, FREEDOS)
add("usage", usage, *BOTH)
add("two_copies", two_copies, *BOTH)
add("handles_closed", handles_closed, *BOTH)
add("long_run_kromalt_first", long_run(True), *BOTH)
for name in EMPTY_TABLE_CASES:
    add(name, empty_table_case(name), *BOTH)
for name in SCREEN_CASES:
    add(name, screen_case(name), *BOTH)
add("echo_on_the_console", echo_on_the_console, *BOTH)
add("echo_to_nul", echo_to_nul, *BOTH)
add("example_memory", example_memory, *BOTH)
add("graphics_mode", graphics_mode, *BOTH)
add("registers", registers, *BOTH)
for name in HOSTILE_STARTS:
    # AUX: FreeDOS asks Abort, Retry, Ignore, Fail (aux_without_a_port
    # answers it); the 126-byte tail: FreeCOM did not start that line.
    add(name, hostile_start(name),
        *(BOTH if name not in ("hostile_aux_device", "hostile_full_tail")
          else (DOSBOX,)))
add("remove_then_start_again", remove_then_start_again, *BOTH)
add("remove_two_copies", remove_two_copies, *BOTH)
add("remove_refused_under_ticks", remove_refused_under_ticks, *BOTH)
add("remove_from_under_ticks", remove_from_under_ticks, *BOTH)
add("remove_nothing_resident", remove_nothing_resident, *BOTH)
add("echo_and_dir", echo_and_dir, *BOTH)
for program in NEED_RUNS:
    add(program.lower() + "_needs", program_needs(program), *BOTH)
# DOSBox alone: the figures the emulator measured (check-freedos builds
# no emulator), upper memory, the package's floppy, the long run in the
# other order (`make soak`), and the start's memory as DOSBox gives it (a
# .COM gets the largest free block there).
add("echo_redirected", echo_redirected, DOSBOX)
add("load_high", load_high, DOSBOX)
add("load_high_as_it_comes", load_high_as_it_comes, DOSBOX)
add("remove_loaded_high", remove_loaded_high, DOSBOX)
add("floppy", floppy, DOSBOX)
add("long_run_ticks_first", long_run(False), DOSBOX)
# FreeDOS alone: keys typed at the console and DOS's own critical-error
# question, and a program loaded into exactly the block left for it.
add("console_ended_by_keys", console_ended_by_keys, FREEDOS)
add("aux_without_a_port", aux_without_a_port, FREEDOS)
add("short_block", lambda ctx: memory_block(ctx, True), FREEDOS)
add("exact_block", lambda ctx: memory_block(ctx, False), FREEDOS)
for name, call in CTRL_C_ROWS:
    add("ctrl_c_at_" + name, ctrl_c_in_start(call), FREEDOS)

# Modules beside this one that add scenarios of their own with add():
# the runners import each after this one.
EXTRA_MODULES = ["checker_scenarios"]
