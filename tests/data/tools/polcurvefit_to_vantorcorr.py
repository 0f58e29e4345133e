#!/usr/bin/env python3
"""Writes the measured PolCurveFit example curves (plain text: E and I in
two TAB-separated columns; Gamry DTA: the CURVE table, Vf and Im) as
VantorCorr files (every `step`-th point), for the corrosion-rate tests.

usage: polcurvefit_to_vantorcorr.py txt|gamry SOURCE OUT.txt [step]
"""
import sys


def read_txt(src):
    rows = []
    with open(src, encoding="utf-8-sig") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            e, i = line.split()[:2]
            rows.append((float(e), float(i), None))
    return rows


def read_gamry(src):
    rows = []
    with open(src, encoding="latin-1") as f:
        lines = f.read().splitlines()
    start = next(n for n, l in enumerate(lines) if l.startswith("CURVE\t"))
    names = lines[start + 1].split("\t")
    t, e, i = names.index("T"), names.index("Vf"), names.index("Im")
    for l in lines[start + 3:]:
        if not l.startswith("\t"):
            break
        fields = l.split("\t")
        rows.append((float(fields[e]), float(fields[i]), float(fields[t])))
    return rows


def main():
    kind, src, out = sys.argv[1], sys.argv[2], sys.argv[3]
    step = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    rows = read_txt(src) if kind == "txt" else read_gamry(src)
    name = src.rsplit("/", 1)[-1]
    lines = [
        "Exported   VantorCorr05 ASCII",
        "Experiment notes",
        "  name                        PolCurveFit %s" % name,
        "  exposed area                1.000000",
        "  notes                       measured polarisation curve, every %d. point" % step,
        "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];ImZx[Ohm*cm2];Cycle;",
    ]
    for n, (e, i, t) in enumerate(rows[::step], start=1):
        time = t if t is not None else float(n - 1)
        lines.append("%d;%e;%.7e;%.7e;0;0;0;0;0;0;0;1" % (n, time, i, e))
    with open(out, "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))


if __name__ == "__main__":
    main()
