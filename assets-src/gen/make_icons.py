"""Writes the game's icons: the cat's head on the menus' teal, for the desktop menu (hicolor PNGs
and a scalable SVG) and for the browser (home-screen icons, maskable ones, a favicon).
Usage: python3 make_icons.py ROOT_DIR WORK_DIR"""
import os
import struct
import sys

import cat
import pack
import ui
from make_images import render, see_through_reason, write_if_changed
from svg import defs, document, ellipse, g, linear, n, path, pt, radial, rect, smooth_closed

APP_ID = "org.zellivan.Zellivan"
ART = 512  # every icon is drawn on a 512 x 512 canvas and scaled to its size

# The menus' backdrop (ScreenBackground_Teal): lighter at the top, darker below.
TEAL_TOP, TEAL_BOTTOM = "#1e6f78", "#0f3c48"
# The browser's bars take the living room's top band, the first thing the game draws under them.
BACKGROUND, THEME = TEAL_BOTTOM, "#0e2c38"

HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
# Below this size whiskers, stripes and thin outlines blur into the fur: a plainer head is drawn.
DETAILED_FROM = 48


# --- Backgrounds ------------------------------------------------------------------------------

def teal(x, y, w, h, r):
    """The menus' teal with their soft light in the middle, as a rounded rectangle."""
    return (defs(linear("teal", [(0, TEAL_TOP), (1, TEAL_BOTTOM)]),
                 radial("light", [(0, "#ffffff", 0.12), (1, "#000000", 0.25)], r=0.8))
            + rect(x, y, w, h, r, fill="url(#teal)") + rect(x, y, w, h, r, fill="url(#light)"))


def paw_trail(opacity=0.07):
    """The backdrop's faint paw prints, only where the icon is big enough to show them."""
    prints = [ui.paw_print(x, y, 1.1, "#ffffff", rot=rot)
              for x, y, rot in ((92, 118, -24), (150, 56, -8), (384, 462, 16), (448, 452, 30))]
    return g(*prints, opacity=opacity)


def tile(size):
    """A rounded tile with see-through corners, as desktop menus show icons. Small tiles fill
    more of the square, and their rim is drawn thicker so antialiasing does not wash it out."""
    small = size < DETAILED_FROM
    inset = 12 if small else 20
    side, radius = ART - 2 * inset, 90 if small else 104
    body = teal(inset, inset, side, side, radius)
    body += rect(inset, inset, side, side, radius, stroke="#0a2a33", sw=14 if small else 6,
                 opacity=0.8)
    if size >= 64:
        body += paw_trail()
    return body


def full_bleed():
    """Background to every edge, for launchers that cut their own shape out of the icon."""
    return teal(0, 0, ART, ART, 0) + paw_trail()


# --- The head ---------------------------------------------------------------------------------

# The head's drawing spans x -37.5..37.5 and y -47 (ear tips) .. 27.5 (chin), whiskers aside:
# this is the middle of that box.
HEAD_MID_Y = (-47 + 27.5) / 2
# The point as far from the ear tips (+-31, -47) as from the chin (0, 27.5): 43.7 units from
# both, and the cheeks (+-37.5, 5) lie a little nearer. Centring it fits the head in a circle.
HEAD_ROUND_Y = -16.2


def detailed_head(cx, cy, s):
    """The game's own head, with a soft shadow under the chin."""
    return (ellipse(cx, cy + 30 * s, 30 * s, 5 * s, fill="#000000", opacity=0.18)
            + cat.head(cx, cy, s, "happy"))


def plain_head(cx, cy, s, size):
    """The head reduced to what reads at a few pixels: ears, face, muzzle, eyes and nose, with an
    outline about one pixel wide whatever the scale."""
    px = ART / size / s  # one output pixel in head units
    sw = 1.1 * px
    parts = []
    for side in (-1, 1):
        outer = [(side * 36, -2), (side * 33, -47), (side * 5, -24)]
        inner = [(side * 30, -12), (side * 29, -37), (side * 14, -24)]
        parts.append(path("M" + " L".join(pt(*p) for p in outer) + "Z", fill=cat.FUR,
                          stroke=cat.LINE, sw=sw))
        parts.append(path("M" + " L".join(pt(*p) for p in inner) + "Z", fill=cat.PINK_IN))
    parts.append(path(smooth_closed(cat.HEAD), fill=cat.FUR, stroke=cat.LINE, sw=sw))
    parts.append(ellipse(-7, 15, 10, 8, fill=cat.CREAM))
    parts.append(ellipse(7, 15, 10, 8, fill=cat.CREAM))
    for side in (-1, 1):
        x = side * 15
        if size >= 32:
            parts.append(ellipse(x, 0, 8.6, 10.2, fill=cat.EYE, stroke=cat.LINE, sw=sw * 0.8))
            parts.append(ellipse(x, 0.5, 4.8, 7.8, fill=cat.PUPIL))
        else:
            parts.append(ellipse(x, 0, 6.5, 8.5, fill=cat.PUPIL))
        parts.append(ellipse(x - 2.2, -3.2, 2.6, 2.6, fill="#ffffff"))
    nose = 5.5 if size >= 32 else 7
    parts.append(path(f"M{pt(-nose, 8)} L{pt(nose, 8)} L{pt(0, 8 + nose)} Z", fill=cat.PINK,
                      stroke=cat.LINE, sw=sw * 0.5))
    return g(*parts, transform=f"translate({n(cx)} {n(cy)}) scale({n(s)})")


