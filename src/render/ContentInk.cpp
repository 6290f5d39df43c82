#include "render/ContentInk.h"

#include "layout/ChordHeads.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/Articulations.h"
#include "render/Beams.h"
#include "render/MusicGlyphs.h"
#include "render/NoteHeads.h"
#include "render/TupletMarks.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tavrino::render {

using namespace model;

namespace {

// Codes the walk prints as one glyph of their own at the element's position:
// accidentals, rests and the grace forms (their stems are in the glyph).
bool PrintsOwnGlyph(int code)
{
    return InCodeRange(code, SymSharp, SymDoubleFlat) || IsRestCode(code) ||
           InCodeRange(code, SymGraceSharp, SymGraceRest64th);
}

// The first element filed in the measure, 0 when it has none.
int32_t FirstElementOf(const Score &score, int measure)
{
    const ScoreMeasure *m = ItemAt(score.MeasureData, measure);
    const int32_t upper = UpperBound(score.ScoreData);
    int32_t i = m ? m->FirstElement : 0;
    if (i < 1 || i > upper || score.ScoreData[std::size_t(i)].Measure != measure)
        i = FindMeasureInsertIndex(score, int16_t(measure));
    while (i > 1 && i <= upper && score.ScoreData[std::size_t(i - 1)].Measure == measure)
        --i;
    return i >= 1 && i <= upper && score.ScoreData[std::size_t(i)].Measure == measure ? i : 0;
}

std::optional<QRectF> RowInk(int row)
{
    if (!IsSymbolTableCode(row))
        return std::nullopt;
    return MusicGlyphs::Instance().InkBox(char16_t(SymbolTable(row).GlyphChar));
}

} // namespace

double GlyphInkTop(const RenderTarget &target, int row, double y)
{
    const std::optional<QRectF> box = RowInk(row);
    return box ? y + box->top() * target.FontSizeUnits() / MusicGlyphs::DesignEm : y;
}

double MeasureInkTop(const Score &score, const ScoreView &view, const RenderTarget &target, int staff,
                     int measure, double staffTopY, double fromX, double toX)
{
    double top = std::numeric_limits<double>::infinity();
    const double scale = target.FontSizeUnits() / MusicGlyphs::DesignEm;
    const float step = view.StepHeight;
    auto y = [&](double position) { return staffTopY + position * step; };
    // A glyph printed with the pen at (x, printY), x from the measure's left
    // edge: counted where its ink lies between fromX and toX.
    auto inkAt = [&](int row, double x, double printY) {
        const std::optional<QRectF> box = RowInk(row);
        if (box && x + box->right() * scale >= fromX && x + box->left() * scale <= toX)
            top = std::min(top, printY + box->top() * scale);
    };
    // One printed as the walk prints most, its row's offset added to y.
    auto ink = [&](int row, double x, double printY) { inkAt(row, x, printY + RowOffsetY(row)); };
    // The content stands its shift right of the measure's left edge.
    const double origin = double(layout::MeasureContentShift(view, measure)) * view.XUnit;
    for (int32_t i = FirstElementOf(score, measure); i >= 1 && i <= UpperBound(score.ScoreData); ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure != measure)
            break;
        const ScoreNote *note = e.Kind == kKindNote && e.Staff == staff ? NoteOf(score, e) : nullptr;
        if (!note)
            continue;
        const int code = note->Code;
        const double x = origin + double(note->X) * view.XUnit;
        if (PrintsOwnGlyph(code)) {
            ink(code, x, y(note->Y));
            continue;
        }
        if (!IsNoteCode(code))
            continue;
        // Each head prints its own row at its position's y and the code's
        // offset, a head beside the stem a head's width further.
        const bool up = layout::StemDrawnUp(score, i);
        const ChordHeads heads = PlaceChordHeads(*note, HeadsStemUp(code, up));
        const double aside = (HeadsStemUp(code, up) ? 1.0 : -1.0) * HeadWidth(code, step);
        double head = note->Y;
        for (int h = 0; h < heads.Count; ++h) {
            const double pos = h == 0 ? double(note->Y) : double(heads.Pos[std::size_t(h)]);
            head = std::min(head, pos);
            inkAt(HeadRow(code), heads.Displaced[std::size_t(h)] ? x + aside : x, y(pos) + RowOffsetY(code));
        }
        const bool grouped = note->TupletFlag > 0;
        if (!up) {
            // Accent, tenuto and staccato stand above the highest head.
            const ArticulationOffsets &marks = grouped                              ? GroupedStemDownMarks
                                               : note->ChordY[0] != kChordSlotEmpty ? ChordStemDownMarks
                                                                                    : SingleStemDownMarks;
            if (note->Accent == 1)
                ink(SymAccent, x, y(head) + marks.Accent);
            if (note->Tenuto == 1)
                ink(SymTenuto, x, y(head) + marks.Tenuto);
            if (note->Staccato == 1)
                ink(SymStaccato, x + 2.0, y(head) + marks.Staccato);
            continue;
        }
        if (code == SymNoteWhole)
            continue;
        // A stem up ends at its tip: a group's at its beam line, with the
        // beam's outer row there and a triplet's bracket and number above;
        // a note's or chord's 7 steps above its highest head, or at the
        // middle line. A flag hangs below the tip.
        double tip = 0.0;
        if (grouped) {
            const double beamAt = GroupBeamPosition(*note, true, view);
            tip = beamAt - 7.0;
            if (FlagHooks(code) > 0)
                ink(SymGlyph60, x, BeamRowY(*note, true, view, float(staffTopY), 0));
            if (note->TupletFlag == 2) {
                const float bracket =
                    TupletBracketY([&](double p) { return float(y(p)); }, beamAt, true, step);
                ink(SymGlyph63, x, TupletNumberRow(bracket, true, step));
            }
        } else {
            tip = std::min(head - 7.0, MiddleLinePosition(view));
        }
        ink(SymGlyph61, x, y(tip + 7.0));
        if (FlagHooks(code) > 0)
            ink(FlagRow(code, true), x, y(FlagRowPosition(true, tip)));
    }
    return top;
}

} // namespace tavrino::render
