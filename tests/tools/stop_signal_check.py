"""scoretool convert stopped by SIGINT or SIGTERM half-way through its output:
the tool ends by the signal, its hidden temporary file is removed and the old
output stays byte for byte.

usage: stop_signal_check.py SCORETOOL OUTDIR
"""
import os
import signal
import struct
import subprocess
import sys
import time

RATE = 8000
MINUTES = 20  # long enough to be caught writing


def write_input(path):
    frames = RATE * 60 * MINUTES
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
    p = subprocess.Popen([tool, "convert", source, out], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    caught = False
    while p.poll() is None and time.monotonic() < deadline:
        if any(n.startswith("." + name + ".part") for n in os.listdir(outdir)):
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


def main():
    tool, outdir = sys.argv[1:3]
    os.makedirs(outdir, exist_ok=True)
    for n in os.listdir(outdir):
        os.remove(os.path.join(outdir, n))
    source = os.path.join(outdir, "in.wav")
    write_input(source)
    problems = []
    for name, sig in (("out.mp3", signal.SIGTERM), ("out.ogg", signal.SIGINT)):
        stop_half_way(tool, outdir, source, name, sig, problems)
    os.remove(source)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
