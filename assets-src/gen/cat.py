"""The cat: one round ginger tabby drawn in every pose the game shows.

All hunter frames share one 150 x 130 canvas with the paws on its bottom edge, so the sprite's
centre is the same point in every pose and the frame height (130, shown at 0.9) sets the catch
distance. The cat faces left: walking unflipped moves it left, as the game's crawl rules expect.
"""
import math

from svg import (circle, ellipse, g, n, path, pt, smooth_closed, smooth_open, mix)

W, H = 150, 130
GROUND = 127

FUR = "#f39a4a"
FUR_SHADE = "#dc7a30"
FUR_FAR = "#c96a28"
STRIPE = "#c9651f"
CREAM = "#ffe6c7"
LINE = "#7a3914"
PINK = "#f48c9c"
PINK_IN = "#f9b7bf"
EYE = "#8fd14f"
EYE_DARK = "#4f9a2a"
PUPIL = "#2a1a10"
WHISKER = "#fff6e8"
SW = 2.6


def fur(d, fill=FUR, sw=SW):
    return path(d, fill=fill, stroke=LINE, sw=sw)


# --- Head -------------------------------------------------------------------------------------

HEAD = [(0, -29), (20, -26.5), (33, -13), (37.5, 5), (29, 21), (0, 27.5), (-29, 21),
        (-37.5, 5), (-33, -13), (-20, -26.5)]


def ear(side, flat=0.0):
    """One ear; side -1 is the left. flat (0..1) lays it back, as a frightened cat does."""
    def p(x, y):
        # Lay the ear back by swinging it outwards around its base.
        ang = side * flat * 55
        bx, by = side * 22, -18
        a = math.radians(ang)
        dx, dy = x - bx, y - by
        return (bx + dx * math.cos(a) - dy * math.sin(a), by + dx * math.sin(a) + dy * math.cos(a))
    s = side
    outer = [p(s * 36, -4), p(s * 37, -30), p(s * 31, -47), p(s * 20, -38), p(s * 7, -27)]
    inner = [p(s * 31, -14), p(s * 31, -33), p(s * 29, -40), p(s * 20, -32), p(s * 13, -26)]
    d_out = (f"M{pt(*outer[0])} C{pt(*outer[1])} {pt(*outer[2])} {pt(*outer[2])} "
             f"C{pt(*outer[2])} {pt(*outer[3])} {pt(*outer[4])} Z")
    d_in = (f"M{pt(*inner[0])} C{pt(*inner[1])} {pt(*inner[2])} {pt(*inner[2])} "
            f"C{pt(*inner[2])} {pt(*inner[3])} {pt(*inner[4])} Z")
    return fur(d_out) + path(d_in, fill=PINK_IN)


def eye_open(x, y, look, wide=False, rx=8.6, ry=10.2):
    out = [ellipse(x, y, rx, ry, fill="#ffffff" if wide else EYE, stroke=LINE, sw=2.2)]
    if wide:
        out.append(circle(x + look * 0.6, y + 1, 3.2, fill=PUPIL))
        out.append(circle(x + look * 0.6 - 1.2, y - 0.2, 1.1, fill="#ffffff"))
    else:
        out.append(ellipse(x, y + 3.5, rx - 1.5, ry - 5.5, fill=EYE_DARK, opacity=0.45))
        out.append(ellipse(x + look, y + 0.5, 4.6, 7.6, fill=PUPIL))
        out.append(circle(x + look - 2.4, y - 3.6, 2.9, fill="#ffffff"))
        out.append(circle(x + look + 2.2, y + 3.6, 1.3, fill="#ffffff"))
    return "".join(out)


def eye_closed(x, y):
    return path(f"M{pt(x - 8, y + 1)} Q{pt(x, y - 8)} {pt(x + 8, y + 1)}",
                stroke=LINE, sw=2.8)


def eye_fierce(x, y, look, side):
    """Open eye with a lowered brow: focused, for the leap."""
    e = eye_open(x, y + 1, look, rx=8, ry=9)
    lid = path(f"M{pt(x - 10, y - 8 + side * 3)} L{pt(x + 10, y - 8 - side * 3)} "
               f"L{pt(x + 10, y - 14)} L{pt(x - 10, y - 14)} Z", fill=FUR)
    brow = path(f"M{pt(x - 10, y - 7.5 + side * 3)} L{pt(x + 10, y - 7.5 - side * 3)}",
                stroke=LINE, sw=2.6)
    return e + lid + brow


