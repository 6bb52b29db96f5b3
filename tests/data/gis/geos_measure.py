#!/usr/bin/env python3
"""Measures with GEOS (shapely) what the clipping tests compare against.

Input: one case per line, fields separated by tabs: a name, an operation
and one or two geometries as WKT. Output: one line per case, the name and
the measured value (repr of the float).

Operations: area (of A), length (of A), and_area (area of A intersected
with B), minus_area (area of A minus B), and_length (length of A within B,
boundary included), minus_length (length of A outside B), covers (1.0 when
A covers B, its boundary included, else 0.0).
"""
import sys

from shapely import wkt


def measure(op, a, b):
    if op == "area":
        return a.area
    if op == "length":
        return a.length
    if op == "and_area":
        return a.intersection(b).area
    if op == "minus_area":
        return a.difference(b).area
    if op == "and_length":
        return a.intersection(b).length
    if op == "minus_length":
        return a.difference(b).length
    if op == "covers":
        return 1.0 if a.covers(b) else 0.0
    raise ValueError("unknown operation " + op)


def main():
    source, target = sys.argv[1], sys.argv[2]
    out = []
    with open(source, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            parts = line.split("\t")
            name, op = parts[0], parts[1]
            a = wkt.loads(parts[2])
            b = wkt.loads(parts[3]) if len(parts) > 3 else None
            out.append("%s %r" % (name, measure(op, a, b)))
    with open(target, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
