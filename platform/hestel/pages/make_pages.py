#!/usr/bin/env python3
"""Writes the view's page templates (CSS/*.html, GBK) into a program folder.
The view draws each page kind itself; the templates name the page and its
styles, and their presence is what a load checks. The level pictures
(Face/105.gif to Face/108.gif) are emoticons of the built-in set.

usage: make_pages.py <program folder>
"""
import os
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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    css = os.path.join(root, "CSS")
    os.makedirs(css, exist_ok=True)
    for name, (title, about) in PAGES.items():
        with open(os.path.join(css, name), "wb") as f:
            f.write(page(title, about).encode("gbk"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
