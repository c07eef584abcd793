#!/usr/bin/env python3
"""KROMALT.COM on FreeDOS under QEMU, a real DOS on a real PC BIOS.

  PYTHONPATH=tools:tests/dos scenarios.py --image FLOPPY --com KROMALT.COM
      --map KROMALT.map --helpers DIR [--jobs N] [NAME...]
  PYTHONPATH=tools:tests/dos scenarios.py --list

Each scenario is one boot of the FreeDOS floppy given (its AUTOEXEC.BAT
replaced by the scenario's commands), with the program, its files and the
helper programs on a second floppy, drive B:. The scenarios run side by
side, each in its own QEMU. A scenario passes or fails, never skips. The run's folder is
kept and named when a scenario fails, and removed when it passes.
"""

import argparse
import concurrent.futures
import os
import sys
import time
import traceback

sys.dont_write_bytecode = True   # no __pycache__ in the work tree

import dosrun     # noqa: E402  (tools/, on PYTHONPATH)
import dospage    # noqa: E402  (tests/dos/, on PYTHONPATH)
from dospage import (BANNER, USAGE, Page, diff_pages,  # noqa: E402
                     literal_pass)
import checker_scenarios  # noqa: E402  (tests/dos/, on PYTHONPATH)
import qemurun    # noqa: E402

PRIME = "PAGE E 77"       # a non-zero ERRORLEVEL, so that 0 proves something
FREE = 0xFF               # a free handle table entry


class Failed(Exception):
    pass


class Context:
    def __init__(self, args):
        self.args = args
        self.errors = []
        self.notes = []
        self.result = None

    def symbol(self, name):
        value = dospage.map_symbol(self.args.map, name)
        if value is None:
            raise Failed("%s not found in %s" % (name, self.args.map))
        return value

    def run(self, files, commands, timeout=40, keys=(), serial=False):
        all_files = {"KROMALT.COM": self.args.com}
        all_files.update(files)
        r = qemurun.run(self.args.image, all_files, commands,
                        timeout=timeout, keys=keys, serial=serial,
                        helpers=self.args.helpers)
        self.result = r
        if r.boots > 1:
            self.notes.append("booted %d times: AUTOEXEC.BAT was not "
                              "reached" % r.boots)
        if r.timed_out:
            if r.screen:
                self.notes.append("the screen at the timeout:\n" +
                                  qemurun.screen_text(r.screen))
            raise Failed("FreeDOS did not finish within %d s" % timeout)
        if not r.finished:
            raise Failed("AUTOEXEC.BAT did not reach its end (QEMU status "
                         "%s)" % r.status_code)
        return r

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
        got = got and got[:len(page.expected)]
        problems = diff_pages(got, page.expected)
        if not self.check(not problems, "%s: page differs" % name):
            self.notes.extend(problems)

    def memory(self, name="MEM.TXT"):
        text = self.result.read(name)
        if text is None:
            raise Failed("%s not written" % name)
        return dospage.MemoryMap(text.decode("ascii", "replace"))

    def resident(self, mem, count, entries, owner=True):
        """The resident copies: `count` of them, the newest owning INT 1Ch
        at its entry, each with `entries` keywords loaded, kept at the size
        it worked out for itself, owning no other block (its environment
        went back) and with every handle closed."""
        copies = mem.copies()
        self.check(len(copies) == count, "%d resident copies, expected %d: "
                   "%r" % (len(copies), count, copies))
        if copies and owner:
            newest = max(copies)
            entry = self.symbol("tick_entry")
            shown = "%04X:%04X" % mem.vector if mem.vector else "?"
            self.check(mem.vector == (newest[0] + 1, entry),
                       "INT 1Ch is %s, expected %04X:%04X (tick_entry of the "
                       "copy at MCB %04X)" % (shown, newest[0] + 1, entry,
                                              newest[0]))
        # The keyword table is the resident part's last, and only its
        # loaded entries stay.
        want = (self.symbol("keyword_table") + 24 * entries + 15) // 16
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
            others = [(s, n) for s, _, owner, n, _ in mem.blocks
                      if owner == seg + 1 and s != seg]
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
            self.notes.append("resident: %d of %s paragraphs (MCB %s%s), "
                              "handle tables of %s entries" % (
                                  len(copies), "/".join(sizes), where,
                                  " ..." if len(copies) > 3 else "",
                                  "/".join(tables)))
        return copies


