"""The game window's title bar: its background, the text buttons and the window buttons."""
from PIL import Image, ImageDraw

from .common import *  # noqa: F401,F403
from .buttons import caption  # noqa: F401
from .skin import rounded_plate  # noqa: F401

BAR_W, BAR_H = LAYOUT["TitleBarBackground"]["size"]  # a strip the program stretches along the bar


def bar_rows():
    """Row colours of the title bar: a soft sheen at the top, flat navy through the middle
    (the text buttons sit there and are drawn on the same navy), an icy hairline at the bottom.
    The bands are given at 96 DPI; their edges are scaled."""
    e1, e4, e26, e27, e28, e29 = (sc(v) for v in (1, 4, 26, 27, 28, 29))
    rows = []
    for y in range(sc(BAR_H)):
        if y < e1:
            c = (26, 52, 112)
        elif y < e4:
            c = mix((12, 26, 88), NAVY_BAR, (y - e1) / (e4 - e1))
        elif y < e26:
            c = NAVY_BAR
        elif y < e27:
            c = (0, 8, 70)
        elif y < e28:
            c = (16, 60, 110)
        elif y < e29:
            c = (150, 222, 245)
        else:
            c = (24, 70, 118)
        rows.append(c)
    return rows


def title_bar_bg():
    col = Image.new("RGB", (1, sc(BAR_H)))
    col.putdata(bar_rows())
    return col.resize((sc(BAR_W), sc(BAR_H)), Image.Resampling.NEAREST)


def bar_text_button(w, h, text, hot):
    w, h = sc(w), sc(h)
    img = solid((w, h), NAVY_BAR)
    if hot:
        img = over(img, rounded_plate((w, h), (0, 0, w, h), fk(4), [(0, (26, 74, 150)), (1, (8, 34, 110))],
                                      [(0, (150, 220, 250)), (1, (70, 140, 210))], s=4, keyline=NAVY_BAR))
    return caption(img, text, SANS_BOLD, 12, (255, 255, 255) if hot else (176, 218, 240), hot, 1, dy=-0.5).convert("RGB")


def bar_window_button(w, h, glyph, hot):
    """RGBA glyph on a clear ground; the highlighted state adds a lit rounded backdrop. `w` x `h` at
    96 DPI, drawn at the current scale; the glyph's lines stay on whole pixels."""
    S = 4
    w, h = sc(w), sc(h)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if hot:
        danger = glyph == "close"
        face = [(0, (200, 60, 70)), (1, (130, 20, 34))] if danger else [(0, (30, 90, 160)), (1, (10, 44, 116))]
        rim = [(0, (255, 190, 190)), (1, (200, 100, 110))] if danger else [(0, (160, 225, 255)), (1, (70, 140, 210))]
        a = sc(1)
        plate = rounded_plate((w, h), (a, a, w - a, h - a), fk(5), face, rim, s=S, keyline=(0, 0, 20))
        img = over(img, glow(plate.getchannel("A"), (255, 120, 120) if danger else (100, 200, 255), 1.0 * SCALE.k, 0.6))
        img = over(img, plate)
    g = Image.new("L", (w * S, h * S), 0)
    d = ImageDraw.Draw(g)
    cx, cy = w // 2, h // 2

    def X(v):
        return cx + sc(v)

    def Y(v):
        return cy + sc(v)

    def rect(x0, y0, x1, y1, top=1):
        # a 1px outline (offsets from the centre at 96 DPI) on whole pixels, with a heavier top
        # edge like a window's title bar
        one = sc(1)
        d.rectangle([X(x0) * S, Y(y0) * S, (X(x1) + one) * S - 1, (Y(y1) + one) * S - 1], fill=255)
        d.rectangle([(X(x0) + one) * S, (Y(y0) + sc(top)) * S, X(x1) * S - 1, Y(y1) * S - 1], fill=0)

    if glyph == "min":
        d.rectangle([X(-5) * S, Y(3) * S, X(6) * S - 1, Y(5) * S - 1], fill=255)
    elif glyph == "max":
        rect(-5, -5, 5, 5, top=2)
    elif glyph == "restore":
        rect(-2, -5, 5, 2, top=2)
        d.rectangle([X(-6) * S, Y(-3) * S, X(3) * S - 1, Y(6) * S - 1], fill=0)
        rect(-5, -2, 2, 5, top=2)
    elif glyph == "close":
        r = fk(5) * S
        for sx in (-1, 1):
            d.line([(cx * S + S // 2 - r, cy * S + S // 2 - sx * r), (cx * S + S // 2 + r, cy * S + S // 2 + sx * r)],
                   fill=255, width=int(1.8 * SCALE.k * S))
    elif glyph == "boss":
        # an eye with a slash through it: hide the game at a keystroke
        ex, ey = cx * S + S // 2, cy * S + S // 2
        R, k, t = 10.6 * SCALE.k * S, 4.8 * SCALE.k * S, 1.6 * SCALE.k * S
        eye = Image.new("L", g.size, 0)
        for rr, val in ((R, 255), (R - t, 0)):
            a_ = Image.new("L", g.size, 0)
            b_ = Image.new("L", g.size, 0)
            ImageDraw.Draw(a_).ellipse([ex - rr, ey + k - rr, ex + rr, ey + k + rr], fill=255)
            ImageDraw.Draw(b_).ellipse([ex - rr, ey - k - rr, ex + rr, ey - k + rr], fill=255)
            almond = ImageChops.multiply(a_, b_)
            eye = ImageChops.lighter(eye, almond) if val else ImageChops.subtract(eye, almond)
        g.paste(eye, (0, 0))
        d = ImageDraw.Draw(g)
        q = 2.8 * SCALE.k * S
        d.ellipse([ex - q, ey - q, ex + q, ey + q], fill=255)
        q = fk(8) * S
        d.line([(ex - q, ey + q), (ex + q, ey - q)], fill=0, width=int(3.2 * SCALE.k * S))
        q = 7.5 * SCALE.k * S
        d.line([(ex - q, ey + q), (ex + q, ey - q)], fill=255, width=int(1.6 * SCALE.k * S))
    g = g.resize((w, h), BOX)
    if not hot:
        # a dark halo keeps the glyph readable over whatever the bar shows behind it
        img = over(img, glow(g, (0, 0, 20), 1.0 * SCALE.k, 1.2))
    img = over(img, paint(g, (255, 255, 255) if hot else (178, 220, 242)))
    return img
