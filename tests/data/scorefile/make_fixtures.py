#!/usr/bin/env python3
"""Builds the score-file fixtures byte by byte from the record layouts, without
the program's writer, so the tests check the writer and the reader against an
independent picture of the format. Run from this folder; the outputs are
committed."""

import struct

# little-endian packers
def u8(v): return struct.pack('<B', v)
def i16(v): return struct.pack('<h', v)
def u16(v): return struct.pack('<H', v)
def i32(v): return struct.pack('<i', v)
def f32(v): return struct.pack('<f', v)

def text(s, width):
    b = s.encode('cp949')
    assert len(b) <= width
    return b + b' ' * (width - len(b))

def spare(n, fill=0):
    return bytes([fill]) * n

def staff(space_above, space_below, kind, part, program, display, instrument, clef, octave,
          key, tnum, tden, channel, volume, pan, transposition, velocity, accomp, spare_fill=0):
    r = (i16(space_above) + i16(space_below) + u8(kind) + u8(part) + u8(program) +
         text(display, 50) + text(instrument, 50) + i16(clef) + i16(octave) + u8(key) +
         u8(tnum) + u8(tden) + u8(channel) + u8(0) + u8(volume) + u8(pan) + i16(transposition) +
         u8(0) + u8(velocity) + u8(accomp) + spare(98, spare_fill))
    assert len(r) == 221
    return r

def element(staff, measure, x, kind, sym=0, note=0, txt=0, gfx=0, role=0, channel=0, spare_fill=0):
    r = (i16(staff) + i16(measure) + f32(x) + u8(kind) + u8(0) + i32(sym) + i32(note) + i32(0) +
         i32(txt) + i32(gfx) + u8(role) + u8(0) + u8(channel) + u8(0) + spare(30, spare_fill))
    assert len(r) == 64
    return r

def symbol(code, x, y, arg_b=0):
    r = (i32(code) + f32(x) + f32(y) + f32(24.0) + u8(0) + i32(arg_b) + i16(0) + u8(0) + u8(0) +
         f32(0.0) + f32(0.0) + u8(0) + u8(0) + spare(31))
    assert len(r) == 66
    return r

def chord_symbol(x, y, chord, pattern, start, beats, arg_b=0):
    r = (i32(700) + f32(x) + f32(y) + f32(24.0) + u8(0) + i32(arg_b) + i16(0) + u8(chord) + u8(pattern) +
         f32(start) + f32(beats) + u8(7) + u8(0) + spare(31))
    assert len(r) == 66
    return r

def note(code, key, velocity, duration, x, y, stem_down=0, delete=0, chord=None, spare_fill=0,
         tuplet=(0, 0, 0, 0), bracket=0):
    chord_y = [127] * 7
    chord_recs = [(0, 0, 0, 0, 0)] * 7
    if chord:
        chord_y[0] = chord[0]
        chord_recs[0] = chord[1]
    flag, group, low, high = tuplet
    r = (i32(code) + u8(key) + i16(0) + u8(velocity) + u8(0) + u16(duration) + i16(0) + f32(x) +
         f32(y) + u8(stem_down) + u8(delete) + u8(flag) + i32(group) + i16(low) + i16(high) +
         b''.join(i16(v) for v in chord_y) +
         b''.join(u8(k) + u8(v) + u16(d) + i16(t) + i16(a) for (k, v, d, t, a) in chord_recs) +
         u8(0) + u8(0) + u8(0) + i16(0) + u8(0) + u8(0) + i16(0) + u8(0) + i16(0) + u8(0) + u8(0) +
         u8(bracket) + spare(39, spare_fill))
    assert len(r) == 156
    return r

def measure(bar, width, beats, first, tempo=0, page=1, line=1, natural=None):
    r = (u8(bar) + f32(width) + u8(beats) + i32(first) + i16(0) + u8(0) + i16(0) + i16(0) + u8(page) +
         u8(line) + u8(0) + f32(width if natural is None else natural) + i16(tempo) + spare(52))
    assert len(r) == 78
    return r

def textrec(kind, x, y, w, h, s, font, size, color, bold, italic):
    r = (i16(kind) + f32(x) + f32(y) + f32(w) + f32(h) + text(s, 81) + text(font, 31) + f32(size) +
         i32(color) + i16(bold) + i16(italic) + u8(0) + i16(0) + spare(21))
    assert len(r) == 166
    return r

def cell(kind, part, program, clef, key, tnum, tden, volume, pan, velocity):
    r = (u8(kind) + u8(part) + u8(program) + i16(clef) + i16(0) + u8(key) + u8(tnum) + u8(tden) +
         u8(volume) + u8(pan) + u8(velocity) + spare(51))
    assert len(r) == 64
    return r