def blank_page():
    page = Page()
    for cell in range(dosrun.CELLS):
        page.data[2 * cell] = page.expected[2 * cell] = 0x20
    return page


# ------------------------------------------------------------ main paths

DIR_KEYWORDS = [(b"KROMALT", 0x4F, b"+white red"),
                (b"COM", 0x0A, b"+green black"),
                (b"TXT", 0x1E, b"+yellow blue"),
                (b"bytes", 0x0B, b"+cyan black")]


def echo_and_dir(ctx):
    # The echo redirected, then a listing on the live screen painted by
    # the resident copy: every occurrence, and nothing else.
    keywords = b"".join(b"%s %s\r\n" % (k, c) for k, _, c in DIR_KEYWORDS)
    ctx.run({"K.TXT": keywords},
            [PRIME, "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT", "CLS", "DIR", "PAGE W 9", "PAGE S R1.PG"])
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT", BANNER + keywords)
    ctx.resident(ctx.memory(), 1, len(DIR_KEYWORDS))
    got = ctx.result.read("R1.PG")
    if got is None:
        raise Failed("R1.PG not captured")
    want = bytearray(got[:2 * dosrun.CELLS])
    for cell in range(dosrun.CELLS):
        want[2 * cell + 1] = 0x07
    for keyword, attr, _ in DIR_KEYWORDS:
        literal_pass(want, keyword, attr)
        ctx.check(keyword in bytes(want[0::2]), "%r is not on the screen, so "
                  "the listing proves nothing for it" % keyword)
    problems = diff_pages(got[:2 * dosrun.CELLS], want)
    if not ctx.check(not problems, "R1.PG: the listing is painted wrong"):
        ctx.notes.extend(problems)
        ctx.notes.append(qemurun.screen_text(got))


def usage(ctx):
    ctx.run({}, ["PAGE M MEM0.TXT", PRIME, "KROMALT >OUT.TXT",
                 dosrun.status("ST.TXT"), "PAGE M MEM.TXT"])
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT", BANNER + USAGE)
    before, after = ctx.memory("MEM0.TXT"), ctx.memory()
    ctx.resident(after, 0, 0)
    ctx.check(before.vector == after.vector, "INT 1Ch changed by the usage "
              "screen: %r, then %r" % (before.vector, after.vector))


def missing_file(ctx):
    page = Page().text(300, "ab NOFILE.TXT filename error")
    ctx.run({"P1.PG": bytes(page.data)},
            [PRIME, "KROMALT NOFILE.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT", "PAGE T P1.PG 3 R1.PG"])
    ctx.status("ST.TXT", 0)
    ctx.output("OUT.TXT", BANNER + b"filename error\r\n")
    ctx.resident(ctx.memory(), 1, 0)
    ctx.page("R1.PG", page)


def two_copies(ctx):
    # The newer copy passes the tick on, so the older one still paints.
    # The second is started with LH: FreeDOS without upper memory loads it
    # low, and FreeCOM's LH passes no ERRORLEVEL on.
    page = (Page().text(100, "ab", (0x74, [0, 1]))
            .text(200, "Zz", (0x5B, [0, 1])))
    ctx.run({"K1.TXT": b"ab red white\r\n", "K2.TXT": b"Zz +cyan magenta\r\n",
             "P1.PG": bytes(page.data)},
            [PRIME, "KROMALT K1.TXT >OUT1.TXT", dosrun.status("ST1.TXT"),
             PRIME, "LH KROMALT K2.TXT >OUT2.TXT", dosrun.status("ST2.TXT"),
             "PAGE M MEM.TXT", "PAGE T P1.PG 3 R1.PG"])
    ctx.status("ST1.TXT", 0)
    ctx.status("ST2.TXT", 77)
    ctx.output("OUT1.TXT", BANNER + b"ab red white\r\n")
    ctx.output("OUT2.TXT", BANNER + b"Zz +cyan magenta\r\n")
    mem = ctx.memory()
    copies = ctx.resident(mem, 2, 1)
    ctx.check(all(seg < 0xA000 for seg, _ in copies), "a copy above 640 KB: "
              "%r" % copies)
    ctx.page("R1.PG", page)


