#!/usr/bin/env python3
"""Checks the resource file set resources/kestrel569/*.res.

It reads every file in name order with the same line syntax as the
program's resource parser and reports, with file and line:

  * syntax faults: unknown statements or kinds, unterminated or badly
    escaped texts, bad numbers, a dialog without its "end";
  * numbers defined twice across the whole set, local ids defined twice
    inside one dialog;
  * every number the program asks for: texts with exactly the "%s"
    placeholders their callers fill, dialogs with every control id and
    kind (in creation order), the local texts the dialogs load while
    they are built, the picture and its file;
  * layout faults: controls that overlap, that stick out of the dialog or
    out of the group box they start in, that leave no room for a group
    box's caption, that ignore the margin, labels and buttons too narrow
    for their English text (4 units per character), mnemonics used twice
    in one dialog, radio groups without a start or with two checked
    buttons, more than one default button.

Usage: check_resources.py [resource directory]   (default: ../kestrel569)
Exit status 0 when nothing was found, 1 otherwise.
"""

import os
import re
import sys

DIALOG_KINDS = {"ModalDialog", "ModelessDialog", "TabDialog", "TabPage"}
CONTROL_KINDS = {
    "FixedText", "GroupBox", "PushButton", "OKButton", "CancelButton",
    "CheckBox", "RadioButton", "Edit", "ListBox", "MultiListBox", "ComboBox",
    "NumericField", "NumericBox", "MetricField", "TabControl", "ProgressBar",
    "FixedBitmap", "String",
}
BUTTONS = {"PushButton", "OKButton", "CancelButton"}
UNITS = {"percent", "mm", "cm", "inch", "point", "100thmm"}

MARGIN = 6          # distance of controls from the dialog's edges
GROUP_TOP = 3       # a group box frame may start this close to the top
CAPTION = 10        # room for a group box caption above its first control
INSET = 6           # horizontal room inside a group box
CHAR_WIDTH = 4      # estimated average character width in dialog units
LINE_HEIGHT = 8     # one line of text
BUTTON_SLACK = 8    # room around a button's caption
INDICATOR = 12      # check box or radio button square plus gap

# ---------------------------------------------------------------------
# What the program asks for.

# Global texts: number -> number of "%s" placeholders the caller fills.
TEXTS = {
    15: 0,
    1005: 0, 1006: 0, 1007: 0, 1009: 0, 1010: 0, 1011: 0, 1012: 0,
    1013: 1, 1014: 1, 1015: 1, 1016: 1, 1017: 1, 1018: 2,
    1019: 2, 1020: 2, 1021: 2,
    1022: 0, 1027: 1, 1028: 1, 1031: 0, 1076: 3, 1077: 1,
    1032: 0, 1033: 0, 1034: 0, 1035: 0, 1036: 0, 1037: 0, 1038: 0, 1039: 1,
    1040: 0, 1041: 0, 1042: 0, 1043: 0, 1044: 0, 1045: 0, 1046: 0,
    1049: 0, 1050: 0, 1051: 0, 1052: 0, 1053: 2, 1054: 0, 1055: 0, 1056: 1,
    1057: 0, 1058: 0, 1059: 0, 1060: 0, 1061: 0, 1062: 0, 1063: 0,
    1064: 1, 1066: 0, 1067: 0, 1068: 1, 1069: 1, 1070: 1, 1071: 1, 1072: 0, 1075: 2,
    1201: 0, 1202: 0, 1204: 0, 1210: 0,
    1301: 0, 1302: 0, 1303: 0, 1304: 0, 1305: 0, 1306: 0, 1307: 0,
    1350: 1,
    1402: 1, 1403: 0, 1404: 0, 1405: 0, 1406: 0, 1407: 0, 1408: 1,
    1409: 0,
    3000: 0, 3001: 0, 3002: 0, 3003: 0, 3004: 0, 3005: 0, 3006: 0,
    3007: 0, 3008: 0, 3009: 0, 3010: 0, 3012: 0, 3013: 0, 3014: 1,
    4005: 3, 4006: 1, 4007: 1, 4008: 1,
}

