#!/usr/bin/env python3
"""README.md to README.TXT: what must hold whatever the README says."""

import sys
import unittest

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
import dostext  # noqa: E402  (tools/, on PYTHONPATH)

INCLUDE = ("usage", "keyword file", "requirement")
EXCLUDE = ("build", "test")


def convert(markdown):
    data, left_out = dostext.convert(markdown, INCLUDE, EXCLUDE)
    return data.decode("cp437"), left_out


class Sections(unittest.TestCase):
    def test_chosen_by_heading_with_their_subsections(self):
        text, left_out = convert(
            "# Title\n\nIntro.\n\n"
            "## Usage\n\nU.\n\n### Usage details\n\nD.\n\n"
            "### Testing the usage\n\nT.\n\n"
            "## Building from source\n\nB.\n\n### The keyword file\n\nX.\n\n"
            "## A new section\n\nN.\n\n"
            "## The keyword file\n\nK.\n")
        paragraphs = [x for x in text.split("\r\n") if len(x) == 2]
        # Intro, the kept section and its subsection, but not the
        # developer's subsection, nor one under a section left out.
        self.assertEqual(paragraphs, ["U.", "D.", "K."])
        self.assertIn("Intro.", text)
        self.assertEqual(left_out, ["Building from source", "A new section"])

    def test_items_labelled_for_developers_go(self):
        text, _ = convert("## Requirements\n\n- To run: a 386.\n"
                          "- To build and test: g++.\n- Plain item.\n")
        self.assertIn("To run: a 386.", text)
        self.assertIn("Plain item.", text)
        self.assertNotIn("g++", text)

    def test_markers_give_each_audience_its_words(self):
        text, _ = convert(
            "## Usage\n\nRun it<!-- not in README.TXT --> from `build/`"
            "<!-- /not in README.TXT -->.\n\n"
            "<!-- not in README.TXT -->\n| a | b |\n|---|---|\n| 1 | 2 |\n"
            "<!-- /not in README.TXT -->\n\n"
            "<!-- README.TXT: Copy it to C:\\UTIL. -->\n\n"
            "Then <!-- README.TXT: type --> it.\n")
        self.assertEqual([x for x in text.split("\r\n") if x][2:],
                         ["Run it.", "Copy it to C:\\UTIL.", "Then type it."])


class Text(unittest.TestCase):
    def test_markup_goes(self):
        cases = [
            ("`KROMALT [path]file` and **bold** and *em*",
             "KROMALT [path]file and bold and em"),
            ("`keyword_filename` and a_b_c stay", "keyword_filename and "
             "a_b_c stay"),
            ("[the folder](tests/) and [site](https://x.org/)",
             "the folder and site (https://x.org/)"),
            ("![a picture](docs/demo.png)", None),
            ("80 \u00d7 25 \u2014 \u201cquoted\u201d \u2018x\u2019 \u2013 "
             "a\u2026", "80 x 25 - \"quoted\" 'x' - a..."),
            ("caf\u00e9 na\u00efve \u00e3", "caf\u00e9 na\u00efve a"),
        ]
        for markdown, want in cases:
            with self.subTest(markdown=markdown):
                text, _ = convert("## Usage\n\n" + markdown + "\n")
                body = text.split("\r\n")[3:]
                if want is None:
                    self.assertEqual(body, [])
                else:
                    self.assertEqual(body[0], want)

    def test_a_character_without_a_cp437_form_fails(self):
        for ch in ("\u2603", "\u4e2d", "\u263a"):
            with self.subTest(ch=ch):
                with self.assertRaises(dostext.TextError):
                    convert("## Usage\n\nA snowman " + ch + "\n")

    def test_every_line_fits_and_ends_with_cr_lf(self):
        words = " ".join("word%d" % i for i in range(60))
        data, _ = dostext.convert(
            "## Usage\n\n" + words + "\n\n- " + words + "\n\n"
            "| a | b | c |\n|---|---|---|\n| " + words + " | x | " + words +
            " |\n\n```\n" + "c" * 77 + "\n```\n", INCLUDE, EXCLUDE)
        self.assertTrue(data.endswith(b"\r\n"))
        lines = data.split(b"\r\n")[:-1]
        self.assertTrue(all(len(x) <= 79 for x in lines))
        self.assertNotIn(b"\n", b"".join(lines))
        items = [x for x in lines if x.startswith(b"  - ")]
        self.assertEqual(len(items), 1)
        # A list item's lines hang under its first word.
        after = lines[lines.index(items[0]) + 1]
        self.assertTrue(after.startswith(b"    word"))
        # The table's rows keep their borders when cells wrap.
        rows = [x for x in lines if x.startswith("\u2502".encode("cp437"))]
        self.assertGreater(len(rows), 2)
        self.assertTrue(all(len(x) == len(rows[0]) for x in rows))

    def test_every_example_is_set_in_alike(self):
        text, _ = convert("## Usage\n\n```\nC:\\> KROMALT K.TXT\n```\n\n"
                          "Then:\n\n```\n" + "x" * 76 + "\n```\n")
        lines = text.split("\r\n")
        self.assertIn("   C:\\> KROMALT K.TXT", lines)
        self.assertIn("   " + "x" * 76, lines)

    def test_no_line_ends_inside_a_command(self):
        # A command in a code span is never broken; one an example types,
        # named in plain prose where a line would break inside it, fails.
        filler = "word " * 12
        text, _ = convert("## Usage\n\n" + filler + "run `KROMCHK "
                          "KEYWORDS.TXT` first.\n")
        self.assertIn("KROMCHK KEYWORDS.TXT first.", text)
        self.assertNotIn("KROMCHK\r\n", text)
        example = "```\nC:\\> KROMCHK KEYWORDS.TXT\n```\n\n"
        convert("## Usage\n\n" + example + "Run KROMCHK KEYWORDS.TXT.\n")
        with self.assertRaisesRegex(dostext.TextError, "KROMCHK KEYWORDS"):
            convert("## Usage\n\n" + example + filler +
                    "run KROMCHK KEYWORDS.TXT first.\n")

    def test_what_cannot_fit_fails(self):
        for markdown in ("## Usage\n\n" + "w" * 80 + "\n",
                         "## Usage\n\n```\n" + "c" * 80 + "\n```\n",
                         # an example must stand two columns in
                         "## Usage\n\n```\n" + "c" * 78 + "\n```\n",
                         "## Usage\n\n|" + "|".join(["a" * 20] * 4) + "|\n"):
            with self.subTest(markdown=markdown[:30]):
                with self.assertRaises(dostext.TextError):
                    dostext.convert(markdown, INCLUDE, EXCLUDE)


if __name__ == "__main__":
    unittest.main()