def memory_block(ctx, short):
    # PAGE B leaves the next program a block of exactly the size asked;
    # MAPKROM (PAGE again, named as long as KROMALT, so that its
    # environment is as large) shows that block first.
    need = ctx.symbol("image_paragraphs")
    block = need - 1 if short else need
    ctx.run({"K.TXT": b"ab red white\r\n",
             "MAPKROM.COM": os.path.join(ctx.args.helpers, "PAGE.COM")},
            ["PAGE B %d" % block, "MAPKROM M MEMH.TXT",
             "KROMALT K.TXT >OUT.TXT", dosrun.status("ST.TXT"),
             "PAGE M MEM.TXT"])
    held = [size for seg, _, owner, size, name in ctx.memory("MEMH.TXT").blocks
            if name.upper() == "MAPKROM" and owner == seg + 1]
    if held != [block]:
        raise Failed("the hold gave a block of %s paragraphs, not %d"
                     % (held, block))
    ctx.notes.append("a block of %d paragraphs (the build needs %d)"
                     % (block, need))
    if short:
        ctx.status("ST.TXT", 254)
        ctx.output("OUT.TXT", b"Not enough memory")
        ctx.resident(ctx.memory(), 0, 0)
    else:
        ctx.status("ST.TXT", 0)
        ctx.output("OUT.TXT", BANNER + b"ab red white\r\n")
        ctx.resident(ctx.memory(), 1, 1)


def long_run(ctx):
    # TICKS.COM shares the tick, SOAK.COM keeps every register busy and
    # checks them round after round on a page full of keywords; REGS.COM
    # measures what the entry takes of the interrupted stack.
    ticks = ctx.args.soak_ticks
    page = Page()
    for cell in range(0, 1990, 80):
        page.text(cell, "ab KROMALT Zz", (0x74, [0, 1]))
        page.text(cell + 3, "KROMALT", (0x8A, range(7)))
        page.text(cell + 11, "Zz", (0x5B, [0, 1]))
    helpers = ctx.args.helpers
    ctx.run({"K.TXT": b"ab red white\r\nKROMALT +bgreen black\r\n"
                      b"Zz +cyan magenta\r\n",
             "P1.PG": bytes(page.data),
             "TICKS.COM": os.path.join(helpers, "TICKS.COM"),
             "SOAK.COM": os.path.join(helpers, "SOAK.COM"),
             "REGS.COM": os.path.join(helpers, "REGS.COM")},
            ["REGS >BASE.TXT", dosrun.status("SR0.TXT"),
             "KROMALT K.TXT >OUT.TXT", "TICKS", "PAGE M MEM.TXT",
             "REGS >REGS.TXT", dosrun.status("SR1.TXT"),
             "PAGE L P1.PG", "SOAK %d >SOAK.TXT" % ticks,
             dosrun.status("ST.TXT"), "PAGE S R1.PG"],
            timeout=ticks / 18.2 + 40)
    meaning = {1: "EAX", 2: "EBX", 3: "ECX", 4: "EDX", 5: "ESI", 6: "EDI",
               7: "EBP", 8: "ESP", 9: "DS", 10: "ES", 11: "FS", 12: "GS",
               13: "DF", 14: "IF", 15: "its memory (or too few ticks)",
               16: "the ticks TICKS.COM saw", 17: "a tick out of turn"}
    for name in ("SR0.TXT", "SR1.TXT", "ST.TXT"):
        got = ctx.result.status(name)
        ctx.check(got == 0, "%s: %s found %s changed (ERRORLEVEL %s)"
                  % (name, "SOAK" if name == "ST.TXT" else "REGS",
                     meaning.get(got, "?"), got))
    report = (ctx.result.read("SOAK.TXT") or b"").split()
    ctx.notes.append("SOAK: %s" % b" ".join(report).decode())
    ctx.check(len(report) == 6 and report[1].isdigit() and
              int(report[1]) >= ticks, "SOAK ran too few ticks: %r" % report)
    words = [(ctx.result.read(n) or b"").split() for n in ("BASE.TXT",
                                                             "REGS.TXT")]
    if all(len(w) == 4 and w[3].isdigit() for w in words):
        base, used = int(words[0][3]), int(words[1][3])
        ctx.notes.append("interrupted stack: %d bytes with KROMALT, %d "
                         "without" % (used, base))
        ctx.check(used - base <= 6, "the entry uses %d bytes of the "
                  "interrupted stack beyond the frame" % (used - base))
    else:
        ctx.check(False, "REGS reports: %r" % words)
    mem = ctx.memory()
    ctx.resident(mem, 1, 3, owner=False)
    ticks_blocks = [seg for seg, _, owner, _, name in mem.blocks
                    if name.upper() == "TICKS" and owner == seg + 1]
    ctx.check(len(ticks_blocks) == 1 and mem.vector_block() == ticks_blocks[0],
              "INT 1Ch is not TICKS.COM's, installed last")
    ctx.page("R1.PG", page)


