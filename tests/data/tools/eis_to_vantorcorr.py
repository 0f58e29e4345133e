#!/usr/bin/env python3
"""Writes impedance spectra as one VantorCorr file, one cycle per spectrum.

usage: eis_to_vantorcorr.py OUT.txt NAME CSV...      measured "f,Re,Im" files (impedance.py's CSV)
       eis_to_vantorcorr.py --zplot OUT.txt NAME Z...  ZPlot .z files (f, ..., time, Z', Z'' columns)
       eis_to_vantorcorr.py --series OUT.txt         the immersion series written from a model

The model series: Rs(P1,R1) with Rs = 20 Ohm, Y1 = 2e-5, N1 = 0.88 and R1 = 1000 * (1 + 0.5 k)
for cycles k = 0..5, one spectrum an hour (31 frequencies, 100 kHz to 1 mHz, a second each),
0.1 % multiplicative noise from a fixed sequence.
"""
import cmath
import math
import sys

HEAD = [
    "VantorCorr05 ASCII",
    "Date: 12-03-2024    Time: 10:15:00",
    "",
    "Experiment notes",
    "  name                        %s",
    "  exposed area                1.000000",
    "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];ImZx[Ohm*cm2];Cycle;",
]


def write(out, name, rows):
    lines = [h % name if "%s" in h else h for h in HEAD]
    for n, (t, f, re, im, cycle) in enumerate(rows, start=1):
        # ImZx holds the negated imaginary part
        lines.append("%d;%e;%e;%e;%e;%e;%e;%e;%e;%e;%e;%d" % (n, t, 0, 0, 0, 23.5, 0, 0, f, re, -im, cycle))
    with open(out, "w", newline="") as fh:
        fh.write("".join(l + "\r\n" for l in lines))


def measured(out, name, files):
    rows = []
    for cycle, path in enumerate(files, start=1):
        t = 0.0
        with open(path) as fh:
            for line in fh:
                if not line.strip():
                    continue
                f, re, im = (float(v) for v in line.split(",")[:3])
                rows.append((t, f, re, im, cycle))
                t += 1.0
    write(out, name, rows)


def zplot(out, name, files):
    rows = []
    for cycle, path in enumerate(files, start=1):
        with open(path, encoding="latin-1") as fh:
            lines = fh.read().splitlines()
        start = next(i for i, l in enumerate(lines) if l.strip() == "End Comments") + 1
        for line in lines[start:]:
            fields = line.split()
            if len(fields) < 6:
                continue
            f, t, re, im = float(fields[0]), float(fields[3]), float(fields[4]), float(fields[5])
            rows.append((t, f, re, im, cycle))
    write(out, name, rows)


def series(out):
    rows = []
    seed = 12345
    for k in range(6):
        r1 = 1000.0 * (1.0 + 0.5 * k)
        for i in range(31):
            f = 10 ** (5 - i * 8 / 30)
            w = 2 * math.pi * f
            z = 20.0 + 1.0 / (1.0 / r1 + 2e-5 * (1j * w) ** 0.88)
            seed = (seed * 1103515245 + 12345) % 2**31
            e1 = (seed / 2**31 - 0.5) * 0.002
            seed = (seed * 1103515245 + 12345) % 2**31
            e2 = (seed / 2**31 - 0.5) * 0.002
            rows.append((3600.0 * k + i, f, z.real * (1 + e1), z.imag * (1 + e2), k + 1))
    write(out, "Rs(P1,R1) immersion series, model data", rows)


if __name__ == "__main__":
    if sys.argv[1] == "--series":
        series(sys.argv[2])
    elif sys.argv[1] == "--zplot":
        zplot(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        measured(sys.argv[1], sys.argv[2], sys.argv[3:])
