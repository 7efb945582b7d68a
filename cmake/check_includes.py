#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Usage: check_includes.py ROOT

The layers, lowest first: support; record and console, side by side on it
(console knows no forum record); editor on both; browser; startup. A file
may include headers of its own layer and of the layers below it; startup may
also include tools. tools/ holds the product's command-line
tools, which never touch the screen: they may include record and support
only, and their three folders stand in order: tools/formats, tools/board on
it, tools/commands on both. devtools/ (programs that are not the product) may include any layer;
tests/ and bench/ are not checked. Includes are found in quotes and in angle
brackets, relative to the including file first, then to ROOT; one that names
no file of ROOT (a system header) is not checked.
"""
import pathlib
import re
import sys

LAYERS = ["support", "record", "console", "editor", "browser", "startup"]
ALLOWED = {layer: set(LAYERS[: rank + 1]) for rank, layer in enumerate(LAYERS)}
ALLOWED["console"].remove("record")
ALLOWED["startup"].add("tools")
ALLOWED["tools"] = {"support", "record", "tools"}
TOOLS = ["tools/formats", "tools/board", "tools/commands"]
for rank, folder in enumerate(TOOLS):
    ALLOWED[folder] = {"support", "record", *TOOLS[: rank + 1]}
ALLOWED["startup"].update(TOOLS)
# Folders no checked layer may include from.
OTHER_FOLDERS = {"devtools", "tests", "bench"}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(path, root):
    """The layer folder of ROOT that holds path (tools/ by its sub-folder),
    or None outside ROOT."""
    try:
        parts = path.resolve().relative_to(root).parts
    except ValueError:
        return None
    if len(parts) > 2 and "/".join(parts[:2]) in ALLOWED:
        return "/".join(parts[:2])
    return parts[0] if len(parts) > 1 else None


def included_folder(source, quote, name, root):
    """The top folder of the file an include names, or None for a system header."""
    candidates = ([source.parent / name] if quote == '"' else []) + [root / name]
    for candidate in candidates:
        if candidate.is_file():
            return folder_of(candidate, root)
    # A header that does not exist (yet): judged by the folder it names.
    parts = pathlib.PurePosixPath(name).parts
    if len(parts) > 2 and "/".join(parts[:2]) in ALLOWED:
        return "/".join(parts[:2])
    first = parts[0] if parts else ""
    return first if first in ALLOWED or first in OTHER_FOLDERS else None


def check(root):
    """Every upward include as (file, line number, included name, its folder,
    the file's own folder)."""
    found = []
    for top in sorted(folder for folder in ALLOWED if "/" not in folder):
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            layer = folder_of(source, root)
            relative = source.relative_to(root).as_posix()
            lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                folder = included_folder(source, match.group(1), match.group(2), root)
                if folder is not None and folder not in ALLOWED[layer]:
                    found.append((relative, number, match.group(2), folder, layer))
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1]).resolve()
    if not root.is_dir():
        print(f"{argv[1]}: no such directory", file=sys.stderr)
        return 2
    found = check(root)
    for relative, number, name, folder, layer in found:
        allowed = ", ".join(f for f in LAYERS + ["tools"] + TOOLS if f in ALLOWED[layer])
        print(f"{relative}:{number}: includes {name} from {folder}/; {layer}/ may include "
              f"only {allowed}")
    if found:
        files = len({found_in[0] for found_in in found})
        print(f"{len(found)} upward include(s) in {files} file(s)")
        return 1
    print("no upward includes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
