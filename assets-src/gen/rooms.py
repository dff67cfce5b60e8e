"""The three places the cats hunt in, 750 x 1334 each, floor along the bottom edge.

Walls stay dark and calm in the upper two thirds, where the timer and callouts appear in the
light text colour of each room; the living room keeps a pale sofa back behind the title
prompt, which is drawn in black.
"""
import math
import random

import cat
from svg import (blur_filter, circle, defs, ellipse, g, linear, n, path, polygon, pt, radial,
                 rect, smooth_closed, mix)

W, H = 750, 1334


def vignette(strength=0.35):
    return (defs(radial("vig", [(0, "#000000", 0), (0.65, "#000000", 0),
                                (1, "#000000", strength)], r=0.75))
            + rect(0, 0, W, H, fill="url(#vig)"))


def stars(rng, count, x0, y0, x1, y1, color="#ffffff", rmin=0.8, rmax=2.2, opacity=(0.4, 1)):
    out = []
    for _ in range(count):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(rmin, rmax)
        out.append(circle(x, y, r, fill=color, opacity=round(rng.uniform(*opacity), 2)))
    return "".join(out)


def twinkle(x, y, r, color="#fff7d6"):
    d = (f"M{pt(x, y - r)} Q{pt(x, y)} {pt(x + r, y)} Q{pt(x, y)} {pt(x, y + r)} "
         f"Q{pt(x, y)} {pt(x - r, y)} Q{pt(x, y)} {pt(x, y - r)} Z")
    return path(d, fill=color)


def yarn_ball(x, y, r, color, line):
    p = [circle(x, y, r, fill=color, stroke=line, sw=3)]
    for a in (-40, 10, 60):
        p.append(ellipse(x, y, r * 0.92, r * 0.42, rot=a, stroke=line, sw=2, opacity=0.7))
    p.append(path(f"M{pt(x + r * 0.7, y + r * 0.7)} q{pt(30, 14)} {pt(60, 2)} t{pt(50, 6)}",
                  stroke=color, sw=3.5))
    return "".join(p)


def fish_shape(x, y, s, fill, line, rot=0):
    body = path("M-30,0 C-18,-16 14,-16 26,0 C14,16 -18,16 -30,0 Z", fill=fill, stroke=line, sw=3)
    tailp = path("M24,0 L44,-14 L40,0 L44,14 Z", fill=fill, stroke=line, sw=3)
    eye = circle(-16, -3, 3.2, fill=line)
    gill = path("M-6,-9 Q-1,0 -6,9", stroke=line, sw=2.4)
    return g(tailp, body, eye, gill, transform=f"translate({n(x)} {n(y)}) rotate({n(rot)}) scale({n(s)})")


def mouse_toy(x, y, s=1.0):
    body = path("M-22,8 C-20,-14 10,-18 24,8 Z", fill="#b9b4c9", stroke="#5a5470", sw=3)
    ear = circle(8, -8, 7, fill="#f4a6b6", stroke="#5a5470", sw=2.5)
    tailp = path("M-22,6 C-34,6 -40,-6 -52,-2", stroke="#5a5470", sw=3)
    eye = circle(16, 0, 2.2, fill="#2a2030")
    return g(tailp, body, ear, eye, transform=f"translate({n(x)} {n(y)}) scale({n(s)})")


# --- Room 1: the living room at night ---------------------------------------------------------

