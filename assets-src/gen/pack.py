"""Sprite-sheet packer: finds a small layout for the frames, writes the atlas SVG and the plist.

Frames are never trimmed or rotated: each keeps its whole canvas, so the frame rect, source
size and source colour rect agree and the offset is zero. Every frame gets PAD transparent
pixels on each side so neighbours never bleed into each other when filtered.

The sheet is decoded to RGBA at start-up and lives on the GPU, so its area is what costs. The
layout is the smallest found by maximal-rectangles placement over a range of sheet widths, a
few box orders and placement rules, both ways round (a tall layout transposed is a wide one),
then improved by swapping boxes in the order. Sides of PREFERRED_SIDE or less win over any
larger sheet; no side passes MAX_SIDE. Everything is integer and walked in a fixed order, so the
same frames always give the same layout.
"""
import plistlib
import struct
import zlib

from svg import document, scoped

PAD = 2
PREFERRED_SIDE = 2048
MAX_SIDE = 4096

# Widths are first tried every COARSE_STEP pixels, then one by one around the best few.
COARSE_STEP = 8
REFINED_LAYOUTS = 6
SWAP_PASSES = 8

# Box orders: each key sorts (name, w, h) boxes, biggest first; the name breaks ties.
ORDERS = (
    lambda b: (-b[2], -b[1], b[0]),                     # height
    lambda b: (-b[1], -b[2], b[0]),                     # width
    lambda b: (-b[1] * b[2], -b[2], b[0]),              # area
    lambda b: (-max(b[1], b[2]), -min(b[1], b[2]), b[0]),  # longer side
    lambda b: (-(b[1] + b[2]), -b[2], b[0]),            # perimeter
)


# Placement rules: the score of a w x h box at the top-left of the free rectangle from (x0, y0)
# to (x1, y1); the least score wins.
def _bottom_left(x0, y0, x1, y1, w, h):
    return (y0 + h, x0)


def _short_side(x0, y0, x1, y1, w, h):
    dx, dy = x1 - x0 - w, y1 - y0 - h
    return (min(dx, dy), max(dx, dy), y0, x0)


def _long_side(x0, y0, x1, y1, w, h):
    dx, dy = x1 - x0 - w, y1 - y0 - h
    return (max(dx, dy), min(dx, dy), y0, x0)


def _area(x0, y0, x1, y1, w, h):
    return ((x1 - x0) * (y1 - y0) - w * h, min(x1 - x0 - w, y1 - y0 - h), y0, x0)


RULES = (_bottom_left, _short_side, _long_side, _area)


def _covered(r, others):
    """True when one of others covers the rectangle r (all given by their corners)."""
    x0, y0, x1, y1 = r
    for a in others:
        if a[0] <= x0 and a[1] <= y0 and a[2] >= x1 and a[3] >= y1:
            return True
    return False


def maxrects(boxes, width, rule, height=MAX_SIDE):
    """Places boxes (name, w, h) in this order in a width x height strip.

    Returns {name: (x, y)} for the boxes' top-left corners, or None when one does not fit."""
    free = [(0, 0, width, height)]  # maximal free rectangles by their corners
    placed = {}
    for name, w, h in boxes:
        best = None
        for f in free:
            if f[2] - f[0] >= w and f[3] - f[1] >= h:
                score = rule(*f, w, h)
                if best is None or score < best[0]:
                    best = (score, f)
        if best is None:
            return None
        x, y = best[1][0], best[1][1]
        placed[name] = (x, y)
        # Cut the box out of every free rectangle it overlaps; the pieces stay maximal.
        bx, by = x + w, y + h
        kept, pieces = [], []
        for f in free:
            x0, y0, x1, y1 = f
            if x >= x1 or bx <= x0 or y >= y1 or by <= y0:
                kept.append(f)
                continue
            if x > x0:
                pieces.append((x0, y0, x, y1))
            if bx < x1:
                pieces.append((bx, y0, x1, y1))
            if y > y0:
                pieces.append((x0, y0, x1, y))
            if by < y1:
                pieces.append((x0, by, x1, y1))
        # A piece lies inside the rectangle it was cut from, so no untouched rectangle can lie
        # inside a piece: only the pieces need pruning. Of two equal pieces the last stays.
        for i, p in enumerate(pieces):
            if not _covered(p, kept) and not _covered(p, pieces[i + 1:]):
                kept.append(p)
        free = kept
    return placed


def _extent(boxes, placed):
    right = max(placed[name][0] + w for name, w, h in boxes)
    bottom = max(placed[name][1] + h for name, w, h in boxes)
    return right, bottom


def _score(right, bottom):
    """Least wins: a sheet within the preferred side first, then the smaller area, then the
    lower one (frames side by side stay within the PNG compressor's reach of each other)."""
    return (max(right, bottom) > PREFERRED_SIDE, right * bottom, bottom, right)


