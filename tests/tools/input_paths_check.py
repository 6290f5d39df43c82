"""Every scoretool command that reads a file the user names, on a path the
system will not let it look at: a link that leads to itself, a dangling link
and a file in a folder the user may not enter (for root, who enters every
folder, run as the user nobody). Each is refused with exit status 1 and the
system's reason; the audio reader once ended the tool with the file system's
exception (exit status 134).

usage: input_paths_check.py SCORETOOL OUTDIR SCORE WAV
"""
import errno
import os
import shutil
import subprocess
import sys

NOBODY = 65534


def main():
    tool, outdir, score, wav = sys.argv[1:5]
    if os.path.isdir(os.path.join(outdir, "locked")):
        os.chmod(os.path.join(outdir, "locked"), 0o700)
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    os.chmod(outdir, 0o755)
    out = lambda name: os.path.join(outdir, name)  # noqa: E731

    def commands(path):
        return [
            ["dump", path],
            ["resave", path, out("resaved.tavr")],
            ["draws", path, "1"],
            ["render", path, "1", out("page.png")],
            ["jpeg", path, out("page")],
            ["midi", path, out("score.mid")],
            ["print", path, out("score.pdf")],
            ["accompany", path, out("accompanied.tavr")],
            ["play", path, out("played.wav")],
            ["effect", path, out("reversed.wav"), "reverse"],
            ["convert", path, out("converted.wav")],
        ]

    os.symlink("loop.tavr", out("loop.tavr"))
    os.symlink("nothere.tavr", out("dangling.tavr"))
    locked = out("locked")
    os.makedirs(locked)
    for source in (score, wav):
        shutil.copy(source, locked)
    os.chmod(locked, 0)

    as_nobody = None
    if os.geteuid() == 0:
        def as_nobody():
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)

    cases = [
        (out("loop.tavr"), None, os.strerror(errno.ELOOP)),
        (out("dangling.tavr"), None, None),  # a file not there, in each reader's own words
    ]
    for source in (score, wav):
        cases.append((os.path.join(locked, os.path.basename(source)), as_nobody, os.strerror(errno.EACCES)))

    env = dict(os.environ, HOME=outdir)
    failures = []
    try:
        for path, user, reason in cases:
            for command in commands(path):
                try:
                    r = subprocess.run([tool] + command, capture_output=True, text=True, timeout=120,
                                       preexec_fn=user, env=env)
                except subprocess.SubprocessError as e:
                    failures.append(f"{command}: {e}")
                    continue
                said = r.stderr.strip()
                if r.returncode != 1 or not said or (reason and reason not in said):
                    failures.append(f"{' '.join(command)}: exit {r.returncode}: {said[-300:]}")
    finally:
        os.chmod(locked, 0o700)
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