def living_room():
    rng = random.Random(1)
    wall_top, wall_bot = "#173b4b", "#22566a"
    p = [defs(linear("wall", [(0, wall_top), (1, wall_bot)]),
              linear("sky", [(0, "#0a1733"), (1, "#1f4775")]),
              radial("moonglow", [(0, "#fff3c4", 0.55), (1, "#fff3c4", 0)]),
              radial("lampglow", [(0, "#ffd58a", 0.42), (1, "#ffd58a", 0)]),
              linear("curtain", [(0, "#7a2f45"), (0.5, "#a24660"), (1, "#7a2f45")], x2=1, y2=0),
              linear("sofa", [(0, "#f3e7cc"), (1, "#dccaa6")]),
              linear("floor", [(0, "#6b4632"), (1, "#4a2f22")]),
              blur_filter("soft", 10), blur_filter("soft2", 4))]
    p.append(rect(0, 0, W, 1150, fill="url(#wall)"))
    # Wallpaper: soft stripes and small diamonds.
    for i in range(16):
        p.append(rect(i * 50 + 10, 34, 22, 1116, fill="#ffffff", opacity=0.025))
    for j in range(20):
        for i in range(8):
            x, y = i * 100 + (50 if j % 2 else 0), 80 + j * 56
            p.append(polygon([(x, y - 5), (x + 4, y), (x, y + 5), (x - 4, y)], fill="#9fd4dc",
                             opacity=0.09))
    # Ceiling moulding.
    p.append(rect(0, 0, W, 34, fill="#0e2c38"))
    p.append(rect(0, 34, W, 6, fill="#2f6576"))
    p.append(rect(0, 40, W, 3, fill="#0e2c38", opacity=0.6))
    # Window with the night outside.
    wx0, wx1, wy0, wy1 = 215, 535, 130, 600
    cx, r = (wx0 + wx1) / 2, (wx1 - wx0) / 2
    arch = f"M{wx0},{wy1} L{wx0},{wy0 + r} A{r},{r} 0 0 1 {wx1},{wy0 + r} L{wx1},{wy1} Z"
    p.append(path(arch, fill="#5b8c97", stroke="#0e2c38", sw=4, transform="translate(0 0)"))
    inner = (f"M{wx0 + 16},{wy1 - 14} L{wx0 + 16},{wy0 + r} A{r - 16},{r - 16} 0 0 1 "
             f"{wx1 - 16},{wy0 + r} L{wx1 - 16},{wy1 - 14} Z")
    p.append(path(inner, fill="url(#sky)"))
    sky = []
    sky.append(circle(445, 250, 95, fill="url(#moonglow)"))
    sky.append(circle(445, 250, 40, fill="#fff3c4"))
    sky.append(circle(462, 238, 36, fill="#1a3a66"))  # crescent bite
    sky.append(stars(rng, 40, wx0 + 20, wy0 + 20, wx1 - 20, wy1 - 120, rmax=1.8))
    for x, y in ((290, 230), (350, 180), (300, 330)):
        sky.append(twinkle(x, y, 7))
    # Roofs outside.
    roofs = "M231,600 L231,520 L262,520 L262,498 L300,498 L300,530 L340,530 L360,505 L380,530 " \
            "L420,530 L420,486 L456,486 L456,512 L500,512 L500,540 L520,540 L520,600 Z"
    sky.append(path(roofs, fill="#0c1e35"))
    for x, y in ((270, 512), (310, 540), (430, 500), (470, 525), (440, 550)):
        sky.append(rect(x, y, 9, 11, fill="#ffd97a", opacity=0.85))
    p.append(g(*sky, clip_path="url(#winclip)"))
    p.append(defs(f'<clipPath id="winclip"><path d="{inner}"/></clipPath>'))
    # Mullions and the sill.
    p.append(rect(cx - 6, wy0 + 14, 12, wy1 - wy0 - 20, fill="#5b8c97"))
    p.append(rect(wx0 + 10, 392, wx1 - wx0 - 20, 12, fill="#5b8c97"))
    p.append(path(arch, fill="none", stroke="#0e2c38", sw=4))
    p.append(rect(wx0 - 24, wy1 - 6, wx1 - wx0 + 48, 22, 6, fill="#6a9ba5", stroke="#0e2c38", sw=4))
    # Goldfish bowl on the sill.
    p.append(circle(480, 554, 34, fill="#9fe0ea", opacity=0.45, stroke="#d8f6fa", sw=3))
    p.append(fish_shape(480, 560, 0.45, "#ff8a3d", "#a14a12", rot=-8))
    p.append(rect(452, 522, 56, 8, 4, fill="#d8f6fa", opacity=0.8))
    # Little cactus on the sill.
    p.append(path("M262,590 L258,556 L298,556 L294,590 Z", fill="#c8643f", stroke="#0e2c38", sw=3))
    p.append(rect(268, 506, 20, 52, 10, fill="#5fae6a", stroke="#0e2c38", sw=3))
    p.append(rect(284, 522, 16, 24, 8, fill="#5fae6a", stroke="#0e2c38", sw=3))
    # Curtains and rod.
    for x0, sgn in ((136, 1), (614, -1)):
        d = (f"M{x0},104 L{x0 + sgn * 104},104 C{x0 + sgn * 94},300 {x0 + sgn * 40},400 "
             f"{x0 + sgn * 62},440 C{x0 + sgn * 90},520 {x0 + sgn * 80},600 {x0 + sgn * 96},660 "
             f"L{x0 - sgn * 8},660 C{x0 - sgn * 2},520 {x0 - sgn * 10},300 {x0},104 Z")
        p.append(path(d, fill="url(#curtain)", stroke="#3e1424", sw=3.5))
        for k in (1, 2):
            p.append(path(f"M{x0 + sgn * 26 * k},110 C{x0 + sgn * 24 * k},300 {x0 + sgn * 16 * k},420 "
                          f"{x0 + sgn * (20 + 14 * k)},650", stroke="#5e2034", sw=3, opacity=0.6))
        p.append(ellipse(x0 + sgn * 58, 440, 30, 9, fill="#e0b458", stroke="#3e1424", sw=3))
    p.append(rect(112, 94, 526, 12, 6, fill="#d6ae5c", stroke="#3e2a10", sw=3))
    for x in (112, 638):
        p.append(circle(x, 100, 13, fill="#d6ae5c", stroke="#3e2a10", sw=3))
    # Frames on the walls: a fish and a paw.
    p.append(rect(30, 250, 76, 96, 6, fill="#e3c98f", stroke="#0e2c38", sw=4))
    p.append(rect(40, 260, 56, 76, 3, fill="#2c6f86"))
    p.append(fish_shape(68, 298, 0.55, "#ffb347", "#7a3914", rot=-20))
    p.append(rect(648, 214, 76, 76, 38, fill="#e3c98f", stroke="#0e2c38", sw=4))
    p.append(circle(686, 252, 28, fill="#8c3b4f"))
    p.append(g(*[ellipse(686 + dx * 0.55, 252 + dy * 0.55, rx, ry, fill="#f3e7cc")
                 for dx, dy, rx, ry in ((0, 8, 9, 7), (-10, -6, 3.5, 4.5), (-3.5, -11, 3.5, 4.5),
                                        (3.5, -11, 3.5, 4.5), (10, -6, 3.5, 4.5))]))
    # Lamp glow, then the lamp.
    p.append(circle(676, 690, 230, fill="url(#lampglow)"))
    p.append(rect(670, 720, 10, 430, 4, fill="#2a2a2a"))
    p.append(ellipse(675, 1148, 40, 9, fill="#2a2a2a"))
    p.append(path("M622,720 L648,628 L702,628 L728,720 Z", fill="#f5d28c", stroke="#6b4a1a", sw=3.5))
    p.append(path("M640,700 L728,720 L622,720 Z", fill="#e9b860", opacity=0.6))
    # Plant on the left.
    leaves = [(-50, 60, -30), (-20, 40, -8), (10, 50, 14), (40, 70, 34), (-60, 110, -52),
              (55, 120, 52), (-5, 0, 2)]
    lv = []
    for dx, dy, a in leaves:
        lx, ly = 70 + dx, 860 + dy
        lv.append(g(path("M0,0 C-26,-20 -24,-70 0,-92 C24,-70 26,-20 0,0 Z", fill="#3f8f5a",
                         stroke="#17402a", sw=3),
                    path("M0,-6 L0,-84", stroke="#2e6e44", sw=2.5),
                    transform=f"translate({n(lx)} {n(ly + 60)}) rotate({n(a)})"))
    p.append("".join(lv))
    p.append(path("M22,1040 L118,1040 L106,1150 L34,1150 Z", fill="#c8643f", stroke="#3e1a10",
                  sw=3.5))
    p.append(rect(16, 1030, 108, 20, 6, fill="#d9784f", stroke="#3e1a10", sw=3.5))
    # The sofa, its plain back behind the title prompt.
    sl = "#7a6340"
    p.append(ellipse(375, 1150, 300, 14, fill="#000000", opacity=0.3, filter="url(#soft2)"))
    p.append(rect(120, 812, 510, 210, 46, fill="url(#sofa)", stroke=sl, sw=4))
    p.append(path("M130,905 Q375,925 620,905", stroke="#cbb88f", sw=3, opacity=0.7))
    p.append(rect(130, 990, 490, 70, 24, fill="#eadcbd", stroke=sl, sw=4))
    p.append(path("M375,996 L375,1054", stroke=sl, sw=3, opacity=0.6))
    p.append(rect(118, 1040, 514, 80, 20, fill="#d8c59d", stroke=sl, sw=4))
    for x in (70, 590):
        p.append(rect(x, 900, 90, 214, 40, fill="url(#sofa)", stroke=sl, sw=4))
        p.append(ellipse(x + 45, 914, 40, 16, fill="#f6ecd6", opacity=0.8))
    for x in (110, 620):
        p.append(rect(x, 1112, 20, 38, 5, fill="#3a2418"))
    # Cushions at the ends, clear of the middle.
    p.append(g(rect(-56, -50, 112, 100, 28, fill="#3f8f9b", stroke="#1e4a52", sw=4),
               circle(0, 0, 6, fill="#1e4a52"), transform="translate(210 950) rotate(-12)"))
    p.append(g(rect(-56, -50, 112, 100, 28, fill="#e0a93b", stroke="#7a5416", sw=4),
               circle(0, 0, 6, fill="#7a5416"), transform="translate(540 950) rotate(10)"))
    # Skirting and the wooden floor.
    p.append(rect(0, 1134, W, 20, fill="#0e2c38"))
    p.append(rect(0, 1150, W, H - 1150, fill="url(#floor)"))
    y, k = 1150, 0
    while y < H:
        hgt = 26 + k * 5
        p.append(rect(0, y, W, hgt, fill="#000000" if k % 2 else "#ffffff",
                      opacity=0.05 if k % 2 else 0.03))
        off = (k * 173) % 240
        for x in range(-off, W, 240):
            p.append(rect(x, y + 2, 3, hgt - 4, fill="#2e1c12", opacity=0.45))
        p.append(rect(0, y + hgt - 2, W, 2, fill="#2e1c12", opacity=0.5))
        y += hgt
        k += 1
    # Rug under the cats.
    p.append(ellipse(375, 1262, 340, 60, fill="#2c6c78", stroke="#173c44", sw=4))
    p.append(ellipse(375, 1262, 310, 46, stroke="#e8d6a8", sw=4, stroke_dasharray="14 10",
                     opacity=0.8))
    p.append(ellipse(375, 1262, 250, 30, fill="#347e8b"))
    # Toys.
    p.append(yarn_ball(120, 1190, 24, "#d94b5c", "#6e1a26"))
    p.append(mouse_toy(640, 1196, 0.9))
    p.append(vignette(0.38))
    return "".join(p)


