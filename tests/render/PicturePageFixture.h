#pragma once

// The picture page: two staves holding every kind of element, drawn whole by
// the page picture tests and stored, with more, as tests/data/all-elements.tavr.

#include "SymbolPageFixture.h"
#include "model/Records.h"
#include "model/SymbolCodes.h"

#include <initializer_list>
#include <utility>

namespace picturetest {

using namespace tavrino;
using namespace tavrino::model;
using symtest::SymbolPage;

// Staff positions of a treble staff: the top line F5 is -10, the bottom
// line E4 -2, middle C 0.
constexpr float F5 = -10, E5 = -9, D5 = -8, C5 = -7, B4 = -6, A4 = -5, G4 = -4, F4 = -3, E4 = -2, D4 = -1,
                C4 = 0, A5 = -12, C6 = -14;

// A page of two staves (treble and bass) holding every kind of element in
// measures 1 to 6; more measures stay empty.
struct PicturePage : SymbolPage
{
    explicit PicturePage(int measures = 8) : SymbolPage(2, measures, 6.0f)
    {
        Score &s = score();
        s.StaffData[2].Clef = -2;
        for (int m = 0; m <= measures; ++m)
            s.StaffMeasureData.At(2, m).Clef = -2;
        Layout();
        Fill();
    }

