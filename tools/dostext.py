"""Markdown to plain text for an 80-column DOS screen.

Handles the Markdown the README uses: headings, paragraphs, lists, fenced
code, tables and inline marks (code, emphasis, links), and two markers for
text that only the Markdown or only the DOS text holds (for_dos). The result is code
page 437 with CR LF line ends and lines of at most 79 characters, since a
line of 80 makes the cursor wrap and shows as a blank line after it.
Characters that code page 437 lacks are transliterated; one that cannot be
is an error. Python 3 standard library only.
"""

import re
import textwrap
import unicodedata

WIDTH = 79


class TextError(Exception):
    pass


# Characters that code page 437 lacks, as the nearest it has.
TRANSLIT = {
    "\u00d7": "x", "\u2014": "-", "\u2013": "-", "\u2012": "-",
    "\u2010": "-", "\u2011": "-", "\u2212": "-", "\u2018": "'",
    "\u2019": "'", "\u201a": "'", "\u201b": "'", "\u2032": "'",
    "\u201c": '"', "\u201d": '"', "\u201e": '"', "\u2033": '"',
    "\u2026": "...", "\u2192": "->", "\u2190": "<-", "\u2194": "<->",
    "\u21d2": "=>", "\u2022": "*", "\u202f": " ",
    "\u2009": " ", "\u2002": " ", "\u2003": " ", "\u00a9": "(C)",
    "\u00ae": "(R)", "\u2122": "(TM)", "\u2260": "/=", "\u00b4": "'",
    "\u2039": "<", "\u203a": ">",
}

# Code page 437 bytes that show as themselves when typed: the control
# codes (below 20h) move the cursor or ring the bell instead, 7Fh is not
# printed by every BIOS, and FFh is an invisible blank.
PRINTABLE = set(range(0x20, 0x7F)) | set(range(0x80, 0xFF))

# The blank inside a code span (a command, a file name with its options),
# at which no line is broken; a plain blank once the lines are made.
NO_BREAK = "\u00a0"


def transliterate(text, where):
    out = []
    for ch in text:
        if ch == NO_BREAK:        # a blank no line may end at: kept to the end
            out.append(ch)
            continue
        if ch in TRANSLIT:
            out.append(TRANSLIT[ch])
            continue
        try:
            b = ch.encode("cp437")
        except UnicodeEncodeError:
            b = None
        if b is not None and b[0] in PRINTABLE:
            out.append(ch)
            continue
        # An accented letter code page 437 lacks: the letter without it.
        bare = "".join(c for c in unicodedata.normalize("NFKD", ch)
                       if not unicodedata.combining(c))
        try:
            if bare and all(x in PRINTABLE for x in bare.encode("cp437")):
                out.append(bare)
                continue
        except UnicodeEncodeError:
            pass
        raise TextError("%s: no code page 437 form for %r (U+%04X)"
                        % (where, ch, ord(ch)))
    return "".join(out)


# ------------------------------------------------------------------ inline

_CODE = re.compile(r"(`+)(.+?)\1")
_LINK = re.compile(r"\[([^\]]*)\]\(([^)\s]*)(?:\s+\"[^\"]*\")?\)")
_STRONG = re.compile(r"(\*\*|__)(?=\S)(.+?)(?<=\S)\1")
_EM = re.compile(r"(?<![\w*])([*_])(?=\S)(.+?)(?<=\S)\1(?![\w*])")
_ENTITIES = {"&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"',
             "&nbsp;": "\u00a0"}


