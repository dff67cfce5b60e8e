"""Interface pictures of the main sheet: logo, claw marks, announcer, gem, starburst, medals,
buttons and the base scene's plates and windows. Same palette and soft outlines as the cat."""
import math

import cat
from svg import (blur_filter, circle, defs, ellipse, g, linear, n, path, polygon, pt, radial,
                 rect, smooth_closed, text, mix)

LINE = cat.LINE
INK = "#3b2418"


CAT_X = 438


# --- Logo ------------------------------------------------------------------------------------

def logo():
    w, h = 640, 300
    word = "Zellivan"
    size = 164
    base = 276
    d = defs(linear("fill", [(0, "#fff1b8"), (0.45, "#ffc847"), (1, "#f2872a")]),
             blur_filter("soft", 7))
    back = text(w / 2, base + 6, word, size, fill="#000000", stroke="#000000", sw=30,
                opacity=0.35, filter="url(#soft)")
    outline = text(w / 2, base, word, size, fill=LINE, stroke=LINE, sw=24)
    rim = text(w / 2, base, word, size, fill="#ffffff", stroke="#ffffff", sw=10)
    face = text(w / 2, base, word, size, fill="url(#fill)")
    shine = text(w / 2, base, word, size, fill="#ffffff", opacity=0.0)
    # The cat peeks over the lower letters "iva", paws on their tops.
    head = cat.head(CAT_X, 150, 1.35, "happy", look=-2, tilt=-6)
    paws = "".join(cat.limb(x, 180, x + dx, 192, width=17, toes=True)
                   for x, dx in ((CAT_X - 32, -2), (CAT_X + 32, 2)))
    sparkle = "".join(_sparkle(x, y, r) for x, y, r in ((70, 96, 18), (590, 84, 13),
                                                         (620, 130, 8)))
    return w, h, d + back + head + outline + rim + face + shine + paws + sparkle


def _sparkle(x, y, r, color="#fff7d6"):
    d = (f"M{pt(x, y - r)} Q{pt(x, y)} {pt(x + r, y)} Q{pt(x, y)} {pt(x, y + r)} "
         f"Q{pt(x, y)} {pt(x - r, y)} Q{pt(x, y)} {pt(x, y - r)} Z")
    return path(d, fill=color)


# --- Claw marks -------------------------------------------------------------------------------

def claw_scratch():
    w = h = 200
    d = defs(blur_filter("glow", 5))
    parts = [d]
    for i, off in enumerate((-46, 0, 46)):
        # A slash from upper right to lower left, slightly curved, tapered at both ends.
        x0, y0 = 150 + off * 0.7, 22 + off * 0.5
        x1, y1 = 46 + off * 0.7, 176 + off * 0.5
        mx, my = (x0 + x1) / 2 + 14, (y0 + y1) / 2 + 8
        nx, ny = (y1 - y0), -(x1 - x0)
        ln = math.hypot(nx, ny)
        nx, ny = nx / ln, ny / ln
        wd = 26 - abs(i - 1) * 5

        def blade(width):
            return (f"M{pt(x0, y0)} Q{pt(mx + nx * width, my + ny * width)} {pt(x1, y1)} "
                    f"Q{pt(mx - nx * width, my - ny * width)} {pt(x0, y0)} Z")
        parts.append(path(blade(wd + 10), fill="#5e0a0a", opacity=0.5, filter="url(#glow)"))
        parts.append(path(blade(wd + 5), fill="#8d0f13"))
        parts.append(path(blade(wd), fill="#e3262b"))
        parts.append(path(blade(wd * 0.35), fill="#ff9a8a"))
    return w, h, "".join(parts)


# --- Announcer: the cat lady ------------------------------------------------------------------

