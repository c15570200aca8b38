#!/usr/bin/env python3
"""Writes data/tvl2.txt, the shipped parameter file: records of exactly 70
characters, blank-padded, with no line ends between them.

Run from anywhere: python3 tools/mkparam.py
Edit the PAPERS table below, not the generated file, so that the count
record and the record lengths stay right.
"""
import os
import sys

REC = 70
MAX_PAPERS, MAX_GRADES, MAX_GRADE_NAME = 50, 10, 39
MIN_SPEED, MAX_SPEED = 13, 800

HEADER = [
    "TORVELA DARKROOM PARAMETER FILE",
    "PAPER DATA VERSION 2.0  DEC 2026",
    "* EVERY LINE OF THIS FILE IS A RECORD OF EXACTLY 70 CHARACTERS.",
    "* THE LINE <BW PAPER> STARTS THE PAPER LIST; THE LINE AFTER IT HOLDS",
    "* THE NUMBER OF PAPERS (AT MOST 50). EACH PAPER LINE IS FOLLOWED BY",
    "* ITS GRADES (1 TO 10), ONE LINE EACH:  +GRADE NAME, SPEED",
    "* THE NAME (AT MOST 39 CHARACTERS, NO COMMA), A COMMA, ONE BLANK, THE",
    "* PAPER SPEED (ISO P, 13 TO 800). A LINE STARTING WITH * ENDS A GRADE",
    "* LIST AND IS NOT A PAPER. THE MAIN SCREEN SHOWS A PAPER UP TO ITS (.",
    "* NO TWO PAPER LINES MAY BE THE SAME. VC GRADES ARE MULTIGRADE FILTER",
    "* NUMBERS; WITH A COLOR HEAD USE THE SETTINGS FROM THE PAPER BOX.",
    "* HALF THE SPEED MEANS TWICE THE TIME. CHECK EVERY SPEED AGAINST YOUR",
    "* OWN TEST STRIPS AND CORRECT IT HERE.",
]

# Speed-matched VC filters (the Multigrade rule): 00 to 3.5 print with the
# same time, 4 to 5 need twice the time (half the speed).
def vc_matched(speed):
    return [("FILTER 00", speed), ("FILTER 0", speed), ("FILTER 1", speed),
            ("FILTER 2", speed), ("FILTER 3", speed), ("FILTER 3.5", speed),
            ("FILTER 4", speed // 2), ("FILTER 5", speed // 2)]

MATCHED = "* 00-3.5 SAME TIME, 4-5 TWICE THE TIME; SPEED ITSELF NOMINAL"
NOMINAL = "* SPEEDS NOMINAL ESTIMATES, CALIBRATE WITH A TEST STRIP"

# A VC paper whose filters are not speed-matched: speed falls with grade.
def vc_falling(s):
    return [("FILTER 00", s[0]), ("FILTER 0", s[0]), ("FILTER 1", s[1]),
            ("FILTER 2", s[1]), ("FILTER 3", s[2]), ("FILTER 3.5", s[3]),
            ("FILTER 4", s[4]), ("FILTER 5", s[5])]

# (name shown on the main screen, kind shown in the menu, grades, notes)
PAPERS = [
    ("ILFORD MULTIGRADE RC DELUXE", "RC, VARIABLE CONTRAST",
     vc_matched(200), [MATCHED]),
    ("ILFORD MULTIGRADE RC PORTFOLIO", "RC, VC, HEAVYWEIGHT",
     vc_matched(200), [MATCHED]),
    ("ILFORD MULTIGRADE RC COOLTONE", "RC, VC, COOL TONE",
     vc_matched(200), [MATCHED]),
    ("ILFORD MULTIGRADE FB CLASSIC", "FIBRE, VARIABLE CONTRAST",
     vc_matched(200), [MATCHED]),
    ("ILFORD MULTIGRADE FB WARMTONE", "FIBRE, VC, WARM TONE",
     vc_matched(160), [MATCHED]),
    ("ILFORD MULTIGRADE FB COOLTONE", "FIBRE, VC, COOL TONE",
     vc_matched(200), [MATCHED]),
    ("ILFORD MULTIGRADE ART 300", "FIBRE, VC, TEXTURED ART BASE",
     vc_matched(160), [MATCHED]),
    ("KENTMERE VC SELECT", "RC, VARIABLE CONTRAST",
     vc_matched(200), [MATCHED]),
    ("FOMASPEED VARIANT III", "RC, VARIABLE CONTRAST",
     vc_falling([250, 250, 200, 160, 125, 100]), [NOMINAL]),
    ("FOMABROM VARIANT III", "FIBRE, VARIABLE CONTRAST",
     vc_falling([200, 200, 160, 125, 100, 80]), [NOMINAL]),
    ("FOMATONE MG CLASSIC", "FIBRE, VC, WARM TONE",
     vc_falling([100, 100, 80, 63, 50, 40]), [NOMINAL]),
    ("FOMAPASTEL MG", "FIBRE, VC, TINTED BASE",
     vc_falling([160, 160, 125, 100, 80, 63]), [NOMINAL]),
    ("FOMABROM GRADED", "FIBRE, GRADED S N C",
     [("S  SOFT", 250), ("N  NORMAL", 200), ("C  HARD", 125)], [NOMINAL]),
    ("ADOX MCP 310", "RC, VARIABLE CONTRAST",
     vc_matched(250), [NOMINAL]),
    ("ADOX MCC 110", "FIBRE, VARIABLE CONTRAST",
     vc_matched(250), [NOMINAL]),
    ("BERGGER PRESTIGE VARIABLE CB", "FIBRE, VC, WARM BLACK",
     vc_matched(160), [NOMINAL]),
    ("ORIENTAL SEAGULL VC-FB II", "FIBRE, VARIABLE CONTRAST",
     vc_matched(200), [NOMINAL]),
]

NAME_COLUMN = 32  # where the "(" of every paper record stands


def record(text):
    if len(text) > REC:
        sys.exit(f"record longer than {REC}: {text!r}")
    return text.ljust(REC)


def build():
    if len(PAPERS) > MAX_PAPERS:
        sys.exit("too many papers")
    recs = [record(t) for t in HEADER]
    recs.append(record("<BW PAPER>"))
    recs.append(record(str(len(PAPERS))))
    seen = set()
    for name, kind, grades, notes in PAPERS:
        paper = f"{name.ljust(NAME_COLUMN - 1)} ({kind})"
        if paper in seen or paper[0] in "+*" or "(" in name:
            sys.exit(f"bad paper record: {paper!r}")
        seen.add(paper)
        recs.append(record(paper))
        if not 1 <= len(grades) <= MAX_GRADES:
            sys.exit(f"{name}: {len(grades)} grades")
        for grade, speed in grades:
            if len(grade) > MAX_GRADE_NAME or "," in grade:
                sys.exit(f"{name}: bad grade name {grade!r}")
            if not MIN_SPEED <= speed <= MAX_SPEED:
                sys.exit(f"{name}: speed {speed} off the scale")
            recs.append(record(f"+{grade}, {speed} "))
        recs.extend(record(n) for n in notes)
    return "".join(recs)


def main():
    text = build()
    assert len(text) % REC == 0 and "\n" not in text and text.isascii()
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                       "data", "tvl2.txt")
    with open(out, "w", newline="") as f:
        f.write(text)
    print(f"{out}: {len(text) // REC} records, {len(PAPERS)} papers")


if __name__ == "__main__":
    main()
