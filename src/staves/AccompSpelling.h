#pragma once

// How the accompaniment writes the pitches it generates: each pitch on the
// staff position of a natural note with the alteration that makes it sound
// (ScoreNote.Key is that natural note, Alter the alteration, as the editor
// keeps notes entered by hand), and accidental elements where the staff's key
// signature and the accidentals before a note would draw it at another pitch.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>

namespace tavrino::staves {

struct SpelledPitch
{
    uint8_t Natural = 0; // the natural note whose staff position shows the pitch
    int8_t Alter = 0;    // semitones from it to the pitch
};

// The spelling of `pitch` as a tone of the chord (chord index 0..49 of the
// voicing table): the note name its interval from the chord's root gives it
// (the third of E is G sharp, the seventh of C7 B flat). Where the chord
// names no root or the name would need a double sharp or flat: the spelling
// the key signature gives the pitch, else a natural for a natural pitch, else
// a flat in a flat key and a sharp otherwise.
SpelledPitch SpellChordTone(int pitch, int chord, int keySignature);

// The alteration at which each note (its main note, slot 0, and its chord
// notes, slots 1..7) of (staff, measure) is drawn: the key signature of the
// staff in the measure, overridden for the later notes of a key (octave
// included) by each accidental element on it before them. Keyed by
// NoteIndex.
using DrawnAlterations = std::map<int32_t, std::array<int8_t, model::kChordSlots + 1>>;
DrawnAlterations DrawnAlterationsOf(const model::Score &score, int16_t staff, int16_t measure);

// Puts accidental elements on (staff, measure) so that every note is drawn at
// the pitch it sounds: the notes listed in `written` at Key + Alter, the
// others at the alteration `before` records for them (their look before the
// new notes came). The accidentals of a note stand right before it, in as
// many quarter columns as they need not to overlap; the note and everything
// right of it move right by those columns. Returns the number placed. None
// is placed past the element list's limit, of which `heldElsewhere`
// elements stand outside score.ScoreData for a while.
int PlaceAccidentals(model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                     const std::set<int32_t> &written, const DrawnAlterations &before,
                     int32_t heldElsewhere = 0);

} // namespace tavrino::staves
