"""Small helpers for writing SVG text: numbers, shapes, paths, gradients, documents.

Every picture is a function returning SVG markup for a canvas of known size; the sheet packer
nests those documents into one atlas, so ids inside a picture are made unique with `scoped`.
"""
import math
import re


def n(v):
    """A number written briefly and identically on every machine."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = n(v)
        out.append(f'{k}="{v}"')
    return " ".join(out)


def style(fill="none", stroke=None, sw=None, **kw):
    return attrs(fill=fill, stroke=stroke, stroke_width=sw,
                 stroke_linejoin="round" if stroke else None,
                 stroke_linecap="round" if stroke else None, **kw)


def path(d, **kw):
    return f'<path d="{d}" {style(**kw)}/>'


def circle(cx, cy, r, **kw):
    return f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" {style(**kw)}/>'


def ellipse(cx, cy, rx, ry, rot=0, **kw):
    tr = f' transform="rotate({n(rot)} {n(cx)} {n(cy)})"' if rot else ""
    return f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}"{tr} {style(**kw)}/>'


def rect(x, y, w, h, r=0, **kw):
    return (f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}" rx="{n(r)}" '
            f'{style(**kw)}/>')


def line(x1, y1, x2, y2, stroke, sw, **kw):
    return (f'<line x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}" '
            f'{style(stroke=stroke, sw=sw, **kw)}/>')


def polygon(points, **kw):
    return path("M" + " L".join(f"{n(x)},{n(y)}" for x, y in points) + "Z", **kw)


def g(*children, transform=None, **kw):
    a = attrs(transform=transform, **kw)
    return f"<g {a}>" + "".join(children) + "</g>"


def text(x, y, s, size, family="League Spartan", weight="bold", anchor="middle", **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{n(x)}" y="{n(y)}" font-family="{family}" font-weight="{weight}" '
            f'font-size="{n(size)}" text-anchor="{anchor}" {style(**kw)}>{s}</text>')


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1, units=None):
    st = "".join(f'<stop offset="{n(o)}" stop-color="{c}"'
                 + (f' stop-opacity="{n(a)}"' if a != 1 else "") + "/>"
                 for o, c, a in _stops(stops))
    u = f' gradientUnits="{units}"' if units else ""
    return (f'<linearGradient id="{id_}" x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" '
            f'y2="{n(y2)}"{u}>{st}</linearGradient>')


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    st = "".join(f'<stop offset="{n(o)}" stop-color="{c}"'
                 + (f' stop-opacity="{n(a)}"' if a != 1 else "") + "/>"
                 for o, c, a in _stops(stops))
    f = f' fx="{n(fx)}" fy="{n(fy)}"' if fx is not None else ""
    u = f' gradientUnits="{units}"' if units else ""
    return (f'<radialGradient id="{id_}" cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}"{f}{u}>'
            f"{st}</radialGradient>")


def _stops(stops):
    for s in stops:
        yield (s[0], s[1], s[2] if len(s) > 2 else 1)


def blur_filter(id_, sd):
    return (f'<filter id="{id_}" x="-50%" y="-50%" width="200%" height="200%">'
            f'<feGaussianBlur stdDeviation="{n(sd)}"/></filter>')


def defs(*items):
    return "<defs>" + "".join(items) + "</defs>"


def document(w, h, body, view=None):
    """An SVG document of w x h pixels; view (vw, vh) draws a canvas of another size in it."""
    vw, vh = view or (w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" '
            f'xmlns:xlink="http://www.w3.org/1999/xlink" width="{w}" height="{h}" '
            f'viewBox="0 0 {vw} {vh}">{body}</svg>\n')


_ID = re.compile(r'id="([^"]+)"')


def scoped(body, prefix):
    """Prefixes every id (and its references) so pictures can share one document."""
    ids = set(_ID.findall(body))
    for i in sorted(ids, key=len, reverse=True):
        body = body.replace(f'id="{i}"', f'id="{prefix}{i}"')
        body = body.replace(f"url(#{i})", f"url(#{prefix}{i})")
        body = body.replace(f'href="#{i}"', f'href="#{prefix}{i}"')
    return body


def pt(x, y):
    return f"{n(x)},{n(y)}"


def rot(x, y, cx, cy, deg):
    a = math.radians(deg)
    dx, dy = x - cx, y - cy
    return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))


def mix(c1, c2, t):
    """Blends two #rrggbb colours."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(a, b))


def smooth_closed(points, tension=1.0):
    """A closed Catmull-Rom curve through the points, as a path string."""
    m = len(points)
    d = [f"M{pt(*points[0])}"]
    for i in range(m):
        p0, p1, p2, p3 = (points[(i - 1) % m], points[i], points[(i + 1) % m],
                          points[(i + 2) % m])
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        d.append(f"C{pt(*c1)} {pt(*c2)} {pt(*p2)}")
    return "".join(d) + "Z"


def smooth_open(points, tension=1.0):
    m = len(points)
    d = [f"M{pt(*points[0])}"]
    for i in range(m - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, m - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        d.append(f"C{pt(*c1)} {pt(*c2)} {pt(*p2)}")
    return "".join(d)
