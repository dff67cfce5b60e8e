#!/usr/bin/env python3
"""Packs assets/ for the browser in two files and describes them.

  pack-assets.py ASSETS FIRST_LIST WASM SITE

SITE/zellivan.data holds the files FIRST_LIST names (what the game opens before the player's
first touch), SITE/zellivan-later.data every other file; the page fetches the first before the
first frame and the second behind it. SITE/zellivan.files.json gives each pack's files (path
below /assets, start and end offsets) and the unpacked sizes of the packs and of WASM, which
the loading bar counts against: a host that compresses sends fewer bytes than these.

In the first pack, each PNG's pixel data is stored uncompressed (the same filtered rows in
deflate's stored blocks): the host's brotli then compresses the pixels of the whole pack, some
8 % smaller over the wire than the pictures' own deflate, and they decode to the same pixels.

The index also gives the fingerprint of ASSETS as the desktop game computes it, since the
stored pixels change the first pack's PNG bytes but not what the game reads from them: a game
recorded in the browser then replays on the desktop without a word about other assets.

The same inputs give the same bytes: files in path order, JSON with sorted keys.
"""
import json
import os
import struct
import sys
import zlib

FIRST_PACK = "zellivan.data"
LATER_PACK = "zellivan-later.data"
INDEX = "zellivan.files.json"


def read_list(path):
    names = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("/") or ".." in line.split("/"):
                sys.exit(f"{path}:{number}: '{line}' must be a path inside assets/")
            names.append(line)
    return names


def all_assets(root):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in files:
            if not name.startswith("."):
                found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(found)


FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
MASK64 = (1 << 64) - 1


def fnv1a(value, data):
    for byte in data:
        value = ((value ^ byte) * FNV_PRIME) & MASK64
    return value


def fingerprint(root):
    """The desktop's hash of a folder: every regular file, hidden ones too, in the order of
    their paths compared name by name; each as its relative name and a NUL, its size as eight
    little-endian bytes, then its bytes."""
    paths = []
    for folder, dirs, files in os.walk(root):
        for name in files:
            full = os.path.join(folder, name)
            if os.path.isfile(full):
                paths.append(os.path.relpath(full, root).replace(os.sep, "/"))
    paths.sort(key=lambda path: path.split("/"))
    value = FNV_OFFSET
    for path in paths:
        with open(os.path.join(root, path), "rb") as f:
            data = f.read()
        value = fnv1a(value, path.encode("utf-8") + b"\0")
        value = fnv1a(value, struct.pack("<Q", len(data)))
        value = fnv1a(value, data)
    return f"{value:016x}"


def write_if_changed(path, data):
    """An unchanged file keeps its bytes (only its time is renewed, for the build's rules)."""
    try:
        with open(path, "rb") as old:
            if old.read() == data:
                os.utime(path)
                return
    except FileNotFoundError:
        pass
    temporary = path + ".partial"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def with_stored_pixels(png, path):
    """The PNG with its IDAT chunks joined into one whose zlib stream is stored, not deflated."""
    if not png.startswith(PNG_SIGNATURE):
        sys.exit(f"{path}: not a PNG")
    out, pixels, at = [PNG_SIGNATURE], [], len(PNG_SIGNATURE)
    while at < len(png):
        if at + 8 > len(png):
            sys.exit(f"{path}: a chunk is cut short")
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IDAT":
            pixels.append(body)
            continue
        if pixels:
            out.append(png_chunk(b"IDAT", zlib.compress(zlib.decompress(b"".join(pixels)), 0)))
            pixels = None
        out.append(png_chunk(kind, body))
    return b"".join(out)


def pack(root, paths, out_path, store_pixels=False):
    files, chunks, at = [], [], 0
    for path in paths:
        with open(os.path.join(root, path), "rb") as f:
            data = f.read()
        if store_pixels and path.endswith(".png"):
            data = with_stored_pixels(data, path)
        files.append({"path": path, "start": at, "end": at + len(data)})
        chunks.append(data)
        at += len(data)
    write_if_changed(out_path, b"".join(chunks))
    return {"name": os.path.basename(out_path), "bytes": at, "files": files}


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    root, first_list, wasm, site = argv[1:]
    everything = all_assets(root)
    first = read_list(first_list)
    missing = [p for p in first if p not in everything]
    if missing:
        sys.exit(f"{first_list}: not in {root}: {', '.join(missing)}")
    # The game finds assets by bare name, so a name on its way must mean one file.
    bare = {}
    for path in everything:
        bare.setdefault(os.path.basename(path), []).append(path)
    doubles = sorted(n for n, paths in bare.items() if len(paths) > 1)
    if doubles:
        sys.exit(f"{root}: more than one file named {', '.join(doubles)}")
    chosen = set(first)
    later = [p for p in everything if p not in chosen]
    index = {
        "fingerprint": fingerprint(root),
        "wasm": {"name": os.path.basename(wasm), "bytes": os.path.getsize(wasm)},
        "packs": [
            pack(root, sorted(chosen), os.path.join(site, FIRST_PACK), store_pixels=True),
            pack(root, later, os.path.join(site, LATER_PACK)),
        ],
    }
    text = json.dumps(index, sort_keys=True, separators=(",", ":")) + "\n"
    write_if_changed(os.path.join(site, INDEX), text.encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv)
