#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Fits the de-emphasis filter of platform/audio/DeemphasisFilter at 44.1 kHz: a first-order
# shelf H(z) = (b0 + b1 z^-1) / (1 + a1 z^-1) with unity gain at DC, whose largest error in dB
# against the analogue 50/15 us curve is least, weighted 0.1 dB up to 16 kHz and 0.5 dB to
# 20 kHz. The plain bilinear transform (the start) is 1 dB low at 16 kHz; the fit is within
# 0.033 dB to 16 kHz and 0.17 dB to 20 kHz. Plain Python, no packages.
import cmath
import math

FS = 44100.0
T1, T2 = 50e-6, 15e-6
FREQS = [20 * 1000.0 ** (i / 400) for i in range(401)]


def analogue_db(f):
    w = 2 * math.pi * f
    return 10 * math.log10((1 + (w * T2) ** 2) / (1 + (w * T1) ** 2))


def digital_db(c, f):
    b0, b1, a1 = c
    z = cmath.exp(-2j * math.pi * f / FS)
    return 20 * math.log10(abs((b0 + b1 * z) / (1 + a1 * z)))


def coefficients(q):
    b0, a1 = q
    return [b0, 1 + a1 - b0, a1]  # b0 + b1 = 1 + a1: unity at DC


def cost(q):
    c = coefficients(q)
    if abs(c[2]) >= 0.999:
        return 1e9
    return max(abs(digital_db(c, f) - analogue_db(f)) / (0.1 if f <= 16000 else 0.5) for f in FREQS)


def nelder_mead(f, x0, step, iterations=3000):
    n = len(x0)
    pts = [list(x0)] + [[x0[j] + (step if j == i else 0) for j in range(n)] for i in range(n)]
    vals = [f(p) for p in pts]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: vals[i])
        pts, vals = [pts[i] for i in order], [vals[i] for i in order]
        c = [sum(p[j] for p in pts[:-1]) / n for j in range(n)]
        r = [c[j] + (c[j] - pts[-1][j]) for j in range(n)]
        fr = f(r)
        if fr < vals[0]:
            e = [c[j] + 2 * (c[j] - pts[-1][j]) for j in range(n)]
            fe = f(e)
            pts[-1], vals[-1] = (e, fe) if fe < fr else (r, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = r, fr
        else:
            k = [c[j] + 0.5 * (pts[-1][j] - c[j]) for j in range(n)]
            fk = f(k)
            if fk < vals[-1]:
                pts[-1], vals[-1] = k, fk
            else:
                pts = [pts[0]] + [[pts[0][j] + 0.5 * (p[j] - pts[0][j]) for j in range(n)] for p in pts[1:]]
                vals = [vals[0]] + [f(p) for p in pts[1:]]
    i = min(range(n + 1), key=lambda i: vals[i])
    return pts[i]


def main():
    k = 2 * FS
    bilinear = [(1 + k * T2) / (1 + k * T1), (1 - k * T2) / (1 + k * T1), (1 - k * T1) / (1 + k * T1)]
    q = [bilinear[0], bilinear[2]]
    for step in (0.02, 0.01, 0.005, 0.002, 0.001, 0.0005):
        q = nelder_mead(cost, q, step)
    c = coefficients(q)
    print("b0 = %.17g\nb1 = %.17g\na1 = %.17g" % tuple(c))
    print("%8s %9s %9s %9s" % ("Hz", "analogue", "fit", "bilinear"))
    for f in (20, 100, 1000, 3183, 5000, 10000, 10610, 16000, 18000, 20000):
        print("%8d %9.4f %9.4f %9.4f" % (f, analogue_db(f), digital_db(c, f), digital_db(bilinear, f)))


if __name__ == "__main__":
    main()
