#!/usr/bin/env python3
"""Draws a rough picture of every dialog of the resource file set.

Each dialog becomes one PNG file, drawn with ImageMagick's `convert`
from the layout alone (no program needed), so that a layout can be
looked at while it is written: frames, buttons, fields, lists and the
English texts at their places. One dialog unit is taken as SCALE pixels
across and down, which is close to a 9 point sans-serif font.

Usage: preview_resources.py OUTPUT_DIR [dialog number ...]
"""

import os
import subprocess
import sys

import check_resources as cr

SCALE = 1.75
FONT_SIZE = 11
FONT = "DejaVu-Sans"


def px(v):
    return int(round(v * SCALE))


def quote(text):
    return text.replace("\\", "\\\\").replace("'", "\\'").replace("~", "").replace("%", "%%")


def draw_text(cmds, x, y, text, gravity="NorthWest"):
    cmds += ["-gravity", gravity, "-annotate", f"+{x}+{y}", quote(text), "-gravity", "NorthWest"]


def draw_control(cmds, c, res):
    r = c.rect()
    if r is None:
        return
    x, y, w, h = px(r[0]), px(r[1]), px(r[2]), px(r[3])
    text = c.text or cr.STANDARD_TEXTS.get(c.kind, "")
    box = lambda fill, stroke: cmds.extend(
        ["-fill", fill, "-stroke", stroke, "-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}", "-stroke", "none"])
    hidden = "hidden" in c.attrs
    if c.kind == "GroupBox":
        cmds += ["-fill", "none", "-stroke", "#8a8a8a",
                 "-draw", f"rectangle {x},{y + px(4)} {x + w - 1},{y + h - 1}", "-stroke", "none"]
        if text:
            tw = len(cr.visible_text(text)) * 7 + 6
            cmds += ["-fill", "#ececec", "-draw", f"rectangle {x + 6},{y} {x + 6 + tw},{y + px(8)}"]
            cmds += ["-fill", "black"]
            draw_text(cmds, x + 9, y - 1, text)
    elif c.kind in cr.BUTTONS:
        box("#dedede" if not hidden else "#f4d0d0", "#707070")
        cmds += ["-fill", "black"]
        if text:
            tw = len(cr.visible_text(text)) * 7
            draw_text(cmds, x + max(2, (w - tw) // 2), y + (h - 14) // 2, text)
    elif c.kind in ("Edit", "ComboBox", "NumericField", "NumericBox", "MetricField"):
        box("white", "#707070")
        if c.kind == "ComboBox" and h > px(14):
            cmds += ["-fill", "none", "-stroke", "#707070",
                     "-draw", f"line {x},{y + px(12)} {x + w - 1},{y + px(12)}", "-stroke", "none"]
        if "dropdown" in c.attrs or "spin" in c.attrs:
            cmds += ["-fill", "#dedede", "-draw", f"rectangle {x + w - px(9)},{y + 1} {x + w - 2},{y + min(h, px(12)) - 2}"]
        cmds += ["-fill", "black"]
        sample = text or (cr.items(c)[0] if cr.items(c) else "")
        if sample:
            draw_text(cmds, x + 3, y, sample)
    elif c.kind in ("ListBox", "MultiListBox"):
        box("white", "#707070")
        if "dropdown" in c.attrs:
            cmds += ["-fill", "#dedede", "-draw", f"rectangle {x + w - px(9)},{y + 1} {x + w - 2},{y + h - 2}"]
    elif c.kind in ("CheckBox", "RadioButton"):
        s = px(7)
        if c.kind == "CheckBox":
            cmds += ["-fill", "white", "-stroke", "#505050", "-draw", f"rectangle {x},{y + 2} {x + s},{y + 2 + s}", "-stroke", "none"]
        else:
            cmds += ["-fill", "white", "-stroke", "#505050", "-draw",
                     f"circle {x + s // 2},{y + 2 + s // 2} {x + s // 2},{y + 2}", "-stroke", "none"]
        cmds += ["-fill", "black"]
        draw_text(cmds, x + s + 5, y - 1, text)
    elif c.kind == "FixedText":
        cmds += ["-fill", "#f6f6d8", "-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}"] if not text else []
        cmds += ["-fill", "black"]
        if text:
            lines = wrap(cr.visible_text(text), max(1, r[2] // cr.CHAR_WIDTH))
            for i, line in enumerate(lines[: max(1, r[3] // cr.LINE_HEIGHT)]):
                draw_text(cmds, x, y + i * 14 - 1, line)
    elif c.kind == "ProgressBar":
        box("#ececec", "#707070")
        bh = h - 4
        bw = 2 * bh // 3
        for k in range(0, (w - 4) // (bw + 3) // 2):
            bx = x + 2 + k * (bw + 3)
            cmds += ["-fill", "#000080", "-draw", f"rectangle {bx},{y + 2} {bx + bw - 1},{y + 2 + bh - 1}"]
    elif c.kind == "TabControl":
        box("#ececec", "#707070")
        titles = []
        for p in cr.pages(c):
            d = res.dialogs.get(p)
            titles.append(d.attrs.get("text", str(p)) if d else str(p))
        tx = x + 4
        for t in titles:
            tw = len(t) * 7 + 12
            cmds += ["-fill", "#dedede", "-stroke", "#707070", "-draw", f"rectangle {tx},{y + 2} {tx + tw},{y + 20}", "-stroke", "none", "-fill", "black"]
            draw_text(cmds, tx + 6, y + 3, t)
            tx += tw + 2
    else:
        box("#d8e8f8", "#707070")


def wrap(text, width):
    out = []
    for paragraph in text.split("\n"):
        line = ""
        for word in paragraph.split(" "):
            if line and len(line) + 1 + len(word) > width:
                out.append(line)
                line = word
            else:
                line = f"{line} {word}" if line else word
        out.append(line)
    return out


def render(res, dlg, path):
    size = dlg.attrs.get("expanded", dlg.attrs.get("size"))
    w, h = px(size[0]), px(size[1])
    cmds = ["convert", "-size", f"{w}x{h + 22}", "xc:#ececec", "-font", FONT, "-pointsize", str(FONT_SIZE)]
    cmds += ["-fill", "#3060a0", "-draw", f"rectangle 0,0 {w},{20}", "-fill", "white"]
    draw_text(cmds, 6, 3, f"{dlg.attrs.get('text', '')}  [{dlg.number}]")
    cmds += ["-fill", "black"]
    inner = []
    for c in dlg.controls:
        inner.append(c)
    body = []
    for c in sorted(inner, key=lambda c: 0 if c.kind in ("GroupBox", "TabControl") else 1):
        draw_control(body, c, res)
    cmds += ["(", "-size", f"{w}x{h}", "xc:#ececec", "-font", FONT, "-pointsize", str(FONT_SIZE)] + body
    if "expanded" in dlg.attrs:
        y = px(dlg.attrs["size"][1])
        cmds += ["-fill", "none", "-stroke", "red", "-draw", f"line 0,{y} {w},{y}", "-stroke", "none"]
    cmds += [")", "-geometry", "+0+22", "-composite", path]
    subprocess.run(cmds, check=True)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    wanted = {int(a) for a in argv[2:]}
    here = os.path.dirname(os.path.abspath(__file__))
    directory = os.path.normpath(os.path.join(here, "..", "kestrel569"))
    res = cr.ResourceSet()
    for f in sorted(os.listdir(directory)):
        if f.endswith(".res"):
            res.read(os.path.join(directory, f))
    os.makedirs(out, exist_ok=True)
    for num, dlg in sorted(res.dialogs.items()):
        if wanted and num not in wanted:
            continue
        render(res, dlg, os.path.join(out, f"dialog-{num}.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