PICTURES = {1047}

# Dialogs: number -> (kind, controls in creation order, local texts with
# their placeholder counts).
DIALOGS = {
    1000: ("ModalDialog", [
        (5, "ListBox"), (2, "PushButton"), (6, "ListBox"), (12, "PushButton"),
        (25, "PushButton"), (26, "PushButton"), (4, "PushButton"),
        (16, "PushButton"), (3, "PushButton"), (17, "PushButton"),
        (20, "PushButton"), (7, "GroupBox"), (11, "GroupBox"),
        (10, "GroupBox"), (8, "FixedText"), (9, "FixedText"),
        (14, "FixedText"), (23, "PushButton"), (22, "PushButton"),
        (21, "PushButton"), (24, "PushButton"), (1, "CancelButton"),
        (27, "FixedText"), (28, "Edit"), (29, "GroupBox"), (30, "GroupBox"),
        (31, "GroupBox")],
        {15: 0}),
    1001: ("ModalDialog", [
        (3, "ComboBox"), (5, "FixedText"), (14, "GroupBox"),
        (12, "PushButton"), (13, "PushButton"), (15, "PushButton"),
        (2, "FixedText"), (1, "FixedText"), (10, "GroupBox"),
        (11, "CancelButton"), (4, "OKButton")], {}),
    1003: ("ModalDialog", [
        (3, "OKButton"), (4, "CancelButton"), (2, "Edit"), (1, "FixedText")],
        {}),
    1004: ("ModalDialog", [
        (1, "OKButton"), (2, "CancelButton"), (9, "FixedText"),
        (6, "ListBox"), (3, "PushButton"), (4, "FixedText"),
        (5, "MultiListBox"), (7, "GroupBox"), (8, "GroupBox"),
        (11, "FixedText"), (12, "Edit")], {10: 0, 13: 0}),
    1025: ("ModalDialog", [
        (3, "MultiListBox"), (1, "OKButton"), (2, "CancelButton"),
        (4, "PushButton"), (5, "PushButton"), (10, "PushButton"),
        (7, "PushButton"), (6, "Edit"), (8, "FixedText"), (9, "FixedText")],
        {}),
    1026: ("ModalDialog", [
        (4, "FixedText"), (2, "MultiListBox"), (1, "OKButton"),
        (3, "PushButton")], {}),
    1029: ("ModalDialog", [
        (3, "RadioButton"), (4, "RadioButton"), (5, "CheckBox"),
        (1, "OKButton"), (2, "CancelButton")], {}),
    1030: ("ModalDialog", [
        (20, "ListBox"), (2, "ComboBox"), (3, "Edit"), (4, "ComboBox"),
        (5, "ComboBox"), (17, "ComboBox"), (25, "ComboBox"), (6, "ListBox"),
        (7, "ComboBox"), (8, "ComboBox"), (22, "PushButton"),
        (19, "PushButton"), (23, "PushButton"), (16, "OKButton"),
        (21, "GroupBox"), (1, "FixedText"), (9, "FixedText"),
        (10, "FixedText"), (11, "FixedText"), (12, "FixedText"),
        (13, "FixedText"), (14, "FixedText"), (15, "FixedText"),
        (18, "FixedText"), (24, "FixedText")], {}),
    1048: ("ModalDialog", [
        (5, "Edit"), (6, "FixedText"), (3, "Edit"), (4, "FixedText"),
        (7, "Edit"), (8, "FixedText"), (9, "NumericField"), (10, "FixedText"),
        (11, "Edit"), (12, "FixedText"), (13, "GroupBox"), (14, "CheckBox"),
        (2, "OKButton"), (1, "CancelButton")], {}),
    1065: ("ModalDialog", [
        (1, "OKButton"), (2, "CancelButton"), (5, "GroupBox"), (3, "Edit"),
        (4, "PushButton"), (8, "GroupBox"), (6, "Edit"), (7, "PushButton")],
        {}),
    1200: ("ModalDialog", [
        (1, "OKButton"), (2, "CancelButton"), (3, "FixedText"), (4, "Edit"),
        (5, "PushButton"), (6, "Edit"), (7, "RadioButton"),
        (8, "RadioButton")], {}),
    1203: ("ModalDialog", [
        (1, "OKButton"), (2, "CancelButton"), (3, "FixedText"), (6, "Edit"),
        (7, "RadioButton"), (8, "RadioButton")], {}),
    1400: ("ModelessDialog", [
        (2, "FixedText"), (6, "FixedText"), (3, "FixedText"),
        (1, "CancelButton"), (5, "ProgressBar")], {}),
    4001: ("TabDialog", [(2, "TabControl")], {1: 0}),
    4002: ("TabPage", [
        (1, "FixedText"), (2, "MetricField"), (3, "FixedText"),
        (4, "MetricField"), (5, "FixedText"), (6, "MetricField"),
        (7, "FixedText"), (8, "MetricField"), (9, "FixedText"), (10, "Edit"),
        (11, "PushButton")], {}),
    4003: ("TabPage", [
        (3, "FixedText"), (4, "ListBox"), (5, "FixedText"), (6, "ListBox"),
        (7, "FixedText"), (8, "NumericBox"), (9, "FixedText"),
        (10, "ListBox"), (11, "FixedText"), (12, "NumericBox"),
        (13, "CheckBox"), (14, "FixedText")], {1: 0, 2: 0}),
    4004: ("TabPage", [
        (1, "FixedText"), (2, "ListBox"), (3, "FixedText"), (4, "ListBox"),
        (5, "FixedText"), (6, "ListBox"), (7, "FixedText"), (8, "ListBox"),
        (9, "FixedText"), (10, "MetricField"), (11, "FixedText")], {}),
}

