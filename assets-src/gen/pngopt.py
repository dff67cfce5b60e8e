"""Pictures made smaller without a pixel changed.

zopflipng deflates a PNG again, trying its row filters and, where the pixels allow, fewer
channels or a palette; ffmpeg then decodes the original and the result to RGBA and the result
is kept only when every pixel (see-through ones too, whose colour shows at filtered edges) is
the same. zopfli is deterministic, so a second run gives the same bytes; it is slow (a minute
for the main sheet), so the pictures are made side by side.
"""
import hashlib
import struct
import subprocess
import sys


def size_of(data):
    """Width and height from the IHDR chunk."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit("pngopt: not a PNG")
    return struct.unpack(">II", data[16:24])


def pixels(path):
    """The size and a digest of the picture's RGBA pixels."""
    with open(path, "rb") as f:
        size = size_of(f.read(33))
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                              "rgba", "-"], capture_output=True, check=True).stdout
    if len(decoded) != size[0] * size[1] * 4:
        sys.exit(f"pngopt: {path} decoded to {len(decoded)} bytes")
    return size, hashlib.sha256(decoded).hexdigest()


def smaller(data, name, work):
    """The smallest lossless form of the PNG `data` (named `name` in messages); `work` is a path
    prefix for scratch files."""
    made = work + ".made.png"
    with open(made, "wb") as f:
        f.write(data)
    wanted = pixels(made)
    squeezed = work + ".zopfli.png"
    subprocess.run(["zopflipng", "-y", made, squeezed], check=True,
                   stdout=subprocess.DEVNULL)
    if pixels(squeezed) != wanted:
        sys.exit(f"pngopt: recompressing {name} changed its pixels")
    with open(squeezed, "rb") as f:
        result = f.read()
    return result if len(result) < len(data) else data
