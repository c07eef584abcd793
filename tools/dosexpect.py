"""What KROMALT.COM shows on any DOS: its texts, and pages built with the
attribute bytes a pass should paint.

Shared by the DOSBox scenarios (tests/dos/scenarios.py) and the FreeDOS
ones (tests/freedos/scenarios.py). Python 3 standard library only.
"""

import dosrun

BANNER = (b"KROMALT Ver 1.00  keyword highlighter for the 80x25 colour "
          b"text screen\r\n")
USAGE = (
    b" Syntax:  KROMALT [path]keyword_filename \r\n"
    b"Loads as a TSR and highlights displayed text based on the list \r\n"
    b"of keywords and associated color attributes stored in the\r\n"
    b"keyword file. It works in 80x25 colour text mode only.\r\n"
    b"\r\n"
    b"KEYWORD FILE FORMAT     MEANING \r\n"
    b" keywrd1 red white      display keywrd1 as red on white \r\n"
    b" keywrd2 +bgreen black  display keywrd2 as bright blink green on "
    b"black\r\n"
    b" keywrd3 +cyan magenta  display keywrd3 as bright cyan on magenta \r\n")


class Page:
    """A page to write and the page expected back, built side by side.

    Cells hold '.' with attributes 1 to 7, which no keyword here paints;
    the 48 cells past the page hold 'b', so a scan that ran on past cell
    1999 would find "ab" there.
    """

    def __init__(self):
        self.data = dosrun.blank_page(b".", lambda c: 1 + c % 7)
        for cell in range(dosrun.CELLS, dosrun.CAPTURE_BYTES // 2):
            self.data[2 * cell] = ord("b")
        self.expected = bytearray(self.data)

    def text(self, cell, text, paint=None):
        """Writes text at cell; paint = (attr, [cells painted, relative])."""
        dosrun.put_text(self.data, cell, text)
        dosrun.put_text(self.expected, cell, text)
        if paint:
            attr, cells = paint
            for c in cells:
                dosrun.paint(self.expected, cell + c, 1, attr)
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


def literal_pass(page, keyword, attr, cells=dosrun.CELLS):
    """Paints `page` (a bytearray) as one pass does, the algorithm read
    plainly: a mismatch drops the partial occurrence and goes on with the
    next cell (the one that differed is no new start), and one cell is
    passed over after a painted occurrence."""
    if isinstance(keyword, str):
        keyword = keyword.encode("latin-1")
    at, start, matched = 0, 0, 0
    while at < cells:
        if page[2 * at] == keyword[matched]:
            if matched == 0:
                start = at
            matched += 1
            if matched == len(keyword):
                dosrun.paint(page, start, matched, attr)
                at, matched = start + matched, 0
        else:
            matched = 0
        at += 1
