"""What every drawing shares: the layout table, fonts, the scale being drawn, palette and helpers."""
import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

from .layout import load

LAYOUT = load()

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
ART = os.path.join(ROOT, "res", "art")
ICO = os.path.join(ROOT, "res", "sljy.ico")

FONT_DIR = "/usr/share/fonts/opentype/noto"
# Face 3 of each Noto CJK collection is the Traditional Chinese one; checked below by name.
SERIF_BOLD = (os.path.join(FONT_DIR, "NotoSerifCJK-Bold.ttc"), 3, "Noto Serif CJK TC")
SANS_BOLD = (os.path.join(FONT_DIR, "NotoSansCJK-Bold.ttc"), 3, "Noto Sans CJK TC")
SANS_REG = (os.path.join(FONT_DIR, "NotoSansCJK-Regular.ttc"), 3, "Noto Sans CJK TC")

# The scales drawn, in percent, as the layout table lists them.
SCALES = LAYOUT.scales


class _Scale:
    """The scale being drawn now: percent, and k = percent / 100."""
    percent = 100
    k = 1.0


SCALE = _Scale()

BOX = Image.Resampling.BOX
LANCZOS = Image.Resampling.LANCZOS

_font_cache = {}


def font(face, size):
    key = (face, size)
    if key not in _font_cache:
        path, index, family = face
        f = ImageFont.truetype(path, size, index=index)
        if f.getname()[0] != family:
            sys.exit("make-artwork: %s face %d is %r, not %s" % (path, index, f.getname()[0], family))
        _font_cache[key] = f
    return _font_cache[key]


def set_scale(percent):
    SCALE.percent, SCALE.k = percent, percent / 100.0


def sc(v):
    """`v` 96-DPI pixels at the scale drawn, to the nearest whole pixel, halves away from zero."""
    if isinstance(v, int):
        q = abs(v) * SCALE.percent
        r = (q + 50) // 100
    else:
        r = int(math.floor(abs(v) * SCALE.k + 0.5))
    return r if v >= 0 else -r


def fk(v):
    """`v` at the scale drawn, exactly (for supersampled canvases); whole numbers stay ints."""
    x = v * SCALE.k
    return int(x) if x == int(x) else x


# ---------------------------------------------------------------- palette

NAVY_BAR = LAYOUT["TitleBarColour"]["rgb"]  # the game window's title-bar colour, as the forms have it
ICE_HOT = (236, 252, 255)
ICE_DIM = (110, 170, 195)
PINE = (3, 11, 17)


# ---------------------------------------------------------------- helpers

def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def ramp(stops, t):
    """Colour at t in [0,1] along [(pos, colour), ...]."""
    t = min(max(t, 0.0), 1.0)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, 0 if p1 == p0 else (t - p0) / (p1 - p0))
    return stops[-1][1]


def vgradient(w, h, stops, mode="RGB"):
    col = Image.new(mode, (1, h))
    col.putdata([ramp(stops, (y + 0.5) / h) for y in range(h)])
    return col.resize((w, h), Image.Resampling.NEAREST)


def radial(w, h, inner=255, power=1.0):
    """L image: `inner` at the centre falling to 0 at the ellipse's edge."""
    g = Image.radial_gradient("L").resize((w, h), LANCZOS)  # 0 centre .. 255 rim
    lut = [int(round(inner * max(0.0, 1 - min(v, 255) / 255.0 * 256 / 181) ** power)) for v in range(256)]
    return g.point(lut)


def solid(size, colour):
    return Image.new("RGBA", size, colour + (255,) if len(colour) == 3 else colour)


def paint(mask, colour, opacity=1.0):
    """RGBA layer of `colour` with the given L mask as alpha."""
    layer = Image.new("RGBA", mask.size, tuple(colour[:3]) + (0,))
    a = mask if opacity == 1.0 else mask.point(lambda v: int(v * opacity))
    layer.putalpha(a)
    return layer


def fill_through(mask, source):
    """RGBA: `source` (RGB/RGBA image of the mask's size) seen through the mask."""
    layer = source.convert("RGBA")
    a = ImageChops.multiply(layer.getchannel("A"), mask)
    layer.putalpha(a)
    return layer


def glow(mask, colour, radius, strength=1.0, grow=0):
    m = mask
    if grow:
        m = m.filter(ImageFilter.MaxFilter(grow * 2 + 1))
    m = m.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        m = m.point(lambda v: min(255, int(v * strength)))
    return paint(m, colour)


def over(base, layer, xy=(0, 0)):
    base.alpha_composite(layer, dest=xy)
    return base


def text_mask(size, text, face, px, centre=None, origin=None, spacing=0, stroke=0):
    """L mask with `text` drawn either centred on `centre` (by its inked box) or at `origin`."""
    f = font(face, px)
    m = Image.new("L", size, 0)
    d = ImageDraw.Draw(m)
    widths = [f.getlength(ch) for ch in text]
    total = sum(widths) + spacing * (len(text) - 1)
    if centre is not None:
        # centre on the inked box, so the caption looks centred whatever the glyphs' bearings
        bb = [f.getbbox(ch, anchor="ls") for ch in text]
        x0 = min(b[0] for b in bb)
        x1 = total - widths[-1] + bb[-1][2]
        top = min(b[1] for b in bb)
        bot = max(b[3] for b in bb)
        ox = centre[0] - (x0 + x1) / 2.0
        oy = centre[1] - (top + bot) / 2.0
    else:
        ox, oy = origin
    x = ox
    for ch, w in zip(text, widths):
        d.text((round(x), round(oy)), ch, font=f, fill=255, anchor="ls", stroke_width=stroke, stroke_fill=255)
        x += w + spacing
    return m


def save_png(img, name, mode, folder=None):
    img = img.convert(mode)
    path = os.path.join(folder or ART, name + ".png")
    img.save(path, "PNG", optimize=False, compress_level=9)
    return path

