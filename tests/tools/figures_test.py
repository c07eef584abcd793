#!/usr/bin/env python3
"""The package states what the build measured: the README's memory table,
FILE_ID.DIZ and `make bench` against the emulator's figures
(build/figures.txt) and the link map.

  figures_test.py FIGURES.TXT README.md EMU_BENCH KROMALT.MAP
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
import dist  # noqa: E402  (tools/, on PYTHONPATH)
import dospage  # noqa: E402  (tests/dos/, on PYTHONPATH)

FIGURES = README = BENCH = MAP = None


def table_row(markdown, label):
    """The cells of the README's table row whose first cell begins with
    label, as plain text."""
    for line in markdown.splitlines():
        cells = [c.strip().replace("`", "") for c in line.strip().split("|")]
        if len(cells) > 3 and cells[1].startswith(label):
            return cells[1:-1]
    raise AssertionError("README.md has no row %r" % label)


def number(text):
    return int(text.replace(",", ""))


def paragraphs_and_bytes(cell):
    m = re.match(r"([\d,]+) paragraphs = ([\d,]+) bytes", cell)
    if not m:
        raise AssertionError("not 'N paragraphs = M bytes': %r" % cell)
    return number(m.group(1)), number(m.group(2))


class Figures(unittest.TestCase):
    def setUp(self):
        self.figures = dist.read_figures(FIGURES)
        with open(README, encoding="utf-8") as f:
            self.readme = f.read()

    def test_readme_table_states_the_measured_sizes(self):
        f = self.figures
        rows = {"kept resident with the example KEYWORDS.TXT":
                f["kept_example_paragraphs"],
                "kept resident at most": f["kept_most_paragraphs"]}
        for label, paragraphs in rows.items():
            size = table_row(self.readme, label)[-1]
            self.assertEqual(paragraphs_and_bytes(size),
                             (paragraphs, paragraphs * 16), label)
        example = table_row(self.readme, "kept resident with the example")[0]
        self.assertIn("(%d keywords)" % f["example_keywords"], example)
        most = table_row(self.readme, "kept resident at most")[0]
        self.assertIn("(%d keywords)" % f["most_keywords"], most)
        # With no keyword only the table's start stays: it is the resident
        # part's last, and only its loaded entries are kept.
        table = dospage.map_symbol(MAP, "keyword_table")
        self.assertIsNotNone(table, MAP)
        none = -(-table // 16)
        size = table_row(self.readme, "kept resident with no keyword")[-1]
        self.assertEqual(paragraphs_and_bytes(size), (none, none * 16))
        on_disk = table_row(self.readme, "KROMALT.COM on disk")[-1]
        self.assertEqual(on_disk, "{:,} bytes".format(f["com_bytes"]))

    def test_bench_prints_the_same_sizes(self):
        out = subprocess.run([BENCH], capture_output=True, text=True).stdout
        m = re.search(r"Resident .*: ([\d,]+) paragraphs = ([\d,]+) bytes "
                      r"with the example .*, ([\d,]+) paragraphs = ([\d,]+) "
                      r"bytes at most", out)
        self.assertTrue(m, out[-2000:])
        got = [number(x) for x in m.groups()]
        e, most = (self.figures["kept_example_paragraphs"],
                   self.figures["kept_most_paragraphs"])
        self.assertEqual(got, [e, e * 16, most, most * 16])

    def test_the_figures_table_states_the_same(self):
        # `make figures` writes it from this build and the bench's output.
        tool = os.path.join(os.path.dirname(os.path.abspath(dist.__file__)), "figures_table.py")
        with tempfile.TemporaryDirectory() as folder:
            bench = os.path.join(folder, "bench.txt")
            with open(bench, "w", encoding="utf-8") as f:
                f.write(subprocess.run([BENCH], capture_output=True, text=True).stdout)
            table = os.path.join(folder, "figures.md")
            done = subprocess.run([sys.executable, tool, os.path.dirname(MAP), table, bench],
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(table, encoding="utf-8") as f:
                text = f.read()
        f = self.figures
        for label, key in (("kept resident with the example", "kept_example_paragraphs"),
                           ("kept resident at most", "kept_most_paragraphs")):
            row = table_row(text, label)
            self.assertTrue(row[1].startswith("{:,} paragraphs".format(f[key])), row)
        self.assertEqual(table_row(text, "KROMALT.COM on disk")[1],
                         "{:,} bytes".format(f["com_bytes"]))
        self.assertIn("median", text)

    def test_file_id_states_the_same_sizes(self):
        text = " ".join(dist.file_id_lines("1.00", self.figures))
        for name in ("kept_example_paragraphs", "kept_most_paragraphs"):
            self.assertIn("{:,}".format(self.figures[name] * 16), text, name)
        self.assertNotIn(" KB", text)

    def test_file_id_names_tried_and_expected_systems_apart(self):
        text = " ".join(dist.file_id_lines("1.00", self.figures))
        tried = text[text.index("Tried on"):]
        for name in dist.TRIED:
            self.assertIn(name, tried.split(";")[0].replace("\n", " "))
        for name in dist.EXPECTED:
            self.assertIn(name, tried.split(";")[1])
        self.assertTrue(tried.rstrip().endswith("expected to work."))


if __name__ == "__main__":
    FIGURES, README, BENCH, MAP = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main()
