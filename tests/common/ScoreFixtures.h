#pragma once

// Small scores for tests: a few staves and measures, and helpers that append
// elements with their records the way the editor does (record first, then
// the element as the last entry of ScoreData; ordering is left to the test).

#include "model/ElementOrder.h"
#include "model/Records.h"
#include "model/Score.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace tavrino::test {

// The symbol table is built once per test program, as start-up does.
inline void EnsureSymbolTable()
{
    static const bool built = [] {
        model::InitSymbolTable();
        return true;
    }();
    (void)built;
}

// A score of `staves` single treble staves (channel s - 1, 4/4, no key
// signature) and measures 0..`measures`, each of width 4. The grid holds each
// staff's own settings in every measure. Counts match the arrays.
inline model::Score MakeScore(int staves, int measures)
{
    EnsureSymbolTable();
    model::Score score;
    score.StaffData.resize(std::size_t(staves) + 1);
    for (int s = 1; s <= staves; ++s) {
        model::ScoreStaff &st = score.StaffData[std::size_t(s)];
        st.StaffKind = 1;
        st.Part = 1;
        st.Clef = -1;
        st.TimeNumerator = 4;
        st.TimeDenominator = 4;
        st.Channel = uint8_t(s - 1);
        st.Volume = 100;
        st.Pan = 64;
        st.Velocity = 100;
        st.InstrumentName = "Piano";
    }
    score.StaffDataCount = int16_t(staves);
    score.MeasureData.resize(std::size_t(measures) + 1);
    for (model::ScoreMeasure &m : score.MeasureData)
        m.Width = 4.0f;
    score.MeasureCount = int16_t(measures);
    score.StaffMeasureData.Reset(measures);
    for (int s = 1; s <= staves; ++s) {
        const model::ScoreStaff &st = score.StaffData[std::size_t(s)];
        for (int m = 0; m <= measures; ++m) {
            model::StaffMeasureState &c = score.StaffMeasureData.At(s, m);
            c.StaffKind = st.StaffKind;
            c.Part = st.Part;
            c.Clef = st.Clef;
            c.KeySignature = st.KeySignature;
            c.TimeNumerator = st.TimeNumerator;
            c.TimeDenominator = st.TimeDenominator;
        }
    }
    score.FileInfo.TimeNumerator = 4;
    score.FileInfo.TimeDenominator = 4;
    score.FileInfo.Tempo = 120;
    return score;
}

// The note record of a note element the test made.
inline model::ScoreNote &NoteAt(model::Score &score, int32_t element)
{
    return score.NoteData[std::size_t(score.ScoreData[std::size_t(element)].NoteIndex)];
}
inline const model::ScoreNote &NoteAt(const model::Score &score, int32_t element)
{
    return score.NoteData[std::size_t(score.ScoreData[std::size_t(element)].NoteIndex)];
}

// Appends an element (no record) and returns its index.
inline int32_t AppendElement(model::Score &score, int16_t staff, int16_t measure, float x, uint8_t kind)
{
    model::ScoreElement e;
    e.Staff = staff;
    e.Measure = measure;
    e.X = x;
    e.Kind = kind;
    e.Channel = model::ChannelOfStaff(score, staff);
    score.ScoreData.push_back(e);
    return model::UpperBound(score.ScoreData);
}

// Appends a NoteData record and its element; returns the element index.
inline int32_t AppendNote(model::Score &score, int16_t staff, int16_t measure, float x,
                          int code = model::SymNoteQuarter, uint8_t key = 60, uint8_t sortPriority = 0)
{
    model::ScoreNote n;
    n.Code = code;
    n.Key = key;
    n.X = x;
    n.Velocity = 100;
    n.Duration = 120;
    n.SortPriority = sortPriority;
    score.NoteData.push_back(n);
    const int32_t i = AppendElement(score, staff, measure, x, model::kKindNote);
    score.ScoreData.back().NoteIndex = model::UpperBound(score.NoteData);
    return i;
}

// Appends a SymbolData record and its element; returns the element index.
inline int32_t AppendSymbol(model::Score &score, int16_t staff, int16_t measure, float x,
                            int code = model::SymDynamics, float y = 0.0f)
{
    model::ScoreSymbol s;
    s.Code = code;
    s.X = x;
    s.Y = y;
    score.SymbolData.push_back(s);
    const int32_t i = AppendElement(score, staff, measure, x, model::kKindSymbol);
    score.ScoreData.back().SymbolIndex = model::UpperBound(score.SymbolData);
    return i;
}

// Appends a StringData record and its element; returns the element index.
inline int32_t AppendText(model::Score &score, int16_t staff, int16_t measure, const std::string &text)
{
    model::ScoreText t;
    t.Text = text;
    score.StringData.push_back(t);
    const int32_t i = AppendElement(score, staff, measure, 0.0f, model::kKindText);
    score.ScoreData.back().TextIndex = model::UpperBound(score.StringData);
    return i;
}

// Appends a GraphicData record and its element; returns the element index.
inline int32_t AppendGraphic(model::Score &score, int16_t staff, int16_t measure, int code = model::SymSlur)
{
    model::ScoreGraphic g;
    g.Code = code;
    g.Staff1 = g.Staff2 = staff;
    g.Measure1 = g.Measure2 = measure;
    score.GraphicData.push_back(g);
    const int32_t i = AppendElement(score, staff, measure, 0.0f, model::kKindGraphic);
    score.ScoreData.back().GraphicIndex = model::UpperBound(score.GraphicData);
    return i;
}

// Every record array and both counts of two scores are equal.
inline void ExpectSameRecords(const model::Score &a, const model::Score &b)
{
    model::ScoreArrays::ForEachMember(
        [&](const char *name, auto array) { EXPECT_EQ(a.*array, b.*array) << name; });
    EXPECT_EQ(a.StaffMeasureData, b.StaffMeasureData);
    EXPECT_EQ(a.StaffDataCount, b.StaffDataCount);
    EXPECT_EQ(a.MeasureCount, b.MeasureCount);
}

} // namespace tavrino::test