def inline(text):
    """The visible text of a line of Markdown."""
    # Code spans are taken out first so that nothing inside them counts
    # as a mark; \x00n\x00 holds their place.
    spans = []

    def keep(m):
        span = m.group(2).strip() or m.group(2)
        spans.append(span.replace(" ", NO_BREAK))
        return "\x00%d\x00" % (len(spans) - 1)
    text = _CODE.sub(keep, text)

    # A picture has no place on a text screen, nor has markup.
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
    text = re.sub(r"</?(img|p|div|span|picture|source|details|summary)\b"
                  r"[^>]*>", "", text)

    def link(m):
        label, url = m.group(1), m.group(2)
        if re.match(r"[a-z]+://", url) and url not in label:
            return "%s (%s)" % (label, url)
        return label
    text = _LINK.sub(link, text)
    text = re.sub(r"<(https?://[^>]+)>", r"\1", text)
    text = re.sub(r"<br\s*/?>", " ", text)
    text = _STRONG.sub(r"\2", text)
    text = _EM.sub(r"\2", text)
    text = re.sub(r"\\([\\`*_{}\[\]()#+\-.!|<>~])", r"\1", text)
    for entity, ch in _ENTITIES.items():
        text = text.replace(entity, ch)
    return re.sub("\x00(\\d+)\x00", lambda m: spans[int(m.group(1))], text)


# ------------------------------------------------------------------ blocks

def parse(markdown):
    """Sections: [(level, title, [block])]; text before the first heading
    goes into a section of level 0. A block is ("para", text),
    ("list", [(depth, marker, text)]), ("code", [lines]) or
    ("table", [[cell]])."""
    sections = [(0, "", [])]
    lines = markdown.replace("\r\n", "\n").expandtabs(4).split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        blocks = sections[-1][2]
        stripped = line.strip()
        if not stripped:
            i += 1
            continue
        fence = re.match(r"\s*(```+|~~~+)", line)
        if fence:
            code = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith(
                    fence.group(1)):
                code.append(lines[i].rstrip())
                i += 1
            blocks.append(("code", code))
            i += 1
            continue
        heading = re.match(r"(#{1,6})\s+(.*?)\s*#*\s*$", line)
        if heading:
            sections.append((len(heading.group(1)), heading.group(2), []))
            i += 1
            continue
        if stripped.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                cells = re.split(r"(?<!\\)\|", lines[i].strip())[1:-1]
                cells = [c.strip() for c in cells]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells):
                    rows.append(cells)
                i += 1
            blocks.append(("table", rows))
            continue
        if re.match(r"\s*([-*+]|\d+[.)])\s+", line):
            items = []
            while i < len(lines) and lines[i].strip():
                m = re.match(r"(\s*)([-*+]|\d+[.)])\s+(.*)", lines[i])
                if m:
                    items.append([len(m.group(1)) // 2, m.group(2),
                                  m.group(3)])
                else:
                    items[-1][2] += " " + lines[i].strip()
                i += 1
            blocks.append(("list", [tuple(it) for it in items]))
            continue
        para = []
        while i < len(lines) and lines[i].strip() and not re.match(
                r"\s*(```|~~~|#{1,6}\s|\||[-*+]\s|\d+[.)]\s)", lines[i]):
            para.append(lines[i].strip())
            i += 1
        if not para:               # a line that only looked like a block
            para.append(stripped)
            i += 1
        text = " ".join(para)
        text = re.sub(r"^>\s?", "", text)
        blocks.append(("para", text))
    return sections


def select(sections, include, exclude):
    """The sections whose heading holds one of the phrases in include and
    none in exclude (case ignored), with the subsections under them; the
    text before the first level-2 heading is always kept. Returns the kept
    sections and the titles of the level-2 sections left out."""
    kept, left_out = [], []
    keeping = True
    parent_level = None
    for level, title, blocks in sections:
        t = title.lower()
        if level <= 1:
            keeping = True
            parent_level = None
        elif parent_level is None or level <= parent_level:
            keeping = (any(p in t for p in include)
                       and not any(p in t for p in exclude))
            parent_level = level
            if not keeping:
                left_out.append(title)
        elif any(p in t for p in exclude):
            continue               # a developer's subsection of a kept one
        if keeping:
            kept.append((level, title, [drop_items(b, exclude)
                                        for b in blocks]))
    return kept, left_out


