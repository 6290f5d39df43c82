#include "edit/MeasureRoom.h"

#include "edit/AccidentalMarks.h"
#include "layout/ChordHeads.h"
#include "layout/TieAnchors.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tavrino::edit {

namespace {

// An accidental or grace form leads into the note after it: it is written
// for that note and stands before it.
bool LeadsIntoNote(int code)
{
    int alteration = 0;
    return AccidentalAlteration(code, alteration) || model::IsGraceNoteCode(code) ||
           model::IsGraceRestCode(code);
}

void ShiftSymbolsAndTexts(model::Score &score, int16_t staff, int16_t measure, float from, float columns)
{
    const auto onStaff = [staff](int16_t s) { return staff == 0 || s == staff; };
    for (model::ScoreElement &e : score.ScoreData) {
        if (e.Measure != measure || !onStaff(e.Staff))
            continue;
        float *x = nullptr;
        if (e.Kind == model::kKindSymbol) {
            if (model::ScoreSymbol *s = model::ItemAt(score.SymbolData, e.SymbolIndex))
                x = &s->X;
        } else if (e.Kind == model::kKindText) {
            if (model::ScoreText *t = model::ItemAt(score.StringData, e.TextIndex);
                t && t->Kind != model::kPageTextKind)
                x = &t->X;
        }
        if (x && *x >= from) {
            *x += columns;
            e.X = *x;
        }
    }
}

// Calls f(anchor x) for each end of a graphic in the measure on the staff
// (0: every staff), in canvas units.
template <typename F> void ForEachAnchorIn(model::Score &score, int16_t staff, int16_t measure, F f)
{
    const auto onStaff = [staff](int16_t s) { return staff == 0 || s == staff; };
    for (std::size_t i = 1; i < score.GraphicData.size(); ++i) {
        model::ScoreGraphic &g = score.GraphicData[i];
        if (g.Measure1 == measure && onStaff(g.Staff1))
            f(layout::GraphicAnchor{g.Staff1, g.Measure1, g.X1, g.Y1}, g.X1);
        if (g.Measure2 == measure && onStaff(g.Staff2))
            f(layout::GraphicAnchor{g.Staff2, g.Measure2, g.X2, g.Y2}, g.X2);
    }
}

} // namespace

float RoomPlaceAt(const model::Score &score, int16_t staff, int16_t measure, float at)
{
    struct Heads
    {
        float X;
        double Right;
    };
    std::vector<Heads> heads;
    const int32_t upper = model::UpperBound(score.ScoreData);
    for (int32_t i = model::FindMeasureInsertIndex(score, measure); i <= upper; ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > measure)
            break;
        const model::ScoreNote *n =
            e.Staff == staff && e.Measure == measure ? model::NoteOf(score, e) : nullptr;
        // A grace note goes on with the note it leads into.
        if (n && (model::IsNoteCode(n->Code) || model::IsRestCode(n->Code)))
            heads.push_back({n->X, double(n->X) + layout::HeadsAcross(score, i).Right});
    }
    // Moved onto a note's place, the place may fall on the heads of the note
    // before it: on until it falls on none.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Heads &h : heads)
            if (h.X < at && double(at) < h.Right) {
                at = h.X;
                moved = true;
            }
    }
    return at;
}

void MakeRoomAt(model::Score &score, float xUnit, int16_t staff, int16_t measure, float at, float columns)
{
    // The staff's note records in the measure, by position.
    struct Item
    {
        model::ScoreElement *Element;
        model::ScoreNote *Note;
    };
    std::vector<Item> items;
    const int32_t upper = model::UpperBound(score.ScoreData);
    for (int32_t i = model::FindMeasureInsertIndex(score, measure); i <= upper; ++i) {
        model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > measure)
            break;
        if (e.Staff != staff || e.Measure != measure)
            continue;
        // A key change belongs to the measure's start, where its header is
        // drawn, whatever stands after it.
        if (model::ScoreNote *n = model::NoteOf(score, e); n && n->Code != model::SymTranspose)
            items.push_back({&e, n});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.Note->X < b.Note->X; });
    const auto first =
        std::find_if(items.begin(), items.end(), [at](const Item &it) { return it.Note->X >= at; });
    if (first == items.end())
        return;
    auto from = first;
    while (from != items.begin() && LeadsIntoNote(std::prev(from)->Note->Code))
        --from;
    const float fromX = std::min(at, from->Note->X);
    ShiftSymbolsAndTexts(score, staff, measure, fromX, columns);
    // A curve's end goes with the note it lies on, wherever the drag left it
    // beside the head; one on no note goes with what stands right of it.
    std::vector<float *> ends;
    ForEachAnchorIn(score, staff, measure, [&](const layout::GraphicAnchor &a, float &x) {
        const std::optional<layout::AnchoredNote> on = layout::NoteAtAnchor(score, a, xUnit);
        const model::ScoreNote *n =
            on ? model::NoteOf(score, score.ScoreData[std::size_t(on->Element)]) : nullptr;
        if (n ? n->X >= fromX : x >= fromX * xUnit)
            ends.push_back(&x);
    });
    for (float *x : ends)
        *x += columns * xUnit;
    for (auto it = from; it != items.end(); ++it) {
        it->Note->X += columns;
        it->Element->X = it->Note->X;
    }
}

} // namespace tavrino::edit
