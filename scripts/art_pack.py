#!/usr/bin/env python3
"""Turns the PNGs that rsvg-convert renders from art/ into the colour forms the
program embeds (RGBA, indexed with transparency, opaque 8-bit, XPM pixel
tables) and writes them as C++ arrays. Standard library only, so that the
artwork can be rebuilt anywhere python3 and librsvg2-bin exist.

Commands:
  rgba IN OUT                   keep 8-bit RGBA
  indexed IN OUT                palette of at most 256 entries with per-entry alpha
  opaque IN OUT                 palette of at most 256 colours, no transparency
  xpm IN NAME OUT               pixel table, one character per pixel, "None"
                                for pixels under half opacity
  embed OUT NAME=FILE...        C++ byte arrays (FILE .png) or XPM tables (FILE .xpm)
  sheet OUT SCALE FILE...       contact sheet (RGBA PNG) on the program's backdrops
"""
import re
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(path + ": not a PNG")
    pos = 8
    idat = b""
    palette = None
    trns = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace:
        raise SystemExit(path + ": only 8-bit non-interlaced PNGs are read")
    channels = {6: 4, 2: 3, 3: 1, 0: 1, 4: 2}[ctype]
    raw = zlib.decompress(idat)
    stride = w * channels
    rows = []
    prev = bytearray(stride)
    p = 0
    for _ in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(line)
        prev = line
    px = []
    for line in rows:
        for x in range(w):
            if ctype == 6:
                px.append(tuple(line[4 * x:4 * x + 4]))
            elif ctype == 2:
                px.append(tuple(line[3 * x:3 * x + 3]) + (255,))
            elif ctype == 3:
                i = line[x]
                alpha = trns[i] if trns and i < len(trns) else 255
                px.append(palette[i] + (alpha,))
            elif ctype == 0:
                px.append((line[x],) * 3 + (255,))
            else:
                px.append((line[2 * x],) * 3 + (line[2 * x + 1],))
    return w, h, px


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def write_png(path, w, h, ctype, rows, palette=None, trns=None):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0))
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(c[:3]) for c in palette))
        if trns:
            out += chunk(b"tRNS", bytes(trns))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    out += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(out)


def clean(px):
    # Fully transparent pixels carry no colour; one key for all of them keeps
    # palettes small.
    return [p if p[3] else (0, 0, 0, 0) for p in px]


def median_cut(colours, limit):
    """colours: dict RGBA -> count. Returns a list of at most limit RGBA."""
    boxes = [list(colours.items())]
    while len(boxes) < limit:
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(4)]
            k = max(range(4), key=lambda j: spans[j])
            weight = spans[k] * sum(n for _, n in box)
            if best is None or weight > best[0]:
                best = (weight, i, k)
        if best is None or best[0] == 0:
            break
        _, i, k = best
        box = sorted(boxes.pop(i), key=lambda c: c[0][k])
        total = sum(n for _, n in box)
        acc = 0
        cut = 1
        for j, (_, n) in enumerate(box):
            acc += n
            if acc * 2 >= total:
                cut = max(1, min(len(box) - 1, j + 1))
                break
        boxes += [box[:cut], box[cut:]]
    result = []
    for box in boxes:
        total = sum(n for _, n in box)
        result.append(tuple(round(sum(c[k] * n for c, n in box) / total) for k in range(4)))
    return result


def quantize(px, limit=256):
    px = clean(px)
    counts = {}
    for p in px:
        counts[p] = counts.get(p, 0) + 1
    if len(counts) <= limit:
        palette = list(counts)
    else:
        palette = median_cut(counts, limit)
    # Transparent entries first keeps tRNS short.
    palette.sort(key=lambda c: c[3])
    index = {}
    out = []
    for p in px:
        i = index.get(p)
        if i is None:
            i = min(range(len(palette)), key=lambda j: sum((palette[j][k] - p[k]) ** 2 for k in range(4)))
            index[p] = i
        out.append(i)
    return palette, out


def rows_of(seq, w, h, size=1):
    return [seq[y * w * size:(y + 1) * w * size] for y in range(h)]


def cmd_rgba(src, dst):
    w, h, px = read_png(src)
    flat = [v for p in clean(px) for v in p]
    write_png(dst, w, h, 6, rows_of(flat, w, h, 4))


def cmd_indexed(src, dst, opaque=False):
    w, h, px = read_png(src)
    if opaque:
        px = [p[:3] + (255,) for p in px]
    palette, idx = quantize(px)
    trns = None
    if not opaque:
        n = 0
        while n < len(palette) and palette[n][3] < 255:
            n += 1
        trns = [c[3] for c in palette[:n]] or None
    write_png(dst, w, h, 3, rows_of(idx, w, h), palette, trns)


