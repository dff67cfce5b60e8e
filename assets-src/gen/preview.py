"""Developer preview: renders pictures side by side on coloured plates (not part of the build)."""
import subprocess
import sys

from svg import document, g, rect, scoped


def sheet(items, w, h, cols, scale=1.0, bgs=("#20485a", "#5a3226", "#2c2850", "#e8e0d0")):
    cells = []
    cw, ch = w * scale + 10, h * scale + 10
    for i, (name, body) in enumerate(items):
        x, y = (i % cols) * cw, (i // cols) * ch
        cells.append(rect(x, y, cw, ch, fill=bgs[(i // cols) % len(bgs)]))
        cells.append(g(scoped(body, f"p{i}_"), transform=f"translate({x + 5} {y + 5}) scale({scale})"))
    rows = (len(items) + cols - 1) // cols
    return document(int(cw * cols), int(ch * rows), "".join(cells))


def render(svg_text, out):
    subprocess.run(["rsvg-convert", "-o", out], input=svg_text.encode(), check=True)
