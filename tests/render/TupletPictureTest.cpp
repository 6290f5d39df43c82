#include "TupletPageFixture.h"
#include "layout/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using tuptest::NoteX;
using tuptest::TupletPage;

namespace {

// Staff positions of a treble staff (top line F5 -10, bottom line E4 -2).
constexpr int16_t F5 = -10, E5 = -9, D5 = -8, C5 = -7, B4 = -6, A4 = -5, G4 = -4, F4 = -3, E4 = -2, D4 = -1,
                  C4 = 0;

// Two staves (treble, bass) of triplets and a tuplet: eighths and sixteenths
// with the stems up and down, rests at the start, inside and at the end of a
// triplet, chords with seconds, a quarter triplet and mixed values.
struct TupletPicture : TupletPage
{
    int32_t id = 100;

    TupletPicture() : TupletPage(2, 4)
    {
        Score &s = score();
        s.StaffData[2].Clef = -2;
        for (int m = 0; m <= 4; ++m)
            s.StaffMeasureData.At(2, m).Clef = -2;
        Layout();
        Fill();
        Extents();
    }

    struct N
    {
        float x;
        float y;
        int code = SymNoteEighth;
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
            const int32_t e = Member(m, n.x, n.y, n.code, id, flag, down, staff);
            NoteOf(e).Key = n.key;
            int k = 0;
            for (const auto &[pos, key] : n.chord) {
                NoteOf(e).ChordY[std::size_t(k)] = pos;
                NoteOf(e).ChordNote[std::size_t(k)].Key = key;
                ++k;
            }
            out.push_back(e);
        }
        return out;
    }

    void Fill()
    {
        // Measure 1: eighths with the stems up, then down.
        Group(1, 1, {{0.5f, G4, 23, 67}, {1.5f, A4, 23, 69}, {2.5f, B4, 23, 71}});
        Group(1, 1, {{3.25f, D5, 23, 74}, {4.25f, C5, 23, 72}, {5.25f, A4, 23, 69}}, 1);
        // Measure 2: sixteenths, a rest inside, a rest first.
        Group(1, 2, {{0.25f, E4, 24, 64}, {0.75f, F4, 24, 65}, {1.25f, G4, 24, 67}});
        Group(1, 2, {{2.0f, A4, 23, 69}, {2.75f, B4, SymRestEighth, 0}, {3.5f, C5, 23, 72}});
        Group(1, 2, {{4.25f, B4, SymRestEighth, 0}, {4.75f, F4, 23, 65}, {5.5f, A4, 23, 69}});
        // Measure 3: chords with the stems up; chords with seconds, stems down,
        // ending with a rest.
        Group(1, 3,
              {{0.5f, C4, 23, 60, {{E4, 64}, {G4, 67}}},
               {1.5f, D4, 23, 62, {{F4, 65}, {A4, 69}}},
               {2.5f, E4, 23, 64, {{G4, 67}, {B4, 71}}}});
        Group(1, 3,
              {{3.5f, B4, 23, 71, {{C5, 72}}},
               {4.5f, A4, 23, 69, {{C5, 72}, {E5, 76}}},
               {5.25f, D5, SymRestEighth, 0}},
              1);
        // Measure 4: eighth, sixteenth, sixteenth; a tuplet of five sixteenths
        // with staccatos.
        Group(1, 4, {{0.5f, G4, 23, 67}, {1.5f, A4, 24, 69}, {2.0f, B4, 24, 71}});
        const auto five = Group(1, 4,
                                {{3.0f, E4, 24, 64},
                                 {3.5f, F4, 24, 65},
                                 {4.0f, G4, 24, 67},
                                 {4.5f, A4, 24, 69},
                                 {5.0f, B4, 24, 71}},
                                0, 1);
        for (int32_t e : five)
            NoteOf(e).Staccato = 1;

        // Bass staff: a quarter triplet with the stems down, eighth chords
        // with the stems down, plain notes.
        Group(
            2, 1,
            {{0.5f, -6, SymNoteQuarter, 50}, {2.5f, -5, SymNoteQuarter, 52}, {4.5f, -4, SymNoteQuarter, 53}},
            1);
        Group(
            2, 2,
            {{0.5f, -6, 23, 50, {{-8, 53}}}, {1.5f, -7, 23, 52, {{-9, 55}}}, {2.5f, -8, 23, 53, {{-10, 57}}}},
            1);
        AddNote(2, 2, 4.0f, -6, SymNoteHalf, 50, 1);
        Group(2, 3, {{0.5f, 0, 23, 40}, {1.5f, -2, 23, 43}, {2.5f, -4, 23, 47}});
        AddNote(2, 3, 4.0f, -6, SymNoteHalf, 50, 1);
        AddNote(2, 4, 0.5f, -6, SymNoteWhole, 50);
    }
};

QString OutputPath(const char *name)
{
    QDir().mkpath(QStringLiteral(TAVRINO_TEST_OUTPUT));
    return QDir(QStringLiteral(TAVRINO_TEST_OUTPUT)).filePath(QString::fromLatin1(name));
}

int InkIn(const QImage &img, int x0, int x1, int y0, int y1)
{
    int ink = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            ink += qGray(img.pixel(x, y)) < 128;
    return ink;
}

} // namespace

TEST(TupletPicture, RendersTripletsWithBeamsAttachedToTheirStems)
{
    TupletPicture p;
    QImage img(p.view().CanvasWidth, p.view().CanvasHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        render::PainterTarget t(img);
        layout::DrawScorePage(p.score(), p.view(), 0, t, 1, p.window);
    }
    ASSERT_TRUE(img.save(OutputPath("tuplet-groups.png")));
    img.copy(80, 0, 420, 300).scaled(1260, 900).save(OutputPath("tuplet-groups-zoom1.png"));
    img.copy(480, 0, 436, 300).scaled(1308, 900).save(OutputPath("tuplet-groups-zoom2.png"));

    // The first triplet's beam (row 0, stems up, beam line at B4) is one
    // unbroken bar from the first stem to the third.
    const int top = int(p.NoteY(B4)) + 12;
    const int x1 = int(NoteX(1, 0.5f)) + 9;
    const int x3 = int(NoteX(1, 2.5f)) + 9;
    for (int x = x1; x <= x3; ++x)
        EXPECT_GT(InkIn(img, x, x, top, top + 4), 2) << x;
    // The first note's stem joins its head to the beam.
    const int headY = int(p.NoteY(G4)) + 40;
    for (int y = top + 4; y < headY; ++y)
        EXPECT_GT(InkIn(img, x1 - 1, x1 + 1, y, y), 0) << y;
}
