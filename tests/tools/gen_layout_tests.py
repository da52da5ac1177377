#!/usr/bin/env python3
"""tools/lib/artwork/gen_layout.py against small tables and pictures of its own: what it writes, and the
tables and artwork it refuses."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATOR = os.path.join(ROOT, "tools", "lib", "artwork", "gen_layout.py")


def png(width, height, alpha, colour=None, depth=8, trns=False):
    """A blank PNG of that size: RGB or RGBA, or the given colour type (0 grey, 3 palette, 4 grey with
    alpha), sample depth and tRNS chunk."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    colour = colour if colour is not None else (6 if alpha else 2)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    row = b"\0" + b"\0" * ((width * channels * depth + 7) // 8)
    extra = chunk(b"PLTE", b"\0\0\0") if colour == 3 else b""
    extra += chunk(b"tRNS", b"\0") if trns else b""
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
            + extra + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def table(**changes):
    t = {"scales": [100, 150, 200],
         "pictures": [{"name": "Skin", "form": "launcher", "place": [0, 0, 40, 20], "size": [40, 20], "alpha": True},
                      {"name": "Btn", "highlighted": "BtnLit", "form": "game", "place": [5, 1, 11, 7],
                       "size": [10, 7], "alpha": False}],
         "places": [{"name": "Page", "form": "launcher", "place": [2, 3, 4, 5]}],
         "sizes": [{"name": "Normal", "form": "game", "size": [100, 70]}],
         "colours": [{"name": "Bar", "form": "game", "rgb": [0, 1, 62]}],
         "fonts": [{"name": "Title", "form": "game", "family": "Tahoma", "height": 15, "rgb": [255, 255, 0]}]}
    t.update(changes)
    return t


