#!/usr/bin/env python3
"""Writes the view's page templates (CSS/*.html, GBK) and the level pictures
(Face/105.gif to Face/108.gif) into a program folder. The view draws each
page kind itself; the templates name the page and its styles, and their
presence is what a load checks. All drawings are the project's own.

usage: make_pages.py <program folder>
"""
import math
import os
import struct
import sys

STYLE = """body { margin: 0; font: 12px "宋体", sans-serif; background: #fff; color: #000; }
.name-own { color: #008040; } .name-peer { color: #0040c8; }
.tip { color: #5a5a5a; font-size: 12px; }
.wrap { background: #f4f7fc; padding: 4px; } .indent { margin-left: 16px; }
.Class1 { color: #cc3300; } .Class2 { color: #0066cc; } .Class3 { color: #008844; }
.Class4 { color: #993399; } .Class5 { color: #cc7700; }"""

PAGES = {
    "ChatIn.html": ("输入消息", "The input: what the user writes, in the chosen font and effect."),
    "ChatOut.html": ("聊天记录", "The conversation: messages with name and time, tips and pictures."),
    "Histroy.html": ("历史记录", "Stored messages, one page at a time."),
    "FriendInfo.html": ("好友资料", "A friend's profile (fnCallVcFuncBaseInfo) and appraisals (fnCallVcFuncAppraise)."),
    "UserTipInfo.html": ("好友名片", "The friend card (setpage) with its links."),
    "BombWnd.html": ("系统消息", "A system message."),
}


def page(title, about):
    return ("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n"
            '<meta http-equiv="Content-Type" content="text/html; charset=gb2312">\r\n'
            "<title>%s</title>\r\n<style>\r\n%s\r\n</style>\r\n</head>\r\n"
            "<!-- %s -->\r\n<body></body>\r\n</html>\r\n" % (title, STYLE, about))


def lzw_uncompressed(indices):
    """GIF image data with an 8-bit code size, written so the decoder's code
    width never grows past 9 bits: a clear code every 254 pixels."""
    clear, end = 256, 257
    codes = []
    for i, v in enumerate(indices):
        if i % 254 == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += 9
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([8])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\0")


def gif(size, pixel):
    """A one-frame GIF with transparency; pixel(x, y) gives (r, g, b) or None."""
    palette, indices = [(255, 255, 255)], []  # index 0: transparent
    lookup = {}
    for y in range(size):
        for x in range(size):
            c = pixel(x, y)
            if c is None:
                indices.append(0)
                continue
            if c not in lookup:
                lookup[c] = len(palette)
                palette.append(c)
            indices.append(lookup[c])
    palette += [(0, 0, 0)] * (256 - len(palette))
    data = b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF7, 0, 0)
    data += b"".join(bytes(c) for c in palette[:256])
    data += b"\x21\xF9\x04\x01\x00\x00\x00\x00"  # transparent index 0
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, size, size, 0)
    return data + lzw_uncompressed(indices) + b"\x3B"


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def sun(x, y, s=16):
    cx = cy = (s - 1) / 2
    d = math.hypot(x - cx, y - cy)
    a = math.atan2(y - cy, x - cx)
    if d <= 4.2:
        return shade((255, 190, 30), 1.0 - d / 20)
    if d <= 7.4 and math.cos(8 * a) > 0.55:
        return (245, 130, 20)
    return None


def moon(x, y, s=16):
    cx = cy = (s - 1) / 2
    if math.hypot(x - cx, y - cy) <= 6.5 and math.hypot(x - cx - 3.2, y - cy + 2) > 5.2:
        return (250, 215, 80)
    return None


def star(x, y, s=16):
    cx, cy = (s - 1) / 2, (s - 1) / 2 + 0.6
    a = math.atan2(y - cy, x - cx) + math.pi / 2
    r = math.hypot(x - cx, y - cy)
    k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
    edge = 3.0 + 4.2 * abs(1 - 2 * k) ** 1.6
    return (255, 200, 0) if r <= edge else None


def sprout(x, y, s=16):
    if 7 <= x <= 8 and 6 <= y <= 14:
        return (60, 140, 40)
    if math.hypot(x - 5, y - 6) <= 3 or math.hypot(x - 10.5, y - 5) <= 3:
        return (90, 190, 60)
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    css = os.path.join(root, "CSS")
    face = os.path.join(root, "Face")
    os.makedirs(css, exist_ok=True)
    os.makedirs(face, exist_ok=True)
    for name, (title, about) in PAGES.items():
        with open(os.path.join(css, name), "wb") as f:
            f.write(page(title, about).encode("gbk"))
    for number, draw in ((105, sun), (106, moon), (107, star), (108, sprout)):
        with open(os.path.join(face, "%d.gif" % number), "wb") as f:
            f.write(gif(16, draw))
    return 0


if __name__ == "__main__":
    sys.exit(main())
