#!/usr/bin/env python3
"""scoretool accompany on scores saved by the editor with one chord symbol
(entered with the chord tool, pattern 1): the accompaniment staff comes as the
add-staff dialog proposes it, with the chord's notes read back through dump; a
second run reuses the marked staff and replaces the notes of the first;
failures exit non-zero with a message and write nothing.

usage: accompany_check.py SCORETOOL OUT_DIR ONE_CHORD_4_4 ONE_CHORD_3_4 NO_CHORDS
"""

import json
import os
import subprocess
import sys

tool, out_dir, four_four, three_four, no_chords = sys.argv[1:6]
os.makedirs(out_dir, exist_ok=True)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*args):
    return subprocess.run([tool, *args], capture_output=True, text=True)


def dump(path):
    r = run('dump', path)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


def accompaniment(score, staff):
    """(key, duration, chord keys) of the notes on staff, in element order."""
    notes = {n['Index']: n for n in score['NoteData']}
    placed = []
    for e in score['ScoreData']:
        if e['Kind'] == 1 and e['Staff'] == staff:
            n = notes[e['NoteIndex']]
            chord = [c['Key'] for c, y in zip(n['ChordNote'], n['ChordY']) if y != 127]
            placed.append((n['Key'], n['Duration'], chord, n['Origin']))
    return placed


def accompany(source, name):
    out = os.path.join(out_dir, name)
    if os.path.exists(out):
        os.remove(out)
    r = run('accompany', source, out)
    check(r.returncode == 0, f'accompany {source}: exit {r.returncode}: {r.stderr}')
    return out


# 4/4, chord C with pattern 1 on a new piano score (staves 1 and 2 on channel 0).
out = accompany(four_four, 'one-chord.tavr')
score = dump(out)
check(score['StaffDataCount'] == 3, f'staff count {score["StaffDataCount"]}')
staff = score['StaffData'][2]
for field, want in (('AccompFlag', 1), ('Program', 24), ('Velocity', 54), ('Channel', 1), ('Clef', -1),
                    ('StaffKind', 1), ('KeySignature', 0), ('Volume', 96), ('Pan', 64)):
    check(staff[field] == want, f'accompaniment staff {field} {staff[field]}, want {want}')
notes = accompaniment(score, 3)
want = [(60, 240, [], 7), (67, 60, [], 7), (72, 60, [76], 7), (72, 60, [], 7),
        (60, 240, [], 7), (67, 60, [], 7), (72, 60, [76], 7), (67, 60, [], 7)]
check(notes == want, f'4/4 notes {notes}')

# A second run finds the marked staff instead of adding one, and makes the
# measure's accompaniment anew instead of a second copy over the first.
again = dump(accompany(out, 'one-chord-twice.tavr'))
check(again['StaffDataCount'] == 3, f'second run staff count {again["StaffDataCount"]}')
check(accompaniment(again, 3) == want, f'second run notes {accompaniment(again, 3)}')

# 3/4: the bar takes three beats of the eight-eighth pattern.
waltz = dump(accompany(three_four, 'one-chord-3-4.tavr'))
keys = [n[0] for n in accompaniment(waltz, waltz['StaffDataCount'])]
check(keys == [55, 67, 71, 71, 55, 67], f'3/4 notes {keys}')
# The cut falls inside the pattern's second group of four: the two notes it
# leaves are beamed as a group of their own, and no note stays selected.
waltz_notes = {n['Index']: n for n in waltz['NoteData']}
placed = [(e['Mark'], waltz_notes[e['NoteIndex']]) for e in waltz['ScoreData']
          if e['Kind'] == 1 and e['Staff'] == waltz['StaffDataCount']]
check(all(mark == 0 for mark, _ in placed), f'3/4 marks {[mark for mark, _ in placed]}')
groups = [(n['TupletFlag'], n['TupletId']) for _, n in placed]
check(len({g for g in groups[:4]}) == 1 and len({g for g in groups[4:]}) == 1 and groups[0] != groups[4]
      and all(flag == 1 for flag, _ in groups), f'3/4 beam groups {groups}')

# Failures: nothing to accompany, an unreadable input, a wrong call.
for args, code, what in (((no_chords,), 1, 'no chord symbols'),
                         ((os.path.join(out_dir, 'missing.tavr'),), 1, 'missing input'),
                         ((), 2, 'usage')):
    target = os.path.join(out_dir, 'refused.tavr')
    if os.path.exists(target):
        os.remove(target)
    r = run('accompany', *args, target) if args else run('accompany', four_four)
    check(r.returncode == code, f'{what}: exit {r.returncode}, want {code}')
    check(r.stderr.strip() != '', f'{what}: no message')
    check(not os.path.exists(target), f'{what}: a file was written')

for f in failures:
    print('FAIL:', f)
sys.exit(1 if failures else 0)