# --- Room 2: the kitchen at dusk --------------------------------------------------------------

def kitchen():
    wood, wood_dark, wood_line = "#8a5a3a", "#6e4529", "#3b2214"
    p = [defs(linear("wall", [(0, "#4e2720"), (1, "#6a372b")]),
              linear("dusk", [(0, "#2e1f4a"), (0.55, "#8a3f5c"), (1, "#e07a46")]),
              linear("counter", [(0, "#d39a62"), (1, "#a8703f")]),
              radial("sun", [(0, "#ffe2a0"), (0.5, "#ffc071", 0.8), (1, "#ff9a5a", 0)]),
              radial("pend", [(0, "#ffe0a0", 0.35), (1, "#ffe0a0", 0)]),
              blur_filter("soft2", 4))]
    p.append(rect(0, 0, W, 1130, fill="url(#wall)"))
    # Wall pattern: faint vertical lines.
    for i in range(0, W, 38):
        p.append(rect(i, 0, 2, 1130, fill="#000000", opacity=0.08))
    # Window in the middle with the setting sun.
    wx0, wy0, ww, wh = 262, 96, 226, 330
    p.append(rect(wx0 - 14, wy0 - 14, ww + 28, wh + 28, 10, fill=wood, stroke=wood_line, sw=4))
    p.append(rect(wx0, wy0, ww, wh, 4, fill="url(#dusk)"))
    outside = [circle(375, 400, 90, fill="url(#sun)"), circle(375, 410, 36, fill="#ffd28a"),
               path(f"M{wx0},{wy0 + wh} L{wx0},380 Q300,360 340,385 Q380,350 430,378 "
                    f"Q460,362 {wx0 + ww},374 L{wx0 + ww},{wy0 + wh} Z", fill="#3b2040"),
               path(f"M{wx0},{wy0 + wh} L{wx0},402 Q330,390 375,404 Q420,392 {wx0 + ww},400 "
                    f"L{wx0 + ww},{wy0 + wh} Z", fill="#2a1630")]
    rng = random.Random(2)
    outside.append(stars(rng, 12, wx0 + 10, wy0 + 10, wx0 + ww - 10, wy0 + 120, rmax=1.5))
    p.append(defs(f'<clipPath id="wclip"><rect x="{wx0}" y="{wy0}" width="{ww}" height="{wh}"/>'
                  f'</clipPath>'))
    p.append(g(*outside, clip_path="url(#wclip)"))
    p.append(rect(wx0 + ww / 2 - 5, wy0, 10, wh, fill=wood))
    p.append(rect(wx0, wy0 + wh / 2 - 5, ww, 10, fill=wood))
    # Little curtain valance.
    val = "".join(f"Q{n(wx0 - 10 + 31 * (i + 0.5))},{wy0 + 44} {n(wx0 - 10 + 31 * (i + 1))},{wy0 + 14} "
                  for i in range(8))
    p.append(path(f"M{wx0 - 10},{wy0 - 10} L{wx0 + ww + 10},{wy0 - 10} L{wx0 + ww + 10},{wy0 + 14} "
                  f"L{wx0 - 10},{wy0 + 14} Z", fill="#e8c46a", stroke=wood_line, sw=3))
    p.append(path(f"M{wx0 - 10},{wy0 + 14} {val} Z", fill="#e8c46a", stroke=wood_line, sw=3))
    for i in range(8):
        p.append(circle(wx0 + 5 + 31 * (i + 0.5), wy0 + 2, 4, fill="#c0392b", opacity=0.8))
    # Upper cabinets left and right.
    for x0 in (14, 510):
        p.append(rect(x0, 40, 226, 300, 8, fill=wood, stroke=wood_line, sw=4))
        for i in range(2):
            dx = x0 + 10 + i * 108
            p.append(rect(dx, 52, 98, 276, 6, fill=wood_dark, stroke=wood_line, sw=3))
            p.append(rect(dx + 12, 66, 74, 248, 4, fill=wood, opacity=0.9))
            kx = dx + (86 if i == 0 else 12)
            p.append(circle(kx, 290, 6, fill="#e8c46a", stroke=wood_line, sw=2))
    # Shelf with jars.
    p.append(rect(20, 476, 220, 14, 4, fill=wood, stroke=wood_line, sw=3))
    for x, hgt, col in ((40, 60, "#c8e6e0"), (92, 80, "#f3dca0"), (148, 50, "#e9a7a0"),
                        (196, 68, "#c9d6ee")):
        p.append(rect(x, 476 - hgt, 40, hgt, 8, fill=col, opacity=0.9, stroke=wood_line, sw=3))
        p.append(rect(x - 2, 470 - hgt, 44, 12, 4, fill="#b0503c", stroke=wood_line, sw=3))
        p.append(rect(x + 8, 476 - hgt * 0.6, 24, hgt * 0.3, 3, fill="#ffffff", opacity=0.6))
    # Hanging pans on a rail, right side.
    p.append(rect(520, 380, 210, 10, 5, fill="#c9c2b2", stroke=wood_line, sw=3))
    for x, r in ((560, 30), (628, 38), (694, 26)):
        p.append(path(f"M{x},390 L{x},{412}", stroke="#c9c2b2", sw=4))
        p.append(rect(x - 5, 404, 10, 36, 4, fill="#3a2a2a"))
        p.append(circle(x, 440 + r, r, fill="#b56a3c", stroke=wood_line, sw=4))
        p.append(circle(x, 440 + r, r * 0.7, fill="#c98250"))
    # Backsplash tiles.
    for j in range(5):
        for i in range(20):
            x, y = i * 40 + (20 if j % 2 else 0) - 20, 560 + j * 40
            p.append(rect(x + 2, y + 2, 36, 36, 5, fill="#ffffff", opacity=0.05))
    # Pendant lamp.
    p.append(circle(375, 560, 200, fill="url(#pend)"))
    # Counter with things on it.
    p.append(rect(0, 756, W, 30, 6, fill="url(#counter)", stroke=wood_line, sw=4))
    p.append(ellipse(190, 748, 70, 12, fill="#f2efe6", stroke="#6a5a4a", sw=3))
    p.append(fish_shape(190, 730, 1.1, "#8fb7d4", "#2f4a66", rot=-4))
    # Kettle.
    p.append(path("M520,754 C506,700 520,672 560,668 C600,672 614,700 600,754 Z", fill="#3f8f9b",
                  stroke="#173c44", sw=4))
    p.append(path("M604,700 C630,694 634,676 628,664", stroke="#173c44", sw=6))
    p.append(path("M520,702 C498,700 490,684 486,670", stroke="#3f8f9b", sw=10))
    p.append(path("M520,702 C498,700 490,684 486,670", stroke="#173c44", sw=3, opacity=0))
    p.append(rect(548, 656, 24, 14, 6, fill="#173c44"))
    # Milk bottle.
    p.append(path("M650,754 L650,700 C650,690 660,688 660,676 L660,666 L684,666 L684,676 "
                  "C684,688 694,690 694,700 L694,754 Z", fill="#f6f3ea", stroke="#6a5a4a", sw=3))
    p.append(rect(658, 660, 28, 10, 3, fill="#3f7fc0", stroke="#6a5a4a", sw=2))
    p.append(rect(654, 716, 36, 20, 3, fill="#3f7fc0", opacity=0.8))
    # Lower cabinets.
    p.append(rect(0, 786, W, 344, fill=wood_dark))
    for i in range(5):
        x = 12 + i * 148
        p.append(rect(x, 800, 134, 56, 6, fill=wood, stroke=wood_line, sw=3))
        p.append(rect(x + 52, 822, 30, 8, 4, fill="#e8c46a", stroke=wood_line, sw=2))
        p.append(rect(x, 868, 134, 240, 6, fill=wood, stroke=wood_line, sw=3))
        p.append(rect(x + 14, 882, 106, 212, 4, fill=wood_dark, opacity=0.6))
        p.append(circle(x + (118 if i % 2 == 0 else 16), 900, 6, fill="#e8c46a", stroke=wood_line,
                        sw=2))
    p.append(rect(0, 1108, W, 26, fill="#2f1a12"))
    # Checked floor in perspective: columns run to a vanishing point above the counter.
    vx, vy, top, bottom = 375, 640, 1130, H
    rows = [top + (bottom - top) * (j / 5) ** 1.35 for j in range(6)]

    def col_x(i, y):
        xb = vx + (i - 0.5) * 150
        return vx + (xb - vx) * (y - vy) / (bottom - vy)
    # An opaque floor under the tiles: their anti-aliased seams would otherwise let the screen
    # show through, and a room with see-through pixels is blended on every frame.
    p.append(rect(0, top, W, bottom - top, fill="#6a4738"))
    for j in range(5):
        y0, y1 = rows[j], rows[j + 1]
        for i in range(-6, 7):
            col = "#5a3a30" if (i + j) % 2 else "#7a5444"
            p.append(polygon([(col_x(i, y0), y0), (col_x(i + 1, y0), y0), (col_x(i + 1, y1), y1),
                              (col_x(i, y1), y1)], fill=col))
    p.append(rect(0, 1130, W, 6, fill="#000000", opacity=0.25))
    # The cat's bowl and a fish-bone toy.
    p.append(ellipse(620, 1200, 60, 12, fill="#000000", opacity=0.25))
    p.append(path("M566,1170 L674,1170 L660,1200 L580,1200 Z", fill="#d94b5c", stroke="#6e1a26",
                  sw=4))
    p.append(ellipse(620, 1170, 54, 10, fill="#8a4a2a", stroke="#6e1a26", sw=3))
    for dx in (-24, -8, 8, 22):
        p.append(circle(620 + dx, 1166, 5, fill="#c4824a"))
    p.append(mouse_toy(130, 1190, 0.9))
    p.append(vignette(0.4))
    return "".join(p)


