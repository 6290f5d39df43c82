"""scoretool convert, midi, print and resave onto a full disk. The tool runs with a limit on
the size of any file it writes (RLIMIT_FSIZE, its signal ignored), so a
write past the limit fails as on a full disk. Every output the conversion
window writes, the MIDI export, the PDF print and the score save, each with no room at all, room for half
of it and room for all but its last byte: exit status 1 with the reason in
the project's words, the old file byte for byte and no temporary file left; again with
the old file holding a second name (a hard link) and room for all but the
last byte, where both names keep it.

usage: full_disk_check.py SCORETOOL OUTDIR INPUT.wav SCORE.tavr
"""
import os
import resource
import shutil
import signal
import subprocess
import sys

# Output names as the window gives them (DSP is refused before anything is
# written); a plain ".wav" is PCM, as a result converted back.
OUTPUTS = ("out_ACM.wav", "out.wma", "out.mp3", "out.mp2", "out.ogg", "out_GSM.wav", "out_ADPCM.wav",
           "out.vox", "out.g726", "out.g723", "out_ULAW.raw", "out.wav")


def run(args, room=None):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
        resource.setrlimit(resource.RLIMIT_FSIZE, (room, hard))

    return subprocess.run(args, capture_output=True, text=True, restore_signals=False,
                          preexec_fn=limit if room is not None else None)


def check(outdir, args, out, problems):
    """Writes out with args, then again over an old file on a full disk."""
    name = os.path.basename(out)
    r = run(args)
    if r.returncode != 0:
        problems.append(f"{name}: failed with room to spare ({r.returncode}): {r.stderr.strip()}")
        return
    whole = os.path.getsize(out)
    old = f"the old {name}\n".encode()
    reason = "파일이 허용된 크기를 넘어 더 쓸 수 없습니다"  # the project's words for EFBIG
    for linked in (False, True):
        with open(out, "wb") as f:
            f.write(old)
        second = out + ".link"
        if linked:
            os.link(out, second)
        files = sorted(os.listdir(outdir))
        what = f"{name}{' (hard-linked)' if linked else ''}"
        # Linked, the room for all but the last byte: the same write as
        # unlinked, with everything but its end already written.
        for room in (whole - 1,) if linked else (0, whole // 2, whole - 1):
            r = run(args, room)
            for kept_name in (out, second) if linked else (out,):
                with open(kept_name, "rb") as f:
                    kept = f.read()
                if kept != old:
                    problems.append(f"{what} with {room} of {whole} bytes: {os.path.basename(kept_name)} "
                                    f"became {len(kept)} bytes")
            if r.returncode != 1 or reason not in r.stderr:
                problems.append(f"{what} with {room} of {whole} bytes: exit {r.returncode}, '{r.stderr.strip()}'")
            if sorted(os.listdir(outdir)) != files:
                problems.append(f"{what} with {room} of {whole} bytes: left {sorted(os.listdir(outdir))}")
        if linked:
            os.remove(second)
    os.remove(out)


def main():
    tool, outdir, source, score = sys.argv[1:5]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    source = shutil.copy(source, os.path.join(outdir, "in.wav"))
    problems = []
    for name in OUTPUTS:
        out = os.path.join(outdir, name)
        options = [f"ACMFileName={source}"] if name == "out_ACM.wav" else []
        check(outdir, [tool, "convert", source, out, *options], out, problems)
    out = os.path.join(outdir, "out.mid")
    check(outdir, [tool, "midi", score, out], out, problems)
    out = os.path.join(outdir, "out.pdf")
    check(outdir, [tool, "print", score, out], out, problems)
    out = os.path.join(outdir, "out.tavr")
    check(outdir, [tool, "resave", score, out], out, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