    int32_t Note(int16_t staff, int16_t m, float x, float y, int code = SymNoteQuarter, uint8_t key = 60,
                 uint8_t down = 0)
    {
        return AddNote(staff, m, x, y, code, key, down);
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

    void Fill()
    {
        ScoreText title;
        title.Kind = -1;
        title.X = 360;
        title.Y = 2;
        title.Text = "시험 악보";
        title.FontName = "바탕";
        title.FontSize = 14;
        title.Bold = -1;
        AddText(1, 1, title);

        // Measure 1: note values with the stem up and down, dots, rests, accidentals.
        Note(1, 1, 0.3f, G4, SymNoteWhole, 67);
        Note(1, 1, 1.3f, B4, SymNoteHalf, 71, 1);
        int32_t e = Note(1, 1, 2.2f, A4, SymNoteQuarter, 69);
        NoteOf(e).Dots = 1;
        Note(1, 1, 3.0f, C5, SymNoteEighth, 72, 1);
        AddNote(1, 1, 3.6f, F4, SymSharp);
        Note(1, 1, 4.0f, F4, SymNote16th, 66);
        Note(1, 1, 4.6f, B4, SymRestQuarter, 0);
        Note(1, 1, 5.3f, B4, SymRestEighth, 0);

        // Measure 2: articulations and ledger lines above and below.
        e = Note(1, 2, 0.3f, G4, SymNoteQuarter, 67);
        NoteOf(e).Accent = 1;
        NoteOf(e).Staccato = 1;
        e = Note(1, 2, 1.3f, D5, SymNoteQuarter, 74, 1);
        NoteOf(e).Tenuto = 1;
        NoteOf(e).Accent = 1;
        Note(1, 2, 2.3f, C6, SymNoteQuarter, 84, 1);
        Note(1, 2, 3.3f, A5, SymNoteEighth, 81, 1);
        Note(1, 2, 4.3f, C4, SymNoteQuarter, 60);
        Note(1, 2, 5.2f, C4 + 3, SymNoteHalf, 55);

        // Measure 3: chords.
        e = Note(1, 3, 0.3f, G4, SymNoteQuarter, 67);
        Chord(e, {{B4, 71}, {D5, 74}});
        e = Note(1, 3, 1.5f, E4, SymNoteQuarter, 64);
        Chord(e, {{F4, 65}, {G4, 67}, {A4, 69}}); // a cluster of seconds
        e = Note(1, 3, 2.8f, C5, SymNoteHalf, 72, 1);
        Chord(e, {{D5, 74}, {F5, 77}});
        NoteOf(e).Dots = 1;
        e = Note(1, 3, 4.0f, C4, SymNoteEighth, 60);
        Chord(e, {{E4, 64}, {G4, 67}, {C5, 72}}); // wide: stem pieces
        NoteOf(e).Accent = 1;
        e = Note(1, 3, 5.2f, F5, SymNote16th, 77, 1);
        Chord(e, {{A4, 69}, {C5, 72}});

        // Measure 4: clef change, grace note, controller, placed symbols.
        Note(1, 4, 0.3f, B4, SymNoteQuarter, 71);
        Note(1, 4, 1.2f, D5, SymGraceEighth, 74);
        Note(1, 4, 1.6f, C5, SymNoteQuarter, 72);
        e = Note(1, 4, 2.6f, E5, SymNoteQuarter, 76);
        NoteOf(e).CtrlNumber = 7;
        Note(1, 4, 3.6f, -16, SymController, 0);
        AddSymbol(1, 4, 0.3f, 8, SymDynamics, int16_t(0xACB0));
        AddSymbol(1, 4, 4.5f, -15, SymFermata1);
        AddSymbol(1, 4, 0.5f, -20, SymChord, 3);
        AddSymbol(1, 4, 3.0f, -20, SymChord, 0);

        // Staff 2 (bass): notes, a clef change and pedal marks.
        Note(2, 1, 0.3f, -6, SymNoteHalf, 50, 1);
        Note(2, 1, 3.0f, -6, SymNoteHalf, 50, 1);
        e = Note(2, 2, 0.3f, 0, SymNoteQuarter, 40); // E2, one ledger line below
        NoteOf(e).Dots = 2;
        Note(2, 2, 2.2f, -12, SymNoteQuarter, 62, 1); // above the bass staff
        Note(2, 2, 3.2f, -6, SymRestHalf, 0);
        AddNote(2, 3, 0.1f, 0, SymClefTreble); // clefs stand at 0, as in the line header
        Note(2, 3, 1.5f, -4, SymNoteWhole, 55);
        e = Note(2, 3, 3.5f, -6, SymNoteHalf, 59);
        Chord(e, {{-8, 62}, {-10, 65}});
        AddSymbol(2, 2, 0.3f, 4, SymPedalDown);
        AddSymbol(2, 2, 4.5f, 4, SymPedalUp);
        ScoreText word;
        word.X = 0.2f;
        word.Y = 0;
        word.Text = "가사 la la";
        word.FontName = "바탕";
        word.FontSize = 10;
        AddText(1, 5, word);
        Note(1, 5, 0.3f, G4, SymNoteHalf, 67);
        Note(1, 5, 3.0f, G4, SymNoteHalf, 67);
        Note(1, 6, 0.3f, A4, SymNoteQuarter, 69);
        Note(1, 6, 3.0f, B4, SymNoteQuarter, 71);

        // Two-anchor graphics: anchors in canvas units from the measure start
        // (columns x 32) and in staff positions.
        auto graphic = [&](int code, int16_t m1, float x1, float y1, int16_t m2, float x2, float y2,
                           int16_t staff = 1) {
            ScoreGraphic g;
            g.Code = code;
            g.Staff1 = g.Staff2 = staff;
            g.Measure1 = m1;
            g.Measure2 = m2;
            g.X1 = x1 * 32;
            g.Y1 = y1;
            g.X2 = x2 * 32;
            g.Y2 = y2;
            g.Param2 = 1;
            AddGraphic(g);
        };
        graphic(SymSlur, 2, 0.35f, -12, 2, 1.35f, -12);
        graphic(SymTie, 5, 0.45f, -2, 5, 3.15f, -2);
        graphic(SymCrescendo, 1, 0.3f, 3, 1, 3.0f, 4.5f);
        graphic(SymDecrescendo, 1, 3.5f, 3, 1, 5.8f, 4.5f);
        graphic(SymLine, 6, 0.3f, -16, 6, 5.0f, -16);
        graphic(SymCircle, 6, 3.2f, -4, 6, 3.8f, -2);
        graphic(SymSolidLine, 3, 0.3f, 2, 3, 2.0f, 2);
    }
};

} // namespace picturetest
