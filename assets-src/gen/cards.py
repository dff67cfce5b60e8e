"""Popup cards, the how-to-play pages, full-screen plates, the star backing and the particle
textures. Cards are pale so the black popup texts read; the pages reuse the cat frames."""
import math
import random

import cat
import rooms
from svg import (blur_filter, circle, defs, ellipse, g, linear, n, path, polygon, pt, radial,
                 rect, mix)

CARD = "#fff5e3"
CARD_EDGE = "#f1ddb9"
LINE = cat.LINE
SKIN, SKIN_LINE = "#ffd9bd", "#a8614a"


def card_base(w, h, top=0, r=40, fill=CARD):
    return (defs(blur_filter("cardsh", 9), linear("cardfill", [(0, fill), (1, mix(fill, CARD_EDGE, 0.7))]))
            + rect(10, top + 16, w - 20, h - top - 20, r, fill="#000000", opacity=0.35,
                   filter="url(#cardsh)")
            + rect(6, top + 6, w - 12, h - top - 14, r, fill="url(#cardfill)", stroke=LINE, sw=5)
            + rect(20, top + 20, w - 40, h - top - 42, r - 14, stroke="#e6c999", sw=3,
                   stroke_dasharray="2 10"))


def card_ears(w, top, inset=70, size=70):
    """Two cat ears standing on the card's top edge."""
    out = []
    for side in (-1, 1):
        x = w / 2 + side * (w / 2 - inset)
        bl, br = (x - size * 0.6, top + 14), (x + size * 0.6, top + 14)
        tip = (x + side * size * 0.22, top - size * 0.82)
        out.append(path(f"M{pt(*bl)} Q{pt(x - size * 0.42 + side * size * 0.1, top - size * 0.45)} {pt(*tip)} "
                        f"Q{pt(x + size * 0.42 + side * size * 0.1, top - size * 0.45)} {pt(*br)} Z",
                        fill=CARD, stroke=LINE, sw=5))
        s2 = size * 0.55
        ibl, ibr = (x - s2 * 0.55, top + 8), (x + s2 * 0.55, top + 8)
        itip = (x + side * size * 0.17, top - size * 0.56)
        out.append(path(f"M{pt(*ibl)} Q{pt(x - s2 * 0.4 + side * 4, top - s2 * 0.5)} {pt(*itip)} "
                        f"Q{pt(x + s2 * 0.4 + side * 4, top - s2 * 0.5)} {pt(*ibr)} Z",
                        fill=cat.PINK_IN))
    return "".join(out)


def paw(x, y, s, color, rot=0, opacity=1.0):
    parts = [ellipse(0, 10, 16, 13, fill=color)]
    for dx, dy in ((-17, -8), (-6, -18), (6, -18), (17, -8)):
        parts.append(ellipse(dx, dy, 6, 7.5, fill=color))
    return g(*parts, transform=f"translate({n(x)} {n(y)}) rotate({n(rot)}) scale({n(s)})",
             opacity=opacity)


# --- Welcome pages ----------------------------------------------------------------------------

def welcome_backing():
    w, h = 660, 960
    top = 50
    p = [card_ears(w, top + 8, inset=96, size=72), card_base(w, h, top=top - 6)]
    # A warm band behind the title, a thin rule under the step text.
    p.append(rect(34, 68, w - 68, 124, 28, fill="#ffe3a3", opacity=0.85))
    p.append(rect(120, 308, w - 240, 5, 3, fill="#e6b26a"))
    for x, y, r in ((58, 262, -20), (602, 262, 20), (60, 918, -30), (600, 918, 30)):
        p.append(paw(x, y, 0.7, "#e8c48e", rot=r, opacity=0.8))
    return w, h, "".join(p)


def hand(x, y, rot=-12, s=1.0):
    """A hand whose index fingertip touches (x, y), the finger pointing up."""
    parts = [
        rect(-44, 196, 116, 70, 16, fill="#4b6fc4", stroke="#22336a", sw=4),
        rect(-40, 86, 108, 122, 38, fill=SKIN, stroke=SKIN_LINE, sw=4),
        circle(30, 98, 19, fill=SKIN, stroke=SKIN_LINE, sw=4),
        circle(56, 112, 17, fill=SKIN, stroke=SKIN_LINE, sw=4),
        rect(-17, 0, 34, 130, 17, fill=SKIN, stroke=SKIN_LINE, sw=4),
        rect(-10, 6, 20, 22, 9, fill="#ffeef0", stroke=SKIN_LINE, sw=2),
        ellipse(-44, 138, 16, 34, rot=-35, fill=SKIN, stroke=SKIN_LINE, sw=4),
        path("M-14,150 Q10,160 40,148", stroke=SKIN_LINE, sw=3, opacity=0.6),
    ]
    return g(*parts, transform=f"translate({n(x)} {n(y)}) rotate({n(rot)}) scale({n(s)})")


