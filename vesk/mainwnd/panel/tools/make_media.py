#!/usr/bin/env python3
"""Draws the main panel's pictures and sounds: the standard faces
(Images/UserFace/N.bmp), the system-notice picture (Images/Status/message.bmp),
the three notice sounds and the ring of a call (sound/*.wav). All are the
project's own simple drawings and tones.

usage: make_media.py <program folder>      faces, pictures and sounds
       make_media.py --no-faces <folder>   the same without the faces
"""
import math
import os
import struct
import sys
import wave

FACE_COUNT = 20
FACE_SIZE = 40


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y from the top."""
    row_pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * row_pad)
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def hue_rgb(h, s=0.55, v=0.95):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return int(r * 255), int(g * 255), int(b * 255)


def face_pixel(n):
    """Face n: a round head on a coloured ground; hair, eyes and mouth vary."""
    ground = hue_rgb((n * 0.137) % 1.0, 0.35, 0.98)
    skin = [(250, 214, 170), (236, 190, 140), (200, 150, 110), (255, 225, 200)][n % 4]
    hair = [(60, 40, 20), (20, 20, 20), (150, 90, 30), (200, 170, 90), (120, 60, 120)][(n // 4) % 5]
    smile = n % 3
    c = FACE_SIZE / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - (c + 2)
        d = math.hypot(dx, dy)
        if d > 15:
            return ground
        if y < 14 and d > 9 - (n % 5):  # hair on top
            return hair
        for ex in (-5, 5):  # eyes
            if math.hypot(dx - ex, dy + 3) < 1.8:
                return (30, 30, 30)
        mouth_y = 6 + (smile - 1)
        if abs(dy - mouth_y - (dx * dx) / 40.0 * (1 if smile else -1)) < 0.9 and abs(dx) < 6:
            return (170, 40, 40)
        return skin
    return pixel


def message_pixel(x, y):
    if 6 <= x < 34 and 10 <= y < 30:
        if y - 10 == abs(x - 20) * 10 // 14 or y in (10, 29) or x in (6, 33):
            return (40, 80, 160)
        return (255, 255, 255)
    return (255, 0, 255)  # the mask colour of the notice list


def write_tone(path, notes, rate=11025):
    frames = bytearray()
    for freq, ms in notes:
        count = rate * ms // 1000
        for i in range(count):
            env = min(1.0, i / 200.0, (count - i) / 400.0)
            frames += struct.pack("<h", int(9000 * env * math.sin(2 * math.pi * freq * i / rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def write_media(folder, with_faces=True):
    faces = os.path.join(folder, "Images", "UserFace")
    status = os.path.join(folder, "Images", "Status")
    sound = os.path.join(folder, "sound")
    for d in (faces, status, sound):
        os.makedirs(d, exist_ok=True)
    for n in range(FACE_COUNT if with_faces else 0):
        with open(os.path.join(faces, "%d.bmp" % n), "wb") as f:
            f.write(bmp24(FACE_SIZE, FACE_SIZE, face_pixel(n)))
    with open(os.path.join(status, "message.bmp"), "wb") as f:
        f.write(bmp24(40, 40, message_pixel))
    write_tone(os.path.join(sound, "online.wav"), [(660, 90), (880, 120)])
    write_tone(os.path.join(sound, "message.wav"), [(990, 80), (0, 40), (990, 80)])
    write_tone(os.path.join(sound, "system.wav"), [(520, 160)])
    # The ring of a call, from the chat library's folder (the same folder).
    write_tone(os.path.join(sound, "call.wav"), [(740, 180), (0, 60), (740, 180), (0, 60), (880, 260)])


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--no-faces":
        write_media(sys.argv[2], with_faces=False)
    elif len(sys.argv) == 2:
        write_media(sys.argv[1])
    else:
        sys.exit(__doc__)
