#pragma once

// A drawn page's notes against the bar lines before them: how far each
// note's ink stands right of the ink of the nearest bar line on its left, on
// its own staff. A note at a measure's usual first place (column 0.25) keeps
// one gap in every measure; a bar line drawn off its measure's left edge
// changes it.

#include "common/GlyphInk.h"
#include "model/SymbolCodes.h"
#include "render/RecordingTarget.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tavrino::test {

struct NoteAfterBar
{
    QRectF Ink;       // the note's
    double Gap = 0.0; // from the bar line's ink to the note's, canvas units
};

// Every whole, half or quarter note and head printed on the page that
// follows a thin bar line, with its gap; notes of a line's first measure,
// which follow the staff's start line, are left out.
inline std::vector<NoteAfterBar> NotesAfterBarLines(const render::RecordingTarget &target)
{
    using namespace model;
    const std::vector<GlyphInk> bars = InkOf(target, {SymStaffStartLine});
    const std::vector<GlyphInk> notes =
        InkOf(target, {SymNoteWhole, SymNoteHalf, SymNoteQuarter, SymNoteHalf + StemDownGlyphOffset,
                       SymNoteQuarter + StemDownGlyphOffset, SymHeadFilled, SymHeadOpen});
    double startLine = std::numeric_limits<double>::infinity();
    for (const GlyphInk &b : bars)
        startLine = std::min(startLine, b.Ink.left());
    constexpr double kReach = 40.0; // a note on ledger lines still belongs to its staff's bar line
    std::vector<NoteAfterBar> out;
    for (const GlyphInk &q : notes) {
        const GlyphInk *before = nullptr;
        for (const GlyphInk &b : bars) {
            const bool beside =
                b.Ink.top() < q.Ink.bottom() + kReach && q.Ink.top() < b.Ink.bottom() + kReach;
            if (beside && b.Ink.left() <= q.Ink.left() && (!before || b.Ink.left() > before->Ink.left()))
                before = &b;
        }
        if (before && before->Ink.left() > startLine)
            out.push_back({q.Ink, q.Ink.left() - before->Ink.right()});
    }
    return out;
}

} // namespace tavrino::test