# Global texts that a dialog puts into one of its controls at run time:
# (dialog, control id, text number). They must fit and keep mnemonics
# unique like the resource's own caption.
CAPTIONS_AT_RUN_TIME = [
    (1000, 21, 1031), (1001, 12, 1049), (1001, 12, 1050),
    (1003, 1, 1022), (1030, 21, 1057), (1200, 5, 1201), (1200, 5, 1202),
]

# Placeholders inside control texts that the dialog replaces.
CONTROL_PLACEHOLDERS = {(1004, 4): 1}

# Further rules: (dialog, control) -> check function and message.
SPECIAL = [
    (1000, 24, lambda c: "hidden" in c.attrs, "must carry 'hidden'"),
    (1001, 1, lambda c: c.text is not None and c.text.endswith(": "),
     "text must end in a colon and a blank"),
    (1030, 6, lambda c: "*" in items(c), "needs an entry \"*\""),
    (4001, 2, lambda c: pages(c) == [4004, 4003, 4002],
     "must list the pages \"4004 4003 4002\""),
]

# Captions that the toolkit gives OK and Cancel buttons without a text.
STANDARD_TEXTS = {"OKButton": "~OK", "CancelButton": "~Cancel"}

# Pages of the tab dialog: laid out inside the tab control.
TAB_PAGES = {4002, 4003, 4004}


# ---------------------------------------------------------------------
# Reading.

class Fault(Exception):
    pass


class Control:
    def __init__(self, kind, ident, attrs, where):
        self.kind = kind
        self.ident = ident
        self.attrs = attrs
        self.where = where

    @property
    def text(self):
        value = self.attrs.get("text")
        return value if isinstance(value, str) else None

    def rect(self):
        pos = self.attrs.get("pos")
        size = self.attrs.get("size")
        if not (isinstance(pos, tuple) and isinstance(size, tuple)):
            return None
        return (pos[0], pos[1], size[0], size[1])


class Dialog:
    def __init__(self, number, kind, attrs, where):
        self.number = number
        self.kind = kind
        self.attrs = attrs
        self.where = where
        self.controls = []
        self.strings = {}


def items(control):
    value = control.attrs.get("items")
    return value.split(";") if isinstance(value, str) else []


def pages(control):
    value = control.attrs.get("pages")
    try:
        return [int(p) for p in value.split()] if isinstance(value, str) else []
    except ValueError:
        return []


