"""The editor started with a 40-page score under address-space limits
(prlimit --as), from below what its libraries need up to where it starts
twice, on a display of its own: every start either is refused by the
system's loader before the program runs, or says that memory is short (on
the error output, and in a box when there is room for one, whose 확인 ends
it) and ends with exit status 1, or opens the score in a window it can
paint and ends with exit status 0 by 파일 > 종료. It once aborted at start
(std::system_error: no thread; std::bad_alloc), crashed in the toolkit's
threads, and opened the score in a black window that said nothing.

usage: editor_memory_check.py EDITOR EIGHTH_SCORE_TOOL OUTDIR
"""
import os
import shutil
import subprocess
import sys
import time

from address_limit import limited, private_font_caches

FIRST = 64 << 20  # below what the program's libraries need
STEP = 16 << 20
LAST = 1 << 30
WAIT = 120  # seconds a run may take before it counts as hung
BOX = "메모리 부족"  # the title of the box that says memory is short
MAIN = " Tavrino v"  # the main window's title starts so


def windows(env, name):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                       capture_output=True, text=True)
    return r.stdout.split()


def xdotool(env, *args):
    """A window may go between the search and the command: then it fails."""
    subprocess.run(["xdotool", *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def end_by_menu(env, window):
    """파일 > 종료, from the keyboard."""
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "key", "alt+f")
    time.sleep(0.5)
    xdotool(env, "key", "x")


def start_display(outdir):
    """An X server of the check's own: it picks a free display number, and
    does not reset when its last client leaves (a start that connects while
    it resets is turned away)."""
    number = os.path.join(outdir, "display")
    with open(number, "w") as f:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(f.fileno()), "-screen", "0", "1280x1000x24",
                                   "-nolisten", "tcp", "-noreset"], pass_fds=(f.fileno(),),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        with open(number) as f:
            text = f.read().strip()
        if text:
            return server, ":" + text
        time.sleep(0.05)
    server.kill()
    return None, None


def run(editor, score, limit, base_env, outdir):
    """One start under limit: (outcome, exit status, error output)."""
    home = os.path.join(outdir, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    env = dict(base_env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    errors = os.path.join(outdir, "stderr")
    with open(errors, "wb") as err:
        p = subprocess.Popen([editor, score], env=env, stdout=subprocess.DEVNULL, stderr=err,
                             preexec_fn=limited(limit))
    deadline = time.monotonic() + WAIT
    main_seen = None
    asked_to_end = None
    answered = {}  # box window: when its 확인 was last pressed
    while p.poll() is None and time.monotonic() < deadline:
        now = time.monotonic()
        boxes = [w for w in windows(env, "^" + BOX + "$") if now - answered.get(w, -60) > 10]
        if boxes:
            xdotool(env, "key", "--window", boxes[0], "Return")
            answered[boxes[0]] = now
        elif asked_to_end is None:
            main = windows(env, "^" + MAIN)
            if main and main_seen is None:
                main_seen = time.monotonic()
            # A moment for the first picture, and for a box it may bring.
            if main and time.monotonic() - main_seen > 2:
                end_by_menu(env, main[0])
                asked_to_end = time.monotonic()
        elif time.monotonic() - asked_to_end > 15:
            # A busy machine may have lost the keys: once more.
            main = windows(env, "^" + MAIN)
            if main:
                xdotool(env, "key", "Escape")
                end_by_menu(env, main[0])
            asked_to_end = time.monotonic()
        time.sleep(0.1)
    hung = p.poll() is None
    if hung:
        p.kill()
        p.wait()
    with open(errors, encoding="utf-8", errors="replace") as f:
        said = f.read()
    if hung:
        return "hung", None, said
    if p.returncode == 127 and "error while loading shared libraries" in said:
        return "loader", 127, said
    short = "tavrino: 프로그램을 시작할 수 없습니다" in said
    if p.returncode == 1 and short:
        return "said", 1, said
    unpainted = "Paint device returned engine == 0" in said
    if p.returncode == 0 and asked_to_end is not None and not answered and not short and not unpainted:
        return "started", 0, said
    return "wrong", p.returncode, said


def display_answers(env):
    return subprocess.run(["xdotool", "getdisplaygeometry"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def main():
    editor, eighth_score_tool, outdir = sys.argv[1:4]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    score = os.path.join(outdir, "eighths.tavr")
    subprocess.run([eighth_score_tool, score], check=True)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", TAVRINO_AUDIO="null")
    private_font_caches(outdir, env)
    server, display = start_display(outdir)
    if server is None:
        print("Xvfb did not start")
        return 1
    env["DISPLAY"] = display
    failures = []
    seen = []
    started = 0
    try:
        for limit in range(FIRST, LAST, STEP):
            outcome, code, said = run(editor, score, limit, env, outdir)
            if outcome == "wrong" and "could not connect to display" in said:
                # The check's own server, not the program, failed when it no
                # longer answers: a new one, and that start again. When it
                # answers, the start is tried once more, and a second miss
                # counts.
                lost = server.poll() is not None or not display_answers(env)
                seen.append(f"{limit >> 20}:{'display-lost' if lost else 'display-missed'}")
                if lost:
                    server.kill()
                    server.wait()
                    server, display = start_display(outdir)
                    if server is None:
                        print("Xvfb did not start again")
                        return 1
                    env["DISPLAY"] = display
                outcome, code, said = run(editor, score, limit, env, outdir)
            seen.append(f"{limit >> 20}:{outcome}")
            if outcome in ("hung", "wrong"):
                lines = [line for line in said.splitlines() if line.strip()]
                failures.append(f"{limit >> 20} MB: {outcome}, exit {code}: " + " | ".join(lines[-4:])[-400:])
            if outcome == "started":
                started += 1
                if started >= 2:
                    break
    finally:
        server.kill()
        server.wait()
    if started < 2:
        failures.append(f"never started twice below {LAST >> 20} MB")
    print("runs (MB:outcome): " + " ".join(seen))
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
