// A fermata placed over a staff's notes stands clear of their stems, flags
// and beams on every staff; one already clear of them, or below its staff,
// stands where it is stored.

#include "SymbolPageFixture.h"
#include "common/GlyphInk.h"
#include "model/SymbolTable.h"

#include <QRectF>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace tavrino;
using namespace tavrino::model;
using symtest::SymbolPage;

struct FermataCase
{
    const char *what;
    int staff;
    int code;     // of the notes under it
    float y;      // the fermata's stored step
    bool tuplet;  // the notes beamed as a triplet
    bool clearOf; // stored clear of the notes: drawn as stored
};

TEST(Fermatas, StandClearOfTheNotesUnderThem)
{
    const FermataCase cases[] = {
        {"over a G5 quarter on the page's top staff", 1, SymNoteQuarter, -19, false, false},
        {"over a G5 half note", 1, SymNoteHalf, -20, false, false},
        {"over a G5 eighth's flag", 1, SymNoteEighth, -19, false, false},
        {"over the second staff's G5", 2, SymNoteQuarter, -19, false, false},
        {"over a triplet's beam", 1, SymNoteEighth, -20, true, false},
        {"stored clear of the stem", 1, SymNoteQuarter, -28, false, true},
        {"below the staff", 1, SymNoteQuarter, 4, false, true},
    };
    for (const FermataCase &c : cases) {
        SCOPED_TRACE(c.what);
        SymbolPage p(2, 2);
        p.Layout();
        for (int i = 0; i < 3; ++i) {
            const int32_t e = p.AddNote(int16_t(c.staff), 1, 1.0f + float(i), -11.0f, c.code, 79, 0);
            if (c.tuplet) {
                p.NoteOf(e).TupletFlag = 2;
                p.NoteOf(e).TupletId = 1;
                p.NoteOf(e).TupletMin = -11;
                p.NoteOf(e).TupletMax = -11;
            }
        }
        p.AddSymbol(int16_t(c.staff), 1, 2.0f, c.y, SymFermata1);
        p.Render();

        std::optional<QRectF> fermata;
        QRectF notes;
        const std::string mark = render::GlyphString(SymbolTable(SymFermata1).GlyphChar);
        for (const render::DrawCall &d : p.target.Calls()) {
            const std::optional<QRectF> ink = test::InkOfCall(p.target, d);
            if (!ink)
                continue;
            if (d.op == render::DrawCall::Op::Print && d.text == mark)
                fermata = ink;
            else
                notes = notes.isNull() ? *ink : notes.united(*ink);
        }
        ASSERT_TRUE(fermata);
        const float step = p.view().StepHeight;
        // Where the fermata prints as stored.
        const float storedY = p.NoteY(2.0f + c.y, c.staff) + SymbolTable(SymFermata1).OffsetY;
        const auto prints = p.PrintsOf(char16_t(SymbolTable(SymFermata1).GlyphChar));
        ASSERT_EQ(prints.size(), 1u);
        if (c.clearOf) {
            EXPECT_FLOAT_EQ(prints[0].state.CurrentY, storedY);
        } else {
            EXPECT_LE(fermata->bottom(), notes.top() - 0.5 * step)
                << "the fermata touches the notes under it";
            EXPECT_GT(fermata->bottom(), notes.top() - 1.5 * step)
                << "the fermata rose further than it needed";
        }
    }
}

} // namespace
