"""The launcher's buttons: the wide and small captioned ones and the window buttons."""
from PIL import Image, ImageChops, ImageDraw, ImageFilter

from .common import *  # noqa: F401,F403
from .skin import FOOT_IN, RAIL_IN, diamond, rounded_plate  # noqa: F401


def caption(img, text, face, px, colour, hot, spacing, dy=0.0):
    """Caption centred on `img` (RGBA), with a drop shadow; `hot` adds a cold glow. The font size,
    spacing and offset are given at 96 DPI."""
    w, h = img.size
    m = text_mask((w, h), text, face, sc(px), centre=(w / 2.0, h / 2.0 + dy * SCALE.k), spacing=sc(spacing))
    if hot:
        img = over(img, glow(m, (110, 225, 255), 2.5 * SCALE.k, 1.6))
    img = over(img, paint(ImageChops.offset(m, 0, sc(1)), (0, 4, 10), 0.9))
    return over(img, paint(m, colour))


def wide_button(w, h, text, hot, small=False):
    """A launcher button `w` x `h` at 96 DPI, drawn at the current scale."""
    S = 4
    w, h = sc(w), sc(h)
    rad = sc(2 if small else 3)
    img = solid((w, h), FOOT_IN if small else RAIL_IN)
    if hot:
        face = [(0, (58, 150, 176)), (0.47, (28, 104, 130)), (0.53, (18, 82, 108)), (1, (26, 104, 130))]
        rim = [(0, (235, 252, 255)), (0.5, (130, 215, 240)), (1, (170, 235, 250))]
    else:
        face = [(0, (30, 78, 98)), (0.47, (16, 50, 68)), (0.53, (10, 38, 54)), (1, (12, 42, 58))]
        rim = [(0, (170, 214, 230)), (0.5, (58, 100, 120)), (1, (96, 146, 166))]
    img = over(img, rounded_plate((w, h), (0, 0, w, h), rad, face, rim, s=S))
    # inner bevel: a light line under the top rim, a dark one over the bottom
    bev = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(bev)
    lw = sc(1)
    d.line([(rad + sc(1), sc(2)), (w - rad - sc(2), sc(2))], fill=(190, 240, 255, 110 if hot else 60), width=lw)
    d.line([(rad + sc(1), h - sc(3)), (w - rad - sc(2), h - sc(3))], fill=(0, 6, 12, 120), width=lw)
    img = over(img, bev)
    if hot:
        ring = Image.new("L", (w, h), 0)
        a, b = sc(1), sc(2)
        ImageDraw.Draw(ring).rounded_rectangle([a, a, w - 1 - a, h - 1 - a], radius=rad, outline=255, width=b)
        inside = Image.new("L", (w, h), 0)
        ImageDraw.Draw(inside).rounded_rectangle([b, b, w - 1 - b, h - 1 - b], radius=rad, fill=255)
        img = over(img, paint(ImageChops.multiply(ring.filter(ImageFilter.GaussianBlur(fk(3))), inside),
                              (140, 235, 255), 1.0))
        sheen = radial(w, h, inner=90, power=1.5)
        img = over(img, fill_through(ImageChops.multiply(sheen, inside), solid((w, h), (150, 230, 250))))
    if not small:
        orn = Image.new("L", (w * S, h * S), 0)
        od = ImageDraw.Draw(orn)
        for cx in (fk(10), w - fk(10)):
            diamond(od, cx * S, h * S // 2, fk(3) * S, 255)
        orn = orn.resize((w, h), BOX)
        img = over(img, paint(orn, ICE_HOT if hot else ICE_DIM))
        if hot:
            img = over(img, glow(orn, (120, 230, 255), fk(2), 1.5))
    if small:
        img = caption(img, text, SANS_BOLD, 12, (255, 255, 255) if hot else (200, 228, 240), hot, 1)
    else:
        img = caption(img, text, SERIF_BOLD, 17, (255, 255, 255) if hot else (214, 238, 246), hot, 3)
    return img.convert("RGB")


def window_button(w, h, glyph, hot, danger=False):
    """Rounded RGBA button for the launcher's minimise/close, transparent outside its corners;
    `w` x `h` at 96 DPI, drawn at the current scale."""
    S = 4
    w, h = sc(w), sc(h)
    if hot and danger:
        face = [(0, (190, 64, 72)), (0.5, (140, 28, 40)), (1, (104, 18, 28))]
        rim = [(0, (255, 200, 200)), (1, (200, 110, 116))]
    elif hot:
        face = [(0, (58, 150, 176)), (0.5, (22, 92, 118)), (1, (26, 104, 130))]
        rim = [(0, (235, 252, 255)), (1, (150, 225, 245))]
    else:
        face = [(0, (26, 66, 84)), (0.5, (12, 40, 56)), (1, (10, 34, 48))]
        rim = [(0, (160, 206, 222)), (1, (70, 116, 136))]
    img = rounded_plate((w, h), (0, 0, w, h), fk(6), face, rim, s=S)
    g = Image.new("L", (w * S, h * S), 0)
    d = ImageDraw.Draw(g)
    cx, cy = w * S / 2.0, h * S / 2.0
    if glyph == "min":
        d.rounded_rectangle([cx - fk(7) * S, cy + 1.5 * SCALE.k * S, cx + fk(7) * S, cy + 3.5 * SCALE.k * S], radius=fk(1) * S,
                            fill=255)
    else:
        r = 5.5 * SCALE.k * S
        for sx in (-1, 1):
            d.line([(cx - r, cy - sx * r), (cx + r, cy + sx * r)], fill=255, width=int(2.2 * SCALE.k * S))
    g = g.resize((w, h), BOX)
    if hot:
        img = over(img, glow(g, (255, 190, 190) if danger else (140, 235, 255), fk(2), 1.6))
    img = over(img, paint(ImageChops.offset(g, 0, sc(1)), (0, 4, 10), 0.8))
    img = over(img, paint(g, (255, 255, 255) if hot else (200, 232, 244)))
    return img
