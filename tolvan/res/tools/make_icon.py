#!/usr/bin/env python3
"""Draws the chat windows' icons into the tree: the one-to-one window's (two
speech bubbles) into Chat.ico and the group window's (three people in a
bubble) into Group.ico: python3 make_icon.py <res folder>."""
import os
import sys

# The .ico writer the main window's pictures are drawn with.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../vesk/mainwnd/panel/tools"))
from make_media import icon32  # noqa: E402


def bubble(x, y, cx, cy, rx, ry, tail):
    """Inside an ellipse centred at (cx, cy), or its small tail."""
    inside = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
    tx, ty = tail
    in_tail = abs(x - tx) + abs(y - ty) <= 2.5
    return inside or in_tail


def chat_pixel(x, y):
    px, py = x + 0.5, y + 0.5
    if bubble(px, py, 19.5, 19.5, 11, 8, (26, 28)):
        edge = not bubble(px, py, 19.5, 19.5, 9.7, 6.8, (26, 28))
        return (30, 110, 40) if edge else (90, 190, 90)
    if bubble(px, py, 12, 11, 11, 8.5, (6, 20)):
        edge = not bubble(px, py, 12, 11, 9.7, 7.2, (6, 20))
        if edge:
            return (20, 70, 150)
        if py > 9 and py < 13 and int(px) in (7, 8, 11, 12, 15, 16):
            return (255, 255, 255)
        return (70, 140, 230)
    return (255, 0, 255)


def person(px, py, cx, top):
    """A head and shoulders whose head's centre is (cx, top + 4)."""
    head = (px - cx) ** 2 + (py - (top + 4)) ** 2 <= 3.3 ** 2
    body = py >= top + 8.5 and py <= top + 15 and ((px - cx) / 5.5) ** 2 + ((py - (top + 15)) / 6.5) ** 2 <= 1.0
    return head or body


def group_pixel(x, y):
    px, py = x + 0.5, y + 0.5
    if person(px, py, 16, 6):
        return (230, 120, 30)
    if person(px, py, 8.5, 10) or person(px, py, 23.5, 10):
        return (60, 150, 70)
    if bubble(px, py, 16, 15, 15, 13, (6, 26)):
        edge = not bubble(px, py, 16, 15, 13.7, 11.7, (6, 26))
        return (20, 70, 150) if edge else (210, 230, 250)
    return (255, 0, 255)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)) + "/.."
    with open(os.path.join(folder, "Chat.ico"), "wb") as f:
        f.write(icon32(chat_pixel))
    with open(os.path.join(folder, "Group.ico"), "wb") as f:
        f.write(icon32(group_pixel))
