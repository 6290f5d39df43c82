"""Every scoretool writer onto a FAT drive (a USB stick), which keeps no
modes, no owners and no links: the score save, the accompaniment, MIDI, the
PDF print, the JPEG pages, the played WAV, an effect and every output of the
conversion window, each as a new file and again over an old one. Each writes
its file whole (the same bytes as on an ordinary disk; the PDF, which holds
the time it was made, a whole PDF) and leaves nothing beside it. The print
once failed there: its folder of its own could not be given its mode, and
then its file read back empty through a descriptor opened before the PDF
writer wrote it.

The drive is a FAT image made by mkfs.vfat and mounted by the kernel's
driver through a loop device or, where the kernel has none, by the FUSE
driver fusefat, in a mount namespace of this check's own where it may make
one. fusefat does not keep a write made over bytes already written (a WAV
writer's header, written last at the file's start), nor a file cut short in
place: there a WAV output is checked by its length, and the old files are
made anew. Where no image can be made or mounted (no tools, not root, no
FUSE), the check says why and is skipped (exit status 77).

usage: fat_drive_check.py SCORETOOL OUTDIR SCORE.tavr INPUT.wav
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

SKIPPED = 77

# Output names as the conversion window gives them (as the full-disk check).
CONVERTED = ("out_ACM.wav", "out.wma", "out.mp3", "out.mp2", "out.ogg", "out_GSM.wav", "out_ADPCM.wav",
             "out.vox", "out.g726", "out.g723", "out_ULAW.raw", "out.wav")


def own_mount_namespace():
    """Mounts made from here on are this process's (and its children's)
    alone and go with them; False where none can be had."""
    clone_newns, ms_rec, ms_private = 0x00020000, 0x4000, 0x40000
    libc = ctypes.CDLL(None, use_errno=True)
    return libc.unshare(clone_newns) == 0 and libc.mount(None, b"/", None, ms_rec | ms_private, None) == 0


def die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class FatDrive:
    """A FAT image mounted at `mount`; `how` says by which driver, `why`
    why none could be mounted."""

    def __init__(self, outdir):
        self.mount = os.path.join(outdir, "fat")
        self.image = os.path.join(outdir, "fat.img")
        self.fuse = None
        self.keeps_rewrites = True
        self.how = None
        self.why = None
        os.makedirs(self.mount)
        mkfs = shutil.which("mkfs.vfat") or shutil.which("mkfs.fat")
        if not mkfs:
            self.why = "no mkfs.vfat (dosfstools)"
            return
        with open(self.image, "wb") as f:
            f.truncate(64 << 20)
        r = subprocess.run([mkfs, self.image], capture_output=True, text=True)
        if r.returncode != 0:
            self.why = f"mkfs.vfat failed: {r.stderr.strip()}"
            return
        namespace = own_mount_namespace()
        r = subprocess.run(["mount", "-o", "loop", self.image, self.mount], capture_output=True, text=True)
        if r.returncode == 0:
            self.how = "the kernel's vfat driver"
            return
        kernel_why = r.stderr.strip()
        fusefat = shutil.which("fusefat")
        if not fusefat or not os.path.exists("/dev/fuse"):
            self.why = f"the kernel's driver: {kernel_why}; no fusefat or /dev/fuse"
            return
        # In the foreground, single-threaded, ended with this check; what it
        # says (a line for each file it opens) goes to a file.
        self.log = os.path.join(outdir, "fusefat.log")
        with open(self.log, "w") as log:
            self.fuse = subprocess.Popen([fusefat, "-f", "-s", "-o", "rw+", self.image, self.mount],
                                         stdout=log, stderr=log, preexec_fn=die_with_parent)
        for _ in range(200):
            if os.path.ismount(self.mount) or self.fuse.poll() is not None:
                break
            time.sleep(0.05)
        if os.path.ismount(self.mount):
            self.how = "fusefat" + ("" if namespace else " (no mount namespace)")
            self.keeps_rewrites = False
        else:
            self.why = f"the kernel's driver: {kernel_why}; fusefat: {self.stop()}"

    def stop(self):
        """Unmounts the drive; what the FUSE driver said."""
        if os.path.ismount(self.mount):
            unmount = ["fusermount", "-u", self.mount] if self.fuse and shutil.which("fusermount") else \
                ["umount", self.mount]
            subprocess.run(unmount, capture_output=True)
        if not self.fuse:
            return ""
        try:
            self.fuse.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fuse.kill()
            self.fuse.wait()
        self.fuse = None
        with open(self.log, errors="replace") as log:
            return log.read().strip()[-300:]


def writers(tool, score, wav):
    """(output name, the command that writes it, the name its files start
    with where it writes more than one)."""
    result = [
        ("out.tavr", lambda out: [tool, "resave", score, out]),
        ("accompanied.tavr", lambda out: [tool, "accompany", score, out]),
        ("out.mid", lambda out: [tool, "midi", score, out]),
        ("out.pdf", lambda out: [tool, "print", score, out]),
        ("page001.jpg", lambda out: [tool, "jpeg", score, out[:-len("001.jpg")]]),
        ("played.wav", lambda out: [tool, "play", score, out]),
        ("reversed.wav", lambda out: [tool, "effect", wav, out, "reverse"]),
    ]
    for name in CONVERTED:
        options = [f"ACMFileName={wav}"] if name == "out_ACM.wav" else []
        result.append((name, lambda out, options=options: [tool, "convert", wav, out, *options]))
    return result


def run(args, drive):
    """The finished run; None when it hung (the FUSE driver, which it may
    wait for beyond any signal, is then ended)."""
    p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        out, err = p.communicate(timeout=120)
        return subprocess.CompletedProcess(args, p.returncode, out, err)
    except subprocess.TimeoutExpired:
        drive.stop()
        p.kill()
        p.communicate()
        return None


def whole_output(name, written, expected, keeps_rewrites):
    """Whether `written` is the output `expected` (written on an ordinary
    disk) as far as two runs of its writer write the same."""
    if name.endswith(".pdf"):  # holds the time it was made
        return written.startswith(b"%PDF-") and written.endswith(b"%%EOF\n")
    if name.endswith(".ogg"):  # its stream's number is drawn anew each second
        return written.startswith(b"OggS") and len(written) == len(expected)
    if name.endswith(".wav") and not keeps_rewrites:
        return len(written) == len(expected)
    return written == expected


def check(name, args_for, disk, drive, problems):
    """Writes `name` on the ordinary disk, then on the FAT drive new and over
    an old file."""
    fat = drive.mount
    reference = os.path.join(disk, name)
    r = run(args_for(reference), drive)
    if r is None or r.returncode != 0:
        problems.append(f"{name} on an ordinary disk: {r and r.stderr.decode(errors='replace').strip()}")
        return
    with open(reference, "rb") as f:
        expected = f.read()
    out = os.path.join(fat, name)
    for over_old in (False, True):
        what = f"{name} {'over an old file' if over_old else 'as a new file'}"
        if over_old:
            # Made anew: fusefat loses a file's clusters when one is cut
            # short in place.
            if os.path.exists(out):
                os.remove(out)
            with open(out, "wb") as f:
                f.write(b"the old file\n")
        before = sorted(os.listdir(fat))
        r = run(args_for(out), drive)
        if r is None:
            problems.append(f"{what}: hung")
            return
        if r.returncode != 0:
            problems.append(f"{what}: exit {r.returncode}: {r.stderr.decode(errors='replace').strip()[-300:]}")
            continue
        with open(out, "rb") as f:
            written = f.read()
        if not whole_output(name, written, expected, drive.keeps_rewrites):
            problems.append(f"{what}: {len(written)} bytes, not what the writer writes ({len(expected)} bytes)")
        left = sorted(set(os.listdir(fat)) - set(before) - {name})
        if left:
            problems.append(f"{what}: left {left}")


def main():
    tool, outdir, score, wav = sys.argv[1:5]
    if os.path.isdir(outdir):
        subprocess.run(["umount", "-l", os.path.join(outdir, "fat")], capture_output=True)
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    disk = os.path.join(outdir, "disk")
    os.makedirs(disk)
    drive = FatDrive(outdir)
    if drive.how is None:
        print(f"skipped: no FAT drive could be mounted here ({drive.why}); the writers' folder of their own "
              "on a file system without modes is left to FileReplace.AFolderOfItsOwnServesOnAFileSystemThat"
              "KeepsNoModes")
        return SKIPPED
    problems = []
    try:
        for name, args_for in writers(tool, score, wav):
            if not os.path.ismount(drive.mount):
                break
            check(name, args_for, disk, drive, problems)
    finally:
        said = drive.stop()
    print(f"FAT drive mounted by {drive.how}")
    for p in problems:
        print(p)
    if problems and said:
        print(f"the FUSE driver said: {said}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
