#!/usr/bin/env python3
"""The ZIP carries what the package promises, the licence among it.

  zip_test.py DIST_DIR SOURCE_DIR
"""

import os
import sys
import unittest
import zipfile

sys.dont_write_bytecode = True   # no __pycache__ in the work tree
import dist  # noqa: E402  (tools/, on PYTHONPATH)

DIST = SOURCE = None


class Package(unittest.TestCase):
    def setUp(self):
        with zipfile.ZipFile(os.path.join(DIST, "KROMALT.ZIP")) as z:
            self.files = {i.filename: z.read(i) for i in z.infolist()}

    def test_the_zip_holds_the_files_written_beside_it(self):
        self.assertEqual(sorted(self.files), sorted(dist.FILES))
        for name, data in self.files.items():
            with open(os.path.join(DIST, name), "rb") as f:
                self.assertEqual(data, f.read(), name)

    def test_the_licence_travels_as_dos_text(self):
        with open(os.path.join(SOURCE, "LICENSE"), encoding="ascii") as f:
            licence = f.read()
        self.assertIn("MIT License", licence)
        self.assertIn("Copyright (c) 2026 the KROMALT authors", licence)
        want = "".join(line + "\r\n" for line in licence.splitlines())
        self.assertEqual(self.files["LICENSE"], want.encode("ascii"))

    def test_readme_and_file_id_name_the_licence(self):
        for name in ("README.TXT", "FILE_ID.DIZ"):
            text = b" ".join(self.files[name].split())
            self.assertIn(b"MIT licence", text, name)
        self.assertIn(b"LICENSE", self.files["README.TXT"])


if __name__ == "__main__":
    DIST, SOURCE = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main()
