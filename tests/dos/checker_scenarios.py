"""KROMCHK.COM on a real DOS: a handful of the checker's table rows and its
usage, for both runners (DOSBox, tests/dos/scenarios.py; FreeDOS,
tests/freedos/scenarios.py).

The rows are the table's own (tests/shared/checker_cases.h), as the
helper program checker_rows writes them; each must give, redirected to a
file, the same texts and the same ERRORLEVEL as kromalt-check gives and as
the emulator sees. The scenarios add themselves to scenario_bodies'
(listed in its EXTRA_MODULES, which both runners import); KROMCHK.COM
lies beside KROMALT.COM. Python 3 standard library only.
"""

import json
import os
import re
import subprocess

import dosrun     # noqa: E402  (tools/, on PYTHONPATH)
import scenario_bodies as bodies  # noqa: E402
from scenario_bodies import DOSBOX, FREEDOS, PRIME  # noqa: E402
ROWS = ("clean", "suggest_one_slip", "forty_groups",
        "shifted_groups_said_once", "blank_in_a_quoted_keyword",
        "utf8_keyword", "abutting_keywords_with_all", "utf16_little_endian",
        "ten_lines_ten_mistakes", "mistakes_after_a_shift",
        "escape_sequences", "commas_between_words",
        "a_shift_then_five_lines_of_their_own_mistakes")
SYNTAX = b"Syntax:  KROMCHK [/A] KEYWORDS.TXT\r\n"


def table(helpers):
    """{name: row} from checker_rows, the texts as bytes."""
    out = subprocess.run([os.path.join(helpers, "checker_rows")],
                         capture_output=True, check=True).stdout
    rows = {}
    for line in out.decode("ascii").splitlines():
        row = json.loads(line)
        for key in ("wanted", "unwanted"):
            row[key] = [bytes.fromhex(t).decode("utf-8") for t in row[key]]
        row["content"] = bytes.fromhex(row["content"])
        rows[row["name"]] = row
    return rows


def as_host_text(dos):
    """KROMCHK's output as kromalt-check's terminal shows it: CR LF as LF,
    each finding on one line again, code page 437 as Unicode."""
    return dos.replace(b"\r\n  ", b" ").replace(b"\r\n", b"\n") \
        .decode("cp437")


def check_row(ctx, row, name, out, status):
    text = as_host_text(out or b"")
    ctx.check(status == row["status"], "%s: ERRORLEVEL %s, expected %d"
              % (row["name"], status, row["status"]))
    for want in row["wanted"]:
        if want.startswith("host:"):
            continue
        if want.startswith("dos:"):
            want = want[4:]
        want = want.replace("KEYWORDS_PATH", name).replace("\u2013", "\u2500")
        if not ctx.check(want in text, "%s: no %r in the output"
                         % (row["name"], want)):
            ctx.notes.append("%s said:\n%s" % (row["name"], text))
    for unwanted in row["unwanted"]:
        ctx.check(unwanted not in text, "%s: %r in the output"
                  % (row["name"], unwanted))
    for line in out.split(b"\r\n"):
        ctx.check(len(line) <= 79, "%s: a line of %d columns"
                  % (row["name"], len(line)))
        # A control byte of the file is shown ("^[" for ESC), never sent.
        ctx.check(all(b >= 0x20 and b != 0x7F for b in line),
                  "%s: a control byte in %r" % (row["name"], line))


def table_rows(ctx, helpers, com):
    rows = table(helpers)
    files = {"KROMCHK.COM": os.path.join(os.path.dirname(com), "KROMCHK.COM")}
    commands = []
    for n, name in enumerate(ROWS):
        files["K%d.TXT" % n] = rows[name]["content"]
        commands += [PRIME, "KROMCHK %sK%d.TXT >O%d.TXT"
                     % ("/A " if rows[name]["all"] else "", n, n),
                     dosrun.status("S%d.TXT" % n)]
    r = ctx.run(files, commands)
    for n, name in enumerate(ROWS):
        check_row(ctx, rows[name], "K%d.TXT" % n, r.read("O%d.TXT" % n),
                  r.status("S%d.TXT" % n))


def readme_statuses():
    """The ERRORLEVELs README.md's table for KROMCHK lists."""
    with open(bodies.README_MD, encoding="utf-8") as f:
        text = f.read()
    part = text[text.index("### Finding mistakes first: KROMCHK"):]
    part = part[:part.index("\n### ", 1)]
    return set(int(m) for m in re.findall(r"^\| (\d+) \|", part, re.M))