def cat_lady():
    w, h = 300, 400
    skin, skin_line = "#ffd9bd", "#a8614a"
    hair, hair_line = "#d9dbe6", "#7d7f93"
    cardigan, cardigan_dark = "#8b6fd1", "#5d46a3"
    d = defs(blur_filter("sh", 6), linear("cardi", [(0, "#9a80de"), (1, "#6d52b8")]))
    p = [d]
    p.append(ellipse(150, 392, 118, 8, fill="#000000", opacity=0.25, filter="url(#sh)"))
    # Body and shoulders.
    p.append(path("M30,400 C30,300 70,262 150,258 C230,262 270,300 270,400 Z",
                  fill="url(#cardi)", stroke=cardigan_dark, sw=3))
    p.append(path("M150,262 L124,300 L150,400 L176,300 Z", fill="#f5f0e6", stroke=cardigan_dark,
                  sw=2.5))
    p.append(path("M132,282 Q150,300 168,282", stroke="#e07a8f", sw=5))
    for y in (318, 344, 370):
        p.append(circle(150, y, 4, fill="#ffd45c", stroke=cardigan_dark, sw=1.5))
    # Neck and head.
    p.append(rect(134, 224, 32, 42, 12, fill=skin, stroke=skin_line, sw=2.5))
    p.append(circle(150, 74, 34, fill=hair, stroke=hair_line, sw=3))  # bun
    p.append(path("M138,54 q12,-10 24,0", stroke=hair_line, sw=2))
    p.append(ellipse(150, 160, 64, 72, fill=skin, stroke=skin_line, sw=3))
    p.append(path("M86,168 C78,104 108,86 150,86 C192,86 222,104 214,168 C204,130 186,116 150,114 "
                  "C114,116 96,130 86,168 Z", fill=hair, stroke=hair_line, sw=3))
    p.append(path("M110,104 q20,10 38,4 M160,104 q20,4 36,16", stroke=hair_line, sw=2))
    # Earrings, glasses, eyes, cheeks, smile.
    for sx in (-1, 1):
        p.append(circle(150 + sx * 64, 184, 5, fill="#ffd45c", stroke=cardigan_dark, sw=1.5))
        ex = 150 + sx * 26
        p.append(circle(ex, 160, 19, fill="#ffffff", opacity=0.35, stroke="#5a4a6e", sw=3.5))
        p.append(path(f"M{pt(ex - 8, 162)} Q{pt(ex, 154)} {pt(ex + 8, 162)}", stroke=INK, sw=3.2))
        p.append(ellipse(150 + sx * 40, 190, 11, 6.5, fill="#f48c9c", opacity=0.55))
    p.append(path("M139,160 L161,160", stroke="#5a4a6e", sw=3.5))
    p.append(path("M150,170 q-5,12 1,15", stroke=skin_line, sw=2.5))
    p.append(path("M130,200 Q150,218 170,200", stroke=INK, sw=3.2))
    # The cat in her arms: its head over her forearms.
    p.append(g(cat.head(0, 0, 1.12, "content", look=-2, tilt=8), transform="translate(196 300)"))
    p.append(path("M70,350 C110,332 190,334 252,318 C262,330 262,356 246,362 C190,372 110,380 64,378 Z",
                  fill="url(#cardi)", stroke=cardigan_dark, sw=3))
    p.append(ellipse(244, 342, 17, 13, fill=skin, stroke=skin_line, sw=2.5))
    p.append(path("M226,330 C246,312 262,330 256,346", stroke=cat.LINE, sw=14))
    p.append(path("M226,330 C246,312 262,330 256,346", stroke=cat.FUR, sw=9))
    return w, h, "".join(p)


# --- Gem, starburst --------------------------------------------------------------------------

RAINBOW = ["#ff5a6e", "#ff9f43", "#ffd93d", "#6bd66b", "#3ec7e0", "#5b7cfa", "#9b6bf2",
           "#f06bd1"]


