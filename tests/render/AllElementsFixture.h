#pragma once

// The score stored as tests/data/all-elements.tavr, for looking at every
// element kind through the screen, the page-picture export and the printer
// (scoretool render / jpeg / print): the picture page's elements in measures
// 1 to 6, plain measures after them, and the tuplet picture's groups in the
// last four measures, which fall on page 2 of the default canvas.

#include "PicturePageFixture.h"
#include "TupletPictureFixture.h"

namespace alltest {

using namespace tavrino;
using namespace tavrino::model;

inline constexpr int kMeasures = 26;
inline constexpr int16_t kFirstTupletMeasure = kMeasures - 3;

struct AllElementsScore : picturetest::PicturePage
{
    AllElementsScore() : PicturePage(kMeasures)
    {
        using namespace picturetest;
        Score &s = score();
        s.FileInfo.Title = "All elements";
        // The treble clef of staff 2 (measure 3) gives way to the bass clef again.
        AddNote(2, 4, 0.1f, 0, SymClefBass);

        // Plain measures: a scale in quarters over half notes, a whole-note
        // bar every fourth measure.
        const float steps[] = {C4, D4, E4, F4, G4, A4, B4, C5};
        const uint8_t keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
        for (int16_t m = 7; m < kFirstTupletMeasure; ++m) {
            if (m % 4 == 2) {
                Note(1, m, 0.5f, G4, SymNoteWhole, 67);
                Note(2, m, 0.5f, -6, SymNoteWhole, 48);
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                const int i = (m + k) % 8;
                Note(1, m, 0.5f + 1.4f * float(k), steps[i], SymNoteQuarter, keys[i], steps[i] <= B4 ? 1 : 0);
            }
            Note(2, m, 0.5f, -5, SymNoteHalf, 52);
            Note(2, m, 3.3f, -3, SymNoteHalf, 55);
        }
        // Page 2 has its own dynamics, slur and hairpin.
        AddSymbol(1, 22, 0.3f, 8, SymDynamics, int16_t(0xACB3));
        ScoreGraphic g;
        g.Staff1 = g.Staff2 = 1;
        g.Measure1 = g.Measure2 = 22;
        g.Param2 = 1;
        g.Code = SymSlur;
        g.X1 = 0.55f * 32;
        g.X2 = 4.7f * 32;
        g.Y1 = g.Y2 = -11;
        AddGraphic(g);
        g.Code = SymDecrescendo;
        g.X1 = 0.5f * 32;
        g.X2 = 5.0f * 32;
        g.Y1 = 3;
        g.Y2 = 4.5f;
        AddGraphic(g);

        tuptest::TupletPictureFill{*this, kFirstTupletMeasure}.Fill();
        tuptest::SetTupletExtents(s);
        Layout();
    }
};

} // namespace alltest
