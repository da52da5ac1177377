"""Lossless recompression of the drawn pictures, and the pixel comparison that checks them.

res/art holds each picture as zopflipng (Debian's zopfli) recompressed it: the same pixels as PIL
writes them, in about 11 % fewer bytes, as the executables embed the files as they are. zopflipng
takes minutes over the large skins, so tools/make-artwork runs it only on a picture whose pixels
changed, and `--check` compares decoded pixels, not bytes, needing no compressor.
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
    """The path of zopflipng; fails with what to install when it is missing."""
    path = shutil.which("zopflipng")
    if not path:
        raise SystemExit("make-artwork: zopflipng is missing (apt-get install zopfli, or run tools/deps)")
    return path


def recompress(source, target, zopflipng):
    """Writes `source` to `target` recompressed. A result the programs could not take as drawn (samples
    under 8 bits, interlaced, alpha gained or lost), that is not smaller or whose pixels differ is
    dropped for the drawing itself."""
    with tempfile.TemporaryDirectory(prefix="recompress-") as tmp:
        trial = os.path.join(tmp, "trial.png")
        subprocess.run([zopflipng, "-y", source, trial], check=True, stdout=subprocess.DEVNULL)
        best = source
        if (os.path.exists(trial) and png_form(trial) == (8, False, png_form(source)[2])
                and os.path.getsize(trial) < os.path.getsize(source) and same_pixels(source, trial)):
            best = trial
        shutil.copyfile(best, target + ".tmp")
    os.replace(target + ".tmp", target)
