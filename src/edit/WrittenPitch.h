#pragma once

// A note keeps what it sounds when what stands around it changes. Its pitch
// is its Key (the natural note it is written as) with the alteration the key
// signature and the accidentals before it give; where it stands follows from
// that: its staff step is where the clef in force at its place writes its
// Key, its alteration what the key in force and the accidentals on the page
// give it (UpdateAccidentalMarks). Every edit that changes a note's clef or
// key asks these: a clef inserted, deleted, moved or pasted, a note pasted
// onto another staff, a key change added, deleted, moved or pasted.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

// Puts the notes, grace notes and accidentals of `staff` in measures
// first..last (clamped to the score) on the step at which the clef in force
// where each stands writes its Key, chord notes too, then sets their
// alterations anew. What lies on a note goes up or down with it: the ends of
// ties and slurs over it, at whatever height (layout::NoteNearAnchor;
// anchors in canvas units, xUnit to a column), and its tuplet group's
// extent. One whose Key has no step in its clef keeps
// its step.
void PlaceNotesInTheirClef(model::Score &score, float xUnit, int16_t staff, int16_t first, int16_t last);

// A clef element of `staff` in `measure` came, went or moved: the notes it
// reads or read, from that measure up to the measure of the staff's next
// clef element (or the last measure), are placed in the clef now in force.
void FollowClefChange(model::Score &score, float xUnit, int16_t staff, int16_t measure);

// Sets the alterations anew in every staff and measure whose key signature
// in the score's grid differs from `before` (the grid before an edit that
// added, deleted or moved a key change): the notes keep their steps and
// sound as the new key reads them, as when a key change is added. A note
// tied into such a measure from one of another key keeps the pitch it holds
// (KeepTiedPitch).
void FollowKeyChanges(model::Score &score, model::ScoreView &view, const model::StaffMeasureGrid &before);

// The tie `graphic` joins two heads of one staff position over a bar line
// into a measure of another key: the tied note is the note it is tied from,
// held, and the page says so. Where the key and accidentals in force at it
// read it otherwise and no accidental of its own stands before it, an
// accidental giving the held pitch is put before it (a natural where the
// new key flats or sharps it), and the first later note of that position in
// its measure that this would alter gets the accidental that gives it back
// what it sounded. Playback holds the first note's pitch on (playback/
// TiedNotes.h), so page and sound agree. True when it put an accidental.
bool KeepTiedPitch(model::Score &score, model::ScoreView &view, int32_t graphic);

// The Key a note written as `key` on a staff of octave shift `fromShift`
// takes on a staff of octave shift `toShift`: the same written note (letter
// and octave), as a click on its step gives it there; `key` itself when
// that lies outside 1..127.
uint8_t KeyOnStaff(uint8_t key, int fromShift, int toShift);

// Whether the code is one of a note written on a staff step: a note, a grace
// note or an accidental (not a rest, clef, key change or controller event).
bool IsWrittenPitch(int code);

} // namespace tavrino::edit