TOKEN = re.compile(r'\s*(?:(#.*)|"((?:[^"\\]|\\.)*)("?)|([^\s=]+)(?:=("(?:[^"\\]|\\.)*"?|[^\s"]+))?)')


def unescape(raw, where):
    out = []
    i = 0
    while i < len(raw):
        ch = raw[i]
        if ch == "\\":
            if i + 1 >= len(raw) or raw[i + 1] not in '"\\nt':
                raise Fault(f"{where}: bad escape in text")
            out.append({'"': '"', "\\": "\\", "n": "\n", "t": "\t"}[raw[i + 1]])
            i += 2
        else:
            out.append(ch)
            i += 1
    return "".join(out)


def value_of(raw, where):
    if raw.startswith('"'):
        if len(raw) < 2 or not raw.endswith('"') or raw.endswith('\\"') and not raw.endswith('\\\\"'):
            raise Fault(f"{where}: unterminated text")
        return unescape(raw[1:-1], where)
    if "," in raw:
        parts = raw.split(",")
        if len(parts) != 2:
            raise Fault(f"{where}: bad pair {raw!r}")
        return (number(parts[0], where), number(parts[1], where))
    if re.fullmatch(r"-?\d+|0x[0-9a-fA-F]+", raw):
        return number(raw, where)
    return raw


def number(text, where):
    try:
        return int(text, 0)
    except ValueError:
        raise Fault(f"{where}: bad number {text!r}")


def tokens(line, where):
    """Splits a line into words, quoted texts and name=value attributes."""
    out = []
    pos = 0
    while pos < len(line):
        m = TOKEN.match(line, pos)
        if not m or m.end() == pos:
            if line[pos:].strip() == "":
                break
            raise Fault(f"{where}: cannot read {line[pos:].strip()!r}")
        pos = m.end()
        comment, quoted, closing, word, val = m.groups()
        if comment is not None:
            break
        if quoted is not None:
            if not closing:
                raise Fault(f"{where}: unterminated text")
            out.append(("text", unescape(quoted, where)))
        elif word is not None:
            if val is not None:
                out.append(("attr", word, value_of(val, where)))
            else:
                out.append(("word", word))
    return out


def attributes(toks, where):
    attrs = {}
    for tok in toks:
        if tok[0] == "attr":
            name, val = tok[1], tok[2]
        elif tok[0] == "word":
            name, val = tok[1], True
        else:
            raise Fault(f"{where}: unexpected text without a name")
        if name in attrs:
            raise Fault(f"{where}: attribute {name} given twice")
        attrs[name] = val
    return attrs