# ------------------------------------------------------ what DOSBox hides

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
                  (1.0, qemurun.keys_for("ab red white\r") +
                   ["ctrl-z", "ret"]),
                  ("second: a line", []),
                  ("KROMALT Ver", qemurun.keys_for("Zz +cyan magenta\r") +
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
    ctx.status("ST2.TXT", 3)    # what FreeDOS reports for an end by Ctrl-C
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


SCENARIOS = dict(
    handles_closed=handles_closed,
    long_run=long_run,
    console_ended_by_keys=console_ended_by_keys,
    echo_and_dir=echo_and_dir,
    aux_without_a_port=aux_without_a_port,
    usage=usage,
    missing_file=missing_file,
    two_copies=two_copies,
    short_memory=lambda ctx: memory_block(ctx, True),
    exact_memory=lambda ctx: memory_block(ctx, False),
)
# KROMCHK.COM's rows of the checker's table (tests/dos/checker_scenarios.py).
SCENARIOS.update(checker_scenarios.scenarios(lambda ctx: ctx.args.helpers,
                                             lambda ctx: ctx.args.com))


def run_one(args, name):
    ctx = Context(args)
    started = time.monotonic()
    try:
        SCENARIOS[name](ctx)
    except Failed as e:
        ctx.errors.append(str(e))
    except Exception:
        ctx.errors.append("scenario raised:\n" + traceback.format_exc())
    lines = list(ctx.notes)
    r = ctx.result
    seconds = time.monotonic() - started
    if ctx.errors:
        lines.append("%s: FAILED (%.1f s)" % (name, seconds))
        lines += ["  " + e for e in ctx.errors]
        if r is not None:
            lines.append("  run folder kept: %s" % r.root)
            lines.append("  QEMU log (end):\n" + r.log[-1500:])
    else:
        lines.append("%s: passed (%.1f s)" % (name, seconds))
        if r is not None:
            r.remove()
    return not ctx.errors, "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--image")
    parser.add_argument("--com")
    parser.add_argument("--map")
    parser.add_argument("--helpers")
    parser.add_argument("--jobs", type=int, default=len(SCENARIOS))
    parser.add_argument("--soak-ticks", type=int, default=400)
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.list:
        print(";".join(SCENARIOS))
        return 0
    if not args.image or not os.path.isfile(args.image):
        print("FreeDOS boot floppy not found: %s" % args.image,
              file=sys.stderr)
        return 2
    names = args.names or list(SCENARIOS)
    unknown = [n for n in names if n not in SCENARIOS]
    if unknown:
        print("no such scenario: %s" % " ".join(unknown), file=sys.stderr)
        return 2
    started = time.monotonic()
    passed = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for ok, report in pool.map(lambda n: run_one(args, n), names):
            print(report, flush=True)
            passed += ok
    print("FreeDOS: %d of %d scenarios passed in %.1f s"
          % (passed, len(names), time.monotonic() - started))
    return 0 if passed == len(names) else 1


if __name__ == "__main__":
    sys.exit(main())