def ripples(x, y, radii=(26, 44, 64), color="#c6f6fe"):
    return "".join(circle(x, y, r, stroke=color, sw=5 - i, opacity=0.9 - i * 0.25)
                   for i, r in enumerate(radii))


def mini_room(w, h):
    """A small living room for the page illustrations: wall, skirting, floor."""
    return (defs(linear("mw", [(0, "#173b4b"), (1, "#24586a")]),
                 linear("mf", [(0, "#6b4632"), (1, "#4a2f22")]))
            + rect(0, 0, w, h, fill="url(#mw)")
            + "".join(rect(i * 44 + 8, 0, 18, h, fill="#ffffff", opacity=0.03) for i in range(14))
            + rect(0, h - 96, w, 12, fill="#0e2c38")
            + rect(0, h - 86, w, 86, fill="url(#mf)")
            + "".join(rect(x, h - 86 + 4, 3, 36, fill="#2e1c12", opacity=0.5) for x in (60, 230, 400))
            + rect(0, h - 46, w, 2, fill="#2e1c12", opacity=0.5)
            + "".join(rect(x, h - 42, 3, 40, fill="#2e1c12", opacity=0.5) for x in (140, 320, 480)))


def framed(body, w=560, h=560):
    """The illustration inside a rounded 'screen' with a soft shadow."""
    inner = f'<clipPath id="scr"><rect x="20" y="16" width="{w - 40}" height="{h - 40}" rx="34"/></clipPath>'
    return (defs(inner, blur_filter("fsh", 8))
            + rect(24, 28, w - 40, h - 40, 34, fill="#000000", opacity=0.3, filter="url(#fsh)")
            + g(g(mini_room(w - 40, h - 40), body, transform="translate(20 16)"),
                clip_path="url(#scr)")
            + rect(20, 16, w - 40, h - 40, 34, stroke=LINE, sw=6))


def cat_at(frame, x, y, s=1.0, rot=0, flip=False):
    fl = " scale(-1 1)" if flip else ""
    return g(frame, transform=f"translate({n(x)} {n(y)}) rotate({n(rot)}) scale({n(s)}){fl} "
                              f"translate(-75 -65)")


def leap_toward(flying, x, y, tx, ty, s):
    """The leap sprite at (x, y) turned toward (tx, ty) with the game's own rotation rule."""
    a = math.degrees(math.atan2(-(ty - y), tx - x))  # the page's y points down
    if -90 < a < 90:
        a2 = -(180 - a if a >= 0 else -180 - a)
        return cat_at(flying, x, y, s, rot=240 - a2, flip=True)
    return cat_at(flying, x, y, s, rot=110 - a)


def on_floor(frame, x, s, flip=False):
    return cat_at(frame, x, 486 - 65 * s, s, flip=flip)


