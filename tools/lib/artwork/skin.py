"""The launcher's skin, LauncherSkin: the scene round the page and the plates the buttons sit on."""
import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from .common import *  # noqa: F401,F403
from .icon import emblem, pine_points, snowflake  # noqa: F401

# From the layout table: the skin's size, the page's place and the window buttons' places.
SKIN_W, SKIN_H = LAYOUT["LauncherSkin"]["size"]
PAGE = LAYOUT["LauncherPage"]["place"]  # x, y, w, h
WIN_BUTTONS = [LAYOUT["MinimiseButton"]["place"], LAYOUT["QuitButton"]["place"]]  # left to right
BODY = (18, 40, 1181, 681)            # the window's main panel; shards and pine tips break out of it
RAIL_IN = (6, 18, 30)                 # plate colour under the launcher buttons; the buttons' corners use it too
PLATES = [(164, 106, 448, 165), (839, 106, 1123, 165)]
PANEL = (450, 166, 1112, 640)
FOOT_IN = (5, 14, 24)                 # under the two small buttons
CREST = (643, 56, 128, 30)            # logo plaque at the top edge: centre x, y, half width, half height


def ss_mask(size, s):
    return Image.new("L", (size[0] * s, size[1] * s), 0)


def scaled(pts, s):
    return [(x * s, y * s) for x, y in pts]


def shard_cluster(rng, origin, direction, count, reach, spread=60, bounds=(6, 4, SKIN_W - 6, SKIN_H - 4)):
    """Ice prisms growing out of the frame at `origin`; `direction` is the mean heading in degrees.
    Lengths are trimmed so every tip stays inside `bounds`, leaving room for the glow to fade."""
    ox, oy = origin
    spikes = []
    for i in range(count):
        frac = 0.5 if count == 1 else i / (count - 1.0)
        ang = math.radians(direction + (frac - 0.5) * spread + rng.uniform(-5, 5))
        length = reach * (0.55 + 0.45 * rng.random()) * (1.0 if i % 2 == 0 else 0.8)
        bx = ox + rng.uniform(-8, 8) * -math.sin(ang)
        by = oy + rng.uniform(-8, 8) * math.cos(ang)
        while length > 8:
            tx, ty = bx + math.cos(ang) * length, by + math.sin(ang) * length
            if bounds[0] <= tx <= bounds[2] and bounds[1] <= ty <= bounds[3]:
                break
            length -= 2
        half = max(4.0, length * rng.uniform(0.13, 0.18))
        ux, uy = math.cos(ang), math.sin(ang)
        nx, ny = -uy * half, ux * half
        sh = length * rng.uniform(0.62, 0.75)
        tip = (bx + ux * length, by + uy * length)
        poly = [(bx + nx, by + ny), (bx + ux * sh + nx, by + uy * sh + ny), tip,
                (bx + ux * sh - nx, by + uy * sh - ny), (bx - nx, by - ny)]
        spikes.append((poly, (bx, by), tip))
    spikes.sort(key=lambda sp: -math.hypot(sp[2][0] - sp[1][0], sp[2][1] - sp[1][1]))
    return spikes


def forest_row(rng, x0, x1, base, hmin, hmax, step, wfac=0.42, jitter=10):
    trees = []
    x = x0
    while x < x1:
        h = rng.uniform(hmin, hmax)
        trees.append(pine_points(x + rng.uniform(-jitter, jitter), base + rng.uniform(-6, 6), h, h * wfac * rng.uniform(0.85, 1.15),
                                 rng, tiers=max(5, int(h / 26))))
        x += step * rng.uniform(0.7, 1.3)
    return trees


