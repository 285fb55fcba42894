#!/usr/bin/env python3
"""The numbering of a worksheet's variant, worked out from the generator's written definition
(velsheet/sheetvariant.h) without the program, to pin the program's tables in the tests.
Usage: sheetvariant.py VARIANT...   prints, per variant, the states numbered 1 to 16."""
import sys

M = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.s = seed & M

    def next(self):
        self.s = (self.s + 0x9E3779B97F4A7C15) & M
        z = self.s
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M
        return z ^ (z >> 31)

    def below(self, n):
        limit = (1 << 64) - ((1 << 64) % n)
        while True:
            x = self.next()
            if x < limit:
                return x % n


def order(variant):
    states = list(range(1, 17))
    g = SplitMix64(variant)
    for i in range(15, 0, -1):
        j = g.below(i + 1)
        states[i], states[j] = states[j], states[i]
    return states


for v in sys.argv[1:]:
    print(v, ", ".join(map(str, order(int(v)))))
