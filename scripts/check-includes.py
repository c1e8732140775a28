#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that no two units of the tree include each other, directly or round a circle, and
that every include keeps the layering of the map in HACKING.md.

A unit is a header and its source file (app/TForm1.h with app/TForm1.cpp); a source file with
no header of its own (app/TForm1Commands.cpp, a test) is a unit by itself. Unit A depends on
unit B when a file of A includes B's header ("#include "dir/B.h""). Every circle found is
printed with the include lines that close it.

The same is checked between folders (app, desktop, platform/vcl, tests/app ...): a folder
depends on another when one of its files includes a header of the other.

The layering is read from the first code block after "## The map" in HACKING.md: a line that
starts with "name/" names a folder of the program; a line holding only an arrow down ("↓")
ends a level, so the folders between two such lines share one. A folder line indented by two
spaces names a part of the folder above it (platform/vcl), and an arrow down indented by four
ends a level among those parts. A file of a folder in the map may include from the levels
below its own, and from a folder beside it only when its lines say "→ other/"; from a folder
that is not in the map (tests/, tools/), never. The files of folders outside the map are not
judged. Every include line that breaks this is printed.

The exit status is 1 when there is a circle or a broken layer, 2 when the map cannot be read,
and 0 otherwise.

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


def includes(root, path):
    """(line number, header of the tree) for each include of ours in the file."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            header = resolve(root, path, m.group(1)) if m else None
            if header is not None:
                yield number, header


def include_graph(root, node_of):
    """node -> {node it depends on: (file, line number, included header)}"""
    graph = {}
    for path in source_files(root):
        node = node_of(path)
        edges = graph.setdefault(node, {})
        for number, header in includes(root, path):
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


DOWN = "\u2193"
SIDEWAYS = re.compile("\u2192\\s*([A-Za-z][\\w.-]*)/")
FOLDER_LINE = re.compile(r"^( {0,2})([A-Za-z][\w.-]*)/(?:\s|$)")


class MapError(Exception):
    pass


def read_map(root):
    """The map of HACKING.md: {folder: (level, may include beside it)} for the top folders and
    {top folder: {part: (level, beside)}} for the parts of those that have any."""
    path = os.path.join(root, "HACKING.md")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read().splitlines()
    except OSError as e:
        raise MapError(f"cannot read {path}: {e.strerror}")
    try:
        start = text.index("## The map")
        opening = next(i for i in range(start + 1, len(text)) if text[i].startswith("```"))
        closing = next(i for i in range(opening + 1, len(text)) if text[i].startswith("```"))
    except (ValueError, StopIteration):
        raise MapError(f"{path} has no code block after '## The map'")
    tops, parts = {}, {}
    level, part_level = 0, 0
    current = None  # the entry whose lines are being read: (table, name)
    for number in range(opening + 1, closing):
        line = text[number]
        if line.strip() == DOWN:
            indent = len(line) - len(line.lstrip())
            if indent >= 4:
                part_level += 1
            else:
                level += 1
            current = None
            continue
        m = FOLDER_LINE.match(line)
        if m and len(m.group(1)) == 2:
            if not tops:
                raise MapError(f"{path}:{number + 1}: a part before any folder")
            top = list(tops)[-1]
            table = parts.setdefault(top, {})
            table[m.group(2)] = (part_level, set())
            current = (table, m.group(2))
        elif m:
            tops[m.group(2)] = (level, set())
            part_level = 0
            current = (tops, m.group(2))
        if current:
            current[0][current[1]][1].update(SIDEWAYS.findall(line))
    if not tops:
        raise MapError(f"{path}: the map names no folder")
    return tops, parts


def place(path, tops, parts):
    """Where a file sits in the map: (top folder, part or None); None outside the map. A part
    the map does not name is returned as it is: every include to or from it is refused."""
    pieces = path.split(os.sep)
    if len(pieces) < 2 or pieces[0] not in tops:
        return None
    if pieces[0] in parts and len(pieces) > 2:
        return pieces[0], pieces[1]
    return pieces[0], None


def step_fault(mine, theirs, name, other):
    """Why folder `name` (level and arrows: mine) may not include `other` (theirs)."""
    (level, beside), (other_level, _) = mine, theirs
    if other_level > level or (other_level == level and other in beside):
        return None
    if other_level < level:
        return f"sits above {name}/"
    return f"sits beside {name}/ and no arrow lets {name}/ include it"


def layer_fault(here, there, tops, parts):
    """Why a file at `here` may not include one at `there` (both places); None when it may."""
    if there is None:
        return "is not in the map"
    (top, part), (other, other_part) = here, there
    if top != other:
        return step_fault(tops[top], tops[other], top, other)
    table = parts.get(top, {})
    if part is None or other_part is None or part == other_part:
        return None
    if other_part not in table:
        return "is a part the map does not name"
    return step_fault(table[part], table[other_part], f"{top}/{part}", other_part)


def report_layers(root):
    """Prints every include that breaks the map's layering; their number."""
    tops, parts = read_map(root)
    broken = 0
    judged = 0
    for path in source_files(root):
        here = place(path, tops, parts)
        if here is None:
            continue
        judged += 1
        for number, header in includes(root, path):
            there = place(header, tops, parts)
            if here[1] is not None and here[1] not in parts.get(here[0], {}):
                fault = f"is included from {here[0]}/{here[1]}/, which the map does not name"
            else:
                fault = layer_fault(here, there, tops, parts)
            if fault:
                broken += 1
                folder = os.path.dirname(header) or "."
                print(f"layering: {path}:{number}: #include \"{header}\": {folder}/ {fault}")
    if not broken:
        levels = len({level for level, _ in tops.values()})
        print(f"every include of {judged} files keeps the map's {levels} levels")
    return broken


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
    try:
        broken = report_layers(root)
    except MapError as e:
        print(f"check-includes: {e}", file=sys.stderr)
        return 2
    return 1 if circles or broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
