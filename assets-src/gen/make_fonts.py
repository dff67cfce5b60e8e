"""Writes the bundled fonts: each installed font cut down to the characters the game can show,
under a name of its own. Usage: python3 make_fonts.py FONTS_DIR SOURCE=BUNDLED=FAMILY ...

The game draws English text (its own strings, numbers it formats, upper-cased words), so
printable ASCII is kept: every glyph of it exactly as it was (outline, advance, kerning pairs,
hinting), which the script checks against the installed font before writing. The cut-down
font is a modified version under the fonts' licences, so it carries a family name of its own
(the SIL Open Font License reserves some original names) while keeping the copyright and
licence entries. The same installed font always gives the same bytes.
"""
import io
import logging
import os
import sys

from fontTools import subset
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

from make_images import write_if_changed

# What the game can show; tests/assets/FontCoverageTest.cpp checks its texts against the fonts.
CHARACTERS = [chr(c) for c in range(0x20, 0x7F)]

# Names that say what the font is; the originals' own go (see above).
RENAMED_IDS = (1, 3, 4, 6, 16, 17, 18, 21, 22)
DESCRIPTION_ID = 10


def subset_options():
    options = subset.Options()
    options.layout_features = ["*"]
    options.legacy_kern = True          # SDL_ttf kerns with the 'kern' table only
    options.hinting = True
    options.hinting_tables = ["*"]
    options.notdef_glyph = True
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.glyph_names = False
    # Metrics and bounds as the original has them: nothing the renderer reads may move.
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.recalc_average_width = False
    options.prune_unicode_ranges = False
    options.prune_codepage_ranges = False
    return options


def rename(font, family):
    subfamily = font["name"].getDebugName(2) or "Regular"
    full = f"{family} {subfamily}"
    postscript = f"{family.replace(' ', '')}-{subfamily.replace(' ', '')}"
    names = font["name"]
    platforms = sorted({(n.platformID, n.platEncID, n.langID) for n in names.names
                        if n.nameID == 1})
    names.names = [n for n in names.names if n.nameID not in RENAMED_IDS + (DESCRIPTION_ID,)]
    for name_id, text in ((1, family), (2, subfamily), (3, f"{full}; Zellivan"), (4, full),
                          (6, postscript),
                          (DESCRIPTION_ID, "The characters Zellivan shows, cut from a free font; "
                                           "see the licence file beside it.")):
        for platform, encoding, language in platforms:
            names.setName(text, name_id, platform, encoding, language)
    if "CFF " in font:
        cff = font["CFF "].cff
        top = cff[cff.fontNames[0]]
        cff.fontNames = [postscript]
        top.FullName = full
        top.FamilyName = family


def outline(font, glyph):
    pen = RecordingPen()
    font.getGlyphSet()[glyph].draw(pen)
    return pen.value


def kerning(font):
    pairs = {}
    if "kern" in font:
        for table in font["kern"].kernTables:
            pairs.update(getattr(table, "kernTable", {}))
    return pairs


def check_unchanged(original, cut, source):
    """Every kept character draws, advances and kerns as in the installed font."""
    before, after = original.getBestCmap(), cut.getBestCmap()
    kept = [c for c in map(ord, CHARACTERS) if c in before]
    for code in kept:
        if code not in after:
            sys.exit(f"make_fonts: {source} lost U+{code:04X}")
        old, new = before[code], after[code]
        if outline(original, old) != outline(cut, new):
            sys.exit(f"make_fonts: {source}: the outline of U+{code:04X} changed")
        if original["hmtx"][old] != cut["hmtx"][new]:
            sys.exit(f"make_fonts: {source}: the advance of U+{code:04X} changed")
    old_pairs, new_pairs = kerning(original), kerning(cut)
    for a in kept:
        for b in kept:
            pair = (before[a], before[b])
            if old_pairs.get(pair, 0) != new_pairs.get((after[a], after[b]), 0):
                sys.exit(f"make_fonts: {source}: the kerning of {chr(a)}{chr(b)} changed")
    for table in ("hhea", "OS/2", "head"):
        fields = ("ascent", "descent", "lineGap") if table == "hhea" else \
            ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent", "usWinDescent") \
            if table == "OS/2" else ("unitsPerEm", "xMin", "yMin", "xMax", "yMax")
        for field in fields:
            if getattr(original[table], field) != getattr(cut[table], field):
                sys.exit(f"make_fonts: {source}: {table}.{field} changed")


def cut_font(source, family):
    # Saved with the original's bounds and time stamp, not ones worked out anew.
    font = TTFont(source, recalcBBoxes=False, recalcTimestamp=False)
    subsetter = subset.Subsetter(subset_options())
    subsetter.populate(text="".join(CHARACTERS))
    subsetter.subset(font)
    rename(font, family)
    out = io.BytesIO()
    font.save(out)
    data = out.getvalue()
    check_unchanged(TTFont(source), TTFont(io.BytesIO(data)), source)
    return data


def main(fonts_dir, jobs):
    # A table it cannot cut (FontForge's time stamp) is dropped: nothing the game reads.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    for job in jobs:
        source, bundled, family = job.split("=")
        write_if_changed(os.path.join(fonts_dir, bundled), cut_font(source, family))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
