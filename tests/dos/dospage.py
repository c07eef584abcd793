"""The DOSBox scenarios' pages and memory: pages built to be written to the
screen and compared, the memory control block chain PAGE M writes, and
symbols of the link map. Python 3 standard library only.
"""

from dosrun import CAPTURE_BYTES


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


# ------------------------------------------------------------------ memory

class MemoryMap:
    """What PAGE M wrote: the INT 1Ch vector and the MCB chain."""

    def __init__(self, text):
        self.vector = None
        self.blocks = []          # (segment, type, owner, size, name)
        for line in text.splitlines():
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "V":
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
