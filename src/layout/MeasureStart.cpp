#include "layout/MeasureStart.h"

#include "layout/ChordHeads.h"
#include "layout/LineHeaders.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <algorithm>
#include <cmath>

namespace tavrino::layout {

namespace {

using namespace model;

constexpr double kNone = -std::numeric_limits<double>::infinity();

// Measures ahead whose grid cells OpensWithKeyChange fetches.
constexpr int kFetchAhead = 4;

// Float noise must not cost a whole column.
constexpr double kSlack = 1e-4;

// The columns a bar is made with.
constexpr double kNewMeasureColumns = 4.0;

int StavesOf(const Score &score)
{
    return std::min<int>(score.StaffDataCount, UpperBound(score.StaffData));
}

// Columns the key tool gives a key change inside a line: the widest header
// of the staves whose key changes.
int KeyHeaderRoom(const Score &score, int measure)
{
    int room = 0;
    const int staves = StavesOf(score);
    for (int s = 1; s <= staves; ++s)
        if (ChangesKey(score, s, measure))
            room = std::max<int>(
                room, HeaderWidthAtMeasure(score, s, measure, score.GridCell(s, measure)->KeySignature));
    return room;
}

double TimeNumberInkRight(int number)
{
    const int code = TimeSignatureNumberCode(number);
    const double offset = IsSymbolTableCode(code) ? SymbolTable(code).OffsetX / kDesignColumnUnits : 0.0;
    return offset + (number < 10 ? kTimeDigitInkRight : kTimeNumberInkRight);
}

bool HasMark(const ScoreMeasure &m, int code)
{
    return m.BarType == code || m.SecondBarType == code;
}

// Whole columns at least v, not counting float noise.
double WholeColumnsAbove(double v)
{
    return std::ceil(v - kSlack);
}

} // namespace

bool ClosesWithEndRepeat(const ScoreMeasure *m)
{
    if (!m)
        return false;
    return HasMark(*m, kMarkEndRepeat) || (HasFirstEnding(*m) && ClosesEnding(m->EndingPosition));
}

bool ClosesWithThinBarLine(const Score &score, int measure)
{
    const ScoreMeasure *m = measure >= 0 ? ItemAt(score.MeasureData, measure) : nullptr;
    if (!m || (m->SecondBarType >= 10 && m->SecondBarType <= 17) || measure >= UpperBound(score.MeasureData))
        return false;
    const ScoreMeasure &next = score.MeasureData[std::size_t(measure) + 1];
    return !HasMark(next, kMarkStartRepeat) || OpensWithKeyChange(score, measure + 1);
}

bool OpensWithKeyChange(const Score &score, int measure)
{
    if (measure <= 1)
        return false;
    // The flow asks measure after measure, and a long score's grid is far
    // larger than the caches: the cells a few measures on are fetched while
    // these are compared, so that they are not waited for.
    bool changes = false;
    const int staves = StavesOf(score);
    for (int s = 1; s <= staves; ++s) {
        changes |= ChangesKey(score, s, measure);
        if (const StaffMeasureState *ahead = score.GridCell(s, measure + kFetchAhead))
            __builtin_prefetch(ahead);
    }
    return changes;
}

double HeaderInkRight(const Score &score, int measure, bool lineStart)
{
    double digits = 0.0;
    const int staves = StavesOf(score);
    for (int s = 1; s <= staves; ++s)
        if (lineStart ? score.GridCell(s, measure) != nullptr : ChangesKey(score, s, measure)) {
            const ScoreStaff &st = score.StaffData[std::size_t(s)];
            digits = std::max(
                {digits, TimeNumberInkRight(st.TimeNumerator), TimeNumberInkRight(st.TimeDenominator)});
        }
    return double(HeaderTimeSignatureX(score, measure)) + digits;
}

namespace {

double KeyHeaderInkRight(const Score &score, int measure)
{
    return HeaderInkRight(score, measure, false);
}

double StartRepeatColumnAt(const Score &score, int measure, bool headerInside, double plain)
{
    return headerInside ? std::max(plain, KeyHeaderInkRight(score, measure) + kContentClearance) : plain;
}

// Where the start-repeat sign of a measure ends its ink, in columns from the
// measure's drawn left edge; kNone when the measure opens no repeat.
double StartRepeatInkEnd(const Score &score, int measure, bool headerInside)
{
    const ScoreMeasure *m = measure >= 1 ? ItemAt(score.MeasureData, measure) : nullptr;
    if (!m || !HasMark(*m, kMarkStartRepeat))
        return kNone;
    const double plain = m->BarType == kMarkStartRepeat ? kStartRepeatFirstSlot : kStartRepeatSecondSlot;
    return StartRepeatColumnAt(score, measure, headerInside, plain) + kStartRepeatInkRight;
}

// The X an element's measure is reckoned to start from: a glyph symbol's or
// a note's (a key change, drawn by the header, aside); null for the rest.
const float *StartingX(const Score &score, const ScoreElement &e)
{
    if (const ScoreSymbol *sym = SymbolOf(score, e))
        return &sym->X;
    const ScoreNote *n = NoteOf(score, e);
    return n && n->Code != SymTranspose ? &n->X : nullptr;
}

int StoredHeaderRoomAt(const Score &score, int measure, bool keyChange, float firstX, double width)
{
    if (!keyChange || !std::isfinite(firstX))
        return 0;
    const double kept = std::floor(double(firstX) - kContentClearance + kSlack);
    // The old key tool widened the bar by the columns it moved the notes:
    // only a bar whose stored width, less that room, still holds the columns
    // a bar is made with kept it. Notes entered late in a bar of its own
    // width (a second beat before the first) are not such room.
    const double widened = std::floor(width + kSlack) - kNewMeasureColumns;
    const double reserved = std::min({double(KeyHeaderRoom(score, measure)), kept, widened});
    return int(std::max(reserved, 0.0));
}

} // namespace

double LineContentColumn(const Score &score, int firstMeasure)
{
    const double sign = StartRepeatInkEnd(score, firstMeasure, false);
    return sign == kNone ? 0.0 : sign + kContentClearance;
}

double KeyHeaderContentColumn(const Score &score, int measure)
{
    if (!OpensWithKeyChange(score, measure))
        return 0.0;
    return std::max(KeyHeaderInkRight(score, measure), StartRepeatInkEnd(score, measure, true)) +
           kContentClearance;
}

int StoredHeaderRoom(const Score &score, int measure)
{
    const ScoreMeasure *m = measure >= 1 ? ItemAt(score.MeasureData, measure) : nullptr;
    // Only a key change keeps room: the elements are not walked for another.
    if (!m || !OpensWithKeyChange(score, measure))
        return 0;
    float firstX = std::numeric_limits<float>::infinity();
    for (const ScoreElement &e : score.ScoreData)
        if (const float *x = e.Measure == measure ? StartingX(score, e) : nullptr)
            firstX = std::min(firstX, *x);
    return StoredHeaderRoomAt(score, measure, true, firstX, m->Width);
}

double FirstPlaceColumn(const Score &score, int measure)
{
    // Only a header inside a line keeps stored room; the flow moves the
    // content of every other measure clear of what stands at its start.
    return StoredHeaderRoom(score, measure) + kContentClearance;
}

double StartRepeatColumn(const Score &score, int measure, bool insideLine, double plain)
{
    return StartRepeatColumnAt(score, measure, insideLine && OpensWithKeyChange(score, measure), plain);
}

std::vector<StoredMeasureStart> StoredMeasureStarts(const Score &score, const ScoreView &view,
                                                    int lastMeasure)
{
    std::vector<StoredMeasureStart> starts(std::size_t(std::max(lastMeasure, 0)) + 1);
    const double head = view.XUnit > 0.0f ? 1.0 / view.XUnit : 0.0;
    const int last = UpperBound(score.ScoreData);
    for (int i = 1; i <= last; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure < 1 || e.Measure > lastMeasure)
            continue;
        StoredMeasureStart &start = starts[std::size_t(e.Measure)];
        const float *x = StartingX(score, e);
        if (!x)
            continue;
        start.FirstX = std::min(start.FirstX, *x);
        const ScoreNote *n = NoteOf(score, e);
        if (!n || IsControllerCode(n->Code))
            continue;
        // The glyphs of notes, rests, accidentals and clefs put no ink left
        // of where they are printed; a head beside a down stem stands a
        // head's width further left.
        float ink = n->X;
        if (n->ChordY[0] != kChordSlotEmpty && !HeadsStemUp(n->Code, StemDrawnUp(score, i)) &&
            PlaceChordHeads(*n, false).AnyDisplaced())
            ink = static_cast<float>(ink - HeadWidth(n->Code, view.StepHeight) * head);
        start.FirstInk = std::min(start.FirstInk, ink);
    }
    return starts;
}