class ResourceSet:
    def __init__(self):
        self.strings = {}     # number -> (text, where)
        self.pictures = {}    # number -> (file, where)
        self.dialogs = {}     # number -> Dialog
        self.defined = {}     # number -> where
        self.faults = []

    def define(self, num, where):
        if num in self.defined:
            self.faults.append(f"{where}: number {num} already defined at {self.defined[num]}")
            return False
        self.defined[num] = where
        return True

    def read(self, path):
        name = os.path.basename(path)
        current = None
        with open(path, encoding="utf-8") as f:
            for lineno, line in enumerate(f, 1):
                where = f"{name}:{lineno}"
                try:
                    toks = tokens(line.rstrip("\n"), where)
                    if toks:
                        current = self.statement(toks, current, where)
                except Fault as fault:
                    self.faults.append(str(fault))
        if current is not None:
            self.faults.append(f"{current.where}: dialog {current.number} has no 'end'")

    def statement(self, toks, current, where):
        head = toks[0]
        if head[0] != "word":
            raise Fault(f"{where}: a line must start with a statement")
        word = head[1]
        if current is not None and word in ("string", "picture", "dialog"):
            # A top-level statement inside a dialog: its "end" is missing.
            self.faults.append(f"{current.where}: dialog {current.number} has no 'end' before {where}")
            current = None
        if current is not None:
            if word == "end":
                if len(toks) != 1:
                    raise Fault(f"{where}: 'end' takes nothing after it")
                return None
            if word not in CONTROL_KINDS:
                raise Fault(f"{where}: unknown control kind {word!r}")
            if len(toks) < 2 or toks[1][0] != "word":
                raise Fault(f"{where}: {word} needs a local id")
            ident = number(toks[1][1], where)
            attrs = attributes(toks[2:], where)
            if word == "String":
                if ident in current.strings:
                    raise Fault(f"{where}: local text {ident} defined twice in dialog {current.number}")
                if not isinstance(attrs.get("text"), str):
                    raise Fault(f"{where}: String {ident} needs text=\"...\"")
                current.strings[ident] = (attrs["text"], where)
            else:
                if any(c.ident == ident for c in current.controls):
                    raise Fault(f"{where}: local id {ident} defined twice in dialog {current.number}")
                current.controls.append(Control(word, ident, attrs, where))
            return current
        if word == "string" or word == "picture":
            if len(toks) != 3 or toks[1][0] != "word" or toks[2][0] != "text":
                raise Fault(f"{where}: expected '{word} <number> \"...\"'")
            num = number(toks[1][1], where)
            if self.define(num, where):
                table = self.strings if word == "string" else self.pictures
                table[num] = (toks[2][1], where)
            return None
        if word == "dialog":
            if len(toks) < 3 or toks[1][0] != "word" or toks[2][0] != "word":
                raise Fault(f"{where}: expected 'dialog <number> <Kind> ...'")
            num = number(toks[1][1], where)
            kind = toks[2][1]
            if kind not in DIALOG_KINDS:
                raise Fault(f"{where}: unknown dialog kind {kind!r}")
            dlg = Dialog(num, kind, attributes(toks[3:], where), where)
            if self.define(num, where):
                self.dialogs[num] = dlg
            return dlg
        if word == "end":
            raise Fault(f"{where}: 'end' without a dialog")
        raise Fault(f"{where}: unknown statement {word!r}")


# ---------------------------------------------------------------------
# Checking.

def placeholders(text):
    return text.count("%s")


def visible_text(text):
    return text.replace("~", "")


def mnemonic(text):
    i = text.find("~")
    if i < 0 or i + 1 >= len(text):
        return None
    return text[i + 1].lower()


def needed_width(kind, text):
    width = len(visible_text(text)) * CHAR_WIDTH
    if kind in BUTTONS:
        width += BUTTON_SLACK
    elif kind in ("CheckBox", "RadioButton"):
        width += INDICATOR
    return width


def fits(kind, text, w, h):
    """True when the text fits the control, in as many lines as it has room for."""
    if kind in ("FixedText",) and h >= 2 * LINE_HEIGHT:
        lines = h // LINE_HEIGHT
        chars_per_line = max(1, w // CHAR_WIDTH)
        used = 0
        for paragraph in visible_text(text).split("\n"):
            words = paragraph.split(" ")
            line_len = 0
            used += 1
            for word in words:
                extra = len(word) + (1 if line_len else 0)
                if line_len + extra > chars_per_line and line_len:
                    used += 1
                    line_len = len(word)
                else:
                    line_len += extra
        return used <= lines
    return needed_width(kind, text) <= w


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1]
            and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def overlap(a, b):
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2]
            and a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