def gem():
    w = h = 200
    cx, cy, R, r = 100, 100, 86, 42
    outer = [(cx + R * math.cos(math.radians(22.5 + 45 * i)), cy + R * math.sin(math.radians(22.5 + 45 * i)))
             for i in range(8)]
    inner = [(cx + r * math.cos(math.radians(22.5 + 45 * i)), cy + r * math.sin(math.radians(22.5 + 45 * i)))
             for i in range(8)]
    p = [defs(radial("table", [(0, "#ffffff"), (0.7, "#f3f0ff"), (1, "#d9d3f7")]),
              blur_filter("gl", 6))]
    p.append(circle(cx, cy, R + 4, fill="#ffffff", opacity=0.35, filter="url(#gl)"))
    for i in range(8):
        a, b = outer[i], outer[(i + 1) % 8]
        ia, ib = inner[i], inner[(i + 1) % 8]
        col = RAINBOW[i]
        p.append(polygon([a, b, ib, ia], fill=col))
        p.append(polygon([a, ib, ia], fill=mix(col, "#ffffff", 0.35)))
    p.append(polygon(outer, fill="none", stroke="#3a2a6a", sw=4))
    p.append(polygon(inner, fill="url(#table)", stroke="#3a2a6a", sw=2.5))
    for i in range(8):
        p.append(path(f"M{pt(*outer[i])} L{pt(*inner[i])}", stroke="#3a2a6a", sw=2, opacity=0.6))
    p.append(_sparkle(78, 78, 14, "#ffffff"))
    p.append(_sparkle(150, 48, 10, "#ffffff"))
    return w, h, "".join(p)


def starburst():
    w = h = 360
    c = 180
    p = [defs(radial("core", [(0, "#ffffff"), (0.25, "#fff6c8"), (0.6, "#ffd45c", 0.6),
                              (1, "#ffb02e", 0)]),
              radial("ray", [(0, "#ffffff"), (0.35, "#fff2b0"), (1, "#ffc847", 0)], units=None),
              blur_filter("b", 3))]
    rays = []
    for i in range(16):
        a = math.radians(i * 22.5)
        L = 176 if i % 2 == 0 else 120
        wd = 0.10 if i % 2 == 0 else 0.08
        tip = (c + L * math.cos(a), c + L * math.sin(a))
        l = (c + 30 * math.cos(a - wd * 3), c + 30 * math.sin(a - wd * 3))
        r = (c + 30 * math.cos(a + wd * 3), c + 30 * math.sin(a + wd * 3))
        rays.append(polygon([l, tip, r, (c, c)]))
    p.append(g(*rays, fill="url(#core)"))
    p.append(circle(c, c, 70, fill="url(#core)"))
    return w, h, "".join(p).replace('fill="none"', 'fill="url(#core)"')


# --- Medals -----------------------------------------------------------------------------------

MEDAL = 112
METALS = {
    1: ("#fff3b0", "#ffc93c", "#d68a12", "#8a5208"),   # gold
    2: ("#ffffff", "#d6dde8", "#9aa6b8", "#56627a"),   # silver
    3: ("#ffe0d0", "#f0a078", "#c06a44", "#733820"),   # rose gold
    4: ("#e0fbff", "#7fe0f0", "#2fa8c8", "#175a78"),   # crystal
}


def cat_emblem(cx, cy, s, fill, line):
    pts = [(x * s + cx, y * s + cy) for x, y in cat.HEAD]
    ears = ""
    for side in (-1, 1):
        ears += polygon([(cx + side * 35 * s, cy - 4 * s), (cx + side * 31 * s, cy - 46 * s),
                         (cx + side * 6 * s, cy - 26 * s)], fill=fill, stroke=line, sw=2.4)
    face = path(smooth_closed(pts), fill=fill, stroke=line, sw=2)
    feat = ""
    for side in (-1, 1):
        feat += ellipse(cx + side * 14 * s, cy, 5 * s, 7 * s, fill=line)
    feat += path(f"M{pt(cx - 4 * s, cy + 10 * s)} L{pt(cx + 4 * s, cy + 10 * s)} L{pt(cx, cy + 14 * s)} Z",
                 fill=line)
    feat += path(f"M{pt(cx - 8 * s, cy + 17 * s)} Q{pt(cx - 4 * s, cy + 21 * s)} {pt(cx, cy + 16 * s)} "
                 f"Q{pt(cx + 4 * s, cy + 21 * s)} {pt(cx + 8 * s, cy + 17 * s)}", stroke=line, sw=2)
    return ears + face + feat


