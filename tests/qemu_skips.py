"""The tests skipped under qemu-user, from qemu_skips.txt beside this file.

`python3 qemu_skips.py` prints each with its reason on stderr and, on
stdout, the regular expression of the listed ctest tests for `ctest -E`. An
end-to-end test asks `reason(test, case)` for the cases it runs itself; it
is set only where the environment names the list (QUORBIS_QEMU_SKIPS), as
`make cross-test` does.
"""
import os
import re
import sys

LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qemu_skips.txt")


def read(path=LIST):
    """{name: reason} of every line that is not blank or a comment."""
    skips = {}
    with open(path) as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                name, reason = line.split(None, 1)
                skips[name] = reason.strip()
    return skips


def reason(test, case):
    """Why `case` of `test` is skipped under qemu, or None where it runs."""
    path = os.environ.get("QUORBIS_QEMU_SKIPS")
    return read(path).get("%s:%s" % (test, case)) if path else None


def ctest_exclusion(skips):
    names = [re.escape(name) for name in skips if ":" not in name]
    return "^(%s)$" % "|".join(names) if names else "^$"


if __name__ == "__main__":
    skips = read()
    for name, why in skips.items():
        print("skipped under qemu: %s: %s" % (name, why), file=sys.stderr)
    print(ctest_exclusion(skips))