def check_layout(res, dlg, faults):
    size = dlg.attrs.get("size")
    if not isinstance(size, tuple):
        faults.append(f"{dlg.where}: dialog {dlg.number} needs size=w,h")
        return
    # A dialog that grows at run time names its largest size.
    grown = dlg.attrs.get("expanded", size)
    area = (0, 0, grown[0], grown[1])
    rects = []
    for c in dlg.controls:
        r = c.rect()
        if r is None:
            faults.append(f"{c.where}: {c.kind} {c.ident} needs pos=x,y and size=w,h")
            continue
        if r[2] <= 0 or r[3] <= 0:
            faults.append(f"{c.where}: {c.kind} {c.ident} has an empty size")
            continue
        rects.append((c, r))
        if not inside(r, area):
            faults.append(f"{c.where}: {c.kind} {c.ident} lies outside the dialog ({grown[0]}x{grown[1]})")
            continue
        top_margin = GROUP_TOP if c.kind == "GroupBox" else MARGIN
        if (r[0] < MARGIN or r[1] < top_margin or r[0] + r[2] > grown[0] - MARGIN
                or r[1] + r[3] > grown[1] - MARGIN):
            if not any(g.kind == "GroupBox" and inside(r, gr) for g, gr in rects_of(dlg)):
                faults.append(f"{c.where}: {c.kind} {c.ident} is closer than {MARGIN} units to the dialog's edge")
    groups = [(c, r) for c, r in rects if c.kind == "GroupBox"]
    for c, r in rects:
        if c.kind == "GroupBox":
            continue
        for g, gr in groups:
            if overlap(r, gr):
                if not inside(r, gr):
                    faults.append(f"{c.where}: {c.kind} {c.ident} crosses the frame of group box {g.ident}")
                elif (r[1] < gr[1] + CAPTION or r[0] < gr[0] + INSET
                      or r[0] + r[2] > gr[0] + gr[2] - INSET or r[1] + r[3] > gr[1] + gr[3] - 4):
                    faults.append(f"{c.where}: {c.kind} {c.ident} leaves no room for the frame or caption of group box {g.ident}")
    for i, (a, ra) in enumerate(rects):
        for b, rb in rects[i + 1:]:
            if "GroupBox" in (a.kind, b.kind):
                if a.kind == b.kind == "GroupBox" and overlap(ra, rb):
                    faults.append(f"{b.where}: group boxes {a.ident} and {b.ident} overlap")
                continue
            if overlap(ra, rb):
                faults.append(f"{b.where}: {b.kind} {b.ident} overlaps {a.kind} {a.ident}")


def rects_of(dlg):
    out = []
    for c in dlg.controls:
        r = c.rect()
        if r is not None:
            out.append((c, r))
    return out


def check_texts_and_mnemonics(res, dlg, faults):
    used = {}
    if dlg.kind == "TabPage":
        # The tab dialog's own OK and Cancel buttons share the window.
        used = {mnemonic(t): f"{k} of dialog 4001" for k, t in STANDARD_TEXTS.items()}
    for c in dlg.controls:
        captions = []
        if c.text is not None:
            captions.append((c.text, c.where))
        elif c.kind in STANDARD_TEXTS:
            captions.append((STANDARD_TEXTS[c.kind], c.where))
        for d, ident, num in CAPTIONS_AT_RUN_TIME:
            if d == dlg.number and ident == c.ident and num in res.strings:
                captions.append((res.strings[num][0], res.strings[num][1]))
        r = c.rect()
        for text, where in captions:
            if r is not None and c.kind != "GroupBox" and not fits(c.kind, text, r[2], r[3]):
                faults.append(f"{where}: text {visible_text(text)!r} is too wide for {c.kind} {c.ident} of dialog {dlg.number}")
            if c.kind == "GroupBox" and r is not None and needed_width("FixedText", text) + 2 * INSET > r[2]:
                faults.append(f"{where}: caption {text!r} is too wide for group box {c.ident} of dialog {dlg.number}")
            expected = CONTROL_PLACEHOLDERS.get((dlg.number, c.ident), 0)
            if placeholders(text) != expected:
                faults.append(f"{where}: control {c.ident} of dialog {dlg.number} holds {placeholders(text)} \"%s\", expected {expected}")
        letters = {mnemonic(t) for t, _ in captions} - {None}
        for letter in letters:
            if letter in used and used[letter] != c.ident:
                faults.append(f"{c.where}: mnemonic '{letter}' of control {c.ident} is already used by control {used[letter]} in dialog {dlg.number}")
            used[letter] = c.ident


NUMBER_ATTRS = {"min", "max", "value", "first", "last", "spinsize", "decimals", "style", "bitmap"}
PAIR_ATTRS = {"pos", "size", "expanded"}