def medal(k):
    hi, mid, lo, dark = METALS[k]
    c = MEDAL / 2
    p = [defs(linear("rim", [(0, hi), (0.5, mid), (1, lo)]),
              linear("face", [(0, mid), (1, lo)]),
              radial("shine", [(0, "#ffffff", 0.8), (1, "#ffffff", 0)]))]
    p.append(circle(c, c + 2, 52, fill="#000000", opacity=0.2))
    # Ridged rim.
    teeth = []
    for i in range(48):
        a = math.radians(i * 7.5)
        rr = 53 if i % 2 == 0 else 50
        teeth.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    p.append(polygon(teeth, fill="url(#rim)", stroke=dark, sw=2))
    p.append(circle(c, c, 42, fill="url(#face)", stroke=dark, sw=2.5))
    p.append(circle(c, c, 37, stroke=hi, sw=2, opacity=0.8))
    emblem = cat_emblem(c, c + 6, 0.78, mix(mid, hi, 0.55), dark)
    p.append(emblem)
    p.append(ellipse(c - 16, c - 22, 16, 9, rot=-30, fill="url(#shine)"))
    p.append(_sparkle(c + 34, c - 34, 10, "#ffffff"))
    return MEDAL, MEDAL, "".join(p)


def medal_backing():
    c = MEDAL / 2
    p = [circle(c, c, 50, fill="#d9c9ae", stroke="#b8a487", sw=3),
         circle(c, c, 41, fill="#cdbb9e", stroke="#b09a7c", sw=2, stroke_dasharray="6 5")]
    p.append(g(cat_emblem(c, c + 6, 0.7, "#c2ad8e", "#b09a7c"), opacity=0.9))
    p.append(path(f"M{pt(c - 30, c - 26)} A40,40 0 0 1 {pt(c + 26, c - 32)}", stroke="#ffffff",
                  sw=3, opacity=0.35))
    return MEDAL, MEDAL, "".join(p)


# --- Buttons ----------------------------------------------------------------------------------

BUTTONS = {
    # name: (w, h, top, bottom, lip, outline)
    "button": (260, 96, "#ffe27a", "#f5a623", "#c4700f", LINE),
    "button_small": (170, 96, "#b6f0d8", "#4cc39e", "#2a8a6c", "#1f5a49"),
    "button1": (260, 84, "#8aa0ff", "#4b5fd0", "#2e3a92", "#222a6e"),
}


def button(kind, pressed):
    w, h, top, bottom, lip, outline = BUTTONS[kind]
    depth = 8
    r = (h - depth) / 2
    press = depth - 2 if pressed else 0
    if pressed:
        top, bottom = mix(top, "#000000", 0.12), mix(bottom, "#000000", 0.12)
    p = [defs(linear("bg", [(0, top), (1, bottom)]),
              linear("hl", [(0, "#ffffff", 0.75), (1, "#ffffff", 0)]))]
    # Lip (the button's side), then the face, shifted down when pressed.
    p.append(rect(3, 3 + depth, w - 6, h - 6 - depth, r - 3, fill=lip, stroke=outline, sw=3))
    p.append(rect(3, 3 + press, w - 6, h - 6 - depth, r - 3, fill="url(#bg)", stroke=outline, sw=3))
    if not pressed:
        p.append(rect(16, 9 + press, w - 32, (h - depth) * 0.32, (h - depth) * 0.16,
                      fill="url(#hl)"))
    else:
        p.append(rect(8, 8 + press, w - 16, h - 16 - depth, r - 8, stroke="#000000", sw=3,
                      opacity=0.12))
    return w, h, "".join(p)


