#!/usr/bin/env python3
"""Draws the 124 built-in emoticons Face/0.gif .. Face/123.gif: small animated
GIFs of 28 x 28 pixels with a transparent ground. Faces with expressions come
first, then gestures, then objects, animals and signs. Each is drawn four
times larger, shrunk with a good filter and written with one palette for all
of its frames, so the picker's cells and the chat views show them alike.

usage: make_faces.py <output folder>
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SIZE = 28
SCALE = 4
N = SIZE * SCALE

YELLOW = (255, 212, 60)
YELLOW_EDGE = (205, 140, 25)
BLACK = (50, 35, 20)
RED = (230, 50, 50)
PINK = (255, 130, 150)
BLUE = (70, 140, 230)
WHITE = (255, 255, 255)
GREEN = (70, 170, 70)
BROWN = (140, 90, 50)
GREY = (150, 150, 160)
ORANGE = (250, 150, 40)
PURPLE = (150, 80, 190)


# ---- drawing in 28-pixel units on the 4x canvas ----------------------------

class Pen:
    """ImageDraw with coordinates in final pixels (floats) and an offset."""

    def __init__(self, img, dx=0.0, dy=0.0):
        self.d = ImageDraw.Draw(img)
        self.img = img
        self.dx, self.dy = dx, dy

    def p(self, x, y):
        return ((x + self.dx) * SCALE, (y + self.dy) * SCALE)

    def box(self, x0, y0, x1, y1):
        a, b = self.p(x0, y0), self.p(x1, y1)
        return [min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])]

    def circle(self, x, y, r, fill=None, outline=None, width=1.0):
        self.d.ellipse(self.box(x - r, y - r, x + r, y + r), fill=fill, outline=outline,
                       width=max(1, int(width * SCALE)))

    def ellipse(self, x, y, rx, ry, fill=None, outline=None, width=1.0):
        self.d.ellipse(self.box(x - rx, y - ry, x + rx, y + ry), fill=fill, outline=outline,
                       width=max(1, int(width * SCALE)))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0, radius=0):
        if radius:
            self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * SCALE, fill=fill,
                                     outline=outline, width=max(1, int(width * SCALE)))
        else:
            self.d.rectangle(self.box(x0, y0, x1, y1), fill=fill, outline=outline, width=max(1, int(width * SCALE)))

    def line(self, pts, fill=BLACK, width=1.2):
        self.d.line([self.p(x, y) for x, y in pts], fill=fill, width=max(1, int(width * SCALE)), joint="curve")

    def poly(self, pts, fill=None, outline=None):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=fill, outline=outline)

    def arc(self, x, y, rx, ry, start, end, fill=BLACK, width=1.2):
        self.d.arc(self.box(x - rx, y - ry, x + rx, y + ry), start, end, fill=fill, width=max(1, int(width * SCALE)))

    def chord(self, x, y, rx, ry, start, end, fill=None, outline=None):
        self.d.chord(self.box(x - rx, y - ry, x + rx, y + ry), start, end, fill=fill, outline=outline)

    def pie(self, x, y, r, start, end, fill=None):
        self.d.pieslice(self.box(x - r, y - r, x + r, y + r), start, end, fill=fill)

    def text(self, x, y, s, fill=BLACK, size=9):
        font = ImageFont.load_default()
        try:
            font = ImageFont.truetype("DejaVuSans-Bold.ttf", size * SCALE)
        except OSError:
            pass
        self.d.text(self.p(x, y), s, fill=fill, font=font, anchor="mm")


def heart(pen, x, y, s, fill=RED):
    pen.circle(x - s * 0.5, y - s * 0.25, s * 0.55, fill=fill)
    pen.circle(x + s * 0.5, y - s * 0.25, s * 0.55, fill=fill)
    pen.poly([(x - s * 1.02, y - s * 0.05), (x + s * 1.02, y - s * 0.05), (x, y + s * 1.1)], fill=fill)


def star(pen, x, y, r, fill=(255, 220, 40), turn=0.0):
    pts = []
    for k in range(10):
        a = turn + math.pi * k / 5 - math.pi / 2
        rr = r if k % 2 == 0 else r * 0.45
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    pen.poly(pts, fill=fill)


def drop(pen, x, y, s, fill=(120, 190, 255)):
    pen.circle(x, y + s * 0.4, s * 0.6, fill=fill)
    pen.poly([(x - s * 0.55, y + s * 0.25), (x + s * 0.55, y + s * 0.25), (x, y - s * 0.8)], fill=fill)


# ---- faces -------------------------------------------------------------------

def head(pen, colour=YELLOW, edge=YELLOW_EDGE):
    pen.circle(14, 14.5, 12.3, fill=colour, outline=edge, width=0.9)


def eyes(pen, kind, t):
    l, r, y = 9.8, 18.2, 11.5
    if kind == "dots":
        for x in (l, r):
            pen.ellipse(x, y, 1.5, 2.1, fill=BLACK)
    elif kind == "blink":
        shut = 0.75 <= t < 0.9
        for x in (l, r):
            if shut:
                pen.line([(x - 1.8, y), (x + 1.8, y)], width=1.1)
            else:
                pen.ellipse(x, y, 1.5, 2.1, fill=BLACK)
    elif kind == "happy":
        for x in (l, r):
            pen.arc(x, y + 1.2, 2.2, 2.0, 200, 340, width=1.2)
    elif kind == "wink":
        pen.ellipse(l, y, 1.5, 2.1, fill=BLACK)
        if 0.25 <= t < 0.75:
            pen.arc(r, y + 1.0, 2.2, 1.8, 200, 340, width=1.2)
        else:
            pen.ellipse(r, y, 1.5, 2.1, fill=BLACK)
    elif kind == "closed":
        for x in (l, r):
            pen.arc(x, y - 0.5, 2.2, 1.8, 20, 160, width=1.1)
    elif kind == "hearts":
        s = 1.7 + 0.5 * math.sin(t * 2 * math.pi)
        for x in (l, r):
            heart(pen, x, y - 0.3, s)
    elif kind == "cross":
        for x in (l, r):
            pen.line([(x - 1.6, y - 1.6), (x + 1.6, y + 1.6)], width=1.1)
            pen.line([(x - 1.6, y + 1.6), (x + 1.6, y - 1.6)], width=1.1)
    elif kind == "spiral":
        for x in (l, r):
            pts = []
            for k in range(30):
                a = k * 0.5 + t * 2 * math.pi
                rr = 0.1 * k
                pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
            pen.line(pts, width=0.7)
    elif kind == "look":
        off = 1.2 * math.sin(t * 2 * math.pi)
        for x in (l, r):
            pen.circle(x, y, 2.6, fill=WHITE, outline=BLACK, width=0.5)
            pen.circle(x + off, y + 0.4, 1.2, fill=BLACK)
    elif kind == "angry":
        for x, s in ((l, 1), (r, -1)):
            pen.ellipse(x, y + 0.8, 1.4, 1.6, fill=BLACK)
            pen.line([(x - 2.4 * s, y - 2.6), (x + 2.0 * s, y - 0.8)], width=1.2)
    elif kind == "sad":
        for x, s in ((l, 1), (r, -1)):
            pen.ellipse(x, y + 0.6, 1.3, 1.8, fill=BLACK)
            pen.line([(x - 2.2 * s, y - 1.0), (x + 1.8 * s, y - 2.8)], width=1.0)
    elif kind == "shades":
        pen.rect(5.5, 9.0, 13.2, 13.8, fill=(30, 30, 40), radius=1.5)
        pen.rect(14.8, 9.0, 22.5, 13.8, fill=(30, 30, 40), radius=1.5)
        pen.line([(13.0, 10.2), (15.0, 10.2)], fill=(30, 30, 40), width=1.0)
        glint = 6.5 + 14 * t
        if glint < 21.5:
            pen.line([(glint, 12.8), (glint + 1.6, 9.6)], fill=WHITE, width=0.7)
    elif kind == "glasses":
        for x in (l, r):
            pen.circle(x, y, 3.0, outline=BLACK, width=0.8)
            pen.circle(x, y, 1.1, fill=BLACK)
        pen.line([(l + 3.0, y), (r - 3.0, y)], width=0.8)
    elif kind == "stars":
        for x in (l, r):
            star(pen, x, y, 2.9, fill=(255, 170, 0), turn=t * 2 * math.pi / 5)
    elif kind == "money":
        for x in (l, r):
            pen.text(x, y, "$", fill=(30, 140, 50), size=7)
    elif kind == "wide":
        for x in (l, r):
            pen.circle(x, y, 2.4, fill=WHITE, outline=BLACK, width=0.5)
            pen.circle(x, y, 0.9, fill=BLACK)
    elif kind == "tired":
        for x in (l, r):
            pen.line([(x - 2.0, y + 0.5), (x + 2.0, y + 0.5)], width=1.1)
            pen.arc(x, y + 1.4, 2.0, 1.2, 20, 160, fill=(180, 120, 40), width=0.6)
    elif kind == "tearful":
        for x in (l, r):
            pen.ellipse(x, y, 1.6, 2.2, fill=BLACK)
            pen.circle(x + 0.5, y - 0.8, 0.6, fill=WHITE)
    elif kind == "side":
        for x in (l, r):
            pen.ellipse(x + 1.0, y, 1.4, 2.0, fill=BLACK)


def mouth(pen, kind, t):
    if kind == "smile":
        pen.arc(14, 15.5, 5.5, 4.5, 20, 160, width=1.3)
    elif kind == "grin":
        pen.chord(14, 16.0, 6.0, 5.0, 0, 180, fill=(120, 30, 30))
        pen.rect(9.0, 16.0, 19.0, 17.6, fill=WHITE)
    elif kind == "laugh":
        h = 4.0 + 1.5 * abs(math.sin(t * 2 * math.pi * 2))
        pen.chord(14, 16.0, 6.3, h, 0, 180, fill=(120, 30, 30))
        pen.chord(14, 16.0 + h * 0.6, 3.5, h * 0.35, 180, 360, fill=(240, 110, 110))
    elif kind == "o":
        r = 1.8 + 1.0 * math.sin(t * 2 * math.pi) ** 2
        pen.ellipse(14, 19.5, r, r * 1.2, fill=(120, 30, 30))
    elif kind == "flat":
        pen.line([(10, 19.5), (18, 19.5)], width=1.2)
    elif kind == "frown":
        pen.arc(14, 22.5, 5.0, 3.5, 200, 340, width=1.3)
    elif kind == "wavy":
        pts = [(9 + k * 0.5, 19.5 + 0.9 * math.sin(k * 0.9 + t * 2 * math.pi)) for k in range(21)]
        pen.line(pts, width=1.1)
    elif kind == "tongue":
        pen.arc(14, 16.5, 5.0, 3.5, 20, 160, width=1.3)
        wag = 0.8 * math.sin(t * 2 * math.pi)
        pen.ellipse(14 + wag, 21.2, 2.2, 2.6, fill=(240, 90, 110))
        pen.line([(14 + wag, 19.8), (14 + wag, 22.4)], fill=(190, 50, 70), width=0.5)
    elif kind == "kiss":
        pen.arc(14.5, 18.5, 1.6, 1.4, 270, 90, width=1.1)
        pen.arc(14.5, 21.0, 1.6, 1.4, 270, 90, width=1.1)
    elif kind == "teeth":
        pen.rect(9.0, 17.5, 19.0, 21.5, fill=WHITE, outline=BLACK, width=0.6, radius=1.2)
        for x in (11.5, 14.0, 16.5):
            pen.line([(x, 17.6), (x, 21.4)], width=0.5)
        pen.line([(9.2, 19.5), (18.8, 19.5)], width=0.5)
    elif kind == "smirk":
        pen.line([(10.5, 19.5), (15.5, 19.5)], width=1.2)
        pen.arc(17.0, 18.0, 2.0, 1.8, 0, 120, width=1.2)
    elif kind == "yawn":
        r = 2.0 + 2.0 * math.sin(t * math.pi)
        pen.ellipse(14, 19.5, r * 0.9, r, fill=(120, 30, 30))
    elif kind == "small":
        pen.arc(14, 18.0, 2.5, 1.8, 20, 160, width=1.1)
    elif kind == "open_smile":
        pen.chord(14, 16.5, 5.0, 4.2, 0, 180, fill=(120, 30, 30))
    elif kind == "zip":
        pen.line([(9.5, 19.5), (18.5, 19.5)], width=1.0)
        for k in range(5):
            x = 10.3 + k * 1.8
            pen.line([(x, 18.6), (x, 20.4)], width=0.5)
    elif kind == "cat":
        pen.arc(12.2, 18.0, 1.8, 1.6, 20, 160, width=1.1)
        pen.arc(15.8, 18.0, 1.8, 1.6, 20, 160, width=1.1)
    elif kind == "none":
        pass


def extra(pen, kind, t):
    if kind == "blush":
        for x in (7.0, 21.0):
            pen.ellipse(x, 16.5, 2.2, 1.3, fill=(255, 140, 140))
    elif kind == "sweat":
        y = 6.0 + 6.0 * t
        drop(pen, 22.5, y, 1.8)
    elif kind == "tears":
        for x, ph in ((9.8, 0.0), (18.2, 0.5)):
            y = 14.0 + 10.0 * ((t + ph) % 1.0)
            drop(pen, x, y, 1.4)
    elif kind == "stream":
        for x in (9.8, 18.2):
            w = 1.2 + 0.4 * math.sin(t * 2 * math.pi)
            pen.rect(x - w, 13.5, x + w, 26.0, fill=(120, 190, 255))
    elif kind == "zzz":
        for k, s in enumerate((4, 5, 6)):
            y = 9.0 - k * 3.0 - 2.0 * t
            pen.text(20.0 + k * 2.3, y, "z", fill=(60, 90, 200), size=s)
    elif kind == "question":
        bob = 1.5 * math.sin(t * 2 * math.pi)
        pen.text(23.0, 5.0 + bob, "?", fill=(40, 90, 200), size=9)
    elif kind == "exclaim":
        s = 8 + int(2 * abs(math.sin(t * 2 * math.pi)))
        pen.text(23.5, 5.0, "!", fill=RED, size=s)
    elif kind == "vein":
        s = 1.0 + 0.35 * abs(math.sin(t * 2 * math.pi))
        x, y = 21.0, 6.5
        for a in (45, 135, 225, 315):
            r = math.radians(a)
            pen.line([(x + 0.8 * s * math.cos(r), y + 0.8 * s * math.sin(r)),
                      (x + 2.6 * s * math.cos(r), y + 2.6 * s * math.sin(r))], fill=RED, width=1.1)
    elif kind == "heart_float":
        y = 9.0 - 6.0 * t
        heart(pen, 23.0, y, 2.0 + 0.6 * t)
    elif kind == "halo":
        bob = 0.8 * math.sin(t * 2 * math.pi)
        pen.ellipse(14, 1.8 + bob, 7.0, 1.6, outline=(255, 200, 0), width=1.2)
    elif kind == "horns":
        pen.poly([(5.0, 6.5), (4.0, 0.8), (9.0, 3.5)], fill=(200, 40, 40))
        pen.poly([(23.0, 6.5), (24.0, 0.8), (19.0, 3.5)], fill=(200, 40, 40))
    elif kind == "party":
        pen.poly([(9.0, 4.5), (19.0, 4.5), (14.0, -4.5)], fill=(90, 160, 240))
        pen.line([(11.0, 1.0), (17.0, 1.0)], fill=(255, 230, 80), width=1.0)
        pen.circle(14.0, -3.5, 1.2, fill=(255, 90, 120))
        for k in range(4):
            a = t * 2 * math.pi + k * math.pi / 2
            pen.circle(14 + 9 * math.cos(a), 3 + 2 * math.sin(a), 0.7, fill=[RED, GREEN, BLUE, ORANGE][k])
    elif kind == "crown":
        pen.poly([(8.0, 4.5), (20.0, 4.5), (21.0, -0.5), (17.5, 2.0), (14.0, -1.5), (10.5, 2.0), (7.0, -0.5)],
                 fill=(255, 200, 20))
        if t < 0.5:
            star(pen, 14.0, 1.6, 1.5, fill=WHITE)
    elif kind == "notes":
        for k, ph in enumerate((0.0, 0.5)):
            y = 9.0 - 7.0 * ((t + ph) % 1.0)
            x = 22.0 + 2.5 * k
            pen.circle(x, y + 2.4, 1.1, fill=PURPLE)
            pen.line([(x + 1.0, y + 2.4), (x + 1.0, y - 1.0)], fill=PURPLE, width=0.6)
    elif kind == "bulb":
        glow = 0.5 + 0.5 * math.sin(t * 2 * math.pi)
        pen.circle(23.0, 4.0, 3.0 + glow, fill=(255, 250, 170))
        pen.circle(23.0, 4.0, 2.3, fill=(255, 220, 40))
        pen.rect(22.0, 6.0, 24.0, 7.6, fill=GREY)
    elif kind == "sparkle":
        for k, (x, y) in enumerate(((4.0, 4.0), (24.0, 6.0), (23.0, 24.0))):
            on = ((t * 3 + k) % 3) < 1.5
            if on:
                star(pen, x, y, 2.2, fill=(255, 230, 60))
    elif kind == "steam":
        for k, x in enumerate((7.0, 21.0)):
            y = 4.0 - 3.0 * ((t + 0.5 * k) % 1.0)
            pen.circle(x, y, 1.6 + 0.8 * ((t + 0.5 * k) % 1.0), fill=(220, 220, 230))
    elif kind == "bubble":
        r = 0.6 + 2.4 * t
        pen.circle(17.5, 17.0 + r * 0.3, r, fill=(200, 230, 255), outline=(120, 170, 220), width=0.4)
    elif kind == "bandage":
        pen.rect(16.0, 3.5, 23.5, 6.5, fill=(245, 230, 200), outline=(200, 170, 120), width=0.4, radius=1)
        pen.line([(18.5, 3.8), (18.5, 6.2)], fill=(200, 170, 120), width=0.4)
        pen.line([(21.0, 3.8), (21.0, 6.2)], fill=(200, 170, 120), width=0.4)
    elif kind == "drool":
        y = 21.0 + 3.0 * t
        pen.line([(16.5, 19.5), (16.5, y)], fill=(140, 200, 255), width=1.0)
        pen.circle(16.5, y, 0.9, fill=(140, 200, 255))
    elif kind == "dots":
        n = int(t * 4)
        for k in range(min(n, 3)):
            pen.circle(21.0 + k * 2.4, 5.0, 0.9, fill=(80, 80, 90))
    elif kind == "finger":
        pen.rect(13.0, 14.5, 15.6, 24.5, fill=(250, 200, 140), outline=(180, 120, 60), width=0.5, radius=1.2)
    elif kind == "mustache":
        pen.chord(11.5, 18.0, 3.0, 1.6, 180, 360, fill=BROWN)
        pen.chord(16.5, 18.0, 3.0, 1.6, 180, 360, fill=BROWN)
    elif kind == "hat":
        pen.rect(5.0, 4.0, 23.0, 5.6, fill=(60, 50, 40), radius=0.8)
        pen.rect(9.0, -2.0, 19.0, 4.5, fill=(60, 50, 40), radius=1.0)
        pen.rect(9.0, 2.5, 19.0, 3.8, fill=RED)
    elif kind == "ice":
        a = 0.35 + 0.25 * math.sin(t * 2 * math.pi)
        for k in range(3):
            pen.line([(4 + k * 2, 2.0), (4 + k * 2, 2.0 + 3 * a * 4)], fill=(150, 210, 255), width=0.8)
    elif kind == "flowers":
        for k in range(3):
            a = t * 2 * math.pi + k * 2 * math.pi / 3
            x, y = 14 + 12.5 * math.cos(a), 14 + 12.5 * math.sin(a)
            pen.circle(x, y, 1.6, fill=PINK)
            pen.circle(x, y, 0.6, fill=(255, 230, 80))


FACES = [
    # (eyes, mouth, extras, motion, colour)
    ("blink", "smile", [], "", None),
    ("happy", "grin", [], "bounce", None),
    ("happy", "laugh", ["tears"], "shake", None),
    ("wink", "smile", [], "", None),
    ("blink", "small", ["blush"], "", None),
    ("dots", "tongue", [], "", None),
    ("shades", "smirk", [], "", None),
    ("tearful", "frown", ["tears"], "", None),
    ("closed", "o", ["stream"], "bounce", None),
    ("angry", "teeth", ["vein"], "shake", "angry"),
    ("wide", "o", ["exclaim"], "", None),
    ("closed", "none", ["zzz"], "", None),
    ("closed", "kiss", ["heart_float"], "", None),
    ("hearts", "open_smile", [], "pulse", None),
    ("dots", "flat", ["sweat"], "", None),
    ("spiral", "wavy", [], "sway", None),
    ("side", "wavy", ["question"], "", None),
    ("happy", "small", ["blush", "sparkle"], "", None),
    ("sad", "frown", [], "droop", None),
    ("wide", "teeth", ["exclaim"], "shake", None),
    ("angry", "grin", ["horns"], "pulse", "devil"),
    ("dots", "wavy", [], "", "sick"),
    ("look", "flat", ["sweat"], "", None),
    ("side", "flat", ["dots"], "", None),
    ("closed", "zip", ["finger"], "", None),
    ("tired", "yawn", [], "", None),
    ("happy", "open_smile", ["drool"], "", None),
    ("happy", "smile", ["halo"], "", None),
    ("blink", "grin", ["party"], "bounce", None),
    ("happy", "smile", ["crown"], "", None),
    ("closed", "small", ["notes"], "sway", None),
    ("dots", "open_smile", ["bulb"], "", None),
    ("angry", "frown", ["steam"], "", "angry"),
    ("closed", "small", ["bubble"], "", None),
    ("cross", "wavy", ["bandage"], "", None),
    ("glasses", "smile", [], "", None),
    ("stars", "grin", [], "pulse", None),
    ("money", "grin", ["sparkle"], "", None),
    ("cross", "o", [], "shake", None),
    ("tired", "flat", ["ice"], "", "cold"),
    ("dots", "cat", ["blush"], "", None),
    ("blink", "smile", ["mustache"], "", None),
    ("dots", "smile", ["hat"], "", None),
    ("happy", "laugh", [], "bounce", None),
    ("wink", "tongue", [], "", None),
    ("sad", "wavy", ["sweat"], "", None),
    ("tearful", "small", ["blush"], "", None),
    ("angry", "flat", [], "shake", None),
    ("hearts", "kiss", [], "", None),
    ("happy", "grin", ["flowers"], "", None),
    ("look", "o", ["question"], "", None),
    ("closed", "smile", ["sparkle"], "", None),
    ("shades", "grin", ["sparkle"], "bounce", None),
    ("spiral", "o", [], "spin", None),
    ("dots", "teeth", ["sweat"], "shake", None),
    ("sad", "frown", ["tears"], "", "blue"),
    ("happy", "smile", ["heart_float"], "", None),
    ("wink", "grin", ["sparkle"], "", None),
    ("closed", "frown", ["steam"], "", None),
    ("angry", "teeth", ["steam", "vein"], "shake", "angry"),
    ("dots", "smile", [], "wave", None),
    ("glasses", "flat", ["dots"], "", None),
    ("blink", "o", ["blush"], "", None),
    ("tired", "smirk", [], "sway", None),
    ("dots", "zip", [], "", None),
    ("wide", "open_smile", ["exclaim"], "bounce", None),
    ("look", "smile", [], "", None),
    ("stars", "o", ["sparkle"], "", None),
]


def colours(kind, t):
    if kind == "angry":
        k = 0.5 + 0.5 * math.sin(t * 2 * math.pi)
        return (255, int(150 - 70 * k), int(60 - 30 * k)), (190, 60, 20)
    if kind == "devil":
        return (230, 70, 60), (150, 30, 20)
    if kind == "sick":
        return (180, 220, 120), (110, 150, 60)
    if kind == "cold":
        return (170, 210, 255), (90, 140, 210)
    if kind == "blue":
        return (200, 215, 255), (110, 130, 210)
    return YELLOW, YELLOW_EDGE


def draw_face(recipe):
    eye_kind, mouth_kind, extras, motion, colour = recipe

    def frame(t):
        img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        dx = dy = 0.0
        if motion == "bounce":
            dy = -1.5 * abs(math.sin(t * 2 * math.pi))
        elif motion == "":
            dy = -0.8 * math.sin(t * 2 * math.pi)
        elif motion == "droop":
            dy = 1.0 * abs(math.sin(t * 2 * math.pi))
        elif motion == "shake":
            dx = 1.2 * math.sin(t * 2 * math.pi * 2)
        elif motion == "sway":
            dx = 1.0 * math.sin(t * 2 * math.pi)
        pen = Pen(img, dx, dy)
        fill, edge = colours(colour, t)
        head(pen, fill, edge)
        eyes(pen, eye_kind, t)
        mouth(pen, mouth_kind, t)
        for e in extras:
            extra(pen, e, t)
        if motion == "wave":
            a = 0.6 * math.sin(t * 2 * math.pi)
            hand(Pen(img, 0, 0), 23.0, 21.0, a, 0.9)
        if motion == "pulse":
            s = 1.0 + 0.06 * math.sin(t * 2 * math.pi)
            img = scaled(img, s)
        if motion == "spin":
            img = img.rotate(-360 * t, resample=Image.BICUBIC)
        return img

    return frame


def scaled(img, s):
    w = int(N * s)
    big = img.resize((w, w), Image.LANCZOS)
    out = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    out.alpha_composite(big.crop(((w - N) // 2, (w - N) // 2, (w - N) // 2 + N, (w - N) // 2 + N))
                        if w >= N else big, dest=(0, 0) if w >= N else ((N - w) // 2, (N - w) // 2))
    return out


# ---- gestures ------------------------------------------------------------------

SKIN = (250, 205, 150)
SKIN_EDGE = (190, 125, 70)


def hand(pen, x, y, a, k=1.0):
    """An open palm at (x, y), k times the base size, tilted by a radians."""
    c, s = math.cos(a), math.sin(a)

    def rot(px, py):
        px, py = px * k, py * k
        return (x + px * c - py * s, y + px * s + py * c)

    for f in range(4):
        fx = -2.3 + f * 1.55
        tip = -6.0 + abs(f - 1.4) * 0.7
        pen.line([rot(fx, -1.5), rot(fx, tip)], fill=SKIN_EDGE, width=1.45 * k)
        pen.line([rot(fx, -1.5), rot(fx, tip)], fill=SKIN, width=1.05 * k)
    pen.line([rot(2.5, 1.0), rot(5.0, -1.8)], fill=SKIN_EDGE, width=1.45 * k)
    pen.line([rot(2.5, 1.0), rot(5.0, -1.8)], fill=SKIN, width=1.05 * k)
    pen.poly([rot(-3.1, -2), rot(3.1, -2), rot(3.0, 3.5), rot(-3.0, 3.5)], fill=SKIN, outline=SKIN_EDGE)


def thumb(up):
    def frame(t):
        img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        pen = Pen(img, 0, -1.2 * abs(math.sin(t * 2 * math.pi)))
        pen.rect(7.0, 3.0, 12.5, 14.0, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=2.6)
        pen.rect(6.0, 11.0, 19.5, 24.0, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=3.0)
        for k in range(3):
            pen.line([(12.5, 14.5 + k * 3.0), (19.0, 14.5 + k * 3.0)], fill=SKIN_EDGE, width=0.5)
        pen.rect(19.5, 12.0, 24.0, 24.0, fill=BLUE)
        return img if up else img.rotate(180)
    return frame


def clap(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    gap = 3.0 * abs(math.cos(t * 2 * math.pi))
    hand(pen, 8.5 - gap, 15.5, 0.45, 1.45)
    hand(pen, 19.5 + gap, 15.5, -0.45, 1.45)
    if gap < 1.0:
        for k in range(3):
            a = -math.pi / 2 + (k - 1) * 0.6
            pen.line([(14 + 5 * math.cos(a), 8 + 5 * math.sin(a)), (14 + 8 * math.cos(a), 8 + 8 * math.sin(a))],
                     fill=ORANGE, width=0.9)
    return img


def wave(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    hand(Pen(img), 14.0, 16.5, 0.45 * math.sin(t * 2 * math.pi), 1.9)
    return img


def victory(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, -0.8 * math.sin(t * 2 * math.pi))
    pen.rect(9.5, 13.0, 18.5, 22.0, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=2.5)
    pen.line([(11.5, 13.5), (9.0, 4.0)], fill=SKIN_EDGE, width=2.6)
    pen.line([(11.5, 13.5), (9.0, 4.0)], fill=SKIN, width=1.9)
    pen.line([(15.0, 13.5), (18.0, 4.0)], fill=SKIN_EDGE, width=2.6)
    pen.line([(15.0, 13.5), (18.0, 4.0)], fill=SKIN, width=1.9)
    return img


def ok_hand(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.circle(10.5, 13.0, 4.0, outline=SKIN_EDGE, width=1.9)
    pen.circle(10.5, 13.0, 4.0, outline=SKIN, width=1.2)
    pen.rect(12.0, 13.0, 21.0, 23.0, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=2.5)
    for k in range(3):
        pen.line([(15.0 + k * 2.4, 13.5), (15.5 + k * 2.4, 5.0 + k)], fill=SKIN_EDGE, width=2.2)
        pen.line([(15.0 + k * 2.4, 13.5), (15.5 + k * 2.4, 5.0 + k)], fill=SKIN, width=1.5)
    if t < 0.5:
        star(pen, 4.0, 5.0, 2.0)
    return img


def fist(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    s = 1.5 + 0.2 * abs(math.sin(t * 2 * math.pi))
    pen = Pen(img)
    pen.rect(14 - 6 * s, 14 - 5 * s, 14 + 6 * s, 14 + 6 * s, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=3)
    for k in range(3):
        pen.line([(14 - 6 * s + (k + 1) * 3 * s, 14 - 5 * s), (14 - 6 * s + (k + 1) * 3 * s, 14)],
                 fill=SKIN_EDGE, width=0.5)
    return img


def handshake(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, 0.8 * math.sin(t * 2 * math.pi * 2))
    pen.rect(1.0, 12.0, 8.0, 18.0, fill=BLUE)
    pen.rect(20.0, 12.0, 27.0, 18.0, fill=ORANGE)
    pen.rect(7.0, 11.0, 21.0, 19.0, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=3)
    for k in range(3):
        pen.line([(10.0 + k * 3, 11.5), (12.0 + k * 3, 18.5)], fill=SKIN_EDGE, width=0.5)
    return img


def pointing(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 1.5 * math.sin(t * 2 * math.pi), 0)
    pen.rect(2.0, 10.0, 14.0, 22.0, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=3.0)
    pen.rect(12.0, 10.0, 25.5, 14.0, fill=SKIN, outline=SKIN_EDGE, width=0.6, radius=2.0)
    for k in range(2):
        pen.line([(6.0, 15.0 + k * 3.0), (13.5, 15.0 + k * 3.0)], fill=SKIN_EDGE, width=0.5)
    return img


# ---- objects ------------------------------------------------------------------

def beating_heart(broken=False):
    def frame(t):
        img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        pen = Pen(img)
        s = 7.0 + (1.2 * abs(math.sin(t * 2 * math.pi)) if not broken else 0)
        heart(pen, 14.0, 12.5, s)
        if broken:
            gap = 1.2 * t
            pen.line([(14, 5), (12.5 + gap, 10), (15.5 + gap, 14), (13 + gap, 19), (14.5 + gap, 24)],
                     fill=(255, 255, 255), width=1.3)
            drop(pen, 22.0, 8.0 + 12.0 * t, 1.3)
        return img
    return frame


def rose(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    sway = 0.8 * math.sin(t * 2 * math.pi)
    pen.line([(14, 26), (14 + sway, 12)], fill=GREEN, width=1.3)
    pen.ellipse(10.5 + sway * 0.5, 19.5, 3.0, 1.4, fill=GREEN)
    pen.circle(14 + sway, 9.0, 5.5, fill=(220, 30, 60))
    pen.arc(14 + sway, 9.0, 3.5, 3.0, 200, 500, fill=(150, 10, 40), width=0.8)
    pen.arc(14 + sway, 9.5, 1.8, 1.6, 0, 300, fill=(150, 10, 40), width=0.8)
    return img


def cake(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.rect(5.0, 15.0, 23.0, 25.0, fill=(250, 220, 180), outline=(190, 140, 90), width=0.6, radius=1.5)
    pen.rect(5.0, 15.0, 23.0, 18.0, fill=(250, 150, 190), radius=1.5)
    for x in (9.0, 14.0, 19.0):
        pen.rect(x - 0.8, 9.0, x + 0.8, 15.0, fill=[BLUE, GREEN, PURPLE][int(x) % 3])
        flick = 0.6 * math.sin(t * 2 * math.pi * 2 + x)
        pen.ellipse(x + flick * 0.3, 7.0, 1.1, 1.8 + flick * 0.3, fill=(255, 170, 0))
    return img


def gift(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, -1.0 * abs(math.sin(t * 2 * math.pi)))
    pen.rect(5.0, 12.0, 23.0, 25.0, fill=(230, 60, 80), outline=(160, 30, 50), width=0.5)
    pen.rect(4.0, 9.0, 24.0, 13.0, fill=(240, 80, 100), outline=(160, 30, 50), width=0.5)
    pen.rect(12.5, 9.0, 15.5, 25.0, fill=(255, 215, 60))
    pen.ellipse(11.0, 7.0, 3.0, 2.0, outline=(255, 215, 60), width=1.0)
    pen.ellipse(17.0, 7.0, 3.0, 2.0, outline=(255, 215, 60), width=1.0)
    return img


def cup(beer=False):
    def frame(t):
        img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        pen = Pen(img)
        if beer:
            pen.rect(7.0, 9.0, 19.0, 25.0, fill=(250, 190, 40), outline=(170, 110, 20), width=0.6, radius=1)
            for k in range(3):
                y = 23.0 - 12.0 * ((t + k / 3) % 1.0)
                pen.circle(10.0 + k * 3, y, 0.6, fill=(255, 240, 180))
            pen.ellipse(13.0, 9.0, 6.5, 2.5, fill=WHITE)
            pen.arc(20.5, 16.0, 3.5, 4.0, 270, 90, fill=(170, 110, 20), width=1.2)
        else:
            pen.rect(6.0, 13.0, 19.0, 24.0, fill=WHITE, outline=(120, 80, 50), width=0.6, radius=2)
            pen.rect(7.0, 13.5, 18.0, 15.5, fill=(120, 70, 40))
            pen.arc(20.0, 18.0, 3.0, 3.0, 270, 90, fill=(120, 80, 50), width=1.1)
            for k in range(2):
                ph = (t + k * 0.5) % 1.0
                x0 = 10.0 + k * 4
                pts = [(x0 + 1.0 * math.sin(j * 0.8 + ph * 6), 11.0 - j * 0.7 - ph * 2) for j in range(10)]
                pen.line(pts, fill=(190, 190, 200), width=0.8)
        return img
    return frame


def sun(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    for k in range(8):
        a = t * math.pi / 4 + k * math.pi / 4
        pen.line([(14 + 8 * math.cos(a), 14 + 8 * math.sin(a)), (14 + 12 * math.cos(a), 14 + 12 * math.sin(a))],
                 fill=ORANGE, width=1.4)
    pen.circle(14, 14, 6.5, fill=(255, 210, 40))
    return img


def moon(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.circle(13, 14, 9.0, fill=(255, 230, 120))
    pen.circle(17.5, 11.0, 8.0, fill=(0, 0, 0, 0))
    if t < 0.6:
        star(pen, 22.0, 20.0, 2.2, fill=(255, 240, 150))
    return img


def twinkle(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    star(pen, 14, 14, 8.5 + 2.0 * math.sin(t * 2 * math.pi), turn=t * 2 * math.pi / 5)
    return img


def sprout(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    sway = 0.9 * math.sin(t * 2 * math.pi)
    pen.ellipse(14.0, 24.5, 7.0, 2.0, fill=(150, 100, 60))
    pen.line([(14, 24), (14 + sway * 0.4, 17), (14 + sway, 12)], fill=(60, 140, 40), width=1.4)
    pen.ellipse(9.5 + sway * 0.6, 13.0, 4.5, 2.4, fill=(90, 190, 60), outline=(60, 140, 40), width=0.5)
    pen.ellipse(18.5 + sway, 10.0, 4.5, 2.4, fill=(90, 190, 60), outline=(60, 140, 40), width=0.5)
    return img


def lightning(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.ellipse(14, 7, 9, 5, fill=(150, 150, 170))
    if t < 0.5:
        pen.poly([(15, 10), (9, 18), (13.5, 18), (11, 26), (19, 15), (14.5, 15), (17, 10)], fill=(255, 220, 30))
    return img


def rain(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.ellipse(14, 8, 10, 5.5, fill=(160, 170, 190))
    for k in range(4):
        y = 15 + 10 * ((t + k * 0.25) % 1.0)
        drop(pen, 7 + k * 4.5, y, 1.2)
    return img


def umbrella(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0.8 * math.sin(t * 2 * math.pi), 0)
    pen.chord(14, 13, 11, 9, 180, 360, fill=(230, 60, 120))
    pen.line([(14, 13), (14, 24)], fill=BROWN, width=1.0)
    pen.arc(12.5, 24, 1.5, 1.5, 0, 180, fill=BROWN, width=1.0)
    for k in range(3):
        drop(pen, 4 + k * 10, 2 + 4 * ((t + k * 0.3) % 1.0), 0.9)
    return img


def bomb(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.circle(12.5, 16.5, 8.0, fill=(50, 50, 60))
    pen.circle(10.0, 14.0, 2.0, fill=(110, 110, 120))
    pen.rect(16.0, 7.5, 20.0, 10.5, fill=(90, 90, 100))
    pen.line([(18.0, 8.0), (21.0, 4.5), (23.0, 5.5)], fill=BROWN, width=0.9)
    s = 1.5 + 1.5 * abs(math.sin(t * 2 * math.pi * 2))
    star(pen, 23.5, 4.0, s, fill=(255, 140, 0), turn=t * 3)
    return img


def music(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, -1.5 * abs(math.sin(t * 2 * math.pi)))
    pen.ellipse(8.5, 21.0, 3.0, 2.2, fill=PURPLE)
    pen.ellipse(19.5, 18.5, 3.0, 2.2, fill=PURPLE)
    pen.line([(11.2, 21.0), (11.2, 6.0), (22.2, 3.5), (22.2, 18.5)], fill=PURPLE, width=1.4)
    pen.line([(11.2, 9.0), (22.2, 6.5)], fill=PURPLE, width=1.4)
    return img


def phone(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    shake = 1.0 * math.sin(t * 2 * math.pi * 3)
    pen = Pen(img, shake, 0)
    pen.rect(8.0, 3.0, 20.0, 25.0, fill=(60, 60, 70), radius=2)
    pen.rect(9.5, 5.5, 18.5, 20.0, fill=(120, 200, 255))
    pen.circle(14.0, 22.5, 1.1, fill=(180, 180, 190))
    pen2 = Pen(img)
    for k in (1, 2):
        pen2.arc(14, 12, 8 + 2.5 * k, 9 + 2.5 * k, 300, 340, fill=ORANGE, width=0.9)
        pen2.arc(14, 12, 8 + 2.5 * k, 9 + 2.5 * k, 200, 240, fill=ORANGE, width=0.9)
    return img


def clock(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.circle(14, 14, 11.0, fill=WHITE, outline=(70, 90, 140), width=1.3)
    for k in range(12):
        a = k * math.pi / 6
        pen.line([(14 + 9 * math.cos(a), 14 + 9 * math.sin(a)), (14 + 10 * math.cos(a), 14 + 10 * math.sin(a))],
                 fill=(70, 90, 140), width=0.6)
    a = t * 2 * math.pi - math.pi / 2
    pen.line([(14, 14), (14 + 8 * math.cos(a), 14 + 8 * math.sin(a))], fill=RED, width=0.8)
    b = t * 2 * math.pi / 12 - math.pi / 3
    pen.line([(14, 14), (14 + 5 * math.cos(b), 14 + 5 * math.sin(b))], fill=BLACK, width=1.3)
    return img


def moneybag(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.circle(14, 17, 9.0, fill=(200, 160, 80))
    pen.poly([(10, 9), (18, 9), (20, 4), (8, 4)], fill=(200, 160, 80))
    pen.line([(10, 9), (18, 9)], fill=(140, 100, 40), width=1.1)
    pen.text(14, 17.5, "$", fill=(40, 120, 40), size=11)
    if t >= 0.5:
        star(pen, 22, 6, 2.0)
    return img


def trophy(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    gold = (250, 200, 40)
    pen.chord(14, 6, 8, 11, 0, 180, fill=gold)
    pen.arc(5.5, 9, 3, 3.5, 90, 270, fill=gold, width=1.2)
    pen.arc(22.5, 9, 3, 3.5, 270, 90, fill=gold, width=1.2)
    pen.rect(12.5, 16.0, 15.5, 21.0, fill=gold)
    pen.rect(8.5, 21.0, 19.5, 25.0, fill=(140, 90, 40))
    x = 8.0 + 12.0 * t
    pen.line([(x, 8.0), (x + 2.0, 4.0)], fill=WHITE, width=0.8)
    return img


def balloon(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, -1.5 * math.sin(t * 2 * math.pi))
    pen.ellipse(14, 10, 7.0, 8.5, fill=(240, 70, 90))
    pen.ellipse(11.5, 7.0, 1.5, 2.5, fill=(255, 170, 180))
    pen.poly([(13, 18.5), (15, 18.5), (14, 20)], fill=(200, 40, 60))
    pts = [(14 + 1.2 * math.sin(k * 0.8 + t * 6), 20 + k * 0.8) for k in range(9)]
    pen.line(pts, fill=GREY, width=0.6)
    return img


def fireworks(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    for cx, cy, col, ph in ((10, 10, RED, 0.0), (19, 16, BLUE, 0.4), (12, 20, (255, 190, 0), 0.7)):
        r = 8.0 * ((t + ph) % 1.0)
        for k in range(8):
            a = k * math.pi / 4
            pen.circle(cx + r * math.cos(a), cy + r * math.sin(a), 0.9, fill=col)
    return img


def snowman(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.circle(14, 19.5, 7.0, fill=WHITE, outline=(160, 190, 220), width=0.6)
    pen.circle(14, 9.0, 5.0, fill=WHITE, outline=(160, 190, 220), width=0.6)
    pen.circle(12.3, 8.0, 0.7, fill=BLACK)
    pen.circle(15.7, 8.0, 0.7, fill=BLACK)
    pen.poly([(14, 9.3), (14, 10.5), (17.5, 10.0)], fill=ORANGE)
    pen.rect(10.0, 12.8, 18.0, 14.2, fill=RED)
    for k in range(4):
        pen.circle(3 + k * 7, 2 + 22 * ((t + k * 0.27) % 1.0), 0.8, fill=(200, 220, 255))
    return img


def animal(kind):
    def frame(t):
        img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        pen = Pen(img)
        blink = 0.8 <= t < 0.95
        if kind == "pig":
            pen.circle(6.5, 6.5, 3.0, fill=(250, 150, 170))
            pen.circle(21.5, 6.5, 3.0, fill=(250, 150, 170))
            pen.circle(14, 15, 11.0, fill=(255, 185, 200), outline=(220, 120, 150), width=0.6)
            pen.ellipse(14, 18.5, 4.5, 3.2, fill=(250, 140, 165))
            wig = 0.3 * math.sin(t * 2 * math.pi * 2)
            pen.circle(12.3 + wig, 18.5, 0.9, fill=(170, 70, 100))
            pen.circle(15.7 + wig, 18.5, 0.9, fill=(170, 70, 100))
            eye_y, col = 11.5, BLACK
        elif kind == "cat":
            pen.poly([(4, 10), (6, 1.5), (12, 6)], fill=(250, 180, 90))
            pen.poly([(24, 10), (22, 1.5), (16, 6)], fill=(250, 180, 90))
            pen.circle(14, 15, 11.0, fill=(250, 190, 100), outline=(200, 130, 50), width=0.6)
            pen.poly([(13, 17), (15, 17), (14, 18.3)], fill=PINK)
            mouth(pen, "cat", t)
            for s in (-1, 1):
                for k in (-1, 0, 1):
                    pen.line([(14 + s * 4, 18 + k * 0.8), (14 + s * 10, 17 + k * 1.8)], fill=(150, 100, 50), width=0.4)
            eye_y, col = 12.0, (60, 120, 40)
        elif kind == "dog":
            pen.circle(14, 15, 10.5, fill=(210, 160, 110), outline=(150, 100, 60), width=0.6)
            flap = 0.8 * math.sin(t * 2 * math.pi)
            pen.ellipse(4.0, 12.0 + flap, 3.0, 6.0, fill=(130, 80, 40))
            pen.ellipse(24.0, 12.0 - flap, 3.0, 6.0, fill=(130, 80, 40))
            pen.ellipse(14, 19, 5.0, 3.5, fill=(240, 220, 190))
            pen.ellipse(14, 17.3, 1.8, 1.2, fill=BLACK)
            pen.ellipse(14, 22.5, 1.5, 1.8, fill=(240, 90, 110))
            eye_y, col = 12.0, BLACK
        elif kind == "rabbit":
            wag = 0.7 * math.sin(t * 2 * math.pi)
            pen.ellipse(9.5 - wag, 4.0, 2.2, 6.0, fill=WHITE, outline=(200, 200, 210), width=0.5)
            pen.ellipse(18.5 + wag, 4.0, 2.2, 6.0, fill=WHITE, outline=(200, 200, 210), width=0.5)
            pen.circle(14, 17, 9.5, fill=WHITE, outline=(200, 200, 210), width=0.6)
            pen.poly([(13, 19), (15, 19), (14, 20.2)], fill=PINK)
            pen.rect(13.0, 20.8, 15.0, 23.0, fill=WHITE, outline=(190, 190, 200), width=0.4)
            eye_y, col = 15.0, (220, 60, 90)
        elif kind == "panda":
            pen.circle(6.0, 6.0, 3.5, fill=(30, 30, 30))
            pen.circle(22.0, 6.0, 3.5, fill=(30, 30, 30))
            pen.circle(14, 15, 11.0, fill=WHITE, outline=(180, 180, 190), width=0.6)
            pen.ellipse(9.5, 13.0, 3.0, 3.6, fill=(30, 30, 30))
            pen.ellipse(18.5, 13.0, 3.0, 3.6, fill=(30, 30, 30))
            pen.ellipse(14, 18.0, 1.8, 1.2, fill=(30, 30, 30))
            eye_y, col = 12.5, WHITE
        elif kind == "frog":
            pen.circle(8.5, 6.5, 4.0, fill=(110, 200, 90))
            pen.circle(19.5, 6.5, 4.0, fill=(110, 200, 90))
            pen.ellipse(14, 16, 12.0, 9.0, fill=(110, 200, 90), outline=(60, 140, 50), width=0.6)
            pen.arc(14, 15.0, 8.0, 5.0, 20, 160, fill=(40, 100, 40), width=1.0)
            pen.circle(8.5, 6.5, 2.2, fill=WHITE)
            pen.circle(19.5, 6.5, 2.2, fill=WHITE)
            eye_y, col = 6.5, BLACK
            if not blink:
                pen.circle(8.5, 6.5, 1.0, fill=col)
                pen.circle(19.5, 6.5, 1.0, fill=col)
            return img
        elif kind == "ghost":
            dy = -1.2 * math.sin(t * 2 * math.pi)
            pen = Pen(img, 0, dy)
            pen.chord(14, 12, 9, 9, 180, 360, fill=(240, 240, 250))
            pen.rect(5, 12, 23, 23, fill=(240, 240, 250))
            for k in range(3):
                pen.circle(8 + k * 6, 23, 3.0, fill=(240, 240, 250))
            pen.ellipse(14, 17.5, 2.0, 2.5, fill=(60, 60, 80))
            eye_y, col = 11.0, (60, 60, 80)
        elif kind == "chick":
            pen.circle(14, 15, 10.5, fill=(255, 225, 70), outline=(220, 170, 30), width=0.6)
            open_ = abs(math.sin(t * 2 * math.pi * 2))
            pen.poly([(11.5, 16), (16.5, 16), (14, 18.0 + 1.5 * open_)], fill=ORANGE)
            pen.poly([(11.5, 16), (16.5, 16), (14, 14.5)], fill=(240, 130, 20))
            pen.line([(13, 4), (12, 1.5)], fill=(220, 170, 30), width=0.8)
            pen.line([(15, 4), (16, 1.5)], fill=(220, 170, 30), width=0.8)
            eye_y, col = 11.5, BLACK
        else:
            eye_y, col = 12.0, BLACK
        for x in (10.0, 18.0):
            if blink:
                pen.line([(x - 1.3, eye_y), (x + 1.3, eye_y)], fill=col, width=0.9)
            else:
                pen.ellipse(x, eye_y, 1.2, 1.5, fill=col)
        return img
    return frame


def skull(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, 0.0 if t < 0.5 else 0.6)
    pen.circle(14, 12, 9.5, fill=(240, 240, 235))
    pen.rect(9.0, 17.0, 19.0, 24.0, fill=(240, 240, 235), radius=2)
    pen.circle(10.5, 12.5, 2.6, fill=(40, 40, 40))
    pen.circle(17.5, 12.5, 2.6, fill=(40, 40, 40))
    pen.poly([(14, 15.5), (12.8, 18), (15.2, 18)], fill=(40, 40, 40))
    for x in (11.0, 13.0, 15.0, 17.0):
        pen.line([(x, 21.0), (x, 24.0)], fill=(120, 120, 120), width=0.5)
    return img


def lips(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    s = 1.0 + 0.12 * math.sin(t * 2 * math.pi)
    pen.ellipse(14, 14, 9.5 * s, 5.0 * s, fill=(225, 30, 70))
    pen.line([(5.5, 14), (22.5, 14)], fill=(140, 10, 40), width=0.9)
    pen.ellipse(14, 11.5, 3.0 * s, 1.0, fill=(255, 120, 150))
    return img


def ring(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.circle(14, 17, 7.5, outline=(240, 190, 40), width=2.0)
    pen.poly([(14, 4), (10, 8), (14, 12), (18, 8)], fill=(170, 230, 255), outline=(90, 160, 220))
    if t < 0.5:
        star(pen, 19.5, 4.0, 2.0, fill=WHITE)
    return img


def bulb(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    on = t < 0.5
    if on:
        pen.circle(14, 11, 10.5, fill=(255, 250, 190))
    pen.circle(14, 11, 7.5, fill=(255, 225, 60) if on else (230, 230, 210), outline=(180, 150, 40), width=0.6)
    pen.rect(11.0, 17.0, 17.0, 23.0, fill=(170, 170, 180))
    for y in (18.5, 20.5):
        pen.line([(11, y), (17, y)], fill=(110, 110, 120), width=0.5)
    return img


def fire(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    f = math.sin(t * 2 * math.pi * 2)
    pen.poly([(5, 22), (8, 10), (11, 15), (14, 2 + f), (17, 13), (20, 8 - f), (23, 22)], fill=(250, 110, 20))
    pen.ellipse(14, 20, 9, 5, fill=(250, 110, 20))
    pen.poly([(9, 22), (11, 15), (14, 9 - f), (17, 16), (19, 22)], fill=(255, 210, 50))
    return img


def watermelon(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, 0.8 * math.sin(t * 2 * math.pi))
    pen.pie(14, 9, 12, 0, 180, fill=(60, 150, 60))
    pen.pie(14, 9, 10.5, 0, 180, fill=(240, 60, 70))
    for k in range(5):
        pen.ellipse(7 + k * 3.5, 12 + (k % 2) * 2.5, 0.6, 1.0, fill=BLACK)
    return img


def rice(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    pen.chord(14, 12, 11, 11, 0, 180, fill=(90, 140, 210))
    pen.ellipse(14, 12.5, 11, 4.5, fill=WHITE)
    pen.line([(18, 4), (24, 12)], fill=BROWN, width=0.9)
    pen.line([(20, 3), (25.5, 11)], fill=BROWN, width=0.9)
    for k in range(2):
        ph = (t + 0.5 * k) % 1.0
        pen.circle(10 + 4 * k, 7 - 5 * ph, 1.0 + ph, fill=(220, 220, 230))
    return img


def ball(kind):
    def frame(t):
        img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        if kind == "soccer":
            pen = Pen(img)
            pen.circle(14, 14, 11, fill=WHITE, outline=BLACK, width=0.7)
            for k in range(5):
                a = t * 2 * math.pi / 5 + k * 2 * math.pi / 5
                x, y = 14 + 7 * math.cos(a), 14 + 7 * math.sin(a)
                pen.circle(x, y, 2.2, fill=BLACK)
            pen.circle(14, 14, 3.0, fill=BLACK)
        else:
            h = abs(math.sin(t * math.pi))
            pen = Pen(img, 0, -7 * h + 3)
            pen.circle(14, 14, 8, fill=(240, 130, 40), outline=(120, 50, 10), width=0.7)
            pen.line([(6, 14), (22, 14)], fill=(120, 50, 10), width=0.7)
            pen.line([(14, 6), (14, 22)], fill=(120, 50, 10), width=0.7)
            pen.arc(8, 14, 4, 7, 300, 60, fill=(120, 50, 10), width=0.6)
            pen.arc(20, 14, 4, 7, 120, 240, fill=(120, 50, 10), width=0.6)
        return img
    return frame


def envelope(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 0, -1.0 * abs(math.sin(t * 2 * math.pi)))
    pen.rect(3.0, 7.0, 25.0, 22.0, fill=WHITE, outline=(90, 120, 170), width=0.8)
    pen.line([(3.0, 7.0), (14.0, 15.5), (25.0, 7.0)], fill=(90, 120, 170), width=0.8)
    heart(pen, 20.0, 18.5, 1.6 + 0.4 * math.sin(t * 2 * math.pi))
    return img


def sign(text, colour, bg=None):
    def frame(t):
        img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        pen = Pen(img, 0, -1.0 * abs(math.sin(t * 2 * math.pi)))
        if bg:
            pen.rect(1.0, 5.0, 27.0, 23.0, fill=bg, radius=4)
        size = 11 if len(text) <= 2 else 8
        pen.text(14, 14, text, fill=colour, size=size)
        return img
    return frame


def cloud_face(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img, 1.5 * math.sin(t * 2 * math.pi), 0)
    for x, y, r in ((9, 15, 6), (15, 11, 7), (20, 15, 6), (14, 17, 7)):
        pen.circle(x, y, r, fill=(235, 240, 250))
    pen.circle(11.5, 14, 0.9, fill=BLACK)
    pen.circle(17.5, 14, 0.9, fill=BLACK)
    pen.arc(14.5, 16, 2, 1.5, 20, 160, width=0.8)
    return img


def candle_hearts(t):
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    pen = Pen(img)
    for k, ph in enumerate((0.0, 0.33, 0.66)):
        p = (t + ph) % 1.0
        heart(pen, 7 + k * 7, 24 - 18 * p, 1.5 + 2.0 * p, fill=[RED, PINK, (240, 80, 160)][k])
    return img


def bobbing(draw, amp=1.0):
    """The drawing moving gently up and down."""
    def frame(t):
        img = draw(t)
        out = Image.new("RGBA", (N, N), (0, 0, 0, 0))
        out.paste(img, (0, int(round(-amp * SCALE * abs(math.sin(t * 2 * math.pi))))))
        return out
    return frame


OBJECTS = [
    thumb(True), thumb(False), clap, wave, victory, bobbing(ok_hand), fist, handshake, pointing,
    beating_heart(False), beating_heart(True), rose, cake, gift, cup(False), cup(True),
    bobbing(lightning), rain, umbrella, bomb, music, phone, clock, bobbing(moneybag), trophy,
    balloon, fireworks, snowman,
    bobbing(animal("pig")), bobbing(animal("cat")), bobbing(animal("dog")), bobbing(animal("rabbit")), bobbing(animal("panda")), bobbing(animal("frog")),
    animal("ghost"), bobbing(animal("chick")), bobbing(skull),
    # 105..108 double as the level pictures of a friend's profile: sun, moon,
    # star and sprout, from the highest level down.
    sun, bobbing(moon), twinkle, sprout,
    lips, bobbing(ring), bobbing(bulb), fire, watermelon, rice, ball("soccer"), ball("basket"), envelope,
    sign("OK", (30, 140, 60)), sign("88", (40, 90, 200)), sign("!", WHITE, RED), sign("?", WHITE, BLUE),
    cloud_face, candle_hearts,
]
LEVEL_PICTURES = (105, 106, 107, 108)

FRAMES = 8
DURATION = 120  # milliseconds a frame


def quantise(frames):
    """RGBA frames of 28 x 28 -> P frames sharing one palette, index 255 transparent."""
    strip = Image.new("RGB", (SIZE, SIZE * len(frames)), (255, 255, 255))
    masks = []
    for k, f in enumerate(frames):
        # Half-transparent edges are blended over a light ground, as a chat
        # view and the picker have; fully transparent pixels stay out.
        ground = Image.new("RGBA", f.size, (250, 250, 250, 255))
        ground.alpha_composite(f)
        strip.paste(ground.convert("RGB"), (0, SIZE * k))
        masks.append(f.getchannel("A").point(lambda a: 255 if a >= 96 else 0))
    paletted = strip.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = paletted.getpalette()[:255 * 3]
    palette += [0, 0, 0] * (256 - len(palette) // 3)
    out = []
    for k in range(len(frames)):
        p = paletted.crop((0, SIZE * k, SIZE, SIZE * (k + 1)))
        p.putpalette(palette)
        p.paste(255, mask=Image.eval(masks[k], lambda a: 255 - a))
        p.info["transparency"] = 255
        out.append(p)
    return out


def render(draw):
    frames = []
    for k in range(FRAMES):
        big = draw(k / FRAMES)
        frames.append(big.resize((SIZE, SIZE), Image.LANCZOS))
    return quantise(frames)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    drawings = [draw_face(recipe) for recipe in FACES] + OBJECTS
    if len(drawings) != 124:
        sys.exit("make_faces.py: %d drawings, 124 wanted" % len(drawings))
    if drawings[LEVEL_PICTURES[0]] is not sun or drawings[LEVEL_PICTURES[3]] is not sprout:
        sys.exit("make_faces.py: the level pictures moved")
    for n, draw in enumerate(drawings):
        frames = render(draw)
        frames[0].save(os.path.join(out, "%d.gif" % n), save_all=True, append_images=frames[1:],
                       duration=DURATION, loop=0, transparency=255, disposal=2, optimize=False)


if __name__ == "__main__":
    main()