def head(size, s, mid=HEAD_MID_Y):
    """The head at scale s with its point mid (in head units, below the origin) at the canvas's
    centre; plainer below DETAILED_FROM."""
    cy = ART / 2 - mid * s
    if size >= DETAILED_FROM:
        return detailed_head(ART / 2, cy, s)
    return plain_head(ART / 2, cy + 4, s, size)


# --- Icons ------------------------------------------------------------------------------------

def menu_icon(size):
    """Tile and head: the desktop menu, the browser's tab and the any-purpose web icons. The
    whiskers fit the tile (47 units either side); the plain head has none and fills more."""
    return tile(size) + head(size, 4.7 if size >= DETAILED_FROM else 5.9)


# A launcher may cut a maskable icon down to a circle of 40 % of its side about the centre. With
# the outline the head reaches 45 units from HEAD_ROUND_Y; 4.4 keeps it 7 px inside that circle
# on 512 (only the whiskers' tips may be cut).
MASKABLE_SCALE = 4.4


def maskable_icon(size):
    return full_bleed() + head(size, MASKABLE_SCALE, HEAD_ROUND_Y)


def touch_icon(size):
    """Opaque and square: the phone rounds the corners itself."""
    return full_bleed() + head(size, 4.6)


def hicolor_png(size):
    return f"packaging/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"


HICOLOR_SVG = f"packaging/icons/hicolor/scalable/apps/{APP_ID}.svg"
FAVICON = "web/site/favicon.ico"
FAVICON_SIZES = (16, 32, 48)  # taken from the menu's PNGs
COLOURS = "packaging/icons/colours.txt"


def pictures():
    """{path under the repository: (size, drawing, must be opaque)} of every PNG."""
    out = {hicolor_png(size): (size, menu_icon, False) for size in HICOLOR_SIZES}
    web = "web/site/icons"
    out.update({
        f"{web}/icon-192.png": (192, menu_icon, False),
        f"{web}/icon-512.png": (512, menu_icon, False),
        f"{web}/icon-maskable-192.png": (192, maskable_icon, True),
        f"{web}/icon-maskable-512.png": (512, maskable_icon, True),
        f"{web}/apple-touch-icon.png": (180, touch_icon, True),
        f"{web}/favicon-32.png": (32, menu_icon, False),
    })
    return out


def ico(pngs):
    """An ICO container holding PNG images: {size: png bytes}, written smallest first."""
    sizes = sorted(pngs)
    header = struct.pack("<HHH", 0, 1, len(sizes))  # reserved, type 1 (icon), count
    offset = len(header) + 16 * len(sizes)
    entries, images = b"", b""
    for size in sizes:
        data = pngs[size]
        # Width and height 0 stand for 256; no palette, one plane, 32 bits a pixel.
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        images += data
    return header + entries + images


def rasterise(rel, size, draw, opaque, work):
    base = os.path.join(work, rel.replace("/", "_")[:-4])
    render(document(size, size, draw(size), view=(ART, ART)), base + ".svg", base + ".png")
    reason = see_through_reason(base + ".png")
    if opaque and reason:
        sys.exit(f"make_icons: {rel} must be opaque, but {reason}")
    with open(base + ".png", "rb") as f:
        return pack.recompress_png(f.read())


def write(root, rel, data):
    path_ = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path_), exist_ok=True)
    write_if_changed(path_, data)


def main(root, work):
    os.makedirs(work, exist_ok=True)
    pngs = {}
    for rel, (size, draw, opaque) in sorted(pictures().items()):
        pngs[rel] = rasterise(rel, size, draw, opaque, work)
        write(root, rel, pngs[rel])
    write(root, FAVICON, ico({size: pngs[hicolor_png(size)] for size in FAVICON_SIZES}))
    write(root, HICOLOR_SVG, document(ART, ART, menu_icon(ART)).encode())
    write(root, COLOURS, f"background={BACKGROUND}\ntheme={THEME}\n".encode())
    print(f"icons: background {BACKGROUND}, theme {THEME}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
