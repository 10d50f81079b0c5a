#!/usr/bin/env python3
"""Draws the two About box pictures (a tape cassette; a winter one for December) and writes
them as XPM data into src/shell/about_pictures.h.

Each part of a picture is shaded with its own run of colours; the last part takes exactly the
number of shades still missing, so each picture has the colour count the About box promises.
Run from anywhere: python3 src/shell/art/make_about_pictures.py
"""
import colorsys
import math
import os

CHARS = "".join(chr(c) for c in range(32, 127) if chr(c) not in '"\\')


def lerp(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def shades(a, b, n):
    return [lerp(a, b, i / max(n - 1, 1)) for i in range(n)]


class Picture:
    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        self.px = [[background] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def colours(self):
        return {c for row in self.px for c in row}

    def rect_gradient(self, x0, y0, x1, y1, ramp, vertical=True, radius=0):
        n = len(ramp)
        span = (y1 - y0) if vertical else (x1 - x0)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if radius and not inside_rounded(x, y, x0, y0, x1, y1, radius):
                    continue
                pos = (y - y0) if vertical else (x - x0)
                self.put(x, y, ramp[min(n - 1, pos * n // (span + 1))])

    def disc(self, cx, cy, r, ramp):
        n = len(ramp)
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = math.hypot(x - cx, y - cy)
                if d <= r + 0.3:
                    self.put(x, y, ramp[min(n - 1, int(d / (r + 0.31) * n))])

    def text(self, x, y, s, c):
        for ch in s:
            for row, bits in enumerate(FONT[ch]):
                for col in range(3):
                    if bits[col] == "#":
                        self.put(x + col, y + row, c)
            x += 4

    def xpm(self, name):
        palette = sorted(self.colours(), key=lambda c: (c is not None, c or (0, 0, 0)))
        assert len(palette) <= len(CHARS)
        code = {c: CHARS[i] for i, c in enumerate(palette)}
        lines = [f'"{self.w} {self.h} {len(palette)} 1"']
        for c in palette:
            value = "None" if c is None else "#%02X%02X%02X" % c
            lines.append(f'"{code[c]} c {value}"')
        for row in self.px:
            lines.append('"' + "".join(code[c] for c in row) + '"')
        return f"static const char *const {name}[] = {{\n    " + ",\n    ".join(lines) + "};\n"


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1


FONT = {
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "F": ["###", "#..", "##.", "#..", "#.."],
    "E": ["###", "#..", "##.", "#..", "###"],
}


def cassette(p, ox, oy, body_a, body_b, body_n, label_a, label_b, label_n, ink, colours_wanted, december):
    w, h = 44, 30
    p.rect_gradient(ox, oy, ox + w - 1, oy + h - 1, [(20, 20, 30)], radius=3)  # outline
    p.rect_gradient(ox + 1, oy + 1, ox + w - 2, oy + h - 2, shades(body_a, body_b, body_n), radius=2)
    p.rect_gradient(ox + 4, oy + 3, ox + w - 5, oy + 13, shades(label_a, label_b, label_n), vertical=False)
    p.text(ox + 16, oy + 5, "DFE", ink)
    # the window with the tape and two reels
    p.rect_gradient(ox + 11, oy + 15, ox + w - 12, oy + 22, shades((60, 35, 20), (120, 80, 45), 6), vertical=False)
    greys = shades((235, 235, 240), (90, 90, 100), 8)
    p.disc(ox + 15, oy + 18, 4, greys)
    p.disc(ox + w - 16, oy + 18, 4, greys)
    p.put(ox + 15, oy + 18, (20, 20, 30))
    p.put(ox + w - 16, oy + 18, (20, 20, 30))
    for sx, sy in ((ox + 2, oy + 2), (ox + w - 3, oy + 2), (ox + 2, oy + h - 3), (ox + w - 3, oy + h - 3)):
        p.put(sx, sy, (200, 200, 60))  # screws
    # the head guide at the bottom takes the remaining shades
    missing = colours_wanted - len(p.colours())
    assert missing >= 2, missing
    guide = shades((250, 250, 250), (70, 110, 70) if december else (110, 60, 130), missing)
    p.rect_gradient(ox + 6, oy + h - 6, ox + w - 7, oy + h - 2, guide, vertical=False)


def regular():
    p = Picture(48, 48)
    cassette(p, 2, 9, (25, 60, 140), (110, 170, 235), 24, (240, 120, 30), (255, 235, 120), 20,
             (20, 40, 110), 73, False)
    return p


def december():
    p = Picture(57, 50)
    # night sky, snow on the ground, snowflakes
    p.rect_gradient(0, 0, 56, 41, shades((8, 12, 40), (40, 70, 130), 20))
    p.rect_gradient(0, 42, 56, 49, shades((255, 255, 255), (200, 215, 235), 6))
    for x, y in ((3, 3), (12, 6), (25, 2), (38, 5), (50, 3), (54, 12), (6, 14), (47, 40), (2, 38)):
        for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            p.put(x + dx, y + dy, (250, 250, 255))
    cassette(p, 6, 12, (120, 10, 20), (230, 70, 70), 22, (20, 110, 40), (150, 220, 120), 16,
             (255, 240, 200), 92, True)
    return p


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "about_pictures.h")
    pictures = [("about_picture_december", december(), 57, 50, 92), ("about_picture_regular", regular(), 48, 48, 73)]
    text = ("// The About box pictures: a tape cassette, and a winter one shown in December.\n"
            "// Generated by art/make_about_pictures.py; edit that script, not this file.\n#pragma once\n\n")
    for name, p, w, h, n in pictures:
        assert (p.w, p.h) == (w, h) and len(p.colours()) == n, (name, len(p.colours()))
        text += p.xpm(name) + "\n"
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