def info(title, author, composer, subtitle, comment, tnum, tden, tempo, show_title,
         carried_a, extra1, extra2, extra_byte, carried_b, reserved):
    r = (reserved + text(title, 50) + text(author, 30) + text(composer, 30) + text(subtitle, 50) +
         text(comment, 200) + u8(tnum) + u8(tden) + i16(tempo) + i16(show_title) + i16(0) +
         carried_a + text(extra1, 31) + text(extra2, 31) + u8(extra_byte) + carried_b)
    assert len(r) == 505
    return r

def score_file(info_rec, staves, elements, symbols, notes, measures, texts, graphics, cells):
    d = [1] * 16
    d[0], d[1], d[2] = 1, 65, 577
    pos = 577 + len(staves) * 221
    d[3] = pos; pos += len(elements) * 64
    d[4] = pos; pos += len(symbols) * 66
    d[5] = pos; pos += len(notes) * 156
    d[6] = pos; pos += len(measures) * 78
    d[7] = pos; pos += len(texts) * 166
    d[8] = pos; pos += len(graphics) * 90
    d[9] = pos; pos += len(cells) * 64
    d[10] = pos
    body = (b''.join(i32(v) for v in d) + info_rec + bytes(7) + b''.join(staves) + b''.join(elements) +
            b''.join(symbols) + b''.join(notes) + b''.join(measures) + b''.join(texts) +
            b''.join(graphics) + b''.join(cells))
    assert len(body) == d[10] - 1
    return body

# The worked example: 2 staves, 5 elements, 1 symbol, 4 notes, measures 0..2,
# 1 text, no graphic.
worked = score_file(
    info('가', '작성자', '작곡 홍길동', '', '설명', 4, 4, 100, 1,
         bytes([0xAB, 0xCD]), 'carried one', '', 7, bytes(range(0x10, 0x10 + 60)),
         bytes([1, 2, 3, 4]) + i32(-5) + i32(70000)),
    [staff(10, 12, 2, 1, 0, '피아노', 'Pno.', -1, 0, 1, 4, 4, 0, 100, 64, 0, 90, 0),
     staff(10, 10, 2, 2, 0, '피아노', 'Pno.', -2, -1, 1, 4, 4, 1, 100, 64, 0, 90, 0, spare_fill=0x5A)],
    [element(1, 0, 0.5, 0, sym=1),
     element(0, 1, 10.0, 2, txt=1, role=1),
     element(1, 1, 0.5, 1, note=1, spare_fill=0xEE),
     element(2, 1, 0.5, 1, note=2, channel=1),
     element(1, 2, 0.5, 4)],
    [symbol(4, 0.5, 64.0)],
    [note(23, 72, 90, 120, 0.5, -3.0, chord=(-5, (76, 80, 120, 0, 0))),
     note(42, 0, 0, 120, 0.5, -6.0, stem_down=1),
     note(21, 60, 64, 240, 1.5, 0.0, spare_fill=0x33),
     note(20, 48, 64, 480, 2.0, 2.0, delete=1)],
    [measure(0, 6.0, 4, 0), measure(0, 8.0, 4, 2, tempo=96), measure(11, 4.0, 4, 5)],
    [textrec(-1, 120.0, 30.0, 200.0, 24.0, '알레그로', '굴림', 18.0, 0x0000FF, -1, 0)],
    [],
    [cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90), cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90),
     cell(2, 2, 0, -2, 1, 4, 4, 100, 64, 90), cell(2, 2, 0, -2, 3, 4, 4, 100, 64, 90)])

# What an empty score (no staves, measure 0 only, nothing else) is stored as;
# its tempo 0 is stored as 120, the tempo it loads with.
empty = score_file(
    info('', '', '', '', '', 0, 0, 120, 0, bytes(2), '', '', 0, bytes(60), bytes(12)),
    [], [], [], [], [measure(0, 0.0, 4, 0, page=0, line=0)], [], [], [])

# Numbers that place nothing on the page, as an earlier build saved them and
# out of the range of those that do: a chord of 40000 beats from beat 50000,
# a chord whose numbers are no numbers, measure 0 narrower than nothing and
# natural widths that are no width. Read and written as stored.
as_stored = score_file(
    info('', '', '', '', '', 4, 4, 120, 0, bytes(2), '', '', 0, bytes(60), bytes(12)),
    [staff(10, 10, 2, 1, 0, '피아노', 'Pno.', -1, 0, 1, 4, 4, 0, 100, 64, 0, 90, 0)],
    [element(1, 1, 0.5, 0, sym=1), element(1, 1, 0.5, 1, note=1), element(1, 2, 0.5, 0, sym=2),
     element(1, 2, 0.5, 1, note=2)],
    [chord_symbol(0.5, -4.0, 0, 0, 50000.0, 40000.0),
     chord_symbol(0.5, -4.0, 29, 3, float('nan'), float('-inf'))],
    [note(20, 60, 100, 480, 0.5, 0.0), note(20, 67, 100, 480, 0.5, -4.0)],
    [measure(0, -3.0, 4, 0, natural=float('nan')), measure(0, 8.0, 4, 1, natural=1e30),
     measure(0, 8.0, 4, 3, natural=-5.0)],
    [], [],
    [cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90), cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90)])

