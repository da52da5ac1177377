"""Drawing every picture at every scale, and checking the result against the table and res/."""
import filecmp
import os
import struct
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageChops, ImageStat

from .common import *  # noqa: F401,F403
from .draw import build
from .icon import emblem, make_icon
from .layout import APP_ICON_SIZES, app_icon_name, suffixed
from .recompress import compressor, recompress, same_pixels
from .skin import PAGE


def png_header(path):
    with open(path, "rb") as fh:
        head = fh.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    w, h, depth, ctype = struct.unpack(">IIBB", head[16:26])
    return w, h, depth, ctype


def ico_entries(path):
    with open(path, "rb") as fh:
        data = fh.read()
    _, kind, n = struct.unpack("<HHH", data[:6])
    entries = []
    for i in range(n):
        w, h, _, _, _, bpp, size, off = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        dib = struct.unpack("<IiiHH", data[off:off + 16])
        entries.append((w or 256, h or 256, bpp, dib[0], dib[1], dib[2] // 2, dib[4]))
    return kind, entries


def verify(expect, folder, ico):
    bad = []
    ctypes = {"RGB": 2, "RGBA": 6}
    for name, (w, h, mode) in sorted(expect.items()):
        got = png_header(os.path.join(folder, name + ".png"))
        want = (w, h, 8, ctypes[mode])
        if got != want:
            bad.append("%s.png: got %s, want %dx%d depth 8 colour type %d" % ((name, got) + want[:2] + (want[3],)))
    # the skin is only a skin if parts of it really are see-through, with soft edges
    alpha = Image.open(os.path.join(folder, "LauncherSkin.png")).getchannel("A")
    hist = alpha.histogram()
    if hist[0] < 1000 or sum(hist[1:255]) < 1000 or hist[255] < 100000:
        bad.append("LauncherSkin.png: alpha lacks clear / soft / solid areas (%d/%d/%d)" % (hist[0], sum(hist[1:255]), hist[255]))
    x, y, w, h = PAGE
    for cx, cy in ((x, y), (x + w - 1, y + h - 1)):
        if alpha.getpixel((cx, cy)) != 255:
            bad.append("LauncherSkin.png: page area not opaque at %d,%d" % (cx, cy))
    kind, entries = ico_entries(ico)
    sizes = [e[0] for e in entries]
    if kind != 1 or sizes != [64, 48, 32, 16]:
        bad.append("sljy.ico: type %d sizes %s, want icon with 64,48,32,16" % (kind, sizes))
    for w, h, bpp, hdr, dw, dh, dbpp in entries:
        if (w, h, bpp, hdr, dw, dh, dbpp) != (w, w, 32, 40, w, w, 32):
            bad.append("sljy.ico: %dx%d entry is not a 32-bit DIB (%s)" % (w, h, (bpp, hdr, dw, dh, dbpp)))
    if bad:
        sys.exit("make-artwork: FAILED\n  " + "\n  ".join(bad))


# A scale the programs derive (res/artwork.json's "derived") is drawn all the same, to check that
# resampling the next finer drawing gives all but that picture: a mean difference per channel of at
# most this over its opaque pixels (the screen tests allow 12 for resampling).
DERIVED_TOLERANCE = 4


def derived_difference(drawn, finer):
    """Mean difference per channel between a drawing and the finer one resampled to its size as the
    programs resample (a tent as wide as the step), over the drawing's opaque pixels, and of alpha."""
    made = finer.convert("RGBA").resize(drawn.size, Image.BILINEAR)
    drawn = drawn.convert("RGBA")
    opaque = drawn.getchannel("A").point(lambda v: 255 if v == 255 else 0)
    colour = ImageStat.Stat(ImageChops.difference(made.convert("RGB"), drawn.convert("RGB")), opaque).mean
    alpha = ImageStat.Stat(ImageChops.difference(made.getchannel("A"), drawn.getchannel("A"))).mean
    return max(colour + alpha)


def draw_all(folder, ico):
    """Writes every picture at every scale it is carried at into `folder` and the icon to `ico`;
    checks them."""
    os.makedirs(folder, exist_ok=True)
    make_icon(ico)
    expect = {}
    drawings = {}
    for percent in SCALES:
        set_scale(percent)
        for name, (img, mode) in build().items():
            drawings[name, percent] = img
            if percent in LAYOUT[name]["derived"]:
                continue
            save_png(img, suffixed(name, percent), mode, folder)
            expect[suffixed(name, percent)] = img.size + (mode,)
    set_scale(100)
    for (name, percent), img in drawings.items():
        if percent in LAYOUT[name]["derived"]:
            finer = min(p for p in LAYOUT.drawn_scales(LAYOUT[name]) if p > percent)
            diff = derived_difference(img, drawings[name, finer])
            if diff > DERIVED_TOLERANCE:
                sys.exit("make-artwork: %s at %d %% differs by %.1f from its %d %% drawing resampled, more than %d"
                         % (name, percent, diff, finer, DERIVED_TOLERANCE))
    drawings.clear()
    # every finer picture is exactly its 100 % size scaled, as the program lays it out
    for name, (w, h, _) in list(expect.items()):
        for percent in SCALES[1:]:
            finer = expect.get(suffixed(name, percent))
            if "_" not in name and finer and finer[:2] != tuple((v * percent + 50) // 100 for v in (w, h)):
                sys.exit("make-artwork: %s at %d %% is %dx%d, not %dx%d scaled" % ((name, percent) + finer[:2] + (w, h)))
    # and every picture as large as the layout table says
    for p in LAYOUT.pictures:
        want = tuple(p["size"]) + ("RGBA" if p["alpha"] else "RGB",)
        if expect.get(p["name"]) != want:
            sys.exit("make-artwork: %s is drawn %s, the table says %s" % (p["name"], expect.get(p["name"]), want))
    # the program's icon at the sizes desktops ask for
    for size in APP_ICON_SIZES:
        save_png(emblem(size), app_icon_name(size), "RGBA", folder)
        expect[app_icon_name(size)] = (size, size, "RGBA")
    verify(expect, folder, ico)
    return expect


def make():
    """Draws everything and brings res/art and res/sljy.ico up to date. A picture whose pixels are
    those of the committed file keeps that file; the others are recompressed. Returns how many
    pictures were drawn and how many of them changed."""
    optipng = compressor()
    with tempfile.TemporaryDirectory(prefix="make-artwork-") as tmp:
        folder = os.path.join(tmp, "art")
        expect = draw_all(folder, ICO)
        os.makedirs(ART, exist_ok=True)
        drawn = sorted(os.listdir(folder))
        for stale in set(os.listdir(ART)) - set(drawn):
            os.remove(os.path.join(ART, stale))
        changed = [n for n in drawn if not (os.path.exists(os.path.join(ART, n))
                                            and same_pixels(os.path.join(folder, n), os.path.join(ART, n)))]
        with ThreadPoolExecutor(os.cpu_count() or 1) as pool:
            # largest first, so the skins do not run last and alone
            list(pool.map(lambda n: recompress(os.path.join(folder, n), os.path.join(ART, n), optipng),
                          sorted(changed, key=lambda n: -os.path.getsize(os.path.join(folder, n)))))
    return expect, changed


def check():
    """Draws everything into a temporary folder; fails when the pixels of a picture in res/art, or
    res/sljy.ico, differ from it."""
    with tempfile.TemporaryDirectory(prefix="make-artwork-") as tmp:
        folder = os.path.join(tmp, "art")
        ico = os.path.join(tmp, "sljy.ico")
        draw_all(folder, ico)
        drawn = set(os.listdir(folder))
        present = set(os.listdir(ART)) if os.path.isdir(ART) else set()
        bad = ["res/art/%s: not drawn by make-artwork" % n for n in sorted(present - drawn)]
        bad += ["res/art/%s: missing" % n for n in sorted(drawn - present)]
        bad += ["res/art/%s: differs from a fresh drawing" % n for n in sorted(drawn & present)
                if not same_pixels(os.path.join(folder, n), os.path.join(ART, n))]
        if not filecmp.cmp(ico, ICO, shallow=False):
            bad.append("res/sljy.ico: differs from a fresh drawing")
        if bad:
            sys.exit("make-artwork --check: FAILED (run tools/make-artwork)\n  " + "\n  ".join(bad))
        print("make-artwork --check: %d pictures and sljy.ico match a fresh drawing" % len(drawn))