XPM_CHARS = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@$%&*=-;:<>,|~^+"


def cmd_xpm(src, name, dst):
    w, h, px = read_png(src)
    solid = []
    for p in px:
        if p[3] < 128:
            solid.append(None)
        else:
            solid.append(p[:3])
    colours = []
    for p in solid:
        if p is not None and p not in colours:
            colours.append(p)
    if len(colours) > len(XPM_CHARS) - 1:
        counts = {}
        for p in solid:
            if p is not None:
                counts[p + (255,)] = counts.get(p + (255,), 0) + 1
        reduced = [c[:3] for c in median_cut(counts, len(XPM_CHARS) - 1)]
        mapped = {}
        for p in set(x for x in solid if x is not None):
            mapped[p] = min(reduced, key=lambda c: sum((c[k] - p[k]) ** 2 for k in range(3)))
        solid = [mapped[p] if p is not None else None for p in solid]
        colours = []
        for p in solid:
            if p is not None and p not in colours:
                colours.append(p)
    has_none = None in solid
    keys = {}
    lines = []
    chars = iter(XPM_CHARS)
    if has_none:
        keys[None] = " "
        lines.append('"  c None",')
    for c in colours:
        keys[c] = next(chars)
        lines.append('"%s c #%02X%02X%02X",' % ((keys[c],) + c))
    body = ['"%d %d %d 1",' % (w, h, len(keys))] + lines
    for y in range(h):
        body.append('"' + "".join(keys[solid[y * w + x]] for x in range(w)) + '",')
    body[-1] = body[-1].rstrip(",")
    open(dst, "w").write("/* XPM */\nstatic const char* const %s[] = {\n%s\n};\n" % (name, "\n".join(body)))


def cmd_embed(dst, pairs):
    out = ["// Generated by scripts/render_art.sh from the SVG sources in art/; do not edit.", ""]
    for pair in pairs:
        name, path = pair.split("=", 1)
        if path.endswith(".xpm"):
            text = open(path).read().replace("/* XPM */\n", "")
            out.append(re.sub(r"static const char\* const \w+\[\]", "static const char* const %s[]" % name, text))
            continue
        data = open(path, "rb").read()
        out.append("static const unsigned char %s[%d] = {" % (name, len(data)))
        for i in range(0, len(data), 16):
            out.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
        out.append("};")
        out.append("")
    open(dst, "w").write("\n".join(out) + "\n")


def cmd_sheet(dst, scale, files):
    """Lays the images out in rows (a file named "-" starts a new row), each
    on three backdrops: the page tile colour, the search tile colour, white."""
    scale = int(scale)
    backdrops = [(157, 179, 211), (223, 231, 242), (255, 255, 255)]
    rows = [[]]
    for f in files:
        if f == "-":
            rows.append([])
        else:
            rows[-1].append(read_png(f))
    pad = 6
    width = 0
    height = 0
    layout = []
    for row in rows:
        rw = pad + sum(w * scale + pad for w, _, _ in row)
        rh = max((h * scale for _, h, _ in row), default=0) + pad
        layout.append(rh)
        width = max(width, rw)
        height += rh * len(backdrops)
    height += pad
    canvas = [[(0, 0, 0)] * width for _ in range(height)]
    y0 = pad
    for row, rh in zip(rows, layout):
        for bd in backdrops:
            for y in range(y0 - pad // 2, min(height, y0 + rh - pad // 2)):
                canvas[y] = [bd] * width
            x0 = pad
            for w, h, px in row:
                for y in range(h * scale):
                    for x in range(w * scale):
                        r, g, b, a = px[(y // scale) * w + x // scale]
                        br, bg, bb = canvas[y0 + y][x0 + x]
                        canvas[y0 + y][x0 + x] = (
                            (r * a + br * (255 - a)) // 255,
                            (g * a + bg * (255 - a)) // 255,
                            (b * a + bb * (255 - a)) // 255)
                x0 += w * scale + pad
            y0 += rh
    flat_rows = [bytes(v for p in line for v in p) for line in canvas]
    write_png(dst, width, height, 2, flat_rows)


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    cmd = argv[1]
    if cmd == "rgba":
        cmd_rgba(argv[2], argv[3])
    elif cmd == "indexed":
        cmd_indexed(argv[2], argv[3])
    elif cmd == "opaque":
        cmd_indexed(argv[2], argv[3], opaque=True)
    elif cmd == "xpm":
        cmd_xpm(argv[2], argv[3], argv[4])
    elif cmd == "embed":
        cmd_embed(argv[2], argv[3:])
    elif cmd == "sheet":
        cmd_sheet(argv[2], argv[3], argv[4:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
