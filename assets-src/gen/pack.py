"""Sprite-sheet packer: places frames on a skyline, writes the atlas SVG and the plist.

Frames are never trimmed or rotated: each keeps its whole canvas, so the frame rect, source
size and source colour rect agree and the offset is zero. Every frame gets PAD transparent
pixels on each side so neighbours never bleed into each other when filtered.
"""
import plistlib

from svg import document, scoped

PAD = 2


def skyline_pack(sizes, width):
    """sizes: list of (name, w, h). Returns {name: (x, y)} and the used height."""
    order = sorted(sizes, key=lambda s: (-(s[2] + 2 * PAD), -(s[1] + 2 * PAD), s[0]))
    sky = [(0, width, 0)]  # segments: (x, w, y)
    placed = {}
    for name, w, h in order:
        bw, bh = w + 2 * PAD, h + 2 * PAD
        best = None
        for i in range(len(sky)):
            x = sky[i][0]
            if x + bw > width:
                break
            # Height needed if the box starts at segment i.
            y, span, j = 0, 0, i
            while span < bw:
                y = max(y, sky[j][2])
                span = sky[j][0] + sky[j][1] - x
                j += 1
            if best is None or (y + bh, x) < (best[0] + bh, best[1]):
                best = (y, x)
        if best is None:
            raise SystemExit(f"pack: frame {name} ({w}x{h}) wider than the sheet")
        y, x = best
        placed[name] = (x + PAD, y + PAD)
        # Raise the skyline under the box.
        new = []
        for sx, sw, sy in sky:
            if sx + sw <= x or sx >= x + bw:
                new.append((sx, sw, sy))
                continue
            if sx < x:
                new.append((sx, x - sx, sy))
            if sx + sw > x + bw:
                new.append((x + bw, sx + sw - x - bw, sy))
        new.append((x, bw, y + bh))
        new.sort()
        merged = []
        for seg in new:
            if merged and merged[-1][2] == seg[2] and merged[-1][0] + merged[-1][1] == seg[0]:
                merged[-1] = (merged[-1][0], merged[-1][1] + seg[1], seg[2])
            else:
                merged.append(seg)
        sky = merged
    height = max(y + h + PAD for name, w, h in sizes for (x, y) in [placed[name]])
    return placed, height


def build_sheet(frames, texture_name, width=2048):
    """frames: {name: (w, h, svg_body)}. Returns (atlas_svg, plist_bytes, (W, H))."""
    sizes = [(name, w, h) for name, (w, h, _) in frames.items()]
    placed, used = skyline_pack(sizes, width)
    # Trim the sheet to what is used, keeping sizes multiples of 4.
    right = max(placed[name][0] + w + PAD for name, w, h in sizes)
    W = (right + 3) // 4 * 4
    H = (used + 3) // 4 * 4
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