def drop_items(block, exclude):
    """A list without its items labelled for developers ("To build: ...")."""
    kind, body = block
    if kind != "list":
        return block
    kept = []
    for item in body:
        label = re.match(r"([^:]{1,40}):", inline(item[2]))
        if not (label and any(p in label.group(1).lower() for p in exclude)):
            kept.append(item)
    return kind, kept


# ------------------------------------------------------------------ layout

def wrap(text, width, first="", rest=None, where=""):
    rest = first if rest is None else rest
    lines = textwrap.wrap(text, width, initial_indent=first,
                          subsequent_indent=rest, break_long_words=False,
                          break_on_hyphens=False)
    for line in lines:
        if len(line) > width:
            raise TextError("%s: a word too long for %d columns: %r"
                            % (where, width, line.strip()))
    return lines or [first.rstrip()]


def fit_columns(rows, room):
    """Column widths for the table's cells to fit `room` characters of
    text in all: the widest columns give way first, but no column gets
    narrower than its longest word."""
    ncols = max(len(r) for r in rows)
    natural = [max(len(r[c]) if c < len(r) else 0 for r in rows)
               for c in range(ncols)]
    least = [max([len(w) for r in rows if c < len(r) for w in r[c].split(" ")]
                 or [1]) for c in range(ncols)]
    widths = [max(n, 1) for n in natural]
    while sum(widths) > room:
        shrinkable = [c for c in range(ncols) if widths[c] > least[c]]
        if not shrinkable:
            raise TextError("a table too wide for %d columns, even with its "
                            "cells wrapped" % WIDTH)
        c = max(shrinkable, key=lambda c: widths[c])
        widths[c] -= 1
    return widths


def draw_table(rows, where):
    ncols = max(len(r) for r in rows)
    rows = [r + [""] * (ncols - len(r)) for r in rows]
    widths = fit_columns(rows, WIDTH - 3 * ncols - 1)
    cells = [[textwrap.wrap(cell, widths[c], break_long_words=False,
                            break_on_hyphens=False) or [""]
              for c, cell in enumerate(row)] for row in rows]
    wrapped = any(len(cell) > 1 for row in cells for cell in row)

    def rule(left, mid, right, fill):
        return left + mid.join(fill * (w + 2) for w in widths) + right
    out = [rule("\u250c", "\u252c", "\u2510", "\u2500")]
    for r, row in enumerate(cells):
        for k in range(max(len(cell) for cell in row)):
            out.append("\u2502" + "\u2502".join(
                " " + (cell[k] if k < len(cell) else "").ljust(widths[c]) + " "
                for c, cell in enumerate(row)) + "\u2502")
        if r == 0 and len(cells) > 1:
            out.append(rule("\u255e", "\u256a", "\u2561", "\u2550"))
        elif r < len(cells) - 1 and wrapped:
            out.append(rule("\u251c", "\u253c", "\u2524", "\u2500"))
    out.append(rule("\u2514", "\u2534", "\u2518", "\u2500"))
    return out


