"""Every kind of scoretool writer under a real file-size limit (ulimit -f),
its signal left at the default as a shell or a batch system leaves it:
convert (a streamed and a stated-length format), effect, play, resave,
print, jpeg and midi, each with room for half of its output. The tool goes
on past the limit: exit status 1 with the project's words for it, the old
file byte for byte and no temporary file left, beside it or in the
temporary folder. (Ended by the signal, a writer left its temporary file
and said nothing, exit 153 in a shell.)

usage: file_size_limit_check.py SCORETOOL OUTDIR INPUT.wav SCORE.tavr
"""
import os
import resource
import shutil
import signal
import subprocess
import sys

TOO_LARGE = "파일이 허용된 크기를 넘어 더 쓸 수 없습니다"  # the project's words for EFBIG


def run(args, env, room=None):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
        resource.setrlimit(resource.RLIMIT_FSIZE, (room, hard))

    return subprocess.run(args, capture_output=True, text=True, env=env,
                          preexec_fn=limit if room is not None else None)


def names(folder):
    return sorted(os.listdir(folder))


def check(outdir, tmpdir, env, what, args, outputs, problems):
    """Writes `outputs` with args, then again over old files with half the room."""
    r = run(args, env)
    if r.returncode != 0:
        problems.append(f"{what}: failed with room to spare ({r.returncode}): {r.stderr.strip()}")
        return
    whole = max(os.path.getsize(o) for o in outputs)
    old = {o: f"the old {os.path.basename(o)}\n".encode() for o in outputs}
    for o, content in old.items():
        with open(o, "wb") as f:
            f.write(content)
    before = names(outdir)
    r = run(args, env, whole // 2)
    if r.returncode != 1 or TOO_LARGE not in r.stderr:
        problems.append(f"{what} with {whole // 2} of {whole} bytes: exit {r.returncode}, '{r.stderr.strip()}'")
    for o, content in old.items():
        with open(o, "rb") as f:
            if f.read() != content:
                problems.append(f"{what}: {os.path.basename(o)} changed")
    if names(outdir) != before:
        problems.append(f"{what}: left {names(outdir)}, had {before}")
    if names(tmpdir):
        problems.append(f"{what}: left {names(tmpdir)} in the temporary folder")
    for o in outputs:
        os.remove(o)


def main():
    tool, outdir, source, score = sys.argv[1:5]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    tmpdir = os.path.join(outdir, "tmp")
    os.makedirs(tmpdir)
    runtime = os.path.join(outdir, "runtime")  # else Qt makes one in the temporary folder
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, TMPDIR=tmpdir, XDG_RUNTIME_DIR=runtime)
    work = os.path.join(outdir, "work")
    os.makedirs(work)
    source = shutil.copy(source, os.path.join(outdir, "in.wav"))
    out = lambda name: os.path.join(work, name)
    problems = []
    check(work, tmpdir, env, "convert to WAV", [tool, "convert", source, out("out.wav")], [out("out.wav")],
          problems)
    check(work, tmpdir, env, "convert to MP3", [tool, "convert", source, out("out.mp3")], [out("out.mp3")],
          problems)
    check(work, tmpdir, env, "convert to WMA", [tool, "convert", source, out("out.wma")], [out("out.wma")],
          problems)
    check(work, tmpdir, env, "effect", [tool, "effect", source, out("echo.wav"), "echo"], [out("echo.wav")],
          problems)
    check(work, tmpdir, env, "play", [tool, "play", score, out("played.wav")], [out("played.wav")], problems)
    check(work, tmpdir, env, "resave", [tool, "resave", score, out("out.tavr")], [out("out.tavr")], problems)
    check(work, tmpdir, env, "print", [tool, "print", score, out("out.pdf")], [out("out.pdf")], problems)
    check(work, tmpdir, env, "jpeg", [tool, "jpeg", score, out("page")], [out("page001.jpg")], problems)
    check(work, tmpdir, env, "midi", [tool, "midi", score, out("out.mid")], [out("out.mid")], problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
