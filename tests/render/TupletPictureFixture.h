#pragma once

// The tuplet picture: two staves (treble, bass) of triplets and a tuplet,
// eighths and sixteenths with the stems up and down, rests at the start,
// inside and at the end of a triplet, chords with seconds, a quarter triplet
// and mixed values. Drawn whole by the tuplet picture test and stored, with
// more, as tests/data/all-elements.tavr.

#include "TupletPageFixture.h"
#include "model/SymbolCodes.h"

#include <utility>
#include <vector>

namespace tuptest {

// Staff positions of a treble staff (top line F5 -10, bottom line E4 -2).
namespace treble {
constexpr int16_t F5 = -10, E5 = -9, D5 = -8, C5 = -7, B4 = -6, A4 = -5, G4 = -4, F4 = -3, E4 = -2, D4 = -1,
                  C4 = 0;
} // namespace treble

// Adds the groups to four measures (from `first`) of a page whose staves 1
// and 2 are treble and bass and whose measures are 6 columns wide. Call
// SetTupletExtents when every group is in.
struct TupletPictureFill
{
    symtest::SymbolPage &page;
    int16_t first = 1;
    int32_t id = 100;

    int16_t M(int m) const { return int16_t(first + m - 1); }

    struct N
    {
        float x;
        float y;
        int code = model::SymNoteEighth;
        uint8_t key = 60;
        std::vector<std::pair<int16_t, uint8_t>> chord = {};
    };
    // One group; `flag` 2 a triplet, 1 a tuplet.
    std::vector<int32_t> Group(int16_t staff, int16_t m, std::vector<N> notes, uint8_t down = 0,
                               uint8_t flag = 2)
    {
        ++id;
        std::vector<int32_t> out;
        for (const N &n : notes) {
            const int32_t e = page.AddNote(staff, m, n.x, n.y, n.code, n.key, down);
            model::ScoreNote &note = page.NoteOf(e);
            note.TupletId = id;
            note.TupletFlag = flag;
            int k = 0;
            for (const auto &[pos, key] : n.chord) {
                note.ChordY[std::size_t(k)] = pos;
                note.ChordNote[std::size_t(k)].Key = key;
                ++k;
            }
            out.push_back(e);
        }
        return out;
    }

    void Fill()
    {
        using namespace treble;
        using namespace model;
        // Measure 1: eighths with the stems up, then down.
        Group(1, M(1), {{0.5f, G4, 23, 67}, {1.5f, A4, 23, 69}, {2.5f, B4, 23, 71}});
        Group(1, M(1), {{3.25f, D5, 23, 74}, {4.25f, C5, 23, 72}, {5.25f, A4, 23, 69}}, 1);
        // Measure 2: sixteenths, a rest inside, a rest first.
        Group(1, M(2), {{0.25f, E4, 24, 64}, {0.75f, F4, 24, 65}, {1.25f, G4, 24, 67}});
        Group(1, M(2), {{2.0f, A4, 23, 69}, {2.75f, B4, SymRestEighth, 0}, {3.5f, C5, 23, 72}});
        Group(1, M(2), {{4.25f, B4, SymRestEighth, 0}, {4.75f, F4, 23, 65}, {5.5f, A4, 23, 69}});
        // Measure 3: chords with the stems up; chords with seconds, stems down,
        // ending with a rest.
        Group(1, M(3),
              {{0.5f, C4, 23, 60, {{E4, 64}, {G4, 67}}},
               {1.5f, D4, 23, 62, {{F4, 65}, {A4, 69}}},
               {2.5f, E4, 23, 64, {{G4, 67}, {B4, 71}}}});
        Group(1, M(3),
              {{3.5f, B4, 23, 71, {{C5, 72}}},
               {4.5f, A4, 23, 69, {{C5, 72}, {E5, 76}}},
               {5.25f, D5, SymRestEighth, 0}},
              1);
        // Measure 4: eighth, sixteenth, sixteenth; a tuplet of five sixteenths
        // with staccatos.
        Group(1, M(4), {{0.5f, G4, 23, 67}, {1.5f, A4, 24, 69}, {2.0f, B4, 24, 71}});
        const auto five = Group(1, M(4),
                                {{3.0f, E4, 24, 64},
                                 {3.5f, F4, 24, 65},
                                 {4.0f, G4, 24, 67},
                                 {4.5f, A4, 24, 69},
                                 {5.0f, B4, 24, 71}},
                                0, 1);
        for (int32_t e : five)
            page.NoteOf(e).Staccato = 1;

        // Bass staff: a quarter triplet with the stems down, eighth chords
        // with the stems down, plain notes.
        Group(
            2, M(1),
            {{0.5f, -6, SymNoteQuarter, 50}, {2.5f, -5, SymNoteQuarter, 52}, {4.5f, -4, SymNoteQuarter, 53}},
            1);
        Group(
            2, M(2),
            {{0.5f, -6, 23, 50, {{-8, 53}}}, {1.5f, -7, 23, 52, {{-9, 55}}}, {2.5f, -8, 23, 53, {{-10, 57}}}},
            1);
        page.AddNote(2, M(2), 4.0f, -6, SymNoteHalf, 50, 1);
        Group(2, M(3), {{0.5f, 0, 23, 40}, {1.5f, -2, 23, 43}, {2.5f, -4, 23, 47}});
        page.AddNote(2, M(3), 4.0f, -6, SymNoteHalf, 50, 1);
        page.AddNote(2, M(4), 0.5f, -6, SymNoteWhole, 50);
    }
};

struct TupletPicture : TupletPage
{
    TupletPicture() : TupletPage(2, 4)
    {
        model::Score &s = score();
        s.StaffData[2].Clef = -2;
        for (int m = 0; m <= 4; ++m)
            s.StaffMeasureData.At(2, m).Clef = -2;
        Layout();
        TupletPictureFill{*this}.Fill();
        Extents();
    }
};

} // namespace tuptest