def render(sections, title=None):
    """The text of the sections, as lines of Unicode text, each of at most
    WIDTH characters of code page 437."""
    out = []
    # Every example the same distance in: four columns, or less where the
    # widest example line would not fit.
    code = [transliterate(x, heading or "the start")
            for _, heading, blocks in sections
            for kind, body in blocks if kind == "code" for x in body]
    indent = min(4, WIDTH - max([len(x) for x in code] or [0]))
    if indent < 2:
        raise TextError("an example line too wide to be set in two columns "
                        "from the margin within %d" % WIDTH)

    def blank():
        if out and out[-1] != "":
            out.append("")

    for level, heading, blocks in sections:
        where = heading or "the start"
        if level:
            text = transliterate(inline(heading), where)
            if level == 1:
                text = title or text
                rule = "="
            elif level == 2:
                text, rule = text.upper(), "="
            else:
                rule = "-"
            blank()
            if out and level <= 2:
                out.append("")
            lines = wrap(text, WIDTH, where=where)
            out += lines
            out.append(rule * max(len(x) for x in lines))
        for kind, body in blocks:
            blank()
            if kind == "para":
                text = transliterate(inline(body), where).strip()
                if text:
                    out += wrap(text, WIDTH, where=where)
            elif kind == "list":
                for depth, marker, text in body:
                    bullet = "-" if marker in "-*+" else marker
                    first = "  " * (depth + 1) + bullet + " "
                    out += wrap(transliterate(inline(text), where), WIDTH,
                                first, " " * len(first), where)
            elif kind == "code":
                code = [transliterate(x, where) for x in body]
                out += [(" " * indent + x).rstrip() for x in code]
            elif kind == "table":
                rows = [[transliterate(inline(c), where) for c in row]
                        for row in body]
                out += draw_table(rows, where)
    while out and out[-1] == "":
        out.pop()
    return out


def encode(lines):
    """CR LF text in code page 437, checked byte by byte."""
    data = bytearray()
    for n, line in enumerate(lines, 1):
        b = line.replace(NO_BREAK, " ").rstrip().encode("cp437")
        if len(b) > WIDTH or any(x not in PRINTABLE for x in b):
            raise TextError("line %d does not fit a DOS screen: %r"
                            % (n, line))
        data += b + b"\r\n"
    return bytes(data)


# Where the DOS user's text differs from the Markdown README's: text
# between NOT_FOR_DOS and its end marker shows only in the Markdown, and
# the text of a FOR_DOS comment only on DOS.
NOT_FOR_DOS = re.compile(r"<!-- not in README\.TXT -->.*?"
                         r"<!-- /not in README\.TXT -->", re.S)
FOR_DOS = re.compile(r"<!-- README\.TXT:(.*?)-->", re.S)


def for_dos(markdown):
    """The Markdown as the DOS user's text has it."""
    markdown = NOT_FOR_DOS.sub("", markdown)
    return FOR_DOS.sub(lambda m: m.group(1).strip(), markdown)


PROMPT = re.compile(r"^[A-Za-z]:\\[^>]*>\s*")


def commands(sections):
    """The commands the text's examples type (the code lines, without a
    prompt) and those its prose names in code spans: each that holds a
    blank, as plain text."""
    found = set()
    for _, heading, blocks in sections:
        for kind, body in blocks:
            if kind == "code":
                texts = [PROMPT.sub("", x).strip() for x in body]
            elif kind == "para":
                texts = [m.group(2).strip() for m in _CODE.finditer(body)]
            elif kind == "list":
                texts = [m.group(2).strip() for _, _, t in body
                         for m in _CODE.finditer(t)]
            else:
                continue
            found.update(" ".join(t.split()) for t in texts if " " in t.strip())
    return found


def broken_commands(sections, lines):
    """Where a line of the text ends inside one of the commands of its
    examples: [(line number, command)]."""
    plain = [x.replace(NO_BREAK, " ").rstrip() for x in lines]
    found = []
    for n in range(len(plain) - 1):
        end, start = plain[n], plain[n + 1].lstrip()
        for command in commands(sections):
            words = command.split(" ")
            for k in range(1, len(words)):
                if (end.endswith(" ".join(words[:k])) and
                        start.startswith(" ".join(words[k:]))):
                    found.append((n + 1, command))
    return found


def convert(markdown, include, exclude, title=None):
    """(README.TXT bytes, titles of the sections left out)."""
    kept, left_out = select(parse(for_dos(markdown)), include, exclude)
    lines = render(kept, title)
    broken = broken_commands(kept, lines)
    if broken:
        raise TextError("line %d ends inside the command %r"
                        % broken[0])
    return encode(lines), left_out
