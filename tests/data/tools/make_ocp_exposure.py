#!/usr/bin/env python3
"""Writes vantorcorr/ocp_exposure.txt: one hour of open-circuit potential, a row every 60 s."""
import math
import pathlib

HEAD = """VantorCorr05 ASCII
Date: 04-06-2024    Time: 09:00:00

Experiment notes
  name                        Panel 12 open circuit
  ID sign                     A. Kowalska
  data and time of run        04:06:2024  09:00:00
  environment                 3.5% NaCl
  material of sample          S235
  reference electrode         SCE
  pH value                    7.000000
  rest potential              -0.450000
  exposed area                1.000000
  temperature                 23.000000
  notes                       ASTM G69 exposure

index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];ImZx[Ohm*cm2];Cycle;"""

lines = HEAD.split("\n")
for i in range(61):
    t = 60.0 * i
    current = 1e-9 * (i % 7 - 3)
    potential = -0.450 - 0.060 * (1 - math.exp(-t / 900.0)) + 0.0005 * math.sin(i)
    temperature = 23.0 + 0.01 * i
    lines.append("%d;%e;%e;%e;%e;%e;%e;%e;%e;%e;%e;%d"
                 % (i + 1, t, current, potential, 0.1, temperature, 0, 0, 0, 0, 0, 1))
target = pathlib.Path(__file__).resolve().parent.parent / "vantorcorr" / "ocp_exposure.txt"
target.write_bytes(("\r\n".join(lines) + "\r\n").encode("latin-1"))