# --- Plates and windows of the base scene ----------------------------------------------------

def screen_teal():
    w, h = 750, 1334
    p = [defs(linear("bg", [(0, "#1e6f78"), (1, "#0f3c48")]),
              radial("vig", [(0, "#ffffff", 0.12), (1, "#000000", 0.25)], r=0.8))]
    p.append(rect(0, 0, w, h, fill="url(#bg)"))
    p.append(rect(0, 0, w, h, fill="url(#vig)"))
    paws = []
    for j in range(9):
        for i in range(6):
            x = 60 + i * 130 + (65 if j % 2 else 0)
            y = 70 + j * 150
            paws.append(paw_print(x, y, 0.7, "#ffffff", rot=-20 + (i * 17 + j * 11) % 40))
    p.append(g(*paws, opacity=0.06))
    return w, h, "".join(p)


def paw_print(x, y, s, color, rot=0):
    parts = [ellipse(0, 10, 16, 13, fill=color)]
    for dx, dy in ((-17, -8), (-6, -18), (6, -18), (17, -8)):
        parts.append(ellipse(dx, dy, 6, 7.5, fill=color))
    return g(*parts, transform=f"translate({n(x)} {n(y)}) rotate({n(rot)}) scale({n(s)})")


def background_lines():
    w, h = 750, 1334
    lines = []
    for i in range(-30, 30):
        x = i * 46
        lines.append(path(f"M{pt(x, 0)} L{pt(x + h * 0.6, h)}", stroke="#ffffff", sw=10))
    return w, h, g(*lines, opacity=0.07)


WINDOWS = {
    "storeWindow_01.png": ("#8a5a3b", "#5e3a24", "#f3e2c6", "Store"),
    "boostSelectionWindow_01.png": ("#2f8f9a", "#1d5d66", "#dff6f4", "Boost"),
    "gameplayWindow_01.png": ("#4a4f9a", "#2e3270", "#e6e8fb", "Play"),
}


def window(name):
    w, h = 600, 760
    frame, frame_dark, inside, _ = WINDOWS[name]
    p = [defs(linear("fr", [(0, mix(frame, "#ffffff", 0.15)), (1, frame)]),
              blur_filter("sh", 8))]
    p.append(rect(14, 24, w - 28, h - 34, 44, fill="#000000", opacity=0.35, filter="url(#sh)"))
    p.append(rect(10, 10, w - 20, h - 24, 44, fill="url(#fr)", stroke=frame_dark, sw=5))
    p.append(rect(38, 96, w - 76, h - 148, 26, fill=inside, stroke=frame_dark, sw=4))
    p.append(rect(38, 96, w - 76, 40, 20, fill="#000000", opacity=0.06))
    p.append(rect(w / 2 - 120, 28, 240, 52, 26, fill=frame_dark, opacity=0.45))
    for i in range(3):
        p.append(circle(w / 2 - 40 + i * 40, 54, 8, fill=inside, opacity=0.9))
    return w, h, "".join(p)


def frames():
    out = {}
    for name, fn in (("Logo2.png", logo), ("claw_scratch.png", claw_scratch),
                     ("cat_lady3.png", cat_lady), ("powerupGemDestroyAllColor.png", gem),
                     ("starburst.png", starburst), ("medalBacking.png", medal_backing),
                     ("ScreenBackground_Teal.png", screen_teal),
                     ("background_01.png", background_lines)):
        out[name] = fn()
    for k in range(1, 5):
        out[f"medal{k}.png"] = medal(k)
    for kind in BUTTONS:
        out[f"{kind}_01.png"] = button(kind, False)
        out[f"{kind}_OFF_01.png"] = button(kind, True)
    for name in WINDOWS:
        out[name] = window(name)
    return out
