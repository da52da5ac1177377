"""The emblem and the program's icon, res/sljy.ico."""
import math
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from .common import *  # noqa: F401,F403


def pine_points(cx, base, h, w, rng=None, tiers=6, droop=0.18, trunk=0.06):
    """Outline of a conifer: stacked, jagged tiers widening downwards."""
    j = (lambda a: rng.uniform(-a, a)) if rng else (lambda a: 0.0)
    top = base - h
    body = h * (1 - trunk)
    th = body / tiers
    right, left = [], []
    for side, pts in ((1, right), (-1, left)):
        for i in range(tiers):
            yb = top + th * (i + 1)
            half = w / 2.0 * (0.1 + 0.9 * ((i + 1) / tiers) ** 0.85) * (1 + j(0.08))
            ins = half * (0.42 + j(0.05)) if i < tiers - 1 else w * trunk * 0.6
            # needle tufts along the tier's lower edge
            mid_x = cx + side * (ins + (half - ins) * 0.55)
            pts.append((cx + side * ins * 0.9, yb - th * (0.95 + j(0.05))))
            pts.append((mid_x, yb - th * (0.35 + j(0.08))))
            pts.append((mid_x - side * half * 0.05, yb - th * 0.22))
            pts.append((cx + side * half, yb + th * droop + j(th * 0.1)))
            pts.append((cx + side * (ins + (half - ins) * 0.45), yb - th * 0.06))
            pts.append((cx + side * ins, yb))
    tw = w * trunk * 0.5
    pts = [(cx, top)] + right + [(cx + tw, base), (cx - tw, base)] + left[::-1]
    return pts


def snowflake(draw, cx, cy, r, width, colour, branches=True, s=1.0):
    """Six-armed crystal; `s` scales the side branches."""
    for k in range(6):
        a = math.radians(90 + 60 * k)
        ex, ey = cx + r * math.cos(a), cy - r * math.sin(a)
        draw.line([(cx, cy), (ex, ey)], fill=colour, width=int(round(width)))
        draw.ellipse([ex - width * 0.75, ey - width * 0.75, ex + width * 0.75, ey + width * 0.75], fill=colour)
        if branches:
            for at, ln in ((0.52, 0.36), (0.78, 0.22)):
                bx, by = cx + r * at * math.cos(a), cy - r * at * math.sin(a)
                for turn in (-50, 50):
                    b = a + math.radians(turn)
                    draw.line([(bx, by), (bx + r * ln * s * math.cos(b), by - r * ln * s * math.sin(b))],
                              fill=colour, width=int(round(width * 0.8)))
    hr = width * 1.5
    draw.regular_polygon((cx, cy, hr), 6, rotation=0, fill=colour)