def head(cx, cy, s=1.0, mood="happy", look=0.0, tilt=0.0):
    """The head, centred at (cx, cy). look shifts the face sideways (negative = left)."""
    f = look  # face offset
    parts = [ear(-1, flat=0.7 if mood == "spooked" else 0),
             ear(1, flat=0.7 if mood == "spooked" else 0)]
    parts.append(fur(smooth_closed(HEAD)))
    # Forehead stripes and cheek tufts.
    for dx, top, bot in ((-9, -26, -17), (0, -28.5, -17.5), (9, -26, -17)):
        parts.append(path(f"M{pt(dx + f * 0.4 - 2.6, top)} Q{pt(dx + f * 0.4, bot + 3)} "
                          f"{pt(dx + f * 0.4, bot)} Q{pt(dx + f * 0.4, bot + 3)} "
                          f"{pt(dx + f * 0.4 + 2.6, top)} Z", fill=STRIPE))
    for side in (-1, 1):
        parts.append(path(f"M{pt(side * 37, 0)} l{pt(side * -6, 2)} l{pt(side * 5, 3)}",
                          stroke=STRIPE, sw=2.2))
    # Muzzle.
    parts.append(ellipse(f - 6.5, 14.5, 9.5, 7.5, fill=CREAM))
    parts.append(ellipse(f + 6.5, 14.5, 9.5, 7.5, fill=CREAM))
    parts.append(ellipse(f, 19, 7, 5, fill=CREAM))
    # Blush.
    for side in (-1, 1):
        parts.append(ellipse(f + side * 23, 12, 6, 3.6, fill=PINK, opacity=0.55))
    ex = 14.5
    if mood == "happy":
        parts += [eye_open(f - ex, 0, look * 0.18), eye_open(f + ex, 0, look * 0.18)]
    elif mood == "content":
        parts += [eye_closed(f - ex, 2), eye_closed(f + ex, 2)]
    elif mood == "spooked":
        parts += [eye_open(f - ex, -1, look * 0.2, wide=True, rx=9.5, ry=10.5),
                  eye_open(f + ex, -1, look * 0.2, wide=True, rx=9.5, ry=10.5)]
        for side in (-1, 1):
            parts.append(path(f"M{pt(f + side * 6, -13)} L{pt(f + side * 22, -17)}",
                              stroke=LINE, sw=2.6))
    elif mood == "fierce":
        parts += [eye_fierce(f - ex, 0, look * 0.2, -1), eye_fierce(f + ex, 0, look * 0.2, 1)]
    # Nose.
    parts.append(path(f"M{pt(f - 4.5, 8.5)} Q{pt(f, 7)} {pt(f + 4.5, 8.5)} "
                      f"Q{pt(f + 1, 13.5)} {pt(f, 13.5)} Q{pt(f - 1, 13.5)} {pt(f - 4.5, 8.5)} Z",
                      fill=PINK, stroke=LINE, sw=1.6))
    # Mouth.
    if mood in ("spooked", "fierce"):
        h = 11 if mood == "spooked" else 8
        parts.append(path(f"M{pt(f - 8, 17)} Q{pt(f, 14)} {pt(f + 8, 17)} "
                          f"Q{pt(f + 6, 17 + h)} {pt(f, 17 + h)} Q{pt(f - 6, 17 + h)} "
                          f"{pt(f - 8, 17)} Z", fill="#8a2b34", stroke=LINE, sw=2))
        parts.append(path(f"M{pt(f - 3, 20 + h * 0.55)} Q{pt(f, 17 + h * 0.6)} "
                          f"{pt(f + 3, 20 + h * 0.55)} Q{pt(f, 17 + h)} {pt(f - 3, 20 + h * 0.55)} Z",
                          fill="#f07e8e"))
        for side in (-1, 1):
            parts.append(path(f"M{pt(f + side * 6.5, 16.5)} L{pt(f + side * 4.3, 23)} "
                              f"L{pt(f + side * 3, 16)} Z", fill="#ffffff", stroke=LINE, sw=0.8))
    else:
        parts.append(path(f"M{pt(f, 13.5)} L{pt(f, 16)} M{pt(f - 7.5, 16)} Q{pt(f - 3.5, 20.5)} "
                          f"{pt(f, 16)} Q{pt(f + 3.5, 20.5)} {pt(f + 7.5, 16)}",
                          stroke=LINE, sw=1.8))
    # Whiskers, light so they read on the dark rooms.
    for side in (-1, 1):
        for i, (y0, y1) in enumerate(((12, 6), (15, 15), (18, 23))):
            parts.append(path(f"M{pt(f + side * 17, y0)} Q{pt(f + side * 33, y0 + (y1 - y0) * 0.3 - 1)} "
                              f"{pt(f + side * 47, y1)}", stroke=WHISKER, sw=1.4, opacity=0.9))
    tr = f"translate({n(cx)} {n(cy)}) rotate({n(tilt)}) scale({n(s)})"
    return g(*parts, transform=tr)


