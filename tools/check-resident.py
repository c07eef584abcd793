#!/usr/bin/env python3
"""Fails the DOS build when what stays resident refers to what goes.

    check-resident.py KROMALT.map OBJECT... [--saves-nothing FUNCTION OBJECT]

Everything below resident_end stays after the 4Ah; everything above it is
given back and may be overwritten at once. So, as Linux's modpost does for
__init, every relocation in an input section placed below resident_end
must point below it too (at most at resident_end itself, which is where
the keyword table ends), and every input section named .resident.* (the
partial link of the resident objects names them so) must lie below it:
membership goes by section name, never by where a file lies. The one
exception is the jump at 100h that DOS enters by, in .entry; the code and
data that only the start's first steps use (.text.start_only and
.rodata.start_only) lie there too, under the resident static data, and
are no part of what stays. Addresses
come from the link map (linked with --no-demangle, so its names are
objdump's), relocations from `objdump -r`. Python 3 standard library and
binutils only.

--saves-nothing: OBJECT was compiled to save no register for its callers
(-fcall-used-*), which is sound only for FUNCTION, entered from assembly
that has saved them all. Any other function there, an inline one emitted
out of line say, might be the copy a normal caller's call reaches; so
FUNCTION must be the only code OBJECT defines.
"""

import re
import subprocess
import sys

RESIDENT_SECTION = ".resident"
ENTRY_JUMP = ".entry"
# The start's first code and data lie below resident_end too, under the
# resident part's static data, and are gone once the driver clears them:
# they are no part of what stays.
START_ONLY = (".text.start_only", ".rodata.start_only")

SECTION_LINE = re.compile(r"^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+\.o)$")
SECTION_NAME_ONLY = re.compile(r"^ (\.\S+)$")
SECTION_REST = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+\.o)$")
SYMBOL_LINE = re.compile(r"^\s+0x([0-9a-f]+)\s+([A-Za-z_.$][\w.$]*)(\s+=.*)?$")
OUTPUT_SECTION = re.compile(r"^(\.\S+|/DISCARD/)(\s+0x([0-9a-f]+)\s+0x([0-9a-f]+))?")
RELOC_HEADER = re.compile(r"^RELOCATION RECORDS FOR \[(.*)\]:$")
RELOC_LINE = re.compile(r"^[0-9a-f]+\s+\S+\s+(\S+?)([+-]0x[0-9a-f]+)?$")


class Mismatch(Exception):
    pass


def read_map(path):
    """Returns ({(object, section): address}, {symbol: address}) for what
    was loaded; discarded and debug sections are left out."""
    sections, symbols = {}, {}
    loaded = False
    pending = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            out = OUTPUT_SECTION.match(line)
            if out:
                name = out.group(1)
                loaded = not (name == "/DISCARD/" or name.startswith((".debug", ".comment", ".note")))
                pending = None
                continue
            if not loaded:
                continue
            if pending:
                rest = SECTION_REST.match(line)
                if rest:
                    sections[(rest.group(3), pending)] = int(rest.group(1), 16)
                pending = None
                continue
            m = SECTION_LINE.match(line)
            if m:
                sections[(m.group(4), m.group(1))] = int(m.group(2), 16)
                continue
            m = SECTION_NAME_ONLY.match(line)
            if m:
                pending = m.group(1)
                continue
            m = SYMBOL_LINE.match(line)
            if m:
                symbols[m.group(2)] = int(m.group(1), 16)
    return sections, symbols


def relocations(obj):
    """Yields (section, target) for each relocation of obj; a target is a
    symbol name or one of obj's own section names."""
    text = subprocess.run(["objdump", "-r", obj], check=True,
                          capture_output=True, text=True).stdout
    section = None
    for line in text.splitlines():
        header = RELOC_HEADER.match(line)
        if header:
            section = header.group(1)
            continue
        m = RELOC_LINE.match(line.strip())
        if section and m and not line.startswith("OFFSET"):
            yield section, m.group(1)


def check(map_path, objects):
    sections, symbols = read_map(map_path)
    if "resident_end" not in symbols:
        raise Mismatch("resident_end not in %s" % map_path)
    end = symbols["resident_end"]
    problems = []

    def is_resident(sec):
        return sec == RESIDENT_SECTION or sec.startswith(RESIDENT_SECTION + ".")

    placed_resident = [(o, sec) for (o, sec) in sections if is_resident(sec)]
    if not any(sec == ".resident.text" for _, sec in placed_resident):
        # A name that matches nothing in the map would pass every check below.
        raise Mismatch("no .resident.text section is placed in %s" % map_path)
    for (o, sec) in placed_resident:
        if sections[(o, sec)] >= end:
            problems.append("%s: %s lies in the transient part (%#x)" % (o, sec, sections[(o, sec)]))

    for obj in objects:
        placed = {sec: addr for (o, sec), addr in sections.items() if o == obj}
        resident = {sec for sec, addr in placed.items() if addr < end and sec not in START_ONLY}
        if not resident:
            continue
        for sec, target in relocations(obj):
            if sec not in resident or sec == ENTRY_JUMP:
                continue
            if target.startswith("."):
                addr = placed.get(target)
            else:
                addr = symbols.get(target)
            if addr is None:
                problems.append("%s: %s refers to %s, which is not in the link's "
                                "resident part" % (obj, sec, target))
            elif addr > end:
                problems.append("%s: %s refers to %s at %#x, above resident_end %#x"
                                % (obj, sec, target, addr, end))
    if problems:
        raise Mismatch("section mismatch:\n  " + "\n  ".join(problems))
    return end


def check_saves_nothing(function, obj):
    text = subprocess.run(["nm", "--defined-only", obj], check=True,
                          capture_output=True, text=True).stdout
    code = sorted(line.split()[-1] for line in text.splitlines()
                  if len(line.split()) == 3 and line.split()[1] in "TtWw")
    if code != [function]:
        raise Mismatch("%s, which saves no register for its callers, defines %s; "
                       "only %s may be there" % (obj, ", ".join(code) or "nothing", function))


def main(argv):
    argv = list(argv)
    saves_nothing = None
    if "--saves-nothing" in argv:
        at = argv.index("--saves-nothing")
        saves_nothing = argv[at + 1:at + 3]
        del argv[at:at + 3]
    if len(argv) < 3 or (saves_nothing is not None and len(saves_nothing) != 2):
        sys.exit("usage: check-resident.py KROMALT.map OBJECT... [--saves-nothing FUNCTION OBJECT]")
    try:
        if saves_nothing:
            check_saves_nothing(*saves_nothing)
        end = check(argv[1], argv[2:])
    except Mismatch as e:
        sys.exit("check-resident: " + str(e))
    print("resident: %d bytes (%d paragraphs), nothing in it refers above"
          % (end, end // 16))


if __name__ == "__main__":
    main(sys.argv)