def check_attribute_shapes(where, attrs, faults):
    """The value shapes that the program's parser insists on."""
    for name, val in attrs.items():
        if name in NUMBER_ATTRS and (not isinstance(val, int) or isinstance(val, bool)):
            faults.append(f"{where}: {name}= needs a number")
        if name in PAIR_ATTRS and not isinstance(val, tuple):
            faults.append(f"{where}: {name}= needs a pair a,b")
        if name in ("text", "items", "pages") and not isinstance(val, str):
            faults.append(f"{where}: {name}= needs a quoted text")


def check_button_order(dlg, faults):
    # One order in every dialog: OK left of Cancel on a row, above it in a
    # column.
    ok = [c for c in dlg.controls if c.kind == "OKButton" and c.rect()]
    cancel = [c for c in dlg.controls if c.kind == "CancelButton" and c.rect()]
    if not ok or not cancel:
        return
    o, c = ok[0].rect(), cancel[0].rect()
    if (o[1] == c[1] and o[0] > c[0]) or (o[0] == c[0] and o[1] > c[1]):
        faults.append(f"{cancel[0].where}: Cancel comes before OK in dialog {dlg.number}; "
                      "OK goes left of Cancel, or above it")


def check_controls(dlg, faults):
    check_button_order(dlg, faults)
    check_attribute_shapes(dlg.where, dlg.attrs, faults)
    for c in dlg.controls:
        check_attribute_shapes(c.where, c.attrs, faults)
    defaults = [c for c in dlg.controls if "default" in c.attrs]
    if len(defaults) > 1:
        faults.append(f"{defaults[1].where}: dialog {dlg.number} has more than one default button")
    in_group = False
    checked = 0
    for c in dlg.controls:
        if c.kind == "RadioButton":
            if "group" in c.attrs or not in_group:
                if not in_group and "group" not in c.attrs:
                    faults.append(f"{c.where}: the first radio button {c.ident} must start its group ('group')")
                in_group = True
                checked = 0
            if "checked" in c.attrs:
                checked += 1
                if checked > 1:
                    faults.append(f"{c.where}: two radio buttons of one group are checked")
        else:
            in_group = False
        unit = c.attrs.get("unit")
        if unit is not None and unit not in UNITS:
            faults.append(f"{c.where}: unknown unit {unit!r}")
        lo, hi = c.attrs.get("min"), c.attrs.get("max")
        if isinstance(lo, int) and isinstance(hi, int) and lo > hi:
            faults.append(f"{c.where}: min is greater than max")
        val = c.attrs.get("value")
        if isinstance(val, int) and isinstance(lo, int) and isinstance(hi, int) and not lo <= val <= hi:
            faults.append(f"{c.where}: value lies outside min..max")


