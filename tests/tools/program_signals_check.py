"""The signal policy of the three programs as each one's start sets it: the
editor (started under a file-size limit far below what the sound library
and its files would write), the login program and scoretool, each caught
while it waits. Each ignores SIGXFSZ and SIGPIPE, so that a write past a
file-size limit or to a reader that left fails with its words instead of
ending the program, and catches every stop signal, which removes its live
temporary files before the program ends as by default. The editor, under
its limit, runs on, and a hang-up ends it as the hang-up does.

usage: program_signals_check.py EDITOR LOGIN SCORETOOL SCORE.tavr OUTDIR
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import time

WRITE_SIGNALS = (signal.SIGXFSZ, signal.SIGPIPE)
STOPS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
         signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU)


def masks(pid):
    """The process's ignored and caught signals, as sets."""
    found = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("SigIgn", "SigCgt"):
                bits = int(value.strip(), 16)
                found[key] = {s for s in range(1, 65) if bits & (1 << (s - 1))}
    return found.get("SigIgn", set()), found.get("SigCgt", set())


def as_started(room=None):
    """A child as a shell starts a program: every signal at its default."""
    def start():
        for sig in WRITE_SIGNALS + STOPS:
            signal.signal(sig, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if room is not None:
            _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
            resource.setrlimit(resource.RLIMIT_FSIZE, (room, hard))
    return start


def wait_for_policy(p, what, problems, seconds=30):
    """Waits until the program has set its policy up; checks it."""
    deadline = time.monotonic() + seconds
    ignored, caught = set(), set()
    while time.monotonic() < deadline and p.poll() is None:
        ignored, caught = masks(p.pid)
        if signal.SIGXFSZ in ignored and all(s in caught for s in STOPS):
            break
        time.sleep(0.05)
    if p.poll() is not None:
        problems.append(f"{what}: ended ({p.returncode}) before it waited")
        return False
    for sig in WRITE_SIGNALS:
        if sig not in ignored:
            problems.append(f"{what}: {signal.Signals(sig).name} not ignored")
    for sig in STOPS:
        if sig not in caught:
            problems.append(f"{what}: {signal.Signals(sig).name} not caught")
    return True


def main():
    editor, login, tool, score, outdir = sys.argv[1:6]
    shutil.rmtree(outdir, ignore_errors=True)
    home = os.path.join(outdir, "home")
    os.makedirs(home)
    runtime = os.path.join(outdir, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="offscreen", QTWEBENGINE_DISABLE_SANDBOX="1")
    problems = []

    # The editor under a 1 MB file-size limit: it starts, runs on, and ends
    # by a hang-up as by default.
    p = subprocess.Popen([editor], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         preexec_fn=as_started(1 << 20))
    if wait_for_policy(p, "the editor", problems):
        time.sleep(3)  # its start, the synthesizer's included
        if p.poll() is not None:
            problems.append(f"the editor under a file-size limit ended ({p.returncode})")
        else:
            p.send_signal(signal.SIGHUP)
            try:
                p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
            if p.returncode != -signal.SIGHUP:
                problems.append(f"the editor after a hang-up: exit {p.returncode}")
    else:
        p.kill()
        p.wait()

    # The login program waits for the editor's lines; its input closed, it ends.
    p = subprocess.Popen([login], env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, preexec_fn=as_started())
    wait_for_policy(p, "the login program", problems)
    p.stdin.close()
    try:
        p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()

    # scoretool waits for the reader of the FIFO it writes.
    fifo = os.path.join(outdir, "out.tavr")
    os.mkfifo(fifo)
    p = subprocess.Popen([tool, "resave", score, fifo], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, preexec_fn=as_started())
    wait_for_policy(p, "scoretool", problems)
    if p.poll() is None:
        with open(fifo, "rb") as f:
            f.read()
    p.wait(timeout=30)
    if p.returncode != 0:
        problems.append(f"scoretool: exit {p.returncode} once read")

    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