def rounded_plate(size, box, radius, fill_stops, rim_stops, s=4, keyline=(2, 7, 12), rim=1):
    """An RGBA bevelled plate: dark keyline, gradient rim, gradient face. `size`, `box` and `radius`
    are at the scale drawn; the keyline is one 96-DPI pixel and the rim `rim` of them, scaled."""
    W, H = size
    layer = Image.new("RGBA", (W * s, H * s), (0, 0, 0, 0))
    x0, y0, x1, y1 = [v * s for v in box]

    def inset_mask(inset):
        m = Image.new("L", layer.size, 0)
        d = inset * s
        ImageDraw.Draw(m).rounded_rectangle([x0 + d, y0 + d, x1 - 1 - d, y1 - 1 - d],
                                            radius=max(0, radius - inset) * s, fill=255)
        return m

    def gradient_through(mask, stops):
        grad = Image.new("RGB", layer.size)
        grad.paste(vgradient(x1 - x0, y1 - y0, stops), (x0, y0))
        return fill_through(mask, grad)

    layer = over(layer, paint(inset_mask(0), keyline))
    layer = over(layer, gradient_through(inset_mask(sc(1)), rim_stops))
    layer = over(layer, gradient_through(inset_mask(sc(1 + rim)), fill_stops))
    return layer.resize(size, BOX)


def diamond(draw, cx, cy, r, fill):
    draw.polygon([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)], fill=fill)


def title_text(size, text, face, px, centre, spacing, top, bottom, stroke_col=(1, 6, 12)):
    """Decorative caption: gradient fill, dark keyline, cold outer glow."""
    m = text_mask(size, text, face, px, centre=centre, spacing=spacing)
    mk = text_mask(size, text, face, px, centre=centre, spacing=spacing, stroke=sc(2))
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    layer = over(layer, glow(mk, (0, 0, 0), fk(6), 1.2))
    layer = over(layer, glow(m, (90, 200, 240), fk(10), 0.9))
    layer = over(layer, paint(mk, stroke_col))
    bb = m.getbbox()
    grad = vgradient(size[0], bb[3] - bb[1], [(0, top), (0.5, mix(top, bottom, 0.35)), (0.55, mix(top, bottom, 0.75)),
                                              (1, bottom)])
    full = Image.new("RGB", size, top)
    full.paste(grad, (0, bb[1]))
    layer = over(layer, fill_through(m, full))
    return layer


