"""scoretool convert, midi, print and resave onto a full disk. The tool runs with a limit on
the size of any file it writes (RLIMIT_FSIZE, its signal ignored), so a
write past the limit fails as on a full disk. Every output the conversion
window writes, the MIDI export, the PDF print and the score save, each with no room at all, room for half
of it and room for all but its last byte: exit status 1 with the reason in
the project's words, the old file byte for byte and no temporary file left; again with
the old file holding a second name (a hard link) and room for all but the
last byte, where both names keep it.

A file-size limit makes the temporary file's write fail before the target
written in place for its second name would grow, so the same hard-linked
outputs are written once more on a real small file system (a tmpfs mounted
in a mount namespace of this check's own, where it may make one): filled so
that the temporary file fits but the target cannot grow to its new length,
where both names keep the old bytes and the tool says the disk is full.

The writers are checked in groups, each a test of its own, so that each
stays well inside the test's time limit on a busy machine; under the
sanitizers, whose every start of the tool is slow, room for half of the
output is left out: no room at all and all but the last byte fail in the
first and the last write.

usage: full_disk_check.py SCORETOOL OUTDIR INPUT.wav SCORE.tavr GROUP [sanitized]
GROUP: audio1, audio2 (halves of the conversion window's outputs) or score
(MIDI, PDF, score file)
"""
import ctypes
import errno
import math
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


ROOMS = (lambda whole: (0, whole // 2, whole - 1))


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
        for room in (whole - 1,) if linked else ROOMS(whole):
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


def small_disk(outdir):
    """A real small file system at OUTDIR/small-disk, mounted in a mount
    namespace of this process's own (gone with it); None where none can be
    had (not root, no namespaces)."""
    clone_newns, ms_rec, ms_private = 0x00020000, 0x4000, 0x40000
    libc = ctypes.CDLL(None, use_errno=True)
    disk = os.path.join(outdir, "small-disk")
    os.makedirs(disk)
    if (libc.unshare(clone_newns) != 0 or libc.mount(None, b"/", None, ms_rec | ms_private, None) != 0 or
            libc.mount(b"tavrino-small-disk", disk.encode(), b"tmpfs", 0, b"size=2m") != 0):
        return None
    return disk


def fill_but(disk, free):
    """Fills the disk but for FREE bytes, with the file "filler"."""
    filler = os.path.join(disk, "filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    size = 0
    try:
        while True:
            size += os.write(fd, b"f" * 4096)
    except OSError as e:
        if e.errno != errno.ENOSPC:
            raise
    finally:
        os.close(fd)
    os.truncate(filler, max(size - free, 0))


def check_growth(disk, name, args_for, problems):
    """The hard-linked output on a disk with room for the temporary file but
    not for the target to grow to the output's length."""
    out = os.path.join(disk, name)
    r = run(args_for(out))
    if r.returncode != 0:
        problems.append(f"{name} on a small disk: failed with room to spare ({r.returncode}): {r.stderr.strip()}")
        return False
    page = os.statvfs(disk).f_frsize
    pages = math.ceil(os.path.getsize(out) / page)
    old = f"the old {name}\n".encode()
    if pages < 2:
        os.remove(out)
        return False  # its growth stays within the old file's one page
    with open(out, "wb") as f:
        f.write(old)
    second = out + ".link"
    os.link(out, second)
    files = sorted(os.listdir(disk))
    # The temporary file's pages, and one fewer than the growth needs.
    fill_but(disk, (2 * pages - 2) * page)
    r = run(args_for(out))
    what = f"{name} (hard-linked) on a disk that fills while it grows"
    for kept_name in (out, second):
        with open(kept_name, "rb") as f:
            if f.read() != old:
                problems.append(f"{what}: {os.path.basename(kept_name)} changed")
    if r.returncode != 1 or "디스크에 남은 공간이 없습니다" not in r.stderr:
        problems.append(f"{what}: exit {r.returncode}, '{r.stderr.strip()}'")
    if sorted(n for n in os.listdir(disk) if n != "filler") != files:
        problems.append(f"{what}: left {sorted(os.listdir(disk))}")
    for leftover in os.listdir(disk):
        path = os.path.join(disk, leftover)
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    return True


def main():
    global ROOMS
    tool, outdir, source, score, group = sys.argv[1:6]
    if "sanitized" in sys.argv[6:]:
        ROOMS = (lambda whole: (0, whole - 1))
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    source = shutil.copy(source, os.path.join(outdir, "in.wav"))
    problems = []
    writers = []
    half = len(OUTPUTS) // 2
    outputs = {"audio1": OUTPUTS[:half], "audio2": OUTPUTS[half:], "score": ()}[group]
    for name in outputs:
        options = [f"ACMFileName={source}"] if name == "out_ACM.wav" else []
        writers.append((name, lambda out, options=options: [tool, "convert", source, out, *options]))
    if group == "score":
        writers.append(("out.mid", lambda out: [tool, "midi", score, out]))
        writers.append(("out.pdf", lambda out: [tool, "print", score, out]))
        writers.append(("out.tavr", lambda out: [tool, "resave", score, out]))
    for name, args_for in writers:
        out = os.path.join(outdir, name)
        check(outdir, args_for(out), out, problems)
    disk = small_disk(outdir)
    if disk is None:
        print("no small file system could be mounted here: the growth of hard-linked outputs is left to "
              "FileReplace.AHardLinkedTargetThatCannotGrowKeepsItsOldBytes")
    else:
        grown = [name for name, args_for in writers if check_growth(disk, name, args_for, problems)]
        print(f"on a small disk, hard-linked: {', '.join(grown)}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
