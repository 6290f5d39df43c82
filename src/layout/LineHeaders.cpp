/*
 * Builds the header drawn at a line's start or at a key change: each staff's clef, cancelling
 * naturals, key accidentals and time-signature digits, appended as items to view.HeaderObj with
 * their glyphs in view.HeaderSym. Small helpers turn a key-signature value (1..7 sharps, 8..14
 * flats) into accidental counts, positions and naturals. HeaderKeyColumns and HeaderTimeSignatureX
 * measure the key and time columns from SymbolTable glyph widths, and the width functions round
 * such sums up to whole columns. HeaderClefs collects clef changes in one pass over ScoreData, and
 * BuildLineHeaders asks it for each staff's clef.
 */
#include "layout/LineHeaders.h"

#include "model/ClefInForce.h"
#include "model/Clefs.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrino::layout {

using namespace tavrino::model;

namespace {

constexpr float kHeaderArgA = 24.0f;
constexpr float kNumeratorY = 64.0f;
constexpr float kKeySignatureX = 1.0f;
constexpr float kTimeSignatureMinX = 1.0f;
// Columns a header gives its time signature: its ink (a digit's table width
// is a whole column, more than it inks) and the quarter column that keeps a
// note placed a quarter column into the measure clear of it.
constexpr float kTimeSignatureRoom = 0.75f;
// A two-digit number gets an eighth of a column more than a single digit.
constexpr float kTwoDigitTimeSignatureRoom = 0.875f;
// Values 1..7 are sharp keys and 8..14 flat keys, whose count is the value less this base; 0
// counts as the sharp kind with no accidentals.
constexpr int kFlatKeyBase = 7;
constexpr int kLastKeySignature = 14;

// Diatonic positions (60 = middle C) of the accidentals, in placing order.
constexpr std::array<float, 7> kSharpY{70, 67, 71, 68, 65, 69, 66};
constexpr std::array<float, 7> kFlatY{66, 69, 65, 68, 64, 67, 63};

// The element and its glyph share the same X, and the element's SymbolIndex points at the glyph
// this call has just appended to HeaderSym.
void AddItem(ScoreView &view, int16_t staff, int16_t measure, uint8_t channel, int16_t code, float x, float y)
{
    ScoreElement item;
    item.Staff = staff;
    item.Measure = measure;
    item.X = x;
    item.Kind = kKindSymbol;
    item.Channel = channel;
    item.SymbolIndex = AddHeaderSymbol(view, code, x, y, kHeaderArgA, 0);
    view.HeaderObj.push_back(item);
}

} // namespace

// Example: 3 gives 3 sharps, 10 gives 3 flats, and 0, 15 or any negative value gives 0.
int HeaderAccidentalCount(int keySignature)
{
    if (keySignature >= 1 && keySignature <= kFlatKeyBase)
        return keySignature;
    if (keySignature > kFlatKeyBase && keySignature <= kLastKeySignature)
        return keySignature - kFlatKeyBase;
    return 0;
}

float HeaderAccidentalY(int keySignature, int index)
{
    // Bounding by the count also keeps the index inside the seven-entry position arrays.
    if (index < 0 || index >= HeaderAccidentalCount(keySignature))
        return 0.0f;
    const auto &positions = keySignature <= kFlatKeyBase ? kSharpY : kFlatY;
    return positions[std::size_t(index)];
}

int HeaderNaturalCount(int before, int after)
{
    const int had = HeaderAccidentalCount(before);
    const int has = HeaderAccidentalCount(after);
    if (has == 0)
        return had;
    // Example: before 10 (3 flats), after 8 (1 flat) gives 2 naturals; before 3 sharps, after 9 (2
    // flats) gives 0. A drop to 0 already returned every accidental of the old key.
    const bool sameKind = (before <= kFlatKeyBase) == (after <= kFlatKeyBase);
    return sameKind && has < had ? had - has : 0;
}

int16_t HeaderWidthForKey(int keySignature, int naturals, bool twoDigitTime)
{
    // Rounded up: a header narrower than its glyphs puts them under the first
    // note and a line-start repeat sign.
    const float drawn =
        kKeySignatureX +
        SymbolTable(SymSharp).Width * static_cast<float>(HeaderAccidentalCount(keySignature) + naturals) +
        (twoDigitTime ? kTwoDigitTimeSignatureRoom : kTimeSignatureRoom);
    // The sum is in columns: the key's start column, one sharp width per accidental or natural,
    // then the time signature's room.
    return static_cast<int16_t>(std::ceil(drawn));
}

