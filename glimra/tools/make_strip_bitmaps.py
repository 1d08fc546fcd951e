#!/usr/bin/env python3
"""Draws the tab strips' bitmaps (24-bit BMP, white = transparent where the
strip draws them transparently) into glimra/res. Run once; the files are kept
in the tree.

usage: make_strip_bitmaps.py <res folder>
"""
import os
import sys

from PIL import Image, ImageDraw

WHITE = (255, 255, 255)


def gradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        for x in range(w):
            img.putpixel((x, y), c)
    return img


def background():  # 133: the strip, 14 x 26
    img = gradient(14, 26, (236, 244, 252), (214, 229, 246))
    d = ImageDraw.Draw(img)
    d.line([(0, 25), (13, 25)], fill=(160, 190, 226))
    return img


def selected_tab():  # 132: 9 x 22
    img = gradient(9, 22, (255, 255, 255), (250, 252, 255))
    d = ImageDraw.Draw(img)
    d.line([(0, 0), (8, 0)], fill=(120, 160, 214))
    d.line([(0, 0), (0, 21)], fill=(160, 190, 226))
    d.line([(0, 1), (8, 1)], fill=(255, 200, 90))
    return img


def hot_tab():  # 135: 27 x 15
    img = gradient(27, 15, (255, 246, 222), (255, 226, 160))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 26, 14], outline=(240, 190, 100))
    return img


def plus(size, ring, fill, stroke):  # 134, 136, 137: the add-group tab
    w, h = size
    img = Image.new("RGB", (w, h), WHITE)
    d = ImageDraw.Draw(img)
    if ring:
        d.ellipse([0, 0, w - 1, h - 1], fill=ring)
    cx, cy = w // 2, h // 2
    r = min(w, h) // 2 - 3
    d.rectangle([cx - 1, cy - r, cx + 1, cy + r], fill=fill)
    d.rectangle([cx - r, cy - 1, cx + r, cy + 1], fill=fill)
    if stroke:
        d.rectangle([cx - 1, cy - r, cx + 1, cy + r], outline=stroke)
    return img


def arrow(left, colour):  # 140..145: 9 x 11 triangles
    img = Image.new("RGB", (9, 11), WHITE)
    d = ImageDraw.Draw(img)
    if left:
        d.polygon([(7, 1), (7, 9), (2, 5)], fill=colour)
    else:
        d.polygon([(1, 1), (1, 9), (6, 5)], fill=colour)
    return img


def main():
    out = sys.argv[1]
    pictures = {
        132: selected_tab(),
        133: background(),
        134: plus((18, 17), None, (60, 150, 60), None),
        135: hot_tab(),
        136: plus((24, 23), (220, 240, 220), (40, 140, 40), None),
        137: plus((23, 24), (190, 220, 190), (20, 100, 20), (10, 70, 10)),
        140: arrow(True, (60, 100, 160)),
        141: arrow(True, (20, 120, 230)),
        142: arrow(False, (60, 100, 160)),
        143: arrow(False, (20, 120, 230)),
        144: arrow(True, (180, 190, 200)),
        145: arrow(False, (180, 190, 200)),
    }
    for number, img in pictures.items():
        img.save(os.path.join(out, "strip_%d.bmp" % number))


if __name__ == "__main__":
    main()