def emblem(size):
    """The game's badge at `size` px: a frost crystal over a dark pine on a deep-teal rounded square.
    Small sizes get thicker strokes and plainer arms so the flake still reads at 16 px."""
    S = 8
    W = size * S
    small = size <= 20
    mid = size <= 32
    inset = (0.0 if small else 0.03) * W + (0 if small else S * 0.5)
    radius = W * (0.24 if small else 0.22)
    box = [inset, inset, W - 1 - inset, W - 1 - inset]

    shape = Image.new("L", (W, W), 0)
    ImageDraw.Draw(shape).rounded_rectangle(box, radius=radius, fill=255)

    img = Image.new("RGBA", (W, W), (0, 0, 0, 0))
    bg = vgradient(W, W, [(0, (22, 92, 112)), (0.5, (28, 118, 136)), (1, (12, 62, 80))]).convert("RGBA")
    sheen = radial(W, W, inner=150, power=1.3)
    bg.alpha_composite(paint(sheen, (130, 225, 240)), dest=(0, -int(W * 0.15)))
    img = over(img, fill_through(shape, bg))

    # the pine, clipped to the badge, with moonlight catching its left edge
    tree = Image.new("L", (W, W), 0)
    td = ImageDraw.Draw(tree)
    if small:
        td.polygon(pine_points(W * 0.5, W * 1.0, W * 0.78, W * 0.9, tiers=3, droop=0.12, trunk=0.0), fill=255)
    else:
        td.polygon(pine_points(W * 0.5, W * 0.99, W * 0.78, W * 0.86, tiers=5 if not mid else 4), fill=255)
    tree = ImageChops.multiply(tree, shape)
    if not small:
        edge = ImageChops.subtract(tree, ImageChops.offset(tree, int(W * 0.02), int(W * 0.012)))
        img = over(img, paint(edge, (150, 225, 240), 0.7))
    img = over(img, paint(ImageChops.offset(tree, int(W * 0.02), int(W * 0.012)) if not small else tree,
                          (3, 16, 24), 0.96))

    # snow line across the foot of the badge
    snow = Image.new("L", (W, W), 0)
    ImageDraw.Draw(snow).ellipse([-W * 0.3, W * 0.88, W * 1.3, W * 1.4], fill=255)
    snow = ImageChops.multiply(snow, shape)
    img = over(img, fill_through(snow, vgradient(W, W, [(0, (150, 205, 222)), (1, (70, 130, 155))])))

    # the crystal, over the crown of the tree, with a soft glow
    flake = Image.new("L", (W, W), 0)
    fd = ImageDraw.Draw(flake)
    if small:
        snowflake(fd, W * 0.5, W * 0.36, W * 0.29, W * 0.1, 255, branches=False)
    elif mid:
        snowflake(fd, W * 0.5, W * 0.32, W * 0.235, W * 0.07, 255, branches=True, s=0.85)
    else:
        snowflake(fd, W * 0.5, W * 0.31, W * 0.225, W * 0.042, 255, branches=True)
    img = over(img, glow(flake, (0, 0, 0), W * 0.02, 1.0, grow=int(W * 0.012)))
    img = over(img, glow(flake, (110, 220, 255), W * 0.04, 0.9))
    img = over(img, paint(flake, ICE_HOT))

    # rim: a bright hairline inside a darker keyline
    rim = Image.new("L", (W, W), 0)
    rd = ImageDraw.Draw(rim)
    rw = max(S, int(W * 0.03))
    rd.rounded_rectangle(box, radius=radius, outline=255, width=rw)
    img = over(img, paint(rim, (2, 20, 30), 0.9))
    inner = Image.new("L", (W, W), 0)
    b2 = [box[0] + rw, box[1] + rw, box[2] - rw, box[3] - rw]
    ImageDraw.Draw(inner).rounded_rectangle(b2, radius=radius - rw, outline=255, width=max(S // 2, rw // 2))
    rimcol = vgradient(W, W, [(0, (210, 248, 255)), (1, (90, 160, 185))])
    img = over(img, fill_through(inner, rimcol))

    img.putalpha(ImageChops.multiply(img.getchannel("A"), shape))
    return img.resize((size, size), BOX)


def write_ico(path, images):
    """Classic .ico with uncompressed 32-bit BGRA DIB entries (older loaders reject PNG entries)."""
    blobs = []
    for im in images:
        w, h = im.size
        r, g, b, a = im.convert("RGBA").split()
        flipped = Image.merge("RGBA", (b, g, r, a)).transpose(Image.Transpose.FLIP_TOP_BOTTOM)
        xor = flipped.tobytes()
        stride = ((w + 31) // 32) * 4
        andmask = bytearray()
        alpha = a.transpose(Image.Transpose.FLIP_TOP_BOTTOM).load()
        for y in range(h):
            row = bytearray(stride)
            for x in range(w):
                if alpha[x, y] == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            andmask += row
        hdr = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
        blobs.append((w, h, hdr + xor + bytes(andmask)))
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for w, h, data in blobs:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in blobs:
        out += data
    with open(path, "wb") as fh:
        fh.write(out)


def make_icon(path=ICO):
    write_ico(path, [emblem(s) for s in (64, 48, 32, 16)])
