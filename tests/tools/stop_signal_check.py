"""scoretool convert stopped half-way through its output by each signal that
stops a program (SIGINT, SIGTERM, SIGHUP when its terminal closes, SIGQUIT,
SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU): the tool ends by the
signal, its hidden temporary file is removed and the old output stays byte
for byte. And a FIFO whose reader leaves half-way, for a streamed output
(MP3) and one whose header states its length (WAV, written from a temporary
file): the tool says so and ends with status 1, not by SIGPIPE, leaving no
temporary file in the output's folder or the temporary folder.

usage: stop_signal_check.py SCORETOOL OUTDIR
"""
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import time

RATE = 8000
MINUTES = 20  # long enough to be caught writing
# Far more than a pipe holds, yet quick to write whole first: the WAV output
# to a FIFO is written in full before its reader sees any of it.
READER_MINUTES = 1


def write_input(path, minutes):
    frames = RATE * 60 * minutes
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + 2 * frames) + b"WAVEfmt ")
        f.write(struct.pack("<IHHIIHH", 16, 1, 1, RATE, 2 * RATE, 2, 16))
        f.write(b"data" + struct.pack("<I", 2 * frames))
        block = struct.pack("<8h", 0, 3000, 5000, 3000, 0, -3000, -5000, -3000) * 1000
        for _ in range(frames // 8000):
            f.write(block)


def stop_half_way(tool, outdir, source, name, sig, problems):
    out = os.path.join(outdir, name)
    old = f"the old {name}\n".encode()
    with open(out, "wb") as f:
        f.write(old)
    before = sorted(os.listdir(outdir))
    # SIGQUIT and SIGXCPU would leave a core file by default.
    p = subprocess.Popen([tool, "convert", source, out], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
    deadline = time.monotonic() + 60
    caught = False
    while p.poll() is None and time.monotonic() < deadline:
        if any(n.startswith(f".{name}.part{p.pid}-") for n in os.listdir(outdir)):
            # Some sound written, then stopped.
            time.sleep(0.2)
            p.send_signal(sig)
            caught = True
            break
        time.sleep(0.01)
    if not caught:
        p.kill()
    p.wait()
    what = f"{name} stopped by {signal.Signals(sig).name}"
    if not caught:
        problems.append(f"{what}: never seen writing (exit {p.returncode})")
    elif p.returncode != -sig:
        problems.append(f"{what}: exit {p.returncode}, not by the signal")
    with open(out, "rb") as f:
        if f.read() != old:
            problems.append(f"{what}: the old file changed")
    left = sorted(os.listdir(outdir))
    if left != before:
        problems.append(f"{what}: left {left}, had {before}")
    os.remove(out)


STOPS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
         signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU)

READER_GONE = "읽던 프로그램이 끝나 더 쓸 수 없습니다"  # the project's words for EPIPE


def reader_leaves(tool, outdir, tmpdir, source, name, problems):
    fifo = os.path.join(outdir, name)
    os.mkfifo(fifo)
    before = sorted(os.listdir(outdir))
    env = dict(os.environ, TMPDIR=tmpdir)
    p = subprocess.Popen([tool, "convert", source, fifo], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, env=env)
    with open(fifo, "rb") as reader:
        reader.read(4096)  # some of it, then gone
    try:
        _, err = p.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        p.kill()
        _, err = p.communicate()
    what = f"{name} whose reader left"
    if p.returncode != 1 or READER_GONE not in err:
        problems.append(f"{what}: exit {p.returncode}, '{err.strip()}'")
    if sorted(os.listdir(outdir)) != before:
        problems.append(f"{what}: left {sorted(os.listdir(outdir))}, had {before}")
    if os.listdir(tmpdir):
        problems.append(f"{what}: left {os.listdir(tmpdir)} in the temporary folder")
    os.remove(fifo)


def main():
    tool, outdir = sys.argv[1:3]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    source = os.path.join(outdir, "in.wav")
    write_input(source, MINUTES)
    problems = []
    for i, sig in enumerate(STOPS):
        stop_half_way(tool, outdir, source, ("out.mp3", "out.ogg")[i % 2], sig, problems)
    os.remove(source)
    tmpdir = os.path.join(outdir, "tmp")
    os.makedirs(tmpdir)
    short = os.path.join(outdir, "short.wav")
    write_input(short, READER_MINUTES)
    for name in ("live.mp3", "live.wav"):
        reader_leaves(tool, outdir, tmpdir, short, name, problems)
    shutil.rmtree(tmpdir)
    os.remove(short)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