with open('as-stored.tavr', 'wb') as f:
    f.write(as_stored)

with open('worked.tavr', 'wb') as f:
    f.write(worked)
with open('empty.tavr', 'wb') as f:
    f.write(empty)

# Two quarters (keys 60 and 62) at the start of a 4/4 measure at tempo 120:
# 0-0.5 s and 0.5-1 s sound, then silence. Kept out of this folder (which
# every reader test resaves) because it is a playback fixture.
two_quarters = score_file(
    info('', '', '', '', '', 4, 4, 120, 0, bytes(2), '', '', 0, bytes(60), bytes(12)),
    [staff(10, 10, 2, 1, 0, '피아노', 'Pno.', -1, 0, 1, 4, 4, 0, 100, 64, 0, 90, 0)],
    [element(1, 1, 0.0, 1, note=1), element(1, 1, 1.0, 1, note=2)],
    [],
    [note(22, 60, 100, 120, 0.0, 0.0), note(22, 62, 100, 120, 1.0, -1.0)],
    [measure(0, 0.0, 4, 0), measure(0, 8.0, 4, 1, tempo=120)],
    [], [],
    [cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90), cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90)])

with open('../two-quarters.tavr', 'wb') as f:
    f.write(two_quarters)

# A lead sheet saved by a build whose in-measure sort key wrote places as
# text of a fixed width: bar 1's triplet eighths (E5 C6 D6 over beat 1),
# then G5 on beat 2 and A5 on beat 3, stand in the list as E5 G5 A5 D6 C6,
# with C over beat 1 and Am over beat 3; bar 2 holds a whole C5 under G.
# The second staff is marked for the accompaniment and empty. Kept out of
# this folder: a playback and accompaniment fixture.
triplet = (2, 1, -15, -9)
out_of_order = score_file(
    info('', '', '', '', '', 4, 4, 120, 0, bytes(2), '', '', 0, bytes(60), bytes(12)),
    [staff(10, 10, 2, 1, 0, '멜로디', 'Mel.', -1, 0, 1, 4, 4, 0, 100, 64, 0, 90, 0),
     staff(10, 10, 2, 1, 24, '기타', 'Gtr.', -1, 0, 1, 4, 4, 1, 100, 64, 0, 90, 1)],
    [element(1, 1, 1.0, 0, sym=1),
     element(1, 1, 1.0, 1, note=1),
     element(1, 1, 3.0, 1, note=2),
     element(1, 1, 5.0, 0, sym=2),
     element(1, 1, 5.0, 1, note=3),
     element(1, 1, 2.3333333, 1, note=4),
     element(1, 1, 1.6666666, 1, note=5),
     element(1, 2, 1.0, 0, sym=3),
     element(1, 2, 1.0, 1, note=6)],
    [chord_symbol(1.0, -13.0, 0, 0, 1.0, 2.0, 0), chord_symbol(5.0, -13.0, 38, 0, 3.0, 2.0, 38),
     chord_symbol(1.0, -13.0, 29, 0, 1.0, 4.0, 29)],
    [note(23, 76, 100, 40, 1.0, -9.0, tuplet=triplet),
     note(22, 79, 100, 120, 3.0, -11.0),
     note(21, 81, 100, 240, 5.0, -12.0),
     note(23, 86, 100, 40, 2.3333333, -15.0, tuplet=triplet, bracket=1),
     note(23, 84, 100, 40, 1.6666666, -14.0, tuplet=triplet),
     note(20, 72, 100, 480, 1.0, -7.0)],
    [measure(0, 2.0, 4, 0), measure(0, 7.0, 4, 1), measure(0, 4.0, 4, 8)],
    [], [],
    [cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90), cell(2, 1, 0, -1, 1, 4, 4, 100, 64, 90),
     cell(2, 1, 24, -1, 1, 4, 4, 100, 64, 90), cell(2, 1, 24, -1, 1, 4, 4, 100, 64, 90)])

with open('../triplets-out-of-order.tavr', 'wb') as f:
    f.write(out_of_order)
