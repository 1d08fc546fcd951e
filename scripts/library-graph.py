#!/usr/bin/env python3
"""Prints the link graph of the project's own libraries in a configured build
folder and checks it: no cycle, no library using one of a higher layer, and
no library reaching into another library's internals.

The links come from CMake's own reading of the build files (`cmake
--graphviz`), the folder of each library from CMake's file API, so what is
checked is what the linker is told. Layers are folder prefixes, listed from
the bottom up in LAYERS below (the README's layout section shows the same
line); a library belongs to the layer of the longest prefix of its folder.

A library (a top folder; under platform/, each folder of it) is used from
outside only through its public face: its DLLs and its header-only interface
targets (such as kadrel_interface over kadrel/exports). Its static and object
libraries are internal; the base layer's are shared by all. Libraries made
only of test code (every source in a tests/ folder) may build fixtures on
another library's internals.

Headers follow the same rule, which the link graph cannot see: a source or
header of one library includes another library's header only when that
header is part of its public face: it lies in an include/ or exports/
folder of that library, or it declares what the library's DLL exports (a
`..._API` macro); the base layer's headers are shared by all, and test code
(tests/ folders) may include anything. Includes are read from the sources
(quoted and angled names, resolved against the project's own headers: the
including file's folder first, then its own library, then the rest).

A known cycle or breach may stand, with its reason, in the allow-list file
(scripts/library-graph-allowed.txt); anything else makes the exit status 1.
Entries that no longer match are printed, so the list gets emptied.

Usage: library-graph.py [BUILD_FOLDER] [--allowed FILE | --strict] [--quiet]
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# From the bottom up: each layer uses only itself and the layers below it.
LAYERS = [
    ("base", ["include", "signal", "xml", "tests/support"]),
    ("platform", ["platform"]),
    ("media", ["sendrik", "sonvel", "miradel", "kadrel", "platform/vidro"]),
    ("protocol core", ["platform/corvan"]),
    ("windows", ["glimra", "tolvan"]),
    ("program", ["vesk"]),
    ("system tests", ["tests"]),
]

LIBRARY_SHAPES = {"octagon", "doubleoctagon", "tripleoctagon", "hexagon", "pentagon"}
# Static and object libraries: a library's internals.
INTERNAL_SHAPES = {"octagon", "hexagon"}
QUERY = ".cmake/api/v1/query/client-library-graph/query.json"


def read_links(build):
    """Runs CMake on the build folder: the link edges between named targets
    (graphviz) and the file API's codemodel (written by the same run)."""
    query = os.path.join(build, QUERY)
    os.makedirs(os.path.dirname(query), exist_ok=True)
    with open(query, "w") as f:
        json.dump({"requests": [{"kind": "codemodel", "version": 2}]}, f)
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, "graph.dot")
        run = subprocess.run(["cmake", "--graphviz=" + dot, build],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.exit("library-graph: cmake could not read %s:\n%s" % (build, run.stderr))
        names, shapes, edges = {}, {}, defaultdict(set)
        with open(dot) as f:
            for line in f:
                m = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+)', line)
                if m:
                    names[m.group(1)] = m.group(2)
                    shapes[m.group(2)] = m.group(3)
                    continue
                m = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
                if m:
                    edges[names[m.group(1)]].add(names[m.group(2)])
    return shapes, edges


def read_folders(build):
    """Target name -> folder of the CMakeLists.txt that makes it (relative to
    the source root; None when outside it, as GoogleTest is); and the names
    of the targets whose every source lies in a tests/ folder."""
    reply = os.path.join(build, ".cmake/api/v1/reply")
    index = sorted(glob.glob(os.path.join(reply, "codemodel-v2-*.json")), key=os.path.getmtime)
    if not index:
        sys.exit("library-graph: CMake wrote no codemodel into " + reply)
    with open(index[-1]) as f:
        model = json.load(f)
    config = model["configurations"][0]
    folders, test_code = {}, set()
    for target in config["targets"]:
        source = config["directories"][target["directoryIndex"]]["source"]
        folders[target["name"]] = None if os.path.isabs(source) else source
        with open(os.path.join(reply, target["jsonFile"])) as f:
            sources = [s["path"] for s in json.load(f).get("sources", [])]
        if sources and all(re.search(r"(^|/)tests/", path) for path in sources):
            test_code.add(target["name"])
    return model["paths"]["source"], folders, test_code


def defined_in(name, root):
    """Folder of a target the codemodel leaves out (interface libraries):
    the CMakeLists.txt that adds it, or its resource carrier's folder."""
    pattern = re.compile(r"add_library\(\s*%s\s+INTERFACE\s*\)" % re.escape(name))
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        if "CMakeLists.txt" in files:
            with open(os.path.join(top, "CMakeLists.txt"), encoding="utf-8") as f:
                if pattern.search(f.read()):
                    return os.path.relpath(top, root)
    return None


