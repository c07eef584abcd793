"""What the DOS scenarios (DOSBox's here, FreeDOS's in tests/freedos) expect
of KROMALT.COM and read back: its texts, pages built to be written to the
screen and compared, the memory control block chain PAGE M writes, and
symbols of the link map. Python 3 standard library only.
"""

import os
import re

from dosrun import CAPTURE_BYTES, CELLS
import dosrun

MESSAGES_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                          "..", "startup", "messages.h")


def program_text(name):
    """A text of startup/messages.h as the program writes it: the C string
    literals joined, each LF as CR LF."""
    with open(MESSAGES_H, encoding="ascii") as f:
        source = f.read()
    m = re.search(r"\b%s\[\]\s*=((?:\s*\"(?:[^\"\\]|\\.)*\")+)\s*;" % name,
                  source)
    if not m:
        raise RuntimeError("no %s in %s" % (name, MESSAGES_H))
    text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1)))
    text = text.encode("latin-1").decode("unicode_escape")
    return text.replace("\n", "\r\n").encode("latin-1")


BANNER = program_text("banner_text")
USAGE = program_text("usage_text")


def blank_page(char=b" ", attr_of=lambda cell: 0x07):
    page = bytearray(CAPTURE_BYTES)
    for cell in range(CAPTURE_BYTES // 2):
        page[2 * cell] = char[0]
        page[2 * cell + 1] = attr_of(cell) & 0xFF
    return page


def put_text(page, cell, text):
    """Writes the character bytes of `text` from `cell` on, attributes kept."""
    if isinstance(text, str):
        text = text.encode("latin-1")
    for i, b in enumerate(text):
        page[2 * (cell + i)] = b


def paint(page, cell, count, attr):
    for i in range(count):
        page[2 * (cell + i) + 1] = attr


class Page:
    """A page to write and the page expected back, built side by side.

    Cells hold '.' with attributes 1 to 7, which no keyword here paints;
    the 48 cells past the page hold 'b', so a scan that ran on past cell
    1999 would find "ab" there.
    """

    def __init__(self):
        self.data = blank_page(b".", lambda c: 1 + c % 7)
        for cell in range(CELLS, CAPTURE_BYTES // 2):
            self.data[2 * cell] = ord("b")
        self.expected = bytearray(self.data)

    def text(self, cell, text, painted=None):
        """Writes text at cell; painted = (attr, [cells, relative])."""
        put_text(self.data, cell, text)
        put_text(self.expected, cell, text)
        if painted:
            attr, cells = painted
            for c in cells:
                paint(self.expected, cell + c, 1, attr)
        return self


def diff_pages(got, want):
    if got is None:
        return ["page not captured"]
    lines = []
    for cell in range(len(want) // 2):
        g, w = got[2 * cell:2 * cell + 2], want[2 * cell:2 * cell + 2]
        if g != w:
            lines.append("cell %4d (row %2d col %2d): char %02X attr %02X, "
                         "expected char %02X attr %02X"
                         % (cell, cell // 80, cell % 80, g[0], g[1], w[0], w[1]))
    if len(lines) > 20:
        lines = lines[:20] + ["... %d cells in all" % len(lines)]
    return lines


# ------------------------------------------------------------------ memory

class MemoryMap:
    """What PAGE M wrote: the INT 1Ch vector, the MCB chain and each
    program's PSP: its memory-top field and its handle table."""

    def __init__(self, text):
        self.vector = None
        self.blocks = []          # (segment, type, owner, size, name)
        self.psps = {}            # MCB segment: (memory top, handle entries)
        for line in text.splitlines():
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "F" and len(parts) >= 4 and self.blocks:
                self.psps[self.blocks[-1][0]] = (
                    int(parts[1], 16), [int(e, 16) for e in parts[4:]])
            elif parts[0] == "V":
                seg, off = parts[1].split(":")
                self.vector = (int(seg, 16), int(off, 16))
            elif parts[0] == "M" and len(parts) >= 5:
                name = parts[5] if len(parts) > 5 else ""
                self.blocks.append((int(parts[1], 16), parts[2],
                                    int(parts[3], 16), int(parts[4], 16),
                                    name))

    def copies(self, name="KROMALT"):
        """The program blocks of resident copies: (MCB segment, size)."""
        return [(seg, size) for seg, _, owner, size, n in self.blocks
                if n.upper() == name and owner == seg + 1]

    def vector_block(self):
        """The MCB segment of the program block INT 1Ch points into."""
        if self.vector is None:
            return None
        linear = self.vector[0] * 16 + self.vector[1]
        for seg, _, owner, size, _ in self.blocks:
            if (seg + 1) * 16 <= linear < (seg + 1 + size) * 16:
                return seg
        return None


def map_symbol(map_path, name):
    """The value of a symbol in an ld map file ("0x... name = ..."), or None."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[1] == name and \
                    parts[0].startswith("0x"):
                return int(parts[0], 16)
    return None


def page_text(page):
    """The character bytes of a captured page, one row a line."""
    return "\n".join(
        bytes(page[2 * (r * dosrun.COLUMNS + c)]
              for c in range(dosrun.COLUMNS)).decode("cp437").rstrip()
        for r in range(dosrun.ROWS))