# --- Room 3: the rooftops at night ------------------------------------------------------------

def rooftops():
    rng = random.Random(3)
    p = [defs(linear("sky", [(0, "#100f2c"), (0.55, "#2c2457"), (0.8, "#4a3573"),
                             (1, "#5d4080")]),
              radial("moonglow", [(0, "#fff4dc", 0.55), (0.4, "#fff4dc", 0.15),
                                  (1, "#fff4dc", 0)]),
              linear("roof", [(0, "#4a3b66"), (1, "#2a2140")]),
              blur_filter("soft", 12), blur_filter("soft2", 4))]
    p.append(rect(0, 0, W, H, fill="url(#sky)"))
    p.append(stars(rng, 140, 0, 0, W, 800, rmax=1.9))
    for x, y, r in ((110, 150, 9), (300, 90, 7), (200, 420, 6), (660, 520, 7), (80, 600, 5)):
        p.append(twinkle(x, y, r))
    # The moon.
    p.append(circle(560, 250, 240, fill="url(#moonglow)"))
    p.append(circle(560, 250, 92, fill="#f6efd9"))
    for dx, dy, r in ((-30, -20, 18), (26, 30, 14), (30, -34, 9), (-20, 40, 10)):
        p.append(circle(560 + dx, 250 + dy, r, fill="#e4d9ba"))
    # Soft clouds across the moon.
    for cx, cy, w in ((470, 330, 220), (160, 260, 180), (640, 470, 160)):
        p.append(g(ellipse(cx, cy, w * 0.5, 16, fill="#6a5596", opacity=0.55),
                   ellipse(cx - w * 0.15, cy - 12, w * 0.25, 16, fill="#6a5596", opacity=0.55),
                   filter="url(#soft2)"))
    # Far skyline.
    x = -10
    far = []
    while x < W:
        bw = rng.randint(50, 110)
        top = rng.randint(720, 880)
        far.append(rect(x, top, bw, H - top, fill="#2b2350"))
        for wy in range(top + 16, 1080, 26):
            for wx in range(x + 10, x + bw - 12, 20):
                if rng.random() < 0.22:
                    far.append(rect(wx, wy, 8, 12, fill="#ffd97a", opacity=0.55))
        x += bw + rng.randint(0, 6)
    p.append("".join(far))
    # Water tower on a far roof.
    p.append(g(rect(-32, -70, 64, 60, 6, fill="#221c44"),
               path("M-38,-70 L0,-96 L38,-70 Z", fill="#221c44"),
               path("M-26,-10 L-32,40 M26,-10 L32,40 M-26,10 L26,30 M26,10 L-26,30", stroke="#221c44",
                    sw=5), transform="translate(214 742)"))
    # Near buildings.
    near = []
    x = -20
    for bw, top in ((170, 930), (130, 880), (150, 960), (120, 900), (190, 940)):
        near.append(rect(x, top, bw, H - top, fill="#1d1838"))
        near.append(rect(x - 6, top - 10, bw + 12, 12, 3, fill="#2a2350"))
        for wy in range(top + 24, 1110, 40):
            for wx in range(x + 18, x + bw - 24, 34):
                lit = rng.random() < 0.35
                near.append(rect(wx, wy, 16, 22, 2, fill="#ffcf6a" if lit else "#2c2650",
                                 opacity=0.9 if lit else 1))
        x += bw + 8
    p.append("".join(near))
    # Chimney on the left, antenna on the right and a washing line with a fish.
    brick, mortar = "#8a4a52", "#5a2c36"
    p.append(rect(40, 930, 110, 220, 4, fill=brick, stroke="#2a1420", sw=4))
    for j in range(10):
        y = 940 + j * 21
        p.append(rect(40, y + 18, 110, 3, fill=mortar))
        for i in range(4):
            p.append(rect(40 + i * 32 + (16 if j % 2 else 0), y, 3, 18, fill=mortar))
    p.append(rect(30, 916, 130, 24, 4, fill="#6e3a44", stroke="#2a1420", sw=4))
    p.append(g(ellipse(110, 870, 26, 18, fill="#b9a9d6", opacity=0.35),
               ellipse(140, 820, 34, 22, fill="#b9a9d6", opacity=0.25),
               ellipse(180, 760, 40, 26, fill="#b9a9d6", opacity=0.15), filter="url(#soft2)"))
    p.append(path("M640,1150 L640,900 M600,940 L680,940 M612,970 L668,970 M624,1000 L656,1000",
                  stroke="#14102a", sw=6))
    p.append(path("M150,990 Q400,1060 640,960", stroke="#d8cfe8", sw=2.5, opacity=0.8))
    for t, kind in ((0.22, "sock"), (0.42, "fish"), (0.62, "shirt"), (0.8, "sock2")):
        # Point on the quadratic line.
        x = (1 - t) ** 2 * 150 + 2 * (1 - t) * t * 400 + t * t * 640
        y = (1 - t) ** 2 * 990 + 2 * (1 - t) * t * 1060 + t * t * 960
        if kind == "fish":
            p.append(fish_shape(x, y + 34, 0.8, "#8fb7d4", "#2f4a66", rot=90))
        elif kind == "shirt":
            p.append(path(f"M{pt(x - 30, y)} L{pt(x + 30, y)} L{pt(x + 44, y + 20)} L{pt(x + 30, y + 28)} "
                          f"L{pt(x + 28, y + 66)} L{pt(x - 28, y + 66)} L{pt(x - 30, y + 28)} "
                          f"L{pt(x - 44, y + 20)} Z", fill="#e0a93b", stroke="#5a3c10", sw=3))
        else:
            col = "#d94b5c" if kind == "sock" else "#5fae9a"
            p.append(path(f"M{pt(x - 9, y)} L{pt(x + 9, y)} L{pt(x + 9, y + 36)} L{pt(x + 24, y + 44)} "
                          f"L{pt(x + 20, y + 56)} L{pt(x - 9, y + 50)} Z", fill=col, stroke="#2a1420",
                          sw=3))
        p.append(rect(x - 3, y - 6, 6, 12, 2, fill="#c9a36a"))
    # The roof the cats stand on: parapet and tiles.
    p.append(rect(0, 1140, W, 26, 4, fill="#6a5688", stroke="#231a3a", sw=4))
    p.append(rect(0, 1162, W, H - 1162, fill="url(#roof)"))
    y, k = 1166, 0
    while y < H:
        hgt = 28 + k * 6
        size = 64 + k * 5
        for i in range(-1, W // size + 2):
            x = i * size + (size // 2 if k % 2 else 0)
            p.append(path(f"M{x},{y} L{x},{y + hgt} Q{x + size / 2},{y + hgt + 10} {x + size},{y + hgt} "
                          f"L{x + size},{y}", stroke="#1f1834", sw=3, opacity=0.8))
        y += hgt
        k += 1
    p.append(yarn_ball(560, 1200, 22, "#5fae9a", "#1e4a40"))
    p.append(vignette(0.35))
    return "".join(p)


def images():
    return {"background1.png": (W, H, living_room()),
            "background2.png": (W, H, kitchen()),
            "background3.png": (W, H, rooftops())}