class Generator(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.art = os.path.join(self.dir.name, "art")
        os.mkdir(self.art)
        for name, (w, h, alpha) in {"Skin": (40, 20, True), "Btn": (10, 7, False), "BtnLit": (10, 7, False)}.items():
            for percent in (100, 150, 200):
                self.picture(name if percent == 100 else "%s_%d" % (name, percent),
                             (w * percent + 50) // 100, (h * percent + 50) // 100, alpha)

    def tearDown(self):
        self.dir.cleanup()

    def write(self, file, data):
        with open(os.path.join(self.art, file), "wb") as fh:
            fh.write(data)

    def picture(self, name, w, h, alpha, **form):
        self.write(name + ".png", png(w, h, alpha, **form))

    def run_generator(self, t, *outputs):
        path = os.path.join(self.dir.name, "artwork.json")
        with open(path, "w", encoding="utf-8") as fh:
            json.dump(t, fh)
        args = [sys.executable, GENERATOR, self.art, "--table", path]
        for option in outputs:
            args += ["--" + option, os.path.join(self.dir.name, "out", option)]
        return subprocess.run(args, capture_output=True, text=True)

    def output(self, option):
        with open(os.path.join(self.dir.name, "out", option), encoding="utf-8") as fh:
            return fh.read()

    def test_writes_every_picture_at_every_scale_and_the_places(self):
        result = self.run_generator(table(), "header", "rc", "gresource")
        self.assertEqual(result.returncode, 0, result.stderr)
        rc = [line.split()[0] for line in self.output("rc").splitlines() if " RCDATA " in line and not line.startswith("//")]
        self.assertEqual(rc, ["Btn", "Btn_150", "Btn_200", "BtnLit", "BtnLit_150", "BtnLit_200",
                              "Skin", "Skin_150", "Skin_200"])
        self.assertIn('Btn_150 RCDATA "%s/Btn_150.png"' % self.art, self.output("rc"))
        header = self.output("header")
        self.assertIn('inline constexpr Picture BtnLit{L"BtnLit", "BtnLit", Form::game, {5, 1, 11, 7}, 10, 7, false};',
                      header)
        self.assertIn("inline constexpr core::ScaledBounds Page{2, 3, 4, 5};", header)
        self.assertIn("inline constexpr HoverPair kHoverPairs[] = {{Btn, BtnLit}};", header)
        self.assertIn("inline constexpr Size Normal{100, 70};", header)
        self.assertIn("inline constexpr Colour Bar{0, 1, 62};", header)
        self.assertIn('inline constexpr Font Title{L"Tahoma", "Tahoma", 15, {255, 255, 0}};', header)
        # The Linux launcher draws from the finest picture its screen's scale needs, as sljy.exe does.
        for name in ("BtnLit", "BtnLit_150", "BtnLit_200", "Skin_200"):
            self.assertIn("<file>%s.png</file>" % name, self.output("gresource"))

    def test_takes_the_forms_a_lossless_recompressor_picks(self):
        # Palettes, grey and grey with alpha carry the same pixels in fewer bytes.
        self.picture("Skin", 40, 20, True, colour=3, trns=True)
        self.picture("Skin_150", 60, 30, True, colour=4)
        self.picture("Btn", 10, 7, False, colour=3)
        self.picture("BtnLit_200", 20, 14, False, colour=0)
        result = self.run_generator(table(), "rc")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_derived_scale_is_neither_looked_for_nor_listed(self):
        t = table()
        t["pictures"][0]["derived"] = [150]
        os.remove(os.path.join(self.art, "Skin_150.png"))
        result = self.run_generator(t, "rc", "gresource")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("Skin_150", self.output("rc") + self.output("gresource"))
        self.assertIn("Skin_200 RCDATA", self.output("rc"))
        # the highlighted twin is carried at every scale
        self.assertIn("BtnLit_150 RCDATA", self.output("rc"))

    def test_an_unchanged_header_is_left_alone(self):
        self.assertEqual(self.run_generator(table(), "header").returncode, 0)
        header = os.path.join(self.dir.name, "out", "header")
        os.utime(header, (1000000000, 1000000000))
        self.assertEqual(self.run_generator(table(), "header").returncode, 0)
        self.assertEqual(os.stat(header).st_mtime, 1000000000)

    def test_refuses_artwork_that_differs_from_the_table(self):
        cases = {
            "a picture of another size": (lambda: self.picture("BtnLit", 11, 7, False), "BtnLit.png: 11x7"),
            "a finer picture of another size": (lambda: self.picture("Skin_150", 60, 31, True), "Skin_150.png: 60x31"),
            "a picture without alpha": (lambda: self.picture("Skin_200", 80, 40, False),
                                        "Skin_200.png: 80x40 opaque, the table says 80x40 with alpha"),
            "a palette without tRNS for alpha": (lambda: self.picture("Skin", 40, 20, True, colour=3),
                                                 "Skin.png: 40x20 opaque, the table says 40x20 with alpha"),
            "an alpha channel where the table has none": (lambda: self.picture("Btn_150", 15, 11, True, colour=4),
                                                          "Btn_150.png: 15x11 with alpha, the table says 15x11 opaque"),
            "samples under 8 bits": (lambda: self.picture("BtnLit", 10, 7, False, colour=3, depth=4),
                                     "BtnLit.png: 4-bit samples, not 8"),
            "a missing finer picture": (lambda: os.remove(os.path.join(self.art, "Btn_200.png")), "Btn_200.png: missing"),
            "a file that is no PNG": (lambda: self.write("Btn.png", b"GIF89a"), "Btn.png: missing or not a PNG"),
        }
        for what, (spoil, message) in cases.items():
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                spoil()
                result = self.run_generator(table(), "rc")
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.dir.name, "out", "rc")))

    def test_refuses_a_broken_table(self):
        twin_clash = table()
        twin_clash["pictures"][1]["highlighted"] = "Skin"
        no_area = table()
        no_area["pictures"][0]["place"] = [0, 0, 0, 20]
        cases = {
            "a name twice": (twin_clash, "Skin is named twice"),
            "a place without area": (no_area, "Skin: place has no area"),
            "an unknown form": (table(places=[{"name": "Page", "form": "tray", "place": [1, 1, 1, 1]}]),
                                "Page: form must be"),
            "scales not from 100": (table(scales=[150, 200]), "scales must rise from 100"),
            "the 96-DPI picture derived": (table(pictures=[dict(table()["pictures"][0], derived=[100])]),
                                           "Skin: derived must list scales between the first and the last"),
            "the finest scale derived": (table(pictures=[dict(table()["pictures"][0], derived=[200])]),
                                         "Skin: derived must list scales between the first and the last"),
            "a name no resource can have": (table(places=[{"name": "a b", "form": "game", "place": [1, 1, 1, 1]}]),
                                            "'a b' is not a picture name"),
            "a colour beyond a byte": (table(colours=[{"name": "Bar", "form": "game", "rgb": [0, 1, 256]}]),
                                       "Bar: rgb must be three whole numbers from 0 to 255"),
            "a colour of two parts": (table(colours=[{"name": "Bar", "form": "game", "rgb": [0, 1]}]),
                                      "Bar: rgb must be"),
            "a size without area": (table(sizes=[{"name": "Normal", "form": "game", "size": [100, 0]}]),
                                    "Normal: size has no area"),
            "a font name that would end the literal": (
                table(fonts=[{"name": "Title", "form": "game", "family": 'Ta"homa', "height": 15, "rgb": [0, 0, 0]}]),
                "Title: family must be a plain font name"),
            "a font without height": (
                table(fonts=[{"name": "Title", "form": "game", "family": "Tahoma", "height": 0, "rgb": [0, 0, 0]}]),
                "Title: height must be"),
            "a size named as a picture": (table(sizes=[{"name": "Skin", "form": "game", "size": [1, 1]}]),
                                          "Skin is named twice"),
        }
        for what, (t, message) in cases.items():
            with self.subTest(what):
                result = self.run_generator(t, "header")
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)

    def test_refuses_a_table_that_is_not_json(self):
        path = os.path.join(self.dir.name, "artwork.json")
        with open(path, "w") as fh:
            fh.write("{ not json")
        result = subprocess.run([sys.executable, GENERATOR, self.art, "--table", path], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("gen_layout: %s" % path, result.stderr)


if __name__ == "__main__":
    unittest.main()
