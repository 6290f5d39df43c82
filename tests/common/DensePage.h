/*
 * Builds a fixed score straight into the model, with no file or editor, lays it out, and counts
 * the notes that land on page 1. The constructor fills staves, measures and notes, then runs the
 * page layout and the staff heights of page 1, so a DensePage can be drawn as soon as it is built.
 */
#pragma once

// A dense page shared by the drawing tests and benchmarks: eight staves on
// page 1, 25 notes per staff and line.

#include "layout/PageFlow.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

namespace tavrino::test {

using namespace tavrino::model;

// Quarters, eighths and sixteenths both ways, chords, accents, staccatos,
// dots and ledger lines.
struct DensePage
{
    Score score;
    ScoreView view;
    static constexpr int kPerMeasure = 5;

    DensePage()
    {
        InitSymbolTable();
        constexpr int staves = 8, measures = 10, perMeasure = kPerMeasure;
        // Index 0 of the staff and measure tables is left unused, so staves run 1 to 8 and
        // measures 1 to 10.
        score.StaffData.resize(staves + 1);
        for (int s = 1; s <= staves; ++s) {
            score.StaffData[s].SpaceAbove = 6;
            score.StaffData[s].SpaceBelow = 4;
            score.StaffData[s].Clef = s % 2 ? -1 : -2;
        }
        score.StaffDataCount = staves;
        score.MeasureData.resize(measures + 1);
        for (ScoreMeasure &m : score.MeasureData)
            m.Width = 4.0f;
        score.MeasureCount = measures;
        score.StaffMeasureData.Reset(measures);
        for (int m = 1; m <= measures; ++m) {
            // Each measure's marker sits on staff 1 at x 0, ahead of that measure's notes.
            Append(1, m, 0, kKindMeasureMarker, 0);
            for (int s = 1; s <= staves; ++s)
                for (int i = 0; i < perMeasure; ++i) {
                    ScoreNote n;
                    // k mixes measure, place and staff so that kinds and marks vary. For measure
                    // 1, place 0 and staff 1, k is 6: an eighth (6 % 3 is 0), Y = -12 + 42 % 16 =
                    // -2 with its stem up, a staccato-free chord of two added notes.
                    const int k = m * perMeasure + i + s;
                    n.Code = k % 3 == 0 ? SymNoteEighth : k % 11 == 0 ? SymNote16th : SymNoteQuarter;
                    // Places run from 0.3 to 3.18 columns, inside the measure width of 4.
                    n.X = 0.3f + i * 0.72f;
                    n.Y = float(-12 + (k * 7) % 16);
                    n.StemDown = n.Y < -6 ? 1 : 0;
                    n.Velocity = 90;
                    n.Key = uint8_t(60 + k % 12);
                    n.Dots = k % 7 == 0 ? 1 : 0;
                    n.Accent = k % 5 == 0;
                    n.Staccato = k % 4 == 0;
                    if (k % 6 == 0) {
                        n.ChordY[0] = int16_t(n.Y - 2);
                        n.ChordNote[0].Key = uint8_t(n.Key + 4);
                        n.ChordY[1] = int16_t(n.Y - 4);
                        n.ChordNote[1].Key = uint8_t(n.Key + 7);
                    }
                    // The note goes into NoteData before its element is added, and the element's
                    // index is taken from NoteData as it stands after the push.
                    score.NoteData.push_back(n);
                    Append(s, m, n.X, kKindNote, UpperBound(score.NoteData));
                }
        }
        view.CanvasReady = -1;
        layout::LayoutPages(score, view);
        layout::CalcLineStaffY(score, view, 1);
    }

    void Append(int staff, int measure, float x, uint8_t kind, int32_t note)
    {
        ScoreElement e;
        e.Staff = int16_t(staff);
        e.Measure = int16_t(measure);
        e.X = x;
        e.Kind = kind;
        e.NoteIndex = note;
        score.ScoreData.push_back(e);
    }

    // Notes on page 1.
    int Notes() const
    {
        int n = 0;
        const ScorePage &p = view.PageData[1];
        for (int l = 1; l <= p.LineCount; ++l)
            n += p.LineMeasureCount[l] * score.StaffDataCount * kPerMeasure;
        return n;
    }
};

} // namespace tavrino::test
