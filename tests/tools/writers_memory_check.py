"""scoretool's writers under an address-space limit (prlimit --as), from the
least the tool starts with up to where each writes its file: every run
either writes it whole (exit status 0) or fails with a message (exit status
1), the old file whole and no temporary file beside it. resave and midi once
aborted (std::bad_alloc), jpeg crashed in the font library or hung on a lock
it left held, and print aborted in the PDF writer and left its temporary
folder. The PDF writer is a library's: should it end the program, the next
print removes what it left.

usage: writers_memory_check.py SCORETOOL OUTDIR PAGES_SCORE EIGHTH_SCORE_TOOL
(the last makes the large score resave and midi write: 5.8 MB, 25,600 notes)
"""
import os
import re
import shutil
import subprocess
import sys

from address_limit import limited, private_font_caches

STEP = 6 << 20  # bytes between two limits tried
SPAN = 200 << 20  # how far above the least limit the tool starts with
TIMEOUT = 120  # a run that takes longer has hung

ENV = dict(os.environ)


def run(tool, args, limit):
    try:
        r = subprocess.run([tool] + args, capture_output=True, text=True, errors="replace",
                           preexec_fn=limited(limit), timeout=TIMEOUT, env=ENV)
        return r.returncode, r.stderr
    except subprocess.TimeoutExpired:
        return "hung", ""


def least_limit(tool):
    """The least address space (in steps of 2 MB) in which the tool starts."""
    low, high = 16 << 20, 1 << 30
    while high - low > (2 << 20):
        middle = (low + high) // 2
        code, _ = run(tool, ["help"], middle)
        if code == 0:
            high = middle
        else:
            low = middle
    return high


def main():
    tool, outdir, pages_score, eighth_score_tool = sys.argv[1:5]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    private_font_caches(outdir, ENV)
    big_score = os.path.join(outdir, "eighths.tavr")
    subprocess.run([eighth_score_tool, big_score], check=True)
    start = least_limit(tool)
    writers = {
        "resave": (big_score, "o.tavr", re.compile(r"o\.tavr$")),
        "midi": (big_score, "o.mid", re.compile(r"o\.mid$")),
        "jpeg": (pages_score, "o", re.compile(r"o\d{3}\.jpg$")),
        "print": (pages_score, "o.pdf", re.compile(r"o\.pdf$")),
    }
    failures = []
    for command, (score, name, written) in writers.items():
        folder = os.path.join(outdir, command)
        os.makedirs(folder)
        target = os.path.join(folder, name)
        old = target + ("001.jpg" if command == "jpeg" else "")
        wrote = 0
        left_by_engine = []
        for limit in range(start, start + SPAN, STEP):
            with open(old, "w") as f:
                f.write("old")
            code, said = run(tool, [command, score, target], limit)
            mb = limit >> 20
            others = [n for n in os.listdir(folder) if not written.match(n)]
            for stale in left_by_engine:
                if stale in others:
                    failures.append(f"{command} {mb} MB: {stale} of an earlier run is still there")
            left_by_engine = []
            with open(old, "rb") as f:
                whole_old = f.read() == b"old"
            if code == 0:
                wrote += 1
                if whole_old:
                    failures.append(f"{command} {mb} MB: exit 0 but the old file is still there")
            elif code == 1 and said.strip() and whole_old:
                pass
            elif command == "print" and isinstance(code, int) and code < 0 and whole_old:
                # The PDF writer ended the program: its temporary folder goes
                # with the next print.
                left_by_engine = others
                others = []
            else:
                failures.append(f"{command} {mb} MB: exit {code}, old file whole: {whole_old}: "
                                f"{said.strip()[-300:]}")
            if others:
                failures.append(f"{command} {mb} MB: left {others}")
                for n in others:
                    path = os.path.join(folder, n)
                    shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
            if wrote >= 2:
                break
        if wrote == 0:
            failures.append(f"{command}: never written below {(start + SPAN) >> 20} MB")
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