# --- Limbs ------------------------------------------------------------------------------------

def limb(x0, y0, x1, y1, width=12.5, fill=FUR, paw=True, toes=True):
    """A chubby leg from (x0, y0) to the paw at (x1, y1): an outline stroke under a fill stroke."""
    d = f"M{pt(x0, y0)} L{pt(x1, y1)}"
    out = [path(d, stroke=LINE, sw=width + SW * 2), path(d, stroke=fill, sw=width)]
    if paw:
        out.append(ellipse(x1, y1 + 0.5, width * 0.62, width * 0.44, fill=fill, stroke=LINE,
                           sw=SW * 0.8))
        if toes:
            for dx in (-2.4, 2.4):
                out.append(path(f"M{pt(x1 + dx, y1 + 2.5)} L{pt(x1 + dx, y1 + 5)}",
                                stroke=LINE, sw=1.2))
    return "".join(out)


def tail(points, width=11, fill=FUR, tip=STRIPE, stripes=True):
    d = smooth_open(points)
    out = [path(d, stroke=LINE, sw=width + SW * 2), path(d, stroke=fill, sw=width)]
    if stripes:
        # Rings near the tip: short dark segments on the last part of the curve.
        out.append(path(d, stroke=tip, sw=width, stroke_dasharray="5 7",
                        pathLength="100", stroke_dashoffset="-62"))
    return "".join(out)


def shadow(cx, w, opacity=0.22):
    return ellipse(cx, GROUND + 0.5, w, 3.2, fill="#000000", opacity=opacity)


# --- Poses ------------------------------------------------------------------------------------

def relaxed(variant):
    parts = [shadow(80, 46)]
    if variant == 1:
        parts.append(tail([(116, 121), (136, 120), (143, 103), (136, 88), (141, 78)]))
    else:
        parts.append(tail([(118, 112), (132, 100), (128, 78), (136, 60), (145, 62)]))
    body = [(58, 126), (53, 106), (60, 83), (78, 70), (101, 69), (118, 82), (125, 105),
            (121, 126)]
    parts.append(fur(smooth_closed(body)))
    for x, y in ((100, 78), (110, 84), (117, 93)):
        parts.append(path(f"M{pt(x, y)} q{pt(-5, 4)} {pt(-7, 9)}", stroke=STRIPE, sw=3))
    parts.append(ellipse(108, 110, 17, 15.5, fill=FUR, stroke=LINE, sw=SW))
    parts.append(path("M101,104 q6,-2 11,3", stroke=STRIPE, sw=2.6))
    parts.append(ellipse(67, 101, 14, 19, fill=CREAM))
    parts.append(limb(63, 104, 63, 121, width=12))
    parts.append(limb(80, 104, 81, 122, width=12))
    if variant == 1:
        parts.append(head(58, 50, 0.95, "happy", look=-3))
    else:
        parts.append(head(60, 51, 0.95, "content", look=-1, tilt=-9))
    return g(*parts)


