#!/usr/bin/env python3
"""python-profiling.py: a small Python program for trying out the profiler.

It builds a list of random points, sorts them by their distance from the
origin twice (once with a Python key function, once with NumPy) and sums a
series, so that the profile shows time in Python code and in the native code
of the libraries it calls.

Run:  python3 python-profiling.py
"""

import math
import random

import numpy as np


def distance(point):
    return math.sqrt(point[0] * point[0] + point[1] * point[1])


def series(terms):
    total = 0.0
    for k in range(1, terms + 1):
        total += (-1.0) ** (k + 1) / k
    return total


def main():
    random.seed(7)
    points = [(random.random(), random.random()) for _ in range(2_000_000)]
    by_python = sorted(points, key=distance)
    array = np.array(points)
    by_numpy = array[np.argsort(np.hypot(array[:, 0], array[:, 1]))]
    print("nearest:", by_python[0], by_numpy[0])
    print("log 2 is about", series(5_000_000))


if __name__ == "__main__":
    main()
