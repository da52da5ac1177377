"""Lossless recompression of the drawn pictures, and the pixel comparison that checks them.

res/art holds each picture as optipng recompressed it: the same pixels as PIL writes them, in fewer
bytes (filters and zlib settings tried per picture, a palette or grey where that loses nothing), as
the executables embed the files as they are. zopflipng squeezes 11 % where optipng squeezes 2 to 5,
but takes 405 s of CPU over the artwork where optipng takes 25. tools/make-artwork recompresses only
a picture whose pixels changed, and `--check` compares decoded pixels, not bytes, needing no
compressor.
"""
import os
import shutil
import struct
import subprocess
import tempfile

from PIL import Image


def png_form(path):
    """(depth, interlaced, has alpha) of a PNG file: what the programs' reader and the forms care
    about. Alpha is an alpha channel or a tRNS chunk."""
    with open(path, "rb") as fh:
        data = fh.read()
    depth, colour, _, _, interlace = struct.unpack(">BBBBB", data[24:29])
    alpha = colour in (4, 6)
    pos = 33
    while pos + 8 <= len(data) and data[pos + 4:pos + 8] not in (b"IDAT", b"IEND"):
        alpha = alpha or data[pos + 4:pos + 8] == b"tRNS"
        pos += struct.unpack(">I", data[pos:pos + 4])[0] + 12
    return depth, interlace != 0, alpha


def same_pixels(a, b):
    """Whether two PNG files hold the same picture: size, alpha or not, and every RGBA pixel."""
    if png_form(a)[2] != png_form(b)[2]:
        return False
    with Image.open(a) as ia, Image.open(b) as ib:
        return ia.size == ib.size and ia.convert("RGBA").tobytes() == ib.convert("RGBA").tobytes()


def compressor():
    """The path of optipng; fails with what to install when it is missing."""
    path = shutil.which("optipng")
    if not path:
        raise SystemExit("make-artwork: optipng is missing (apt-get install optipng, or run tools/deps)")
    return path


def recompress(source, target, optipng):
    """Writes `source` to `target` recompressed. A result the programs could not take as drawn (samples
    under 8 bits, interlaced, alpha gained or lost), that is not smaller or whose pixels differ is
    dropped for the drawing itself."""
    with tempfile.TemporaryDirectory(prefix="recompress-") as tmp:
        trial = os.path.join(tmp, "trial.png")
        # -nb: the programs' reader takes 8-bit samples only
        subprocess.run([optipng, "-quiet", "-o2", "-nb", "-strip", "all", "-out", trial, source], check=True)
        best = source
        if (os.path.exists(trial) and png_form(trial) == (8, False, png_form(source)[2])
                and os.path.getsize(trial) < os.path.getsize(source) and same_pixels(source, trial)):
            best = trial
        shutil.copyfile(best, target + ".tmp")
    os.replace(target + ".tmp", target)