class _Search:
    """Tries layouts of the padded boxes and keeps the best."""

    def __init__(self, boxes):
        self.boxes = boxes
        # (score, placed, transposed, order, width, rule) of the best layout so far
        self.best = None

    def attempt(self, order, width, rule, transposed):
        """Packs one order at one width; returns the layout's score (None when it fails)."""
        placed = maxrects(order, width, rule)
        if placed is None:
            return None
        right, bottom = _extent(order, placed)
        if max(right, bottom) > MAX_SIDE:
            return None
        score = _score(bottom, right) if transposed else _score(right, bottom)
        if self.best is None or score < self.best[0]:
            self.best = (score, placed, transposed, order, width, rule)
        return score

    def run(self):
        tried = self._coarse(PREFERRED_SIDE) or self._coarse(MAX_SIDE)
        if not tried:
            raise SystemExit("pack: the frames do not fit on one sheet")
        tried.sort(key=lambda t: t[0])
        for _, width, order, rule, transposed in tried[:REFINED_LAYOUTS]:
            narrowest = max(w for _, w, _ in order)
            for w in range(max(narrowest, width - COARSE_STEP + 1), width + COARSE_STEP):
                self.attempt(order, w, rule, transposed)
        self._swap_boxes()

    def _coarse(self, widest):
        """Every order and rule at every COARSE_STEP-th width up to widest, both ways round."""
        tried = []  # (score, width, order, rule, transposed)
        for transposed in (False, True):
            boxes = [(n, h, w) for n, w, h in self.boxes] if transposed else self.boxes
            orders = [sorted(boxes, key=key) for key in ORDERS]
            # Past the sum of the widths every box fits in one row.
            last = min(widest, sum(w for _, w, _ in boxes))
            for width in range(max(w for _, w, _ in boxes), last + 1, COARSE_STEP):
                for order in orders:
                    for rule in RULES:
                        score = self.attempt(order, width, rule, transposed)
                        if score is not None:
                            tried.append((score, width, order, rule, transposed))
        return tried

    def _swap_boxes(self):
        """Hill-climbs from the best layout by swapping two boxes of its order at a time."""
        best_score, _, transposed, order, width, rule = self.best
        for _ in range(SWAP_PASSES):
            improved = False
            for i in range(len(order) - 1):
                for j in range(i + 1, len(order)):
                    if order[i][1:] == order[j][1:]:
                        continue  # same size: the swap changes nothing
                    trial = list(order)
                    trial[i], trial[j] = trial[j], trial[i]
                    score = self.attempt(trial, width, rule, transposed)
                    if score is not None and score < best_score:
                        order, best_score, improved = trial, score, True
            if not improved:
                break

    def layout(self):
        """{name: (x, y)} of each padded box and the sheet size."""
        _, placed, transposed = self.best[:3]
        if transposed:
            placed = {name: (y, x) for name, (x, y) in placed.items()}
        return placed, _extent(self.boxes, placed)


def pack(sizes):
    """sizes: list of (name, w, h). Returns {name: (x, y)} of each frame and the sheet (W, H)."""
    boxes = [(name, w + 2 * PAD, h + 2 * PAD) for name, w, h in sorted(sizes)]
    search = _Search(boxes)
    search.run()
    placed, size = search.layout()
    return {name: (x + PAD, y + PAD) for name, (x, y) in placed.items()}, size


def _png_chunks(data):
    """(type, body) of each chunk of a PNG file."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("pack: not a PNG file")
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length


def _png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def recompress_png(data):
    """The same PNG with its pixel data deflated as tightly as zlib manages.

    The rasteriser's rows and their filters are kept as they are; only the deflate stream is
    redone, so the picture and its format stay the same. A smaller stream also inflates faster,
    and the sheet is inflated at every start."""
    chunks = list(_png_chunks(data))
    filtered_rows = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    best = None
    for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED):
        deflate = zlib.compressobj(9, zlib.DEFLATED, 15, 8, strategy)
        stream = deflate.compress(filtered_rows) + deflate.flush()
        if best is None or len(stream) < len(best):
            best = stream
    out = [data[:8]]
    for kind, body in chunks:
        if kind == b"IDAT":
            if best is not None:
                out.append(_png_chunk(b"IDAT", best))
                best = None  # the whole stream goes in the first IDAT's place
        else:
            out.append(_png_chunk(kind, body))
    return b"".join(out)


def build_sheet(frames, texture_name):
    """frames: {name: (w, h, svg_body)}. Returns (atlas_svg, plist_bytes, (W, H))."""
    sizes = [(name, w, h) for name, (w, h, _) in frames.items()]
    placed, (W, H) = pack(sizes)
    parts = []
    meta_frames = {}
    for i, name in enumerate(sorted(frames)):
        w, h, body = frames[name]
        x, y = placed[name]
        parts.append(f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
                     f'overflow="hidden">{scoped(body, f"f{i}_")}</svg>')
        meta_frames[name] = {
            "frame": f"{{{{{x},{y}}},{{{w},{h}}}}}",
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": f"{{{{0,0}},{{{w},{h}}}}}",
            "sourceSize": f"{{{w},{h}}}",
        }
    plist = {
        "frames": meta_frames,
        "metadata": {
            "format": 2,
            "textureFileName": texture_name,
            "realTextureFileName": texture_name,
            "size": f"{{{W},{H}}}",
        },
    }
    return document(W, H, "".join(parts)), plistlib.dumps(plist, fmt=plistlib.FMT_XML), (W, H)
