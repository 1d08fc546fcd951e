#!/usr/bin/env python3
"""Draws the pictures of the call pages into the program folder: the parties'
default pictures of the voice page (Images/Show/default_av_boy.gif,
default_av_girl.gif) and the video page's placeholders before the pictures
arrive (Images/video/video_startpage.gif, video_mypage.gif). Simple drawings
of the project's own: python3 make_call_pictures.py <program folder>."""
import os
import sys

from PIL import Image, ImageDraw


def person(size, shirt, hair):
    """A head and shoulders on a pale background."""
    w, h = size
    img = Image.new("RGB", size, (236, 242, 250))
    d = ImageDraw.Draw(img)
    d.ellipse([w * 0.18, h * 0.62, w * 0.82, h * 1.25], fill=shirt)
    d.ellipse([w * 0.32, h * 0.14, w * 0.68, h * 0.62], fill=(250, 214, 170))
    d.pieslice([w * 0.30, h * 0.10, w * 0.70, h * 0.50], 180, 360, fill=hair)
    for ex in (0.43, 0.57):
        d.ellipse([w * ex - 3, h * 0.36 - 3, w * ex + 3, h * 0.36 + 3], fill=(60, 40, 30))
    d.arc([w * 0.42, h * 0.40, w * 0.58, h * 0.52], 20, 160, fill=(170, 60, 60), width=2)
    return img


def camera_frames(size, dark):
    """A camera symbol on a dark ground, its lens blinking (two frames)."""
    w, h = size
    frames = []
    for step in range(2):
        img = Image.new("RGB", size, (0, 0, 15) if dark else (24, 32, 52))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle([w * 0.30, h * 0.34, w * 0.62, h * 0.66], radius=6, fill=(150, 160, 180))
        d.polygon([(w * 0.62, h * 0.44), (w * 0.74, h * 0.36), (w * 0.74, h * 0.64), (w * 0.62, h * 0.56)],
                  fill=(150, 160, 180))
        lens = (90, 200, 120) if step == 0 else (40, 90, 60)
        d.ellipse([w * 0.40, h * 0.42, w * 0.52, h * 0.58], fill=lens)
        frames.append(img)
    return frames


def save_animation(path, frames):
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=600, loop=0)


def main(folder):
    show = os.path.join(folder, "Images", "Show")
    video = os.path.join(folder, "Images", "video")
    for d in (show, video):
        os.makedirs(d, exist_ok=True)
    person((188, 150), (70, 120, 200), (60, 40, 30)).save(os.path.join(show, "default_av_boy.gif"))
    person((188, 150), (220, 100, 140), (90, 50, 20)).save(os.path.join(show, "default_av_girl.gif"))
    save_animation(os.path.join(video, "video_startpage.gif"), camera_frames((348, 220), False))
    save_animation(os.path.join(video, "video_mypage.gif"), camera_frames((160, 110), True))


if __name__ == "__main__":
    main(sys.argv[1])