def spooked():
    parts = [shadow(76, 50)]
    # Tail straight up, fur on end.
    spikes = []
    for i in range(15):
        t = i / 14
        x = 119 + t * 8
        y = 80 - t * 72
        w = 9 + 3 * math.sin(t * math.pi)
        spikes.append((x, y, w))
    left = [(x - w - (2.5 if i % 2 else 0), y) for i, (x, y, w) in enumerate(spikes)]
    right = [(x + w + (2.5 if i % 2 == 0 else 0), y) for i, (x, y, w) in enumerate(spikes)]
    poly = left + [(spikes[-1][0] + 1, spikes[-1][1] - 6)] + right[::-1]
    parts.append(path("M" + " L".join(pt(*p) for p in poly) + "Z", fill=FUR, stroke=LINE, sw=SW))
    parts.append(path(f"M{pt(118, 30)} l{pt(16, -3)} M{pt(119, 20)} l{pt(14, -3)} "
                      f"M{pt(120, 40)} l{pt(14, -3)}", stroke=STRIPE, sw=3.2))
    # Far legs first.
    parts.append(limb(50, 80, 48, 121, width=11, fill=FUR_FAR))
    parts.append(limb(106, 80, 110, 121, width=11, fill=FUR_FAR))
    # Arched body with a ridge of raised fur: an upside-down U standing on stiff legs.
    top = []
    for i in range(27):
        t = i / 26
        a = math.pi * (1 - t)
        bump = (8 if i % 2 else -1) * math.sin(t * math.pi) ** 0.8
        top.append((79 + math.cos(a) * (44 + bump * 0.5), 94 - math.sin(a) * (70 + bump)))
    under = [(120, 90), (104, 70), (80, 60), (56, 70), (38, 92)]
    d = "M" + " L".join(pt(*p) for p in top) + " " + smooth_open(under).replace("M", "L", 1) + "Z"
    parts.append(path(d, fill=FUR, stroke=LINE, sw=SW))
    for x, y, dx in ((64, 36, -2), (79, 30, 0), (94, 36, 2)):
        parts.append(path(f"M{pt(x, y)} q{pt(dx, 7)} {pt(dx * 0.5, 14)}", stroke=STRIPE, sw=3.4))
    parts.append(ellipse(48, 84, 11, 9, fill=CREAM))
    # Near legs, stiff and straight.
    parts.append(limb(42, 84, 38, 121, width=12))
    parts.append(limb(114, 82, 120, 121, width=12))
    parts.append(head(34, 66, 0.78, "spooked", look=-4, tilt=-6))
    return g(*parts)


def flying_unrotated():
    """The leap drawn pointing straight left (claws at x = 0); `flying` turns it."""
    parts = []
    parts.append(tail([(112, 58), (126, 50), (132, 36), (144, 30), (152, 34)], width=10))
    parts.append(limb(104, 64, 136, 78, width=11, fill=FUR_FAR, toes=False))
    parts.append(limb(62, 60, 10, 50, width=10.5, fill=FUR_FAR, toes=False))
    body = [(44, 58), (60, 44), (90, 42), (114, 46), (126, 58), (116, 71), (88, 75), (60, 73)]
    parts.append(fur(smooth_closed(body)))
    parts.append(path("M58,72 Q88,80 114,70 Q90,66 60,66 Z", fill=CREAM))
    for x in (84, 98, 110):
        parts.append(path(f"M{pt(x, 43)} q{pt(3, 6)} {pt(1, 12)}", stroke=STRIPE, sw=3.2))
    parts.append(limb(106, 66, 142, 66, width=12, toes=False))
    parts.append(head(60, 38, 0.8, "fierce", look=-5, tilt=6))
    parts.append(limb(62, 66, 6, 66, width=11.5, toes=False))
    # Claws out on the leading paws.
    for px, py in ((6, 66), (10, 50)):
        for dy in (-4, 0, 4):
            parts.append(path(f"M{pt(px - 5, py + dy)} q{pt(-5, -1)} {pt(-6, 3)}",
                              stroke="#ffffff", sw=2, opacity=0.95))
    return g(*parts)


