#!/usr/bin/env python3
"""Checks that the window library has no cycle between its parts.

A part is a file stem of library/ (twindow.h and twindow.cpp are the part
"twindow"). Two kinds of edge join parts:
  - includes: a file of part A includes "b.h";
  - calls: an object of part A uses a symbol that the object of part B defines
    (read from the library archive with nm).
Any strongly connected set of more than one part is a cycle and fails the check.

Usage: layers.py LIBRARY_DIR LIBRARY_ARCHIVE
"""
import os
import re
import subprocess
import sys


def include_edges(libdir):
    stems = {os.path.splitext(f)[0] for f in os.listdir(libdir) if f.endswith((".h", ".cpp"))}
    edges = set()
    for f in os.listdir(libdir):
        if not f.endswith((".h", ".cpp")):
            continue
        a = os.path.splitext(f)[0]
        with open(os.path.join(libdir, f), encoding="utf-8") as fh:
            for line in fh:
                m = re.match(r'\s*#\s*include\s+"([^"]+)\.h"', line)
                if m and m.group(1) in stems and m.group(1) != a:
                    edges.add((a, m.group(1), "includes"))
    return stems, edges


def call_edges(archive):
    out = subprocess.run(["nm", "-A", archive], check=True, capture_output=True, text=True).stdout
    defined, used = {}, {}
    for line in out.splitlines():
        # archive.a:member.o:  ADDRESS TYPE NAME, or archive.a:member.o:  U NAME
        m = re.match(r"[^:]*:([^:]+)\.cpp\.o:\s*(?:[0-9a-f]+\s+)?([A-Za-z])\s+(\S+)$", line)
        if not m:
            continue
        part, kind, sym = m.group(1), m.group(2), m.group(3)
        if kind == "U":
            used.setdefault(part, set()).add(sym)
        elif kind.isupper() or kind in "uvw":
            defined[sym] = part
    edges = set()
    for part, syms in used.items():
        for s in syms:
            b = defined.get(s)
            if b and b != part:
                edges.add((part, b, "calls"))
    return edges


def cycles(nodes, edges):
    succ = {n: set() for n in nodes}
    for a, b, _ in edges:
        succ.setdefault(a, set()).add(b)
        succ.setdefault(b, set())
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in succ[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(succ):
        if v not in index:
            visit(v)
    return out


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    libdir, archive = sys.argv[1], sys.argv[2]
    stems, inc = include_edges(libdir)
    calls = call_edges(archive)
    edges = inc | calls
    found = cycles(stems, edges)
    print(f"library: {len(stems)} parts, {len(inc)} include edges, {len(calls)} call edges")
    if not found:
        print("library: no cycle")
        return 0
    for comp in found:
        members = set(comp)
        print("cycle: " + " ".join(comp))
        for a, b, kind in sorted(edges):
            if a in members and b in members:
                print(f"  {a} {kind} {b}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