def own_libraries(shapes, root, folders):
    libraries = {}
    for name, shape in shapes.items():
        if shape not in LIBRARY_SHAPES or "::" in name:
            continue
        if name in folders:
            folder = folders[name]
        elif name.endswith("_resources") and name + "_rc" in folders:
            folder = folders[name + "_rc"]
        else:
            folder = defined_in(name, root)  # None: imported, not ours
        if folder:
            libraries[name] = folder
    return libraries


def component_of(folder):
    """The library a folder belongs to: its top folder, under platform/ the
    folder below it."""
    parts = folder.split("/")
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 1 else parts[0]


def layer_of(folder):
    best, best_len = None, -1
    for index, (_, prefixes) in enumerate(LAYERS):
        for prefix in prefixes:
            if (folder == prefix or folder.startswith(prefix + "/")) and len(prefix) > best_len:
                best, best_len = index, len(prefix)
    return best


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; returns the components with a cycle."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in graph[node]:
                    found.append(sorted(component))
    return found


def cycle_path(graph, members):
    """The shortest closed path through a cycle's first member."""
    members = set(members)
    start = min(members)
    came_from, frontier = {start: None}, [start]
    while frontier:
        following = []
        for node in frontier:
            for child in sorted(graph[node]):
                if child == start:
                    path = [node]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path)) + [start]
                if child in members and child not in came_from:
                    came_from[child] = node
                    following.append(child)
        frontier = following
    return [start]


SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
HEADER_SUFFIXES = (".h", ".hpp", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
EXPORT_MACRO = re.compile(r'^(?!\s*#).*\b[A-Z][A-Z0-9]*_API\b', re.M)


def project_files(root):
    """The project's own sources (build folders and hidden ones left out)."""
    found = []
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/"))
    return found


def is_test_code(path):
    """Tests, fuzz targets and benchmarks."""
    return re.search(r"(^|/)(tests|fuzz|bench)/", path) is not None


def only_includes(text):
    """An umbrella header: nothing but includes (and guards)."""
    text = re.sub(r"/\*.*?\*/|//[^\n]*", "", text, flags=re.S)
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    return bool(lines) and all(re.match(r"#\s*(include|pragma|ifndef|define|endif)\b", l) for l in lines)


def is_public_header(path, text):
    """Part of its library's face: the base layer's, an include/ or exports/
    folder's, one that declares the DLL's exports, an interface the library
    hands across (a header I<Name>.h that declares a class I<Name>; what the
    class holds is not read), or an umbrella of includes."""
    if layer_of(os.path.dirname(path)) == 0:
        return True
    inside = path[len(component_of(os.path.dirname(path))) + 1:].split("/")
    if "include" in inside[:-1] or "exports" in inside[:-1] or EXPORT_MACRO.search(text):
        return True
    if re.match(r"I[A-Z]\w*\.h$", inside[-1]) and re.search(r"\bclass\s+I[A-Z]\w*", text):
        return True
    return only_includes(text)


def include_breaches(root):
    """(including file, included header) pairs where a library reaches into
    another library's internal header."""
    files = project_files(root)
    by_tail = defaultdict(list)
    for path in files:
        if path.endswith(HEADER_SUFFIXES):
            parts = path.split("/")
            for i in range(len(parts)):
                by_tail["/".join(parts[i:])].append(path)
    texts, public = {}, {}

    def text_of(path):
        if path not in texts:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                texts[path] = f.read()
        return texts[path]

    breaches = []
    for path in files:
        folder = os.path.dirname(path)
        if is_test_code(path) or layer_of(folder) is None:
            continue
        own = component_of(folder)
        for name in INCLUDE.findall(text_of(path)):
            name = os.path.normpath(name).replace(os.sep, "/")
            beside = os.path.normpath(os.path.join(folder, name)).replace(os.sep, "/")
            candidates = by_tail.get(name, [])
            if beside in candidates or not candidates:
                continue
            if any(component_of(os.path.dirname(c)) == own for c in candidates):
                continue
            def public_of(c):
                if c not in public:
                    public[c] = is_public_header(c, text_of(c))
                return public[c]
            if any(public_of(c) for c in candidates):
                continue
            breaches.append((path, candidates[0]))
    return breaches


def read_allowed(path):
    """Lines `cycle A B ...  # reason`, `edge A B  # reason` and
    `include FILE HEADER  # reason` (FILE a file or its library)."""
    cycles, edges = [], []
    if not path or not os.path.exists(path):
        return cycles, edges
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].split()
            if not text:
                continue
            if "#" not in line:
                sys.exit("library-graph: %s:%d gives no reason (`# why`)" % (path, number))
            if text[0] == "cycle" and len(text) >= 3:
                cycles.append(frozenset(text[1:]))
            elif text[0] in ("edge", "include") and len(text) == 3:
                edges.append((text[1], text[2]))
            else:
                sys.exit("library-graph: %s:%d is none of `cycle A B ...`, `edge A B`, `include FILE HEADER`"
                         % (path, number))
    return cycles, edges


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=os.environ.get("VESK_BUILD", os.path.join(ROOT, "build")))
    parser.add_argument("--allowed", default=os.path.join(ROOT, "scripts/library-graph-allowed.txt"))
    parser.add_argument("--strict", action="store_true", help="allow nothing")
    parser.add_argument("--quiet", action="store_true", help="print only what is wrong")
    args = parser.parse_args()

    shapes, links = read_links(args.build)
    root, folders, test_code = read_folders(args.build)
    libraries = own_libraries(shapes, root, folders)
    graph = {name: {d for d in links.get(name, ()) if d in libraries} for name in libraries}
    layers = {name: layer_of(folder) for name, folder in libraries.items()}

    if not args.quiet:
        print("Libraries of %s, by layer from the bottom (each uses only its own layer and those before it):" % args.build)
        for number, (title, prefixes) in enumerate(LAYERS):
            print("%d %s (%s)" % (number, title, " ".join(prefixes)))
            for name in sorted((n for n in libraries if layers[n] == number), key=lambda n: (libraries[n], n)):
                print("    %-28s %-28s -> %s" % (name, libraries[name], " ".join(sorted(graph[name])) or "-"))
    unplaced = sorted(n for n in libraries if layers[n] is None)

    allowed_cycles, allowed_edges = ([], []) if args.strict else read_allowed(args.allowed)
    used_cycles, used_edges, faults = set(), set(), []
    for cycle in strongly_connected(graph):
        covering = [a for a in allowed_cycles if set(cycle) <= a]
        path = "%s (%s)" % (" -> ".join(cycle_path(graph, cycle)), " ".join(cycle))
        if covering:
            used_cycles.update(covering)
            print("known cycle (allowed): %s" % path)
        else:
            faults.append("cycle: %s" % path)
    for name in sorted(graph):
        for dep in sorted(graph[name]):
            if layers[name] is None or layers[dep] is None or layers[dep] <= layers[name]:
                continue
            breach = "%s (%s, %s) uses %s (%s, %s)" % (
                name, libraries[name], LAYERS[layers[name]][0], dep, libraries[dep], LAYERS[layers[dep]][0])
            if (name, dep) in allowed_edges:
                used_edges.add((name, dep))
                print("known layer breach (allowed): " + breach)
            else:
                faults.append("layer breach: " + breach)
    for name in sorted(graph):
        for dep in sorted(graph[name]):
            if (shapes[dep] not in INTERNAL_SHAPES or name in test_code or layers[dep] == 0
                    or component_of(libraries[name]) == component_of(libraries[dep])):
                continue
            reach = "%s (%s) uses %s, an internal library of %s" % (
                name, libraries[name], dep, component_of(libraries[dep]))
            if (name, dep) in allowed_edges:
                used_edges.add((name, dep))
                print("known reach into internals (allowed): " + reach)
            else:
                faults.append("reach into internals: " + reach)
    for including, header in include_breaches(root):
        reach = "%s includes %s, an internal header of %s" % (
            including, header, component_of(os.path.dirname(header)))
        entry = next((e for e in [(including, header), (component_of(os.path.dirname(including)), header)]
                      if e in allowed_edges), None)
        if entry:
            used_edges.add(entry)
            print("known include of internals (allowed): " + reach)
        else:
            faults.append("include of internals: " + reach)
    for name in unplaced:
        faults.append("no layer for %s (%s): add its folder to LAYERS" % (name, libraries[name]))
    for stale in allowed_cycles:
        if stale not in used_cycles:
            print("allow-list entry no longer needed: cycle %s" % " ".join(sorted(stale)))
    for stale in allowed_edges:
        if stale not in used_edges:
            kind = "include" if "/" in stale[1] else "edge"
            print("allow-list entry no longer needed: %s %s %s" % ((kind,) + stale))

    for fault in faults:
        print("library-graph: " + fault, file=sys.stderr)
    if not faults and not args.quiet:
        print("library graph: no cycle, no layer breach, no reach into internals and no include of "
              "another library's internal header outside the allow-list")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
