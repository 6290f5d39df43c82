#pragma once

// A page for tuplet-group tests: measures 6 columns wide, measure 1 starting
// at canvas x 100 (column 32 units, step 4 units). Members are added in
// order with their group; Extents() then gives every member its group's
// TupletMin and TupletMax as the tuplet command does.

#include "SymbolPageFixture.h"
#include "model/Rounding.h"
#include "model/SymbolTable.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

namespace tuptest {

using namespace tavrino;

inline constexpr float kOriginX = 100; // canvas x of measure 1
inline constexpr float kColumn = 32;
inline constexpr float kStep = 4;

struct Piece
{
    float x = 0;
    float y = 0;
    auto operator<=>(const Piece &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Piece &p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

// TupletMin/TupletMax of every group, as the tuplet command sets them: the
// extremes of its members' rounded Y and chord positions.
inline void SetTupletExtents(model::Score &score)
{
    std::map<int32_t, std::pair<int16_t, int16_t>> ext;
    auto &notes = score.NoteData;
    for (std::size_t i = 1; i < notes.size(); ++i) {
        const model::ScoreNote &n = notes[i];
        if (n.TupletId == 0)
            continue;
        auto it = ext.try_emplace(n.TupletId, int16_t(127), int16_t(-127)).first;
        auto take = [&](int16_t p) {
            it->second.first = std::min(it->second.first, p);
            it->second.second = std::max(it->second.second, p);
        };
        take(model::RoundTo<int16_t>(n.Y));
        for (int16_t p : n.ChordY) {
            if (p == model::kChordSlotEmpty)
                break;
            take(p);
        }
    }
    for (std::size_t i = 1; i < notes.size(); ++i)
        if (notes[i].TupletId != 0) {
            notes[i].TupletMin = ext[notes[i].TupletId].first;
            notes[i].TupletMax = ext[notes[i].TupletId].second;
        }
}

struct TupletPage : symtest::SymbolPage
{
    explicit TupletPage(int staves = 1, int measures = 4) : SymbolPage(staves, measures, 6.0f)
    {
        view().LeftMargin = 1.125f;
        Layout();
    }

    // A member of group `id` (TupletFlag `flag`).
    int32_t Member(int16_t measure, float x, float y, int code, int32_t id, uint8_t flag = 2,
                   uint8_t stemDown = 0, int16_t staff = 1)
    {
        const int32_t e = AddNote(staff, measure, x, y, code, 60, stemDown);
        model::ScoreNote &n = NoteOf(e);
        n.TupletId = id;
        n.TupletFlag = flag;
        return e;
    }
    void Chord(int32_t e, std::initializer_list<std::pair<int16_t, uint8_t>> members)
    {
        int k = 0;
        for (const auto &[pos, key] : members) {
            NoteOf(e).ChordY[std::size_t(k)] = pos;
            NoteOf(e).ChordNote[std::size_t(k)].Key = key;
            ++k;
        }
    }
    // TupletMin/TupletMax of every group (see SetTupletExtents).
    void Extents();

    std::vector<render::DrawCall> RowPrints(int row) const
    {
        return PrintsOf(char16_t(model::SymbolTable(row).GlyphChar));
    }
    // Where the prints of a row stand, as (x, y) of the pen, sorted.
    std::vector<Piece> At(int row) const
    {
        std::vector<Piece> out;
        for (const auto &c : RowPrints(row))
            out.push_back({c.state.CurrentX, c.state.CurrentY});
        std::sort(out.begin(), out.end());
        return out;
    }
    // Canvas y a piece of beam row L prints at, for a group whose beam line
    // is at staff position `line` (TupletMin with stems up, TupletMax down).
    float BeamRowY(int L, float line, bool up = true, int staff = 1) const
    {
        const float off = model::SymbolTable(model::SymGlyph60).OffsetY;
        return up ? NoteY(line, staff) - 20 + 2 * L * kStep + off
                  : NoteY(line + 8, staff) - 2 * L * kStep + off;
    }
    // Print y of a stem piece of row 61/62 at staff position p.
    float StemY(float p, int row = model::SymGlyph61, int staff = 1) const
    {
        return NoteY(p, staff) + model::SymbolTable(row).OffsetY;
    }
};

// A note of a figure in the table tests: where it stands, its value, its
// dots and whether it carries a chord note.
struct FigureNote
{
    float x;
    int code;
    uint8_t dots = 0;
    bool chord = false;
};

inline void TupletPage::Extents()
{
    SetTupletExtents(score());
}

inline float NoteX(int16_t measure, float x, float width = 6.0f)
{
    return kOriginX + (measure - 1) * width * kColumn + x * kColumn;
}

// The pieces of beam row L at quarter-column steps ms after a note at x.
inline std::vector<Piece> RowPieces(const TupletPage &p, float x, int L, std::initializer_list<int> ms,
                                    float line, bool up = true)
{
    std::vector<Piece> out;
    for (int m : ms)
        out.push_back(
            {x + 0.25f * kColumn * float(m) - (up ? 0.0f : 0.25f * kColumn), p.BeamRowY(L, line, up)});
    return out;
}

inline std::vector<Piece> Sorted(std::vector<Piece> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

inline std::vector<Piece> Join(std::initializer_list<std::vector<Piece>> parts)
{
    std::vector<Piece> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return Sorted(out);
}

} // namespace tuptest
