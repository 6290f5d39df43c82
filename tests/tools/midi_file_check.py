"""Writes MIDI files with "scoretool midi" and reads them back with mido, a
MIDI parser of its own: one track of format 1 at 60 ticks per quarter note,
the expected number of sounding note-ons, and no key left sounding at the
end (a note-on of velocity 0 or a note-off ends the key on its channel).
LEFTOUT notes whose keys no MIDI byte carries must be named in a notice
(none when it is 0 or not given).

usage: midi_file_check.py SCORETOOL OUTDIR SCORE.tavr=NOTES[,LEFTOUT] ...
"""
import os
import subprocess
import sys

import mido


def check(tool, outdir, score, notes, left_out):
    out = os.path.join(outdir, os.path.splitext(os.path.basename(score))[0] + ".mid")
    if os.path.exists(out):
        os.remove(out)
    run = subprocess.run([tool, "midi", score, out], capture_output=True, text=True)
    if run.returncode != 0:
        return [f"scoretool midi {score} failed ({run.returncode}): {run.stderr.strip()}"]
    midi = mido.MidiFile(out)
    problems = []
    notice = f"음표 {left_out}개는 미디 파일에 넣지 못했습니다"
    if left_out and notice not in run.stderr:
        problems.append(f"no notice of {left_out} notes left out: {run.stderr.strip()!r}")
    if not left_out and "음표" in run.stderr:
        problems.append(f"a notice though no note was left out: {run.stderr.strip()!r}")
    if (midi.type, len(midi.tracks), midi.ticks_per_beat) != (1, 1, 60):
        problems.append(f"type {midi.type}, {len(midi.tracks)} tracks, {midi.ticks_per_beat} ticks per beat")
    sounding = {}
    struck = 0
    for msg in midi.tracks[0]:
        if msg.type == "note_on" and msg.velocity > 0:
            struck += 1
            sounding[(msg.channel, msg.note)] = True
        elif msg.type in ("note_on", "note_off"):
            sounding[(msg.channel, msg.note)] = False
    if struck != notes:
        problems.append(f"{struck} note-ons, expected {notes}")
    hanging = sorted(key for key, on in sounding.items() if on)
    if hanging:
        problems.append(f"keys left sounding (channel, key): {hanging}")
    if midi.tracks[0][-1].type != "end_of_track":
        problems.append("the track does not end with end of track")
    return [f"{out}: {p}" for p in problems]


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    tool, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    problems = []
    for arg in sys.argv[3:]:
        score, counts = arg.rsplit("=", 1)
        notes, _, left_out = counts.partition(",")
        problems += check(tool, outdir, score, int(notes), int(left_out or 0))
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