def check(res, directory):
    faults = list(res.faults)
    for num, count in sorted(TEXTS.items()):
        if num not in res.strings:
            faults.append(f"text {num} is missing")
            continue
        text, where = res.strings[num]
        if not text.strip() and num != 15:
            faults.append(f"{where}: text {num} is empty")
        if placeholders(text) != count:
            faults.append(f"{where}: text {num} holds {placeholders(text)} \"%s\", its caller fills {count}")
        if re.search(r"%(?!s)", text):
            faults.append(f"{where}: text {num} holds a '%' that is not \"%s\"")
    if 15 in res.strings and len(res.strings[15][0]) < 1:
        faults.append(f"{res.strings[15][1]}: the entry separator 15 must not be empty")
    if 15 in res.strings and 1069 in res.strings:
        if f'"{res.strings[15][0]}"' not in res.strings[1069][0]:
            faults.append(f"{res.strings[1069][1]}: text 1069 must name the entry separator (text 15) in quotes")
    for num in sorted(PICTURES):
        if num not in res.pictures:
            faults.append(f"picture {num} is missing")
            continue
        file, where = res.pictures[num]
        path = os.path.join(directory, file)
        if not os.path.isfile(path):
            faults.append(f"{where}: picture file {file} does not exist")
        else:
            with open(path, "rb") as f:
                if f.read(8) != b"\x89PNG\r\n\x1a\n":
                    faults.append(f"{where}: picture file {file} is not a PNG file")
    for num, (kind, controls, local) in sorted(DIALOGS.items()):
        dlg = res.dialogs.get(num)
        if dlg is None:
            faults.append(f"dialog {num} is missing")
            continue
        if dlg.kind != kind:
            faults.append(f"{dlg.where}: dialog {num} must be a {kind}, not a {dlg.kind}")
        if not isinstance(dlg.attrs.get("text"), str) or not dlg.attrs["text"].strip():
            faults.append(f"{dlg.where}: dialog {num} needs a title (text=\"...\")")
        have = [(c.ident, c.kind) for c in dlg.controls]
        for ident, ckind in controls:
            match = [c for c in dlg.controls if c.ident == ident]
            if not match:
                faults.append(f"{dlg.where}: dialog {num} lacks control {ident} ({ckind})")
            elif match[0].kind != ckind:
                faults.append(f"{match[0].where}: control {ident} of dialog {num} must be a {ckind}, not a {match[0].kind}")
        extra = [c for c in dlg.controls if (c.ident, c.kind) not in controls]
        for c in extra:
            faults.append(f"{c.where}: dialog {num} has a control {c.ident} that its constructor never builds")
        order = [x for x in have if x in controls]
        if order == [x for x in controls if x in have] and len(order) == len(controls):
            pass
        elif len(order) == len(controls):
            faults.append(f"{dlg.where}: the controls of dialog {num} are not in creation order")
        for ident, count in local.items():
            if ident not in dlg.strings:
                faults.append(f"{dlg.where}: dialog {num} lacks its local text {ident}")
            elif placeholders(dlg.strings[ident][0]) != count:
                faults.append(f"{dlg.strings[ident][1]}: local text {ident} holds a wrong number of \"%s\"")
        for ident in dlg.strings:
            if ident not in local:
                faults.append(f"{dlg.strings[ident][1]}: dialog {num} never loads local text {ident}")
        check_layout(res, dlg, faults)
        check_texts_and_mnemonics(res, dlg, faults)
        check_controls(dlg, faults)
    if 1000 in res.dialogs and 15 in res.dialogs[1000].strings and 15 in res.strings:
        if res.dialogs[1000].strings[15][0] != res.strings[15][0]:
            faults.append(f"{res.dialogs[1000].strings[15][1]}: the local entry separator differs from text 15")
    for dnum, ident, test, message in SPECIAL:
        dlg = res.dialogs.get(dnum)
        match = [c for c in dlg.controls if c.ident == ident] if dlg else []
        if match and not test(match[0]):
            faults.append(f"{match[0].where}: control {ident} of dialog {dnum} {message}")
    tab = res.dialogs.get(4001)
    if tab:
        control = next((c for c in tab.controls if c.kind == "TabControl"), None)
        if control and control.rect():
            r = control.rect()
            for page in TAB_PAGES:
                p = res.dialogs.get(page)
                if p and isinstance(p.attrs.get("size"), tuple):
                    pw, ph = p.attrs["size"]
                    if pw > r[2] - 4 or ph > r[3] - 16:
                        faults.append(f"{p.where}: page {page} ({pw}x{ph}) does not fit into tab control 2 of dialog 4001")
    known = set(TEXTS) | PICTURES | set(DIALOGS)
    for num, where in sorted(res.defined.items()):
        if num not in known:
            faults.append(f"{where}: number {num} is not used by the program")
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    directory = argv[1] if len(argv) > 1 else os.path.join(here, "..", "kestrel569")
    directory = os.path.normpath(directory)
    files = sorted(f for f in os.listdir(directory) if f.endswith(".res"))
    if not files:
        print(f"{directory}: no *.res files", file=sys.stderr)
        return 1
    res = ResourceSet()
    for f in files:
        res.read(os.path.join(directory, f))
    faults = check(res, directory)
    for fault in faults:
        print(fault)
    print(f"{len(files)} files, {len(res.strings)} texts, {len(res.dialogs)} dialogs, "
          f"{len(res.pictures)} pictures: {len(faults)} faults", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
