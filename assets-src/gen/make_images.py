"""Writes every picture under assets/: the two sprite sheets, the standalone images and the
particle textures, each as small as its pixels allow (pngopt). Usage: python3 make_images.py
ASSETS_DIR WORK_DIR"""
import concurrent.futures
import os
import struct
import subprocess
import sys

import cards
import cat
import pack
import pngopt
import rooms
import ui
from svg import document


def render(svg_text, svg_path, png_path):
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg_text)
    # rsvg-convert writes no time stamp or other varying chunk: the same SVG gives the same bytes.
    subprocess.run(["rsvg-convert", "--format=png", "-o", png_path, svg_path], check=True)


def write_if_changed(path, data):
    """Keeps the file (and its time stamp) when its bytes would not change."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def see_through_reason(png_path):
    """Why a PNG may hold pixels that are not fully opaque, or None. The rasteriser writes a
    picture without an alpha channel when every pixel is opaque, so the header tells."""
    with open(png_path, "rb") as f:
        data = f.read()
    colour_type = data[25]
    if colour_type in (4, 6):
        return "it has pixels that are not fully opaque"
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"tRNS":
            return "it has a transparent colour"
        at += 12 + length
    return None


def check_rooms_opaque(images_dir):
    """A room covers the whole screen: a see-through pixel makes every frame blend it."""
    for name in rooms.images():
        reason = see_through_reason(os.path.join(images_dir, name))
        if reason:
            sys.exit(f"make_images: room {name} must be opaque, but {reason}")


def main(assets, work):
    jobs = []  # (svg text, final png path, what is done to the png bytes or None)
    images_dir = os.path.join(assets, "images")
    sheets_dir = os.path.join(assets, "sheets")
    particles_dir = os.path.join(assets, "particles", "textures")
    for d in (images_dir, sheets_dir, particles_dir, work):
        os.makedirs(d, exist_ok=True)

    hunters, walk = cat.frames()
    main_frames = {name: (cat.W, cat.H, body) for name, body in hunters.items()}
    main_frames.update(ui.frames())
    walk_frames = {name: (cat.W, cat.H, body) for name, body in walk.items()}

    for sheet, frames in (("game_art-0001-default", main_frames), ("cats-0001-default", walk_frames)):
        svg, plist, _ = pack.build_sheet(frames, sheet + ".png")
        write_if_changed(os.path.join(sheets_dir, sheet + ".plist"), plist)
        jobs.append((svg, os.path.join(sheets_dir, sheet + ".png"), pack.recompress_png))

    standalone = dict(rooms.images())
    standalone.update(cards.images())
    for name, (w, h, body) in standalone.items():
        jobs.append((document(w, h, body), os.path.join(images_dir, name), None))
    for name, (w, h, body) in cards.particle_textures().items():
        jobs.append((document(w, h, body), os.path.join(particles_dir, name), None))

    def run(job):
        svg, final, finish = job
        base = os.path.splitext(os.path.basename(final))[0]
        tmp_png = os.path.join(work, base + ".png")
        render(svg, os.path.join(work, base + ".svg"), tmp_png)
        with open(tmp_png, "rb") as f:
            data = f.read()
        data = pngopt.smaller(finish(data) if finish else data, base, os.path.join(work, base))
        write_if_changed(final, data)
        return final

    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for _ in pool.map(run, jobs):
            pass
    check_rooms_opaque(images_dir)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
