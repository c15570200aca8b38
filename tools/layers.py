#!/usr/bin/env python3
"""Checks that the library's layers and the back ends use only what lies below them.

The layers and what each may use come from the build itself: every
`torvela_layer(NAME BELOW...)` line of CMakeLists.txt makes library/NAME a
layer that links the layers BELOW (and, through them, theirs). A back end,
a folder of platform/, may use the interface layer `port` only.

Two kinds of edge join the parts (a part is a source's path without its
ending, "window/twindow"):
  - includes: a file includes "LAYER/name.h", or a header beside it;
  - calls: an object uses a symbol that another part's object defines (read
    with nm). A call from the library into a back end counts as a call into
    `port` when the symbol is declared in a header of library/port/: that is
    the interface the back ends implement.
The check fails on an edge to a layer that is neither the part's own nor one
it may use, and on any loop between parts.

Usage: layers.py ROOT [LABEL=FILE ...] [@LIST]
  ROOT   the source tree (CMakeLists.txt, library/, platform/)
  LABEL  a layer name, or platform/BACKEND; FILE an archive or object it built
  LIST   a file of such LABEL=FILE pairs, one a line
"""
import os
import re
import subprocess
import sys


def layer_table(root):
    """{layer: set of layers it links directly}, from the build's own lines."""
    table = {}
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as fh:
        for m in re.finditer(r"^\s*torvela_layer\(([^)]*)\)", fh.read(), re.M):
            words = m.group(1).split()
            if words and words[0] != "name":
                table[words[0]] = set(words[1:])
    return table


def reachable(table):
    """{layer: every layer below it}, the closure of the links."""
    below = {}

    def walk(layer, seen):
        for b in table.get(layer, ()):
            if b not in seen:
                seen.add(b)
                walk(b, seen)
        return seen

    for layer in table:
        below[layer] = walk(layer, set())
    return below


def sources(root):
    """(part, layer, path) of every source and header of library/ and platform/."""
    out = []
    for top in ("library", "platform"):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder in sorted(os.listdir(base)):
            d = os.path.join(base, folder)
            if not os.path.isdir(d):
                continue
            layer = folder if top == "library" else "platform/" + folder
            for f in sorted(os.listdir(d)):
                if f.endswith((".h", ".cpp")):
                    out.append((folder + "/" + os.path.splitext(f)[0], layer, os.path.join(d, f)))
    return out


def include_edges(files):
    parts = {p for p, _, _ in files}
    edges = set()
    for part, _, path in files:
        folder = part.split("/")[0]
        with open(path, encoding="utf-8") as fh:
            for line in fh:
                m = re.match(r'\s*#\s*include\s+"([^"]+)\.h"', line)
                if not m:
                    continue
                name = m.group(1)
                target = name if "/" in name else folder + "/" + name
                if target in parts and target != part:
                    edges.add((part, target, "includes"))
    return edges


def symbols(label, path):
    """[(part, kind, name)] of one archive or object, names demangled to the function."""
    out = subprocess.run(["nm", "-A", "-C", path], check=True, capture_output=True, text=True).stdout
    rows = []
    folder = label.split("/")[-1]
    for line in out.splitlines():
        # FILE[:member.o]:  ADDRESS TYPE NAME, or FILE[:member.o]:  U NAME
        m = re.match(r"(.*?):\s*(?:[0-9a-f]+\s+)?([A-Za-z])\s+(.+)$", line)
        if not m:
            continue
        where, kind, name = m.groups()
        member = os.path.basename(where.split(":")[-1])
        stem = re.sub(r"(\.cpp)?\.o$", "", member)
        rows.append((folder + "/" + stem, kind, name))
    return rows


def port_interface(root):
    names = set()
    d = os.path.join(root, "library", "port")
    for f in os.listdir(d) if os.path.isdir(d) else ():
        if f.endswith(".h"):
            with open(os.path.join(d, f), encoding="utf-8") as fh:
                names |= set(re.findall(r"\b([A-Za-z_]\w*)\s*\(", fh.read()))
    return names


def base_name(sym):
    return re.sub(r"\(.*$", "", sym).split("::")[-1]


def call_edges(root, objects):
    defined, used = {}, {}
    layer_of_part = {}
    for label, path in objects:
        for part, kind, name in symbols(label, path):
            layer_of_part[part] = label
            if kind == "U":
                used.setdefault(part, set()).add(name)
            elif kind.isupper() or kind in "uvw":
                defined.setdefault(name, part)
    interface = port_interface(root)
    edges = set()
    for part, syms in used.items():
        for s in syms:
            b = defined.get(s)
            if not b or b == part:
                continue
            if layer_of_part[b].startswith("platform/") and not layer_of_part[part].startswith("platform/") \
                    and base_name(s) in interface:
                b = "port/" + base_name(s)
            edges.add((part, b, "calls"))
    return edges, layer_of_part


def cycles(edges):
    succ = {}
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
        for w in sorted(succ[v]):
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
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = sys.argv[1]
    objects = []
    args = []
    for arg in sys.argv[2:]:
        if arg.startswith("@"):
            with open(arg[1:], encoding="utf-8") as fh:
                args += [line.strip() for line in fh if line.strip()]
        else:
            args.append(arg)
    for arg in args:
        label, _, path = arg.partition("=")
        if not path:
            print(f"layers: {arg}: not LABEL=FILE", file=sys.stderr)
            return 2
        objects.append((label, path))
    table = layer_table(root)
    below = reachable(table)
    files = sources(root)
    layer_of = {p: layer for p, layer, _ in files}
    for p, layer, _ in files:
        if not layer.startswith("platform/") and layer not in table:
            print(f"layers: library/{p.split('/')[0]} is no layer of CMakeLists.txt")
            return 1
    inc = include_edges(files)
    calls, call_layer = call_edges(root, objects)
    edges = inc | calls

    def layer(part):
        return layer_of.get(part) or call_layer.get(part) or part.split("/")[0]

    def allowed(a, b):
        la, lb = layer(a), layer(b)
        if la == lb:
            return True
        if la.startswith("platform/"):
            return lb == "port"
        return lb in below.get(la, set())

    wrong = sorted(e for e in edges if not allowed(e[0], e[1]))
    found = cycles(edges)
    print(f"layers: {len(table)} layers, {len(files)} files, {len(inc)} include edges, {len(calls)} call edges")
    for a, b, kind in wrong:
        print(f"upward: {a} ({layer(a)}) {kind} {b} ({layer(b)})")
    for comp in found:
        members = set(comp)
        print("loop: " + " ".join(comp))
        for a, b, kind in sorted(edges):
            if a in members and b in members:
                print(f"  {a} {kind} {b}")
    if wrong or found:
        return 1
    print("layers: every edge goes down, no loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
