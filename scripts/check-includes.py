#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that no two units of the tree include each other, directly or round a circle.

A unit is a header and its source file (app/TForm1.h with app/TForm1.cpp); a source file with
no header of its own (app/TForm1Commands.cpp, a test) is a unit by itself. Unit A depends on
unit B when a file of A includes B's header ("#include "dir/B.h""). Every circle found is
printed with the include lines that close it, and the exit status is 1; 0 when there is none.

The same is checked between folders (app, desktop, platform/vcl, tests/app ...): a folder
depends on another when one of its files includes a header of the other.

Usage: scripts/check-includes.py [SOURCE_ROOT]   (default: the tree this script is in)
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
SKIPPED_FOLDERS = {".git", "build", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs
                         if d not in SKIPPED_FOLDERS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def unit_of(path):
    return os.path.splitext(path)[0]


def folder_of(path):
    return os.path.dirname(path) or "."


def resolve(root, including, target):
    # The tree includes from its root ("app/TForm1.h"); a name next to the including file is
    # accepted too. Anything else (system and generated headers) is not ours.
    for candidate in (target, os.path.join(os.path.dirname(including), target)):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def include_graph(root, node_of):
    """node -> {node it depends on: (file, line number, included header)}"""
    graph = {}
    for path in source_files(root):
        node = node_of(path)
        edges = graph.setdefault(node, {})
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = resolve(root, path, m.group(1))
                if header is None:
                    continue
                other = node_of(header)
                if other != node and other not in edges:
                    edges[other] = (path, number, header)
                graph.setdefault(other, {})
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, without recursion: the components of more than one node."""
    index, low, on_stack = {}, {}, set()
    stack, found, counter = [], [], [0]
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def circle_through(graph, component):
    """One shortest circle inside the component, as its nodes, the first one repeated last."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph[node]):
            if child not in members:
                continue
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child not in previous:
                previous[child] = node
                queue.append(child)
    return component + [start]


def report(graph, what):
    """Prints every circle of the graph; the number of circles."""
    components = strongly_connected(graph)
    for component in components:
        circle = circle_through(graph, component)
        print(f"include circle between {what}: " + " -> ".join(circle))
        for a, b in zip(circle, circle[1:]):
            path, number, header = graph[a][b]
            print(f"  {path}:{number}: #include \"{header}\"")
        if len(component) > len(circle) - 1:
            print("  all in one knot: " + ", ".join(component))
    if not components:
        print(f"no include circle between {len(graph)} {what}")
    return len(components)


def main(argv):
    if len(argv) > 1 or any(a.startswith("-") for a in argv):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(argv[0] if argv else os.path.join(os.path.dirname(__file__), ".."))
    if not os.path.isdir(root):
        print(f"check-includes: {root} is not a folder", file=sys.stderr)
        return 2
    circles = report(include_graph(root, unit_of), "units")
    circles += report(include_graph(root, folder_of), "folders")
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
