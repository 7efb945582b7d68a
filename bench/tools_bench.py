"""The command-line tools on the board of 65,535 forums, each run as the
installed program runs, against reading the forum data file once
(`cat FORUM.DAT > /dev/null`) as the baseline: the median of interleaved
runs, so that a busy machine weighs on both alike. The program's start and
end alone (`quorbis --version`) stand beside /bin/true's, and the commands'
work inside one process (quorbis_bench) beside one read of the file there,
so that the figures can be taken apart."""

import os
import statistics
import subprocess
import time

RUNS = 15


def _seconds(argv, cwd, stdout=subprocess.DEVNULL):
    start = time.monotonic()
    subprocess.run(argv, cwd=cwd, stdout=stdout, stderr=subprocess.DEVNULL, check=False)
    return time.monotonic() - start


def _peak_kib(argv, cwd):
    """The peak resident memory of one run, in KiB. A child of this process
    counts the pages it shared with it before it started the program (some
    15 MiB of Python), so the run is started by GNU time where it is
    installed, whose own pages are few."""
    if os.path.exists("/usr/bin/time"):
        result = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=False)
        return int(result.stderr.decode().split()[-1])
    process = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    process.returncode = 0
    return usage.ru_maxrss


def large_file_rows(quorbis, board):
    """Rows of the peak memory of the tools that read the forum data file,
    on it grown to 1 GiB (a sparse tail past the forums' records) against
    it as it is: the larger file must cost nothing more."""
    forum_data = os.path.join(board, "FORUM.DAT")
    size = os.path.getsize(forum_data)
    commands = {
        "check": [quorbis, "check"],
        "export": [quorbis, "export"],
        "import --dry-run": [quorbis, "import", os.path.join(board, "changed.csv"), "--dry-run"],
        "set --dry-run": [quorbis, "set", "2", "AllowHandles=Y", "--dry-run"],
    }

    def peaks():
        return {name: _peak_kib(argv, board) / 1024 for name, argv in commands.items()}

    plain = peaks()
    os.truncate(forum_data, 1 << 30)
    try:
        grown = peaks()
    finally:
        os.truncate(forum_data, size)
    return [("peak RSS of %s, 1 GiB file vs 14 MB (MiB)" % name, grown[name],
             plain[name], 1.1, "x") for name in commands]


def tool_rows(quorbis, board, medians):
    """Rows for print_figures: (label, ours, baseline, target, unit)."""
    forum_data = os.path.join(board, "FORUM.DAT")
    unchanged = os.path.join(board, "unchanged.csv")
    unchanged_json = os.path.join(board, "unchanged.json")
    changed = os.path.join(board, "changed.csv")
    subprocess.run([quorbis, "export", "--output", unchanged], cwd=board, check=True)
    subprocess.run([quorbis, "export", "--output", unchanged_json], cwd=board, check=True)
    with open(changed, "w") as out:
        out.write("Number,AllowHandles\r\n1,Y\r\n")
    commands = {
        "cat": ["cat", forum_data],
        "true": ["true"],
        "version": [quorbis, "--version"],
        "check": [quorbis, "check"],
        "export csv": [quorbis, "export"],
        "export json": [quorbis, "export", "--format", "json"],
        "import unchanged": [quorbis, "import", unchanged],
        "import unchanged json": [quorbis, "import", unchanged_json],
        "import one change": [quorbis, "import", changed],
        "set one change": [quorbis, "set", "2", "AllowHandles=Y"],
    }
    times = {name: [] for name in commands}
    for _ in range(RUNS):
        for name, argv in commands.items():
            times[name].append(_seconds(argv, board))
        # The changes go again, so that each run has one to save.
        subprocess.run([quorbis, "set", "1-2", "AllowHandles=N"], cwd=board,
                       stdout=subprocess.DEVNULL, check=True)
    median = {name: statistics.median(values) * 1000 for name, values in times.items()}
    cat = median["cat"]
    rows = [
        ("check (ms), cat > /dev/null as baseline", median["check"], cat, 3.0, "x"),
        ("export, CSV to /dev/null (ms)", median["export csv"], cat, 3.0, "x"),
        ("export, JSON to /dev/null (ms)", median["export json"], cat, None, "x"),
        ("import of the unchanged export: 0 changes (ms)", median["import unchanged"], cat, 5.0,
         "x"),
        ("import of the unchanged JSON export (ms)", median["import unchanged json"], cat, 5.0,
         "x"),
        ("import of one change, with the save (ms)", median["import one change"], cat, None, "x"),
        ("set of one change, with the save (ms)", median["set one change"], cat, None, "x"),
    ]
    # Taken apart: the start and end alone, and the work inside one process
    # against one read of the file there.
    rows.append(("  start and end alone: --version vs true (ms)", median["version"],
                 median["true"], None, "x"))
    inside = [("  check inside the process vs one read (ms)", "BM_ToolsCheck"),
              ("  export CSV inside the process (ms)", "BM_ToolsExport/0"),
              ("  export JSON inside the process (ms)", "BM_ToolsExport/1"),
              ("  import unchanged CSV inside the process (ms)", "BM_ToolsImportUnchanged/0"),
              ("  import unchanged JSON inside the process (ms)", "BM_ToolsImportUnchanged/1")]
    for label, name in inside:
        if name in medians and "BM_ToolsReadBaseline" in medians:
            rows.append((label, medians[name], medians["BM_ToolsReadBaseline"], None, "x"))
    if "BM_ToolsSave" in medians and "BM_EditorSave" in medians:
        rows.append(("the tools' save against the editor's (ms)", medians["BM_ToolsSave"],
                     medians["BM_EditorSave"], 1.3, "x"))
    return rows + large_file_rows(quorbis, board)