int16_t ContentShiftAt(const Score &score, int measure, bool lineStart, const StoredMeasureStart &start)
{
    const ScoreMeasure *m = measure >= 1 ? ItemAt(score.MeasureData, measure) : nullptr;
    if (!m)
        return 0;
    const double width = m->Width;
    const bool keyChange = OpensWithKeyChange(score, measure);
    double shift = 0.0;
    // Where the first ink must begin, from the measure's drawn left edge, to
    // stand clear of the ink at its start.
    double need = kNone;
    auto clear = [&need](double inkRight, double clearance) { need = std::max(need, inkRight + clearance); };
    if (lineStart) {
        // The line header shows the key: the room stored for a header inside
        // a line, before the first note, is left out (an empty measure keeps
        // its width).
        shift = -StoredHeaderRoomAt(score, measure, keyChange, start.FirstX, width);
    } else {
        if (keyChange) {
            // The header inside the line takes its room before the content,
            // empty or not, as a bar with no header keeps its own: a click
            // at the first place after it stores the bar's first place.
            // Room the stored notes keep already is not given twice.
            const int room = KeyHeaderRoom(score, measure);
            shift =
                std::max(shift, double(room - StoredHeaderRoomAt(score, measure, true, start.FirstX, width)));
            clear(KeyHeaderInkRight(score, measure), kContentClearance);
        }
        if (measure > 1 && ClosesWithEndRepeat(ItemAt(score.MeasureData, measure - 1)))
            clear(kEndRepeatInkRight - kEndRepeatBeforeBar, kContentClearance);
        // Most measures' first ink stands clear of a bar line: asked first.
        if (double(start.FirstInk) < kBarLineInkRight + kBarLineClearance && measure > 1 &&
            ClosesWithThinBarLine(score, measure - 1))
            clear(kBarLineInkRight, kBarLineClearance);
    }
    if (const double sign = StartRepeatInkEnd(score, measure, !lineStart && keyChange); sign != kNone)
        clear(sign, kContentClearance);
    if (need != kNone) {
        const double from = std::isfinite(start.FirstInk) ? double(start.FirstInk) : width;
        shift = std::max(shift, WholeColumnsAbove(need - from));
    }
    return static_cast<int16_t>(std::clamp(shift, -255.0, 255.0));
}

} // namespace tavrino::layout