HeaderColumns HeaderKeyColumns(const Score &score, int staff, int measure)
{
    // With no grid cell, or no accidentals or naturals, the span is empty at one column.
    HeaderColumns span{kKeySignatureX, kKeySignatureX};
    const StaffMeasureState *cell = score.GridCell(staff, measure);
    if (!cell)
        return span;
    const int k = cell->KeySignature;
    // Added glyph by glyph, as the header places them.
    if (const StaffMeasureState *before = measure > 1 ? score.GridCell(staff, measure - 1) : nullptr)
        for (int j = HeaderNaturalCount(before->KeySignature, k); j > 0; --j)
            span.To += SymbolTable(SymNatural).Width;
    const int16_t code = k <= kFlatKeyBase ? SymSharp : SymFlat;
    for (int j = HeaderAccidentalCount(k); j > 0; --j)
        span.To += SymbolTable(code).Width;
    return span;
}

float HeaderTimeSignatureX(const Score &score, int measure)
{
    // The time signatures of a system stand in one column, after the widest
    // key, as the system's measures begin after its widest header. A clef
    // reaches one column, no further than that column's least.
    float x = kTimeSignatureMinX;
    // The staff count is capped by both the count field and the array's upper bound, so
    // StaffData[s] stays in range.
    const int staves = std::min<int>(score.StaffDataCount, UpperBound(score.StaffData));
    for (int s = 1; s <= staves; ++s)
        if (score.GridCell(s, measure))
            x = std::max(x, HeaderKeyColumns(score, s, measure).To);
    return x;
}

int16_t HeaderWidthAtMeasure(const Score &score, int staff, int measure, int keySignature)
{
    const StaffMeasureState *before = measure > 1 ? score.GridCell(staff, measure - 1) : nullptr;
    const ScoreStaff *record = staff >= 1 ? ItemAt(score.StaffData, staff) : nullptr;
    // Either number from 10 up makes the time signature two-digit; a staff below 1 has no record
    // and counts as single-digit.
    const bool twoDigits = record && (record->TimeNumerator >= 10 || record->TimeDenominator >= 10);
    return HeaderWidthForKey(keySignature,
                             before ? HeaderNaturalCount(before->KeySignature, keySignature) : 0, twoDigits);
}

HeaderClefs::HeaderClefs(const Score &score)
{
    const int staves = std::min<int>(score.StaffDataCount, UpperBound(score.StaffData));
    // Index 0 is left unused so staff numbers index directly; a negative count still leaves one
    // slot.
    staves_.resize(std::size_t(std::max(staves, 0)) + 1);
    const int last = UpperBound(score.ScoreData);
    for (int32_t i = 1; i <= last; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        // Only notes in a positive measure and on an existing staff can carry a clef change.
        if (e.Kind != kKindNote || e.Measure <= 0 || e.Staff < 1 || e.Staff > staves)
            continue;
        const ScoreNote *n = NoteOf(score, e);
        const std::optional<int16_t> clef = n ? ClefOfSymbolCode(n->Code) : std::nullopt;
        if (clef)
            staves_[std::size_t(e.Staff)].push_back({e.Measure, *clef, ClefLeadsItsMeasure(score, i)});
    }
}

std::optional<int16_t> HeaderClefs::At(int staff, int measure, bool lineStart) const
{
    if (staff < 1 || staff >= int(staves_.size()))
        return std::nullopt;
    std::optional<int16_t> clef;
    for (const Change &c : staves_[std::size_t(staff)]) {
        if (c.Measure > measure)
            break;
        // Each later match overwrites the clef. Example: with changes at measures 3 (leading) and
        // 5, At(s, 3, true) gives measure 3's clef, At(s, 3, false) gives nullopt, and At(s, 6,
        // ...) gives measure 5's clef.
        if (c.Measure < measure || (lineStart && c.Leads))
            clef = c.Clef;
    }
    return clef;
}