def welcome_pages():
    main, walk = cat.frames()
    relaxed1, relaxed2 = main["cat3_Relaxed1.png"], main["cat3_Relaxed2.png"]
    spooked, flying = main["cat3_Spooked1.png"], main["cat3_Flying.png"]
    pages = {}

    # 1. Tap and hold: a finger pressing the screen, a ring filling up, the cats watching.
    tx, ty = 280, 190
    b = [on_floor(relaxed1, 100, 1.25), on_floor(relaxed2, 440, 1.2, flip=True)]
    b.append(circle(tx, ty, 78, stroke="#ffffff", sw=12, opacity=0.16))
    b.append(path(f"M{pt(tx, ty - 78)} A78,78 0 1 1 {pt(tx - 74, ty + 24)}", stroke="#ffd45c", sw=12))
    b.append(ripples(tx, ty))
    b.append(hand(tx, ty, rot=-24, s=0.8))
    pages["Welcome_Flow1.png"] = framed("".join(b))

    # 2. Cats chase the finger: leaps from the wall and the floor, aimed at the fingertip.
    tx, ty = 330, 160
    b = [ripples(tx, ty, (24, 40))]
    for sx, sy in ((40, 320), (170, 480)):
        b.append(path(f"M{pt(sx, sy)} L{pt(sx + (tx - sx) * 0.62, sy + (ty - sy) * 0.62)}",
                      stroke="#ffffff", sw=5, stroke_dasharray="2 14", opacity=0.7))
    b.append(leap_toward(flying, 175, 250, tx, ty, 1.25))
    b.append(leap_toward(flying, 250, 330, tx, ty, 1.25))
    b.append(on_floor(spooked, 86, 1.1))
    b.append(hand(tx, ty, rot=-26, s=0.8))
    pages["Welcome_Flow2.png"] = framed("".join(b))

    # 3. Move quickly: the finger sweeps away, the leap lands where it was.
    ox, oy, tx, ty = 170, 230, 390, 140
    b = [g(hand(ox, oy, rot=-24, s=0.8), opacity=0.28), ripples(ox, oy, (20,), "#ffffff")]
    b.append(path(f"M{pt(ox + 10, oy - 20)} C{pt(220, 90)} {pt(320, 80)} {pt(tx - 30, ty - 10)}",
                  stroke="#ffffff", sw=16, opacity=0.16))
    b.append(path(f"M{pt(ox + 10, oy - 20)} C{pt(220, 90)} {pt(320, 80)} {pt(tx - 30, ty - 10)}",
                  stroke="#c6f6fe", sw=6, stroke_dasharray="20 12"))
    b.append(polygon([(tx - 14, ty - 30), (tx - 10, ty + 8), (tx - 48, ty - 2)], fill="#c6f6fe"))
    b.append(leap_toward(flying, 110, 340, ox, oy, 1.25))
    b.append(ripples(tx, ty, (22, 38)))
    b.append(hand(tx, ty, rot=-24, s=0.8))
    b.append(on_floor(walk["catwalk1.png"], 430, 1.15))
    pages["Welcome_Flow3.png"] = framed("".join(b))

    # 4. Don't get caught: the cat reaches the finger, claw marks and a warning.
    tx, ty = 300, 220
    b = [on_floor(spooked, 430, 1.1, flip=True)]
    b.append(hand(tx, ty, rot=-18, s=0.85))
    b.append(leap_toward(flying, 200, 262, tx - 10, ty + 10, 1.3))
    claws = []
    for off in (-24, 0, 24):
        d = (f"M{pt(tx + 46 + off, ty - 46)} Q{pt(tx + 22 + off, ty + 4)} "
             f"{pt(tx - 14 + off, ty + 56)}")
        claws.append(path(d, stroke="#6e0a0e", sw=15))
        claws.append(path(d, stroke="#e3262b", sw=9))
        claws.append(path(d, stroke="#ff9a8a", sw=3))
    b.append(g(*claws))
    b.append(circle(440, 86, 52, fill="#e3262b", stroke="#6e0a0e", sw=6))
    b.append(path("M416,62 L464,110 M464,62 L416,110", stroke="#ffffff", sw=13))
    pages["Welcome_Flow4.png"] = framed("".join(b))
    return pages


# --- Popup cards ------------------------------------------------------------------------------

def rewards_backing():
    w, h = 680, 760
    top = 56
    p = [card_ears(w, top + 8, inset=92, size=74), card_base(w, h, top=top - 6)]
    # Title ribbon, the score panel and the medal tray, placed where the popup puts its texts.
    p.append(rect(34, 72, w - 68, 104, 26, fill="#ffe3a3"))
    p.append(rect(34, 160, w - 68, 16, 8, fill="#f7cf7a", opacity=0.8))
    p.append(rect(40, 268, w - 80, 224, 26, fill="#fbe6c4", stroke="#ecc98e", sw=3))
    p.append(rect(70, 380, w - 140, 3, 2, fill="#ecc98e"))
    p.append(rect(40, 580, w - 80, 156, 26, fill="#f3dab0", stroke="#e2bf86", sw=3))
    for x, y, r in ((74, 530, -25), (606, 530, 25)):
        p.append(paw(x, y, 0.6, "#e8c48e", rot=r))
    return w, h, "".join(p)