# Why the leap is drawn pointing up and a little to the left (115 degrees, counted
# anticlockwise from the +x axis as on a maths graph):
#   The sprite is turned clockwise by the node rotation. Unflipped, the game rotates it by
#   110 - a for an aim at angle a, so a picture whose paws point at angle p ends up pointing
#   at p - (110 - a) = a + (p - 110): p = 110 makes it exact (aim left, a = 180: rotation -70,
#   i.e. 70 anticlockwise, takes 110 to 180; aim up, a = 90: rotation 20 takes 110 to 90).
#   Flipped (aim to the right), the mirror image points at 180 - p and the rotation is
#   240 - a' with a' = a - 180 (a >= 0) or a + 180 (a < 0), i.e. 420 - a or 60 - a, so the
#   paws end at (180 - p) - (60 - a) = a + (120 - p) (mod 360): p = 120 would be exact.
#   p = 115 splits the two, leaving the leap 5 degrees off its aim either way, which no one
#   sees, instead of exact on one side and 10 degrees off on the other.
#   The picture above points at 180 degrees, so it is turned 65 degrees clockwise (in SVG,
#   where y points down, a positive rotate() is clockwise on screen): 180 - 65 = 115.
FLY_POINTING = 115


def flying():
    turn = 180 - FLY_POINTING
    return g(flying_unrotated(),
             transform=f"translate(75 65) rotate({turn}) scale(0.8) translate(-78 -46)")


def walking(frame, frames=6):
    """Frame k of a walk cycle to the left; the cycle closes on itself (frame 6 = frame 0)."""
    ph = frame / frames
    bob = 1.6 * math.cos(ph * 4 * math.pi)
    parts = [shadow(80, 48)]

    def paw(x0, phase):
        s = (ph + phase) % 1.0
        stride = 22
        if s < 0.6:
            q = s / 0.6
            return x0 - stride / 2 + stride * q, GROUND - 6
        q = (s - 0.6) / 0.4
        e = (1 - math.cos(q * math.pi)) / 2
        return x0 + stride / 2 - stride * e, GROUND - 6 - 9 * math.sin(q * math.pi)

    sway = 6 * math.sin(ph * 2 * math.pi)
    parts.append(tail([(118, 82 + bob), (132, 72 + bob), (136 + sway * 0.3, 54),
                       (130 + sway, 40), (138 + sway, 34)]))
    # Far legs (behind the body), half a cycle from the near ones.
    fx, fy = paw(60, 0.75)
    hx, hy = paw(106, 0.5)
    parts.append(limb(62, 92 + bob, fx, fy, width=11.5, fill=FUR_FAR))
    parts.append(limb(104, 92 + bob, hx, hy, width=11.5, fill=FUR_FAR))
    body = [(46, 84), (62, 66), (90, 63), (116, 68), (126, 84), (116, 101), (88, 104),
            (60, 102)]
    parts.append(fur(smooth_closed([(x, y + bob) for x, y in body])))
    parts.append(path(f"M60,{n(100 + bob)} Q88,{n(110 + bob)} 116,{n(98 + bob)} "
                      f"Q90,{n(94 + bob)} 62,{n(92 + bob)} Z", fill=CREAM))
    for x in (84, 98, 110):
        parts.append(path(f"M{pt(x, 64 + bob)} q{pt(3, 7)} {pt(0, 13)}", stroke=STRIPE, sw=3.2))
    nx, ny = paw(56, 0.25)
    mx, my = paw(102, 0.0)
    parts.append(limb(58, 94 + bob, nx, ny, width=12.5))
    parts.append(limb(104, 94 + bob, mx, my, width=12.5))
    parts.append(path(f"M{pt(96, 84 + bob)} q{pt(10, -6)} {pt(20, 2)}", stroke=STRIPE, sw=2.6))
    hb = 1.2 * math.cos(ph * 4 * math.pi + 0.6)
    parts.append(head(38, 57 + hb, 0.84, "happy", look=-7, tilt=-3))
    return g(*parts)


def frames():
    """All hunter frames: name -> SVG body on the shared canvas."""
    out = {
        "cat3_Relaxed1.png": relaxed(1),
        "cat3_Relaxed2.png": relaxed(2),
        "cat3_Spooked1.png": spooked(),
        "cat3_Flying.png": flying(),
    }
    walk = {f"catwalk{k}.png": walking(k) for k in range(6)}
    return out, walk