int16_t AddHeaderSymbol(ScoreView &view, int16_t code, float x, float y, float argA, int32_t argB)
{
    ScoreSymbol sym;
    sym.Code = code;
    sym.X = x;
    sym.Y = y;
    sym.ArgA = argA;
    sym.ArgB = argB;
    view.HeaderSym.push_back(sym);
    // After the push the upper bound is the new glyph's index, saturated to int16_t.
    return Saturate<int16_t>(UpperBound(view.HeaderSym));
}

float GetHeaderRightEdge(const ScoreView &view, int16_t staff, int16_t measure)
{
    float edge = 0.0f;
    // Index 0 is skipped, matching the lists' use from 1.
    for (std::size_t i = 1; i < view.HeaderObj.size(); ++i) {
        const ScoreElement &item = view.HeaderObj[i];
        if (item.Staff != staff || item.Measure != measure || item.Kind != kKindSymbol)
            continue;
        if (const ScoreSymbol *sym = ItemAt(view.HeaderSym, item.SymbolIndex)) {
            const float r = sym->X + SymbolTable(sym->Code).Width;
            if (r > edge)
                edge = r;
        }
    }
    return edge;
}

void BuildLineHeaders(const Score &score, ScoreView &view, int16_t measure, const HeaderClefs *clefs,
                      bool lineStart)
{
    // Both lists are reset first, so the header of only one measure is held at a time.
    ResetToSpare(view.HeaderObj);
    ResetToSpare(view.HeaderSym);

    // Staves that have both a record and a grid cell for this measure.
    const int staves = std::min<int>(score.StaffDataCount, UpperBound(score.StaffData));
    auto state = [&](int s) { return score.GridCell(s, measure); };
    const float clefY = view.HeaderClefPos;

    // All clefs come before any accidental, so items are grouped by kind and not by staff.
    for (int s = 1; s <= staves; ++s)
        if (const StaffMeasureState *cell = state(s)) {
            // Without HeaderClefs, or where it decides nothing, the cell's own clef is drawn; a
            // clef with no symbol code is drawn as code 0.
            const std::optional<int16_t> placed = clefs ? clefs->At(s, measure, lineStart) : std::nullopt;
            AddItem(view, int16_t(s), measure, score.StaffData[std::size_t(s)].Channel,
                    ClefSymbolCode(placed.value_or(cell->Clef)).value_or(0), 0.0f, clefY);
        }

    for (int s = 1; s <= staves; ++s) {
        const StaffMeasureState *cell = state(s);
        if (!cell)
            continue;
        const int k = cell->KeySignature;
        const int count = HeaderAccidentalCount(k);
        const bool sharps = k <= kFlatKeyBase;
        const int16_t code = sharps ? SymSharp : SymFlat;
        const auto &positions = sharps ? kSharpY : kFlatY;
        float x = HeaderKeyColumns(score, s, measure).From;
        // Naturals where the dropped accidentals of the key before stood.
        if (const StaffMeasureState *before = measure > 1 ? score.GridCell(s, measure - 1) : nullptr) {
            const int had = HeaderAccidentalCount(before->KeySignature);
            // The naturals stand where the last dropped accidentals stood. Example: before 10,
            // after 8 gives j = 1 and 2, at flat positions 69 and 65.
            for (int j = had - HeaderNaturalCount(before->KeySignature, k); j < had; ++j) {
                AddItem(view, int16_t(s), measure, score.StaffData[std::size_t(s)].Channel, SymNatural, x,
                        HeaderAccidentalY(before->KeySignature, j));
                x += SymbolTable(SymNatural).Width;
            }
        }
        for (int j = 0; j < count; ++j) {
            AddItem(view, int16_t(s), measure, score.StaffData[std::size_t(s)].Channel, code, x,
                    positions[std::size_t(j)]);
            x += SymbolTable(code).Width;
        }
    }

    // One X for every staff keeps the time signatures of the system in a single column.
    const float x = HeaderTimeSignatureX(score, measure);
    for (int s = 1; s <= staves; ++s) {
        if (!state(s))
            continue;
        const ScoreStaff &staff = score.StaffData[std::size_t(s)];
        AddItem(view, int16_t(s), measure, staff.Channel,
                int16_t(TimeSignatureNumberCode(staff.TimeNumerator)), x, kNumeratorY);
        AddItem(view, int16_t(s), measure, staff.Channel,
                int16_t(TimeSignatureNumberCode(staff.TimeDenominator)), x, clefY);
    }
}

} // namespace tavrino::layout
