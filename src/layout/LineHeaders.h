#pragma once

// The header at the start of a line (and where a key signature changes inside
// a line): each staff's clef, key-signature accidentals and time signature,
// built as items of view.HeaderObj with their glyphs in view.HeaderSym, in
// the same form as the score's own elements and glyph symbols. Pure
// computations: the page renderer draws the items.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrino::layout {

// The clef each header shows, found for a whole page with one walk over the
// element list: the clef in force at the start of the header's measure, as
// note entry finds it (a clef element changes the staves' headers from the
// next measure on); at a line start, also a clef element of the measure that
// no note or rest of its staff precedes, which the header then draws in its
// place.
class HeaderClefs
{
public:
    explicit HeaderClefs(const model::Score &score);

    // The clef value the header of (staff, measure) shows; nullopt where no
    // clef element decides it and the staff's own clef stands.
    std::optional<int16_t> At(int staff, int measure, bool lineStart) const;

private:
    struct Change
    {
        int16_t Measure;
        int16_t Clef;
        bool Leads; // no note or rest of the staff before it in its measure
    };
    std::vector<std::vector<Change>> staves_;
};

// Replaces HeaderObj and HeaderSym with the header of every staff for the
// measure: all clefs in staff order, then the accidentals staff by staff,
// then a numerator and a denominator per staff. The key signature comes from
// the staff's state in StaffMeasureData for the measure, the time signature
// from the staff record, the clef from `clefs` (the staff's state without
// them). Where the measure changes the key, the header first cancels with
// naturals what the new key drops of the key before it. A staff whose grid
// cell or record does not exist gets no items; a key signature above 14
// shows no accidentals.
void BuildLineHeaders(const model::Score &score, model::ScoreView &view, int16_t measure,
                      const HeaderClefs *clefs = nullptr, bool lineStart = true);

// Appends one glyph to HeaderSym and returns its index.
int16_t AddHeaderSymbol(model::ScoreView &view, int16_t code, float x, float y, float argA, int32_t argB);

// Right edge in columns of the header items of one staff and measure: the
// largest X + glyph width over them, 0 when there is none.
float GetHeaderRightEdge(const model::ScoreView &view, int16_t staff, int16_t measure);

// Number of accidentals of a key signature: 1..7 sharps, 8..14 flats
// (value - 7), 0 for none and for values above 14.
int HeaderAccidentalCount(int keySignature);

// Diatonic position (60 = middle C, the treble staff's top line at 70) of the
// index-th accidental (from 0) of a key signature; 0 past its accidentals.
float HeaderAccidentalY(int keySignature, int index);

// Naturals a header prints where the key changes from `before` to `after`:
// every accidental of `before` for C major, those dropped for fewer of the
// same kind, none for more or for a change between sharps and flats.
int HeaderNaturalCount(int before, int after);

// Where the header the staff shows at the measure draws its key signature,
// the naturals that cancel the key before it first: in columns from the
// header's start, from where the first is printed to where the last one's
// column ends (From == To for none). After the clef's column.
struct HeaderColumns
{
    float From = 0.0f;
    float To = 0.0f;
};
HeaderColumns HeaderKeyColumns(const model::Score &score, int staff, int measure);

// Column of the time signatures of the header the staves show at the
// measure (clef, naturals, key, time), the same on every staff of the
// system: after the widest key with its naturals, at least one column in.
float HeaderTimeSignatureX(const model::Score &score, int measure);

// Width in whole columns of a header that draws a clef, `naturals` naturals,
// the key signature and the time signature (two-digit numbers are wider):
// the whole columns that hold them and keep a note a quarter column into
// its measure a quarter column clear of the time signature's ink.
int16_t HeaderWidthForKey(int keySignature, int naturals = 0, bool twoDigitTime = false);

// Width of the header the staff shows at the measure with this key: the
// naturals for a change from the previous measure's key, its time signature.
int16_t HeaderWidthAtMeasure(const model::Score &score, int staff, int measure, int keySignature);

} // namespace tavrino::layout
