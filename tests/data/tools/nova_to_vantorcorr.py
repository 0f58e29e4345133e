#!/usr/bin/env python3
"""Writes a measured NOVA polarisation export as a VantorCorr file (every
`step`-th point), so that the Tafel analysis can be tested on real data.

usage: nova_to_vantorcorr.py NOVA.txt OUT.txt [step]
"""
import sys


def main():
    src, out = sys.argv[1], sys.argv[2]
    step = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rows = []
    with open(src, encoding="utf-8-sig") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.strip().split(";")
            rows.append((float(fields[0]), float(fields[1]), float(fields[2])))
    lines = [
        "Exported   VantorCorr05 ASCII",
        "Experiment notes",
        "  name                        PolCurveFit example_nova.txt (Autolab NOVA)",
        "  exposed area                1.000000",
        "  notes                       measured anodic sweep, every %d. point" % step,
        "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];ImZx[Ohm*cm2];Cycle;",
    ]
    for n, (e, t, i) in enumerate(rows[::step], start=1):
        lines.append("%d;%e;%e;%e;%e;%e;%e;%e;%e;%e;%e;%d" % (n, t, i, e, 0, 0, 0, 0, 0, 0, 0, 1))
    with open(out, "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))


if __name__ == "__main__":
    main()
