#!/usr/bin/env python3
"""Writes the build's files from the artwork's layout table (res/artwork.json), after checking that
every picture it names is in res/art at every scale with the table's size and kind.

Usage: gen_layout.py ART_DIR [--header FILE] [--rc FILE] [--gresource FILE] [--table FILE]
  --header     ArtworkLayout.h: constexpr places and pictures for the forms, Windows and Linux alike
  --rc         the resource script's picture list, NAME, NAME_150 and NAME_200 as RCDATA
  --gresource  the Linux launcher's GResource list (every picture at every scale, and the icons)
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from artwork.layout import APP_ICON_SIZES, LayoutError, app_icon_name, load, suffixed  # noqa: E402

def png_header(path):
    """(width, height, depth, colour type, has alpha) of a PNG, or None when it is not one. The
    committed pictures are recompressed: an opaque one may be grey, RGB or a palette, one with alpha
    grey or RGB with an alpha channel or a palette with a tRNS chunk."""
    try:
        with open(path, "rb") as fh:
            data = fh.read()
    except OSError:
        return None
    if len(data) < 33 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    alpha = colour in (4, 6)
    pos = 33
    while pos + 8 <= len(data) and data[pos + 4:pos + 8] not in (b"IDAT", b"IEND"):
        alpha = alpha or data[pos + 4:pos + 8] == b"tRNS"
        pos += struct.unpack(">I", data[pos:pos + 4])[0] + 12
    return width, height, depth, colour, alpha


def scaled(v, percent):
    return (v * percent + 50) // 100


def kind(alpha):
    return "with alpha" if alpha else "opaque"


def check_art(layout, art_dir):
    bad = []
    for p in layout.pictures:
        for percent in layout.drawn_scales(p):
            name = suffixed(p["name"], percent)
            want = (scaled(p["size"][0], percent), scaled(p["size"][1], percent), p["alpha"])
            got = png_header(os.path.join(art_dir, name + ".png"))
            if got is None:
                bad.append("%s.png: missing or not a PNG" % name)
            elif (got[0], got[1], got[4]) != want:
                bad.append("%s.png: %dx%d %s, the table says %dx%d %s"
                           % (name, got[0], got[1], kind(got[4]), want[0], want[1], kind(want[2])))
            elif got[2] != 8:
                # The programs' own reader takes 8-bit samples only.
                bad.append("%s.png: %d-bit samples, not 8" % (name, got[2]))
    return bad


def header(layout):
    out = ["// Generated from res/artwork.json by tools/lib/artwork/gen_layout.py; edit the table, not this file.",
           "#pragma once", "", '#include "core/Dpi.h"', "", "namespace sljy::art {", "",
           "enum class Form { launcher, game };", "",
           "struct Picture {",
           "  const wchar_t* name = nullptr;  // the resource's name",
           "  const char* file = nullptr;     // res/art/<file>.png",
           "  Form form = Form::launcher;",
           "  core::ScaledBounds place{};       // the control's place on its form, in 96-DPI units",
           "  int width = 0;                  // the 96-DPI picture",
           "  int height = 0;",
           "  bool alpha = false;",
           "};", "",
           "// A plain picture and its highlighted twin at the same place.",
           "struct HoverPair {", "  Picture plain{};", "  Picture highlighted{};", "};", "",
           "struct Size {", "  int width = 0;  // 96-DPI units", "  int height = 0;", "};", "",
           "struct Colour {", "  int red = 0;", "  int green = 0;", "  int blue = 0;",
           "  // As Windows keeps a colour (COLORREF): red in the lowest byte.",
           "  constexpr unsigned Bgr() const { return unsigned(red) | unsigned(green) << 8 | unsigned(blue) << 16; }",
           "};", "",
           "struct Font {",
           "  const wchar_t* wideFamily = nullptr;",
           "  const char* family = nullptr;",
           "  int height = 0;  // pixels at 96 DPI",
           "  Colour colour{};",
           "};", ""]
    for p in layout.pictures:
        out.append('inline constexpr Picture %s{L"%s", "%s", Form::%s, {%d, %d, %d, %d}, %d, %d, %s};'
                   % ((p["name"], p["name"], p["name"], p["form"]) + p["place"] + p["size"]
                      + ("true" if p["alpha"] else "false",)))
    out.append("")
    out.append("// The forms' other controls: their places in 96-DPI units.")
    for p in layout.places:
        out.append("inline constexpr core::ScaledBounds %s{%d, %d, %d, %d};  // %s" % ((p["name"],) + p["place"] + (p["form"],)))
    out.append("")
    out.append("// The forms' sizes, colours and fonts.")
    for p in layout.sizes:
        out.append("inline constexpr Size %s{%d, %d};  // %s" % ((p["name"],) + p["size"] + (p["form"],)))
    for p in layout.colours:
        out.append("inline constexpr Colour %s{%d, %d, %d};  // %s" % ((p["name"],) + p["rgb"] + (p["form"],)))
    for p in layout.fonts:
        out.append('inline constexpr Font %s{L"%s", "%s", %d, {%d, %d, %d}};  // %s'
                   % ((p["name"], p["family"], p["family"], p["height"]) + p["rgb"] + (p["form"],)))
    out.append("")
    out.append("inline constexpr Picture kPictures[] = {%s};" % ", ".join(p["name"] for p in layout.pictures))
    out.append("inline constexpr HoverPair kHoverPairs[] = {%s};"
               % ", ".join("{%s, %s}" % pair for pair in layout.pairs))
    out.append("inline constexpr int kScales[] = {%s};" % ", ".join(str(s) for s in layout.scales))
    out += ["", "}  // namespace sljy::art", ""]
    return "\n".join(out)


def resource_script(layout, art_dir):
    art = os.path.abspath(art_dir).replace("\\", "/")
    out = ["// Generated from res/artwork.json by tools/lib/artwork/gen_layout.py. The artwork, each picture an",
           "// RCDATA resource named after its file; NAME_150 and NAME_200 are the same picture drawn at",
           "// 150 % and 200 % (where one is missing, the program resamples the next finer one)."]
    out += ['%s RCDATA "%s/%s.png"' % (name, art, name) for name in layout.files()]
    return "\n".join(out) + "\n"


def gresource(layout):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<gresources>", '  <gresource prefix="/sljy/art">']
    out += ["    <file>%s.png</file>" % name
            for name in sorted(layout.files() + [app_icon_name(size) for size in APP_ICON_SIZES])]
    out += ["  </gresource>", "</gresources>"]
    return "\n".join(out) + "\n"


def write(path, text, only_changed=False):
    """only_changed leaves an unchanged file alone, so what includes it is not rebuilt."""
    if only_changed:
        try:
            with open(path, encoding="utf-8") as fh:
                if fh.read() == text:
                    return
        except OSError:
            pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as fh:
        fh.write(text)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("art_dir")
    parser.add_argument("--table")
    parser.add_argument("--header")
    parser.add_argument("--rc")
    parser.add_argument("--gresource")
    args = parser.parse_args(argv)
    try:
        layout = load(args.table) if args.table else load()
    except LayoutError as e:
        sys.exit("gen_layout: %s" % e)
    bad = check_art(layout, args.art_dir)
    if bad:
        sys.exit("gen_layout: the artwork does not match res/artwork.json\n  " + "\n  ".join(bad))
    if args.header:
        write(args.header, header(layout), only_changed=True)
    if args.rc:
        write(args.rc, resource_script(layout, args.art_dir))
    if args.gresource:
        write(args.gresource, gresource(layout))


if __name__ == "__main__":
    main(sys.argv[1:])