def skin():
    """The launcher's skin at the current scale. The scene is laid out in 96-DPI coordinates (the
    random generator draws the same numbers at every scale); masks drawn `S` times finer map them
    with SK, everything else through sc() and fk()."""
    W, H = sc(SKIN_W), sc(SKIN_H)
    W1, H1 = SKIN_W, SKIN_H
    S = 2
    SK = fk(S)

    def q(v):
        return int(v) if v == int(v) else v

    def odd(v):
        return 2 * sc(v) + 1
    rng = random.Random(7041)

    # -- outline: body, pine tips over the top-left, ice at three corners
    body = ss_mask((W, H), S)
    ImageDraw.Draw(body).rounded_rectangle(scaled([BODY[:2], BODY[2:]], SK), radius=fk(28) * S, fill=255)
    front = [pine_points(64, 690, 684, 200, rng, tiers=17), pine_points(150, 690, 560, 150, rng, tiers=14),
             pine_points(20, 690, 470, 130, rng, tiers=12)]
    front_m = ss_mask((W, H), S)
    fd = ImageDraw.Draw(front_m)
    for p in front:
        fd.polygon(scaled(p, SK), fill=255)
    # keep pine branches that poke out to the left/top inside a margin so the glow can fade out
    keep = ss_mask((W, H), S)
    ImageDraw.Draw(keep).rectangle([6 * SK, 4 * SK, 600 * SK, 690 * SK], fill=255)
    front_m = ImageChops.multiply(front_m, keep)
    outline_m = ImageChops.lighter(body, front_m)
    cx, cy, hw, hh = CREST
    crest_pts = [(cx - hw, cy), (cx - hw + hh, cy - hh), (cx + hw - hh, cy - hh), (cx + hw, cy),
                 (cx + hw - hh, cy + hh), (cx - hw + hh, cy + hh)]
    crest_m = ss_mask((W, H), S)
    ImageDraw.Draw(crest_m).polygon(scaled(crest_pts, SK), fill=255)
    outline_m = ImageChops.lighter(outline_m, crest_m)

    shards = (shard_cluster(rng, (1166, 58), -62, 6, 62, spread=80) + shard_cluster(rng, (1164, 664), 50, 5, 54, spread=80)
              + shard_cluster(rng, (36, 664), 125, 4, 46, spread=70) + shard_cluster(rng, (1176, 380), 0, 3, 30, spread=50)
              + shard_cluster(rng, (900, 44), -80, 3, 34, spread=40))
    shard_m = ss_mask((W, H), S)
    sd = ImageDraw.Draw(shard_m)
    for poly, _, _ in shards:
        sd.polygon(scaled(poly, SK), fill=255)

    body_a = body.resize((W, H), BOX)
    outline_a = outline_m.resize((W, H), BOX)
    front_a = front_m.resize((W, H), BOX)
    shard_a = shard_m.resize((W, H), BOX)

    # -- the night scene
    scene = vgradient(W, H, [(0, (5, 14, 30)), (0.35, (10, 34, 56)), (0.62, (14, 52, 72)), (1, (4, 14, 24))]).convert("RGBA")
    moon_c, moon_r = (300, 258), 58
    scene = over(scene, paint(radial(sc(760), sc(620), inner=120, power=2.0), (70, 170, 200)),
                 (sc(moon_c[0] - 380), sc(moon_c[1] - 310)))
    scene = over(scene, paint(radial(sc(300), sc(300), inner=150, power=1.6), (170, 225, 240)),
                 (sc(moon_c[0] - 150), sc(moon_c[1] - 150)))

    # faint aurora ribbons across the upper sky
    aur = Image.new("L", (W, H), 0)
    ad = ImageDraw.Draw(aur)
    for band, (amp, y0, th) in enumerate(((26, 120, 34), (18, 168, 22))):
        pts = []
        for x in range(-20, W1 + 40, 20):
            pts.append((x, y0 + amp * math.sin(x / 170.0 + band * 1.7) + 10 * math.sin(x / 53.0)))
        ad.line([(q(x * SCALE.k), y * SCALE.k) for x, y in pts], fill=150 - band * 40, width=sc(th))
    aur = aur.filter(ImageFilter.GaussianBlur(fk(16)))
    aur = ImageChops.multiply(aur, vgradient(W, H, [(0, (0, 0, 0)), (0.15, (255, 255, 255)), (0.42, (0, 0, 0)), (1, (0, 0, 0))]).convert("L"))
    scene = over(scene, paint(aur, (60, 210, 190), 0.55))

    # stars
    stars = Image.new("L", (W, H), 0)
    st = ImageDraw.Draw(stars)
    for _ in range(170):
        x, y = rng.uniform(20, W1 - 20), rng.uniform(44, 380)
        st.point((x * SCALE.k, y * SCALE.k), fill=int(rng.uniform(60, 200)))
    scene = over(scene, paint(stars, (200, 235, 255)))

    # darken the edges of the panel a touch for depth
    vign = ImageChops.invert(radial(int(W * 1.25), int(H * 1.45), inner=255, power=0.7))
    scene = over(scene, paint(vign.crop((int(W * 0.125), int(H * 0.225), int(W * 0.125) + W, int(H * 0.225) + H)), (0, 4, 10), 0.7))

    # moon with soft maria
    moon = ss_mask((W, H), S)
    ImageDraw.Draw(moon).ellipse(scaled([(moon_c[0] - moon_r, moon_c[1] - moon_r), (moon_c[0] + moon_r, moon_c[1] + moon_r)], SK), fill=255)
    moon = moon.resize((W, H), BOX)
    scene = over(scene, glow(moon, (150, 220, 240), fk(30), 1.3))
    scene = over(scene, glow(moon, (220, 245, 255), fk(8), 1.0))
    face = solid((W, H), (236, 246, 250))
    maria = Image.new("L", (W, H), 0)
    md = ImageDraw.Draw(maria)
    for dx, dy, r in ((-20, -14, 16), (14, 6, 20), (-4, 26, 11), (24, -24, 9), (-30, 16, 8)):
        md.ellipse([fk(moon_c[0] + dx - r), fk(moon_c[1] + dy - r), fk(moon_c[0] + dx + r), fk(moon_c[1] + dy + r)], fill=60)
    maria = maria.filter(ImageFilter.GaussianBlur(fk(5)))
    face = over(face, paint(maria, (150, 185, 200)))
    shade = radial(sc(2 * moon_r + 40), sc(2 * moon_r + 40), inner=255, power=0.6).point(lambda v: 255 - v)
    face.alpha_composite(paint(shade, (120, 170, 190), 0.5), (sc(moon_c[0] - moon_r - 20 + 14), sc(moon_c[1] - moon_r - 20 + 12)))
    scene = over(scene, fill_through(moon, face))

    # far mountains with moonlit ridges
    ridge = [(0, 470)]
    x = 0
    while x <= W1:
        ridge.append((x, 420 + 60 * math.sin(x / 97.0) * math.sin(x / 41.0 + 1) - 40 * math.cos(x / 233.0) + rng.uniform(-6, 6)))
        x += 14
    ridge += [(W1, H1), (0, H1)]
    mnt = ss_mask((W, H), S)
    ImageDraw.Draw(mnt).polygon(scaled(ridge, SK), fill=255)
    mnt = mnt.resize((W, H), BOX)
    scene = over(scene, fill_through(mnt, vgradient(W, H, [(0.5, (40, 88, 110)), (0.75, (18, 48, 66)), (1, (10, 30, 44))])))
    lit = ImageChops.subtract(mnt, ImageChops.offset(mnt, 0, sc(3)))
    scene = over(scene, paint(lit, (180, 230, 245), 0.6))

    # distant forest, mist, nearer forest
    def forest(layer_trees, colour, stops=None, blur=0, opacity=1.0):
        m = ss_mask((W, H), S)
        d = ImageDraw.Draw(m)
        for p in layer_trees:
            d.polygon(scaled(p, SK), fill=255)
        m = m.resize((W, H), BOX)
        if blur:
            m = m.filter(ImageFilter.GaussianBlur(blur * SCALE.k))
        return paint(m, colour, opacity), m

    back, _ = forest(forest_row(rng, 0, W1, 560, 70, 140, 26), (16, 46, 62), blur=0.6)
    scene = over(scene, back)
    mist = vgradient(W, H, [(0, (0, 0, 0)), (0.70, (0, 0, 0)), (0.80, (255, 255, 255)), (0.88, (0, 0, 0)), (1, (0, 0, 0))]).convert("L")
    scene = over(scene, paint(mist, (120, 180, 200), 0.35))
    mid, _ = forest(forest_row(rng, 10, W1, 650, 120, 230, 34), (7, 24, 34))
    scene = over(scene, mid)

    # snowy ground in front
    ground = ss_mask((W, H), S)
    gpts = [(0, 640)] + [(x, 628 + 14 * math.sin(x / 130.0) + 6 * math.sin(x / 37.0)) for x in range(0, W1 + 20, 20)] + [(W1, H1), (0, H1)]
    ImageDraw.Draw(ground).polygon(scaled(gpts, SK), fill=255)
    ground = ground.resize((W, H), BOX)
    scene = over(scene, fill_through(ground, vgradient(W, H, [(0.88, (92, 140, 160)), (0.95, (36, 70, 90)), (1, (14, 30, 44))])))

    # a rocky spur under the moon with a cloaked wanderer on it
    rock = [(244, 700), (252, 476)]
    for x in range(262, 470, 9):
        top = 400 + 0.0045 * (x - 352) ** 2 * (1.0 if x > 352 else 1.5)
        rock.append((x, top + (rng.uniform(-5, 5) if abs(x - 352) > 14 else 0)))
    rock += [(470, 470), (486, 700)]
    rk = ss_mask((W, H), S)
    ImageDraw.Draw(rk).polygon(scaled(rock, SK), fill=255)
    rk = rk.resize((W, H), BOX)
    scene = over(scene, fill_through(rk, vgradient(W, H, [(0.55, (12, 30, 42)), (0.8, (4, 12, 18))])))
    snowcap = ImageChops.subtract(rk, ImageChops.offset(rk, 0, sc(5)))
    scene = over(scene, paint(snowcap, (170, 215, 230), 0.8))
    # crevices and snow ledges on the cliff face
    cracks = Image.new("L", (W * S, H * S), 0)
    cd = ImageDraw.Draw(cracks)
    ledges = Image.new("L", (W * S, H * S), 0)
    lg = ImageDraw.Draw(ledges)
    for _ in range(14):
        x0, y0 = rng.uniform(270, 450), rng.uniform(430, 600)
        pts = [(x0, y0)]
        for _ in range(4):
            x0 += rng.uniform(-10, 10)
            y0 += rng.uniform(8, 20)
            pts.append((x0, y0))
        cd.line(scaled(pts, SK), fill=200, width=SK)
        lg.line(scaled([(pts[0][0] - rng.uniform(6, 16), pts[0][1] - 2), (pts[0][0], pts[0][1])], SK), fill=160, width=SK)
    cracks = ImageChops.multiply(cracks.resize((W, H), BOX), rk)
    ledges = ImageChops.multiply(ledges.resize((W, H), BOX), rk)
    scene = over(scene, paint(cracks, (2, 8, 12), 0.8))
    scene = over(scene, paint(ledges, (140, 190, 210), 0.6))
    fig = ss_mask((W, H), S)
    fdr = ImageDraw.Draw(fig)
    fx, fy = 352, 402                                     # feet
    cloak = [(fx - 4, fy - 60), (fx + 4, fy - 60), (fx + 9, fy - 44), (fx + 14, fy - 20), (fx + 24, fy - 4), (fx + 30, fy - 6),
             (fx + 26, fy + 1), (fx - 14, fy + 1), (fx - 12, fy - 22), (fx - 9, fy - 44)]
    fdr.polygon(scaled(cloak, SK), fill=255)
    fdr.ellipse(scaled([(fx - 6, fy - 72), (fx + 6, fy - 58)], SK), fill=255)
    fdr.polygon(scaled([(fx - 7, fy - 64), (fx, fy - 75), (fx + 8, fy - 63)], SK), fill=255)      # hood
    fdr.line(scaled([(fx - 16, fy - 80), (fx - 12, fy + 1)], SK), fill=255, width=2 * SK)           # staff
    fdr.polygon(scaled([(fx - 16, fy - 90), (fx - 12, fy - 82), (fx - 16, fy - 76), (fx - 20, fy - 82)], SK), fill=255)
    fig = fig.resize((W, H), BOX)
    scene = over(scene, paint(fig, (2, 8, 12)))
    rimf = ImageChops.subtract(fig, ImageChops.offset(fig, sc(2), 0))
    scene = over(scene, paint(rimf, (150, 210, 230), 0.5))
    crystal = Image.new("L", (W, H), 0)
    diamond(ImageDraw.Draw(crystal), fk(fx - 16), fk(fy - 83), fk(4), 255)
    scene = over(scene, glow(crystal, (120, 230, 255), fk(6), 2.5))
    scene = over(scene, paint(crystal, ICE_HOT))

    # a stand of young pines at the cliff's foot, behind the title
    near, _ = forest(forest_row(rng, 196, 470, 705, 90, 180, 30, jitter=6), (3, 12, 18))
    scene = over(scene, near)

    # near-left pines: silhouettes with an icy moon-side rim
    pines = paint(front_a, PINE)
    rim_p = ImageChops.subtract(front_a, ImageChops.offset(front_a, sc(-1), sc(1)))
    scene = over(scene, pines)
    scene = over(scene, paint(rim_p, (120, 200, 225), 0.6))

    # header band and its icy underline
    head = Image.new("L", (W, H), 0)
    ImageDraw.Draw(head).rectangle([0, sc(40), W, sc(104)], fill=255)
    scene = over(scene, paint(head, (3, 10, 20), 0.55))
    line = Image.new("L", (W, H), 0)
    ImageDraw.Draw(line).line([(sc(170), sc(104)), (sc(1176), sc(104))], fill=255, width=sc(1))
    fade = Image.linear_gradient("L").rotate(90, expand=True).resize((W, H))
    fade = fade.point(lambda v: int(255 * min(1.0, (255 - v) / 40.0)))   # fade in at the left end
    scene = over(scene, paint(ImageChops.multiply(line, fade), (150, 220, 240), 0.8))
    scene = over(scene, glow(ImageChops.multiply(line, fade), (90, 200, 235), fk(3), 1.2))

    # -- glass panel round the web page, with a thin icy frame and a footer strip
    px0, py0, px1, py1 = PANEL
    panel = rounded_plate((W, H), tuple(sc(v) for v in PANEL), fk(10), [(0, (6, 18, 30)), (1, (3, 10, 18))],
                          [(0, (120, 180, 200)), (0.5, (40, 80, 100)), (1, (90, 150, 175))], s=2)
    pa = panel.getchannel("A").point(lambda v: v * 235 // 255)
    panel.putalpha(pa)
    scene = over(scene, glow(panel.getchannel("A"), (0, 0, 0), fk(10), 0.9))
    scene = over(scene, panel)
    x, y, w, h = PAGE
    fr = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(fr)
    # nested rings round the page, each edge scaled as the program scales the page's edges
    for grow, colour in ((5, (70, 120, 140, 255)), (4, (2, 8, 14, 255)), (1, (160, 225, 242, 255)), (0, (4, 12, 20, 255))):
        d.rectangle([sc(x - grow), sc(y - grow), sc(x + w + grow) - 1, sc(y + h + grow) - 1], fill=colour)
    scene = over(scene, glow(fr.getchannel("A").point(lambda v: 255 if v else 0), (80, 190, 230), fk(4), 0.5))
    scene = over(scene, fr)
    orn = Image.new("L", (W * 4, H * 4), 0)
    od = ImageDraw.Draw(orn)
    for cx, cy in ((x - 3, y - 3), (x + w + 2, y - 3), (x - 3, y + h + 2), (x + w + 2, y + h + 2)):
        diamond(od, q((cx + 0.5) * 4 * SCALE.k), q((cy + 0.5) * 4 * SCALE.k), q(22 * SCALE.k), 255)
    orn = orn.resize((W, H), BOX)
    scene = over(scene, glow(orn, (120, 225, 255), fk(3), 1.5))
    scene = over(scene, paint(orn, ICE_HOT))

    # footer strip under the page
    foot = rounded_plate((W, H), tuple(sc(v) for v in (x, 600, x + w, 630)), fk(4), [(0, FOOT_IN), (1, FOOT_IN)],
                         [(0, (40, 70, 86)), (1, (24, 46, 60))], s=2)
    scene = over(scene, foot)
    note = text_mask((W, H), "© ORVELIA 霜林紀元  ·  冰封之森，永夜將臨", SANS_REG, sc(12), centre=(fk(x + 200), fk(615)))
    scene = over(scene, paint(note, (96, 140, 160)))

    # plates for the four launcher buttons and the window buttons, joined by a thin rail
    for box in PLATES:
        plate = rounded_plate((W, H), tuple(sc(v) for v in box), fk(8), [(0, RAIL_IN), (1, RAIL_IN)],
                              [(0, (190, 232, 245)), (0.5, (60, 110, 130)), (1, (120, 180, 200))], s=2)
        scene = over(scene, glow(plate.getchannel("A"), (0, 0, 0), fk(8), 1.0))
        scene = over(scene, plate)
    rail = Image.new("L", (W, H), 0)
    rd = ImageDraw.Draw(rail)
    ry = (PLATES[0][1] + PLATES[0][3]) // 2
    rd.line([(sc(PLATES[0][2]), sc(ry - 3)), (sc(PLATES[1][0]), sc(ry - 3))], fill=255, width=sc(1))
    rd.line([(sc(PLATES[0][2]), sc(ry + 3)), (sc(PLATES[1][0]), sc(ry + 3))], fill=160, width=sc(1))
    scene = over(scene, paint(rail, (120, 190, 215), 0.8))
    mid_d = Image.new("L", (W * 4, H * 4), 0)
    diamond(ImageDraw.Draw(mid_d), q(((PLATES[0][2] + PLATES[1][0]) // 2 + 0.5) * 4 * SCALE.k), q((ry + 0.5) * 4 * SCALE.k), q(24 * SCALE.k), 255)
    mid_d = mid_d.resize((W, H), BOX)
    scene = over(scene, glow(mid_d, (120, 225, 255), fk(4), 1.5))
    scene = over(scene, paint(mid_d, ICE_HOT))

    # logo lozenge breaking through the top edge, with wings along the header
    ccx, ccy, hw, hh = CREST
    wings = Image.new("L", (W * 4, H * 4), 0)
    wd = ImageDraw.Draw(wings)
    for sgn in (-1, 1):
        for dy, ln, wdt in ((-6, 250, 4), (6, 200, 4)):
            wd.line([(q((ccx + sgn * (hw - 4)) * 4 * SCALE.k), q((ccy + dy) * 4 * SCALE.k)), (q((ccx + sgn * (hw + ln)) * 4 * SCALE.k), q((ccy + dy) * 4 * SCALE.k))],
                    fill=255, width=sc(wdt))
        diamond(wd, q((ccx + sgn * (hw + 256)) * 4 * SCALE.k), q(((ccy - 6) * 4 + 2) * SCALE.k), q(12 * SCALE.k), 255)
    wings = wings.resize((W, H), BOX)
    wfade = Image.new("L", (W, H), 0)
    wfade.paste(radial(sc(2 * (hw + 270)), sc(40), inner=255, power=0.5).point(lambda v: min(255, v * 3)),
                (sc(ccx - hw - 270), sc(ccy - 20)))
    wings = ImageChops.multiply(wings, wfade)
    scene = over(scene, glow(wings, (90, 200, 240), fk(3), 1.3))
    scene = over(scene, paint(wings, (170, 225, 242)))
    crest = crest_m.resize((W, H), BOX)
    scene = over(scene, glow(crest, (0, 0, 0), fk(6), 1.0))
    scene = over(scene, fill_through(crest, vgradient(W, H, [(0.03, (160, 220, 238)), (0.04, (16, 46, 64)), (0.13, (4, 14, 24))])))
    inner = ImageChops.subtract(crest, crest.filter(ImageFilter.MinFilter(odd(1))))
    scene = over(scene, paint(inner, (190, 238, 250)))
    inner2 = Image.new("L", (W * 4, H * 4), 0)
    k = 5
    ImageDraw.Draw(inner2).polygon(scaled([(ccx - hw + k * 2, ccy), (ccx - hw + hh + k, ccy - hh + k), (ccx + hw - hh - k, ccy - hh + k),
                                           (ccx + hw - k * 2, ccy), (ccx + hw - hh - k, ccy + hh - k),
                                           (ccx - hw + hh + k, ccy + hh - k)], q(4 * SCALE.k)), outline=255, width=sc(4))
    scene = over(scene, paint(inner2.resize((W, H), BOX), (90, 150, 175), 0.8))
    for sgn in (-1, 1):
        word = text_mask((W, H), "ORVELIA" if sgn < 0 else "霜林紀元", SERIF_BOLD, sc(14), centre=(fk(ccx + sgn * 62), fk(ccy)),
                         spacing=sc(2 if sgn < 0 else 3))
        scene = over(scene, paint(word, (150, 205, 225)))
    badge = emblem(sc(40))
    scene = over(scene, glow(badge.getchannel("A"), (110, 220, 250), fk(6), 0.8))
    scene = over(scene, badge, (sc(ccx - 20), sc(ccy - 20)))

    wx0 = WIN_BUTTONS[0][0] - 7
    wx1 = WIN_BUTTONS[1][0] + WIN_BUTTONS[1][2] + 7
    wy0, wy1 = WIN_BUTTONS[0][1] - 5, WIN_BUTTONS[0][1] + WIN_BUTTONS[0][3] + 5
    wplate = rounded_plate((W, H), tuple(sc(v) for v in (wx0, wy0, wx1, wy1)), fk(9), [(0, (3, 9, 16)), (1, (8, 22, 34))],
                           [(0, (30, 60, 76)), (1, (120, 180, 200))], s=2)
    scene = over(scene, wplate)

    # snow, denser and larger over the key art; none on the plates the controls sit on
    keep_clear = [PANEL, (wx0, wy0, wx1, wy1)] + PLATES
    flakes = ss_mask((W, H), S)
    big = ss_mask((W, H), S)
    fdw = ImageDraw.Draw(flakes)
    bdw = ImageDraw.Draw(big)
    for i in range(520):
        x = rng.uniform(BODY[0], BODY[2]) if i % 3 else rng.uniform(BODY[0], 470)
        y = rng.uniform(BODY[1], BODY[3])
        if any(b[0] - 3 < x < b[2] + 3 and b[1] - 3 < y < b[3] + 3 for b in keep_clear):
            continue
        r = rng.uniform(0.5, 1.6) * SK
        a = int(rng.uniform(90, 230))
        fdw.ellipse([x * SK - r, y * SK - r, x * SK + r, y * SK + r], fill=a)
        if i % 23 == 0 and x < 460:
            r2 = rng.uniform(3, 5) * SK
            bdw.ellipse([x * SK - r2, y * SK - r2, x * SK + r2, y * SK + r2], fill=90)
    flakes = flakes.resize((W, H), BOX)
    big = big.resize((W, H), BOX).filter(ImageFilter.GaussianBlur(fk(2)))
    scene = over(scene, paint(big, (200, 235, 250), 0.8))
    scene = over(scene, paint(flakes, (235, 248, 255)))

    # the title
    tc = 232
    scene = over(scene, paint(radial(sc(520), sc(220), inner=180, power=1.2), (0, 6, 12)), (sc(tc - 260), sc(430)))
    scene = over(scene, title_text((W, H), "ORVELIA", SERIF_BOLD, sc(62), (fk(tc), fk(488)), sc(9), ICE_HOT, (110, 180, 208)))
    deco = Image.new("L", (W * 4, H * 4), 0)
    dd = ImageDraw.Draw(deco)
    for sgn in (-1, 1):
        dd.line([(q((tc + sgn * 20) * 4 * SCALE.k), q(529 * 4 * SCALE.k)), (q((tc + sgn * 150) * 4 * SCALE.k), q(529 * 4 * SCALE.k))], fill=255, width=sc(4))
        diamond(dd, q((tc + sgn * 156) * 4 * SCALE.k), q((529 * 4 + 2) * SCALE.k), q(10 * SCALE.k), 255)
    diamond(dd, q(tc * 4 * SCALE.k), q((529 * 4 + 2) * SCALE.k), q(22 * SCALE.k), 255)
    deco = deco.resize((W, H), BOX)
    fade = radial(sc(320), sc(30), inner=255, power=0.6)
    dm = Image.new("L", (W, H), 0)
    dm.paste(fade, (sc(tc - 160), sc(514)))
    deco = ImageChops.multiply(deco, dm.point(lambda v: min(255, v * 3)))
    scene = over(scene, glow(deco, (90, 200, 240), fk(3), 1.4))
    scene = over(scene, paint(deco, (200, 240, 252)))
    scene = over(scene, title_text((W, H), "霜林紀元", SERIF_BOLD, sc(56), (fk(tc), fk(574)), sc(16), (232, 244, 250), (140, 176, 196)))

    # -- cut the outline, add the outer glow, lay the ice on top
    scene.putalpha(outline_a)
    grow_m = outline_a.filter(ImageFilter.MaxFilter(odd(2))).filter(ImageFilter.GaussianBlur(fk(6)))
    out = paint(grow_m, (90, 200, 235), 0.45)
    edge = ImageChops.subtract(body_a, body_a.filter(ImageFilter.MinFilter(odd(2))))
    scene = over(scene, paint(ImageChops.subtract(edge, front_a), (2, 8, 14)))
    hair = ImageChops.subtract(body_a, body_a.filter(ImageFilter.MinFilter(odd(1))))
    rimcol = vgradient(W, H, [(0, (210, 245, 255)), (0.5, (90, 140, 160)), (1, (170, 220, 238))]).convert("RGBA")
    scene = over(scene, fill_through(ImageChops.subtract(hair, front_a), rimcol))
    out = over(out, scene)

    ice = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    idr = ImageDraw.Draw(ice)
    for poly, base, tip in shards:
        p = scaled(poly, SK)
        idr.polygon(p, fill=(120, 190, 215, 215))
        # lit facet: the half from the spine towards the upper side
        idr.polygon([p[0], p[1], p[2], ((p[0][0] + p[4][0]) / 2.0, (p[0][1] + p[4][1]) / 2.0)], fill=(200, 240, 252, 235))
        idr.line(p + [p[0]], fill=(235, 252, 255, 255), width=SK)
    ice = ice.resize((W, H), BOX)
    out = over(out, glow(shard_a, (110, 215, 245), fk(5), 0.9))
    out = over(out, ice)
    return out