def usage(ctx, com):
    files = {"KROMCHK.COM": os.path.join(os.path.dirname(com), "KROMCHK.COM")}
    ctx.run(files, [PRIME, "KROMCHK >U1.TXT", dosrun.status("S1.TXT"),
                    PRIME, "KROMCHK /? >U2.TXT", dosrun.status("S2.TXT"),
                    PRIME, "KROMCHK /Q K.TXT >U3.TXT", dosrun.status("S3.TXT"),
                    PRIME, "KROMCHK NOFILE.TXT >U4.TXT",
                    dosrun.status("S4.TXT"),
                    PRIME, "KROMCHK NUL >U5.TXT", dosrun.status("S5.TXT"),
                    PRIME, 'KROMCHK "NOFILE.TXT" >U6.TXT',
                    dosrun.status("S6.TXT")])
    ctx.status("S1.TXT", 2)
    ctx.status("S2.TXT", 0)
    ctx.status("S3.TXT", 2)
    ctx.status("S4.TXT", 2)
    ctx.status("S5.TXT", 2)
    ctx.status("S6.TXT", 2)
    # The usage and the README list the same ERRORLEVELs: every one seen
    # here, and 1 and 254, which the emulator's and the needs scenario's
    # runs show.
    usage_text = (ctx.result.read("U2.TXT") or b"").decode("ascii", "replace")
    listed = usage_text[usage_text.find("ERRORLEVEL"):]
    in_usage = set(int(n) for n in re.findall(r"(?<![\w-])(\d+) ", listed))
    in_readme = readme_statuses()
    ctx.check(in_usage == in_readme == {0, 1, 2, 254},
              "KROMCHK's usage lists ERRORLEVEL %s, README.md %s"
              % (sorted(in_usage), sorted(in_readme)))
    for name, start in (("U1.TXT", SYNTAX), ("U2.TXT", SYNTAX),
                        ("U3.TXT", b"KROMCHK: unknown option /Q\r\n" + SYNTAX),
                        ("U4.TXT", b"KROMCHK: cannot read NOFILE.TXT\r\n"),
                        ("U5.TXT", b"KROMCHK: cannot read NUL: a device, "
                                   b"not a file\r\n"),
                        # the quotes dropped, as KROMALT drops them
                        ("U6.TXT", b"KROMCHK: cannot read NOFILE.TXT\r\n")):
        got = ctx.result.read(name) or b""
        ctx.check(got.startswith(start), "%s: %r" % (name, got))


def from_floppy(ctx, dist):
    """The package as a user meets it: KROMCHK on the floppy, run first on
    the example file there."""
    image = os.path.join(dist or "", "KROMALT.IMG")
    if not os.path.exists(image):
        ctx.check(False, "no KROMALT.IMG in %s: `make dist` makes it" % dist)
        return
    ctx.run({}, ["DIR A: >DIR.TXT", PRIME,
                 "A:\\KROMCHK A:\\KEYWORDS.TXT >CHK.TXT",
                 dosrun.status("ST.TXT")], floppy=image)
    ctx.check(b"KROMCHK  COM" in (ctx.result.read("DIR.TXT") or b""),
              "KROMCHK.COM not on the floppy")
    ctx.status("ST.TXT", 0)
    out = ctx.result.read("CHK.TXT") or b""
    ctx.check(out.endswith(b"\r\nA:\\KEYWORDS.TXT: 7 keywords stored, "
                           b"no warnings\r\n"), "A:\\KROMCHK said %r" % out)


def readme_example(ctx, com):
    """README.md's example of KROMCHK, to the letter: its file is the groups
    the example echoes, one a line, and KROMCHK prints what the example
    shows, the line it types left out."""
    with open(bodies.README_MD, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"```\nC:\\> (KROMCHK (\S+))\n(.*?)```", text, re.S)
    if not m:
        raise bodies.Failed("README.md has no example of KROMCHK")
    command, name, shown = m.group(1), m.group(2), m.group(3)
    groups = shown[:shown.index("\n\n") + 1]
    files = {"KROMCHK.COM": os.path.join(os.path.dirname(com), "KROMCHK.COM"),
             name: groups.replace("\n", "\r\n").encode("ascii")}
    ctx.run(files, [PRIME, "%s >OUT.TXT" % command, dosrun.status("ST.TXT")])
    ctx.status("ST.TXT", 1)
    ctx.output("OUT.TXT", shown.replace("\n", "\r\n").encode("ascii"))


bodies.add("checker_table_rows", lambda ctx: table_rows(ctx, ctx.helpers, ctx.com),
           DOSBOX, FREEDOS)
bodies.add("checker_usage", lambda ctx: usage(ctx, ctx.com), DOSBOX, FREEDOS)
bodies.add("checker_readme_example", lambda ctx: readme_example(ctx, ctx.com),
           DOSBOX, FREEDOS)
# The package's floppy: DOSBox alone mounts it.
bodies.add("checker_from_floppy", lambda ctx: from_floppy(ctx, ctx.dist), DOSBOX)