def chat_bubble():
    w, h = 680, 560
    body_h = 470
    p = [defs(blur_filter("bsh", 9))]
    shape = (f"M46,10 L634,10 Q670,10 670,46 L670,{body_h - 36} Q670,{body_h} 634,{body_h} "
             f"L230,{body_h} L86,{h - 8} L140,{body_h} L46,{body_h} Q10,{body_h} 10,{body_h - 36} "
             f"L10,46 Q10,10 46,10 Z")
    p.append(path(shape, fill="#000000", opacity=0.35, filter="url(#bsh)", transform="translate(4 10)"))
    p.append(path(shape, fill=CARD, stroke=LINE, sw=5))
    p.append(rect(28, 28, w - 56, 110, 24, fill="#ffe3a3", opacity=0.8))
    p.append(paw(630, 420, 0.6, "#e8c48e", rot=20))
    return w, h, "".join(p)


# --- Plates, star backing ---------------------------------------------------------------------

def plate(w=750, h=1334):
    return w, h, rect(0, 0, w, h, fill="#ffffff")


def background_stars():
    w, h = 1400, 1600
    rng = random.Random(7)
    p = [defs(linear("sp", [(0, "#0b0c24"), (0.6, "#1c1a45"), (1, "#2e2160")]),
              radial("neb1", [(0, "#7f5bd6", 0.35), (1, "#7f5bd6", 0)]),
              radial("neb2", [(0, "#3ec7e0", 0.22), (1, "#3ec7e0", 0)]))]
    p.append(rect(0, 0, w, h, fill="url(#sp)"))
    p.append(ellipse(400, 500, 420, 260, fill="url(#neb1)"))
    p.append(ellipse(1050, 1100, 380, 300, fill="url(#neb2)"))
    p.append(rooms.stars(rng, 420, 0, 0, w, h, rmax=2.2))
    for _ in range(18):
        p.append(rooms.twinkle(rng.uniform(20, w - 20), rng.uniform(20, h - 20), rng.uniform(5, 11)))
    return w, h, "".join(p)


# --- Particle textures ------------------------------------------------------------------------

def tex_star(size=64):
    c = size / 2
    pts = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        r = c * 0.92 if i % 2 == 0 else c * 0.4
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    return size, size, (defs(radial("sg", [(0, "#ffffff", 0.9), (1, "#ffffff", 0)]))
                        + circle(c, c, c, fill="url(#sg)", opacity=0.5)
                        + polygon(pts, fill="#ffffff"))


def tex_glow(size=64):
    c = size / 2
    return size, size, (defs(radial("gg", [(0, "#ffffff"), (0.35, "#ffffff", 0.7),
                                           (1, "#ffffff", 0)]))
                        + circle(c, c, c, fill="url(#gg)"))


def tex_spark(size=64):
    c = size / 2
    d = (f"M{pt(c, 1)} Q{pt(c + 4, c - 4)} {pt(size - 1, c)} Q{pt(c + 4, c + 4)} {pt(c, size - 1)} "
         f"Q{pt(c - 4, c + 4)} {pt(1, c)} Q{pt(c - 4, c - 4)} {pt(c, 1)} Z")
    return size, size, (defs(radial("kg", [(0, "#ffffff"), (1, "#ffffff", 0)]))
                        + circle(c, c, c * 0.45, fill="url(#kg)") + path(d, fill="#ffffff"))


def tex_smoke(size=64):
    c = size / 2
    p = [defs(radial("mg", [(0, "#ffffff", 0.8), (0.6, "#ffffff", 0.35), (1, "#ffffff", 0)]),
              blur_filter("mb", 2.5))]
    for dx, dy, r in ((0, 0, 22), (-10, -6, 14), (11, -8, 15), (8, 10, 13), (-9, 9, 12)):
        p.append(circle(c + dx, c + dy, r, fill="url(#mg)"))
    return size, size, g(*p, filter="url(#mb)")


PARTICLE_TEXTURES = {
    "starParticle.png": tex_star,
    "particleGlow.png": tex_glow,
    "particleSpark.png": tex_spark,
    "particleSmoke.png": tex_smoke,
}


def images():
    out = {"welcomeFlowBacking.png": welcome_backing(),
           "rewardsBacking.png": rewards_backing(),
           "ChatBubble2_01.png": chat_bubble(),
           "opaqueBackground_01.png": plate(),
           "opaqueBackground_OFF_01.png": plate(),
           "backgroundStars_01.png": background_stars()}
    for name, body in welcome_pages().items():
        out[name] = (560, 560, body)
    return out


def particle_textures():
    return {name: fn() for name, fn in PARTICLE_TEXTURES.items()}
