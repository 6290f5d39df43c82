/*
 * Finds what lies under the pointer in the current measure and builds the hit boxes, panel places
 * and note-picture lookups used around it. InspectAt walks ScoreData from the first element of
 * view.CurrentMeasure until the walk passes that measure. It tests texts with TextHitBox, and
 * notes and each used chord slot with NoteHitBox; the first hit in element order wins. Both boxes
 * take x from layout::CalcMeasureX in the current measure and y from the staff band top plus
 * steps. ApplyTextFontChoice deletes a text, or writes a chosen font back to it, but only while
 * the target still matches its element.
 */
#include "edit/ElementAtPointer.h"

#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <algorithm>
#include <array>

namespace tavrino::edit {

using model::ItemAt;

namespace {

// Top of the element's staff band on the located line.
float BandTopOf(const model::Score &score, const model::ScoreView &view, const model::ScoreElement &e)
{
    // Uses the view's current page and line, not the element's own, so boxes fit only elements of
    // the measure the view currently stands on.
    return StaffBandTop(score, view, view.CurrentPage, view.CurrentLine, e.Staff);
}

float SpaceAboveOf(const model::Score &score, const model::ScoreElement &e)
{
    const model::ScoreStaff *st = e.Staff >= 1 ? ItemAt(score.StaffData, e.Staff) : nullptr;
    // An unknown staff counts as no space above.
    return st ? float(st->SpaceAbove) : 0.0f;
}

bool StaffKnown(const model::Score &score, const model::ScoreElement &e)
{
    return e.Staff >= 1 && ItemAt(score.StaffData, e.Staff) != nullptr;
}

struct Picture
{
    int Code;
    const char *Key;
};

// Positions 2..18 of the picture list; position 1 ("test") is never shown.
constexpr std::array<Picture, 17> kPictures = {{
    {model::SymNoteWhole, "온음표"},
    {model::SymNoteHalf, "이분음표"},
    {model::SymNoteQuarter, "사분음표"},
    {model::SymNoteEighth, "팔분음표"},
    {model::SymNote16th, "십육분음표"},
    {model::SymNote32nd, "삼십이분음표"},
    {model::SymRestWhole, "온쉼표"},
    {model::SymRestHalf, "이분쉼표"},
    {model::SymRestQuarter, "사분쉼표"},
    {model::SymRest16th, "십육분쉼표"},
    {model::SymRest32nd, "삼십이분쉼표"},
    {model::SymDoubleFlat, "더블플렛"},
    {model::SymDoubleSharp, "더블샾"},
    {model::SymFlat, "플렛"},
    {model::SymSharp, "샾"},
    {model::SymNatural, "제자리"},
    {model::SymRestEighth, "팔분쉼표"},
}};
// kPictures[0] is picture position 2, so every index is the array position plus this offset.
constexpr int kFirstPicture = 2;

} // namespace

HitBox TextHitBox(const model::Score &score, const model::ScoreView &view, const model::ScoreElement &e,
                  const model::ScoreText &text)
{
    const float b = BandTopOf(score, view, e);
    const float step = view.StepHeight;
    const float above = SpaceAboveOf(score, e);
    HitBox box;
    box.Left = float(layout::CalcMeasureX(score, view, view.CurrentMeasure, text.X));
    // The text is drawn a quarter column in: the box reaches its drawn end.
    box.Right = box.Left + view.XUnit * 0.25f + text.Width;
    // With above 2, step 4, Y 0 and Height 12, the top is b + 48 and the bottom is b + 1 + 56 + 12
    // = b + 69.
    box.Top = b + (above + 10.0f) * step + text.Y * step;
    box.Bottom = b + 1.0f + (above + 12.0f) * step + text.Y * step + text.Height;
    return box;
}

HitBox NoteHitBox(const model::Score &score, const model::ScoreView &view, const model::ScoreElement &e,
                  const model::ScoreNote &note, float position)
{
    // Codes outside the symbol table get all-zero metrics, so their box shrinks to the single
    // point x, y.
    static const model::SymbolMetrics kNone{};
    const model::SymbolMetrics &m =
        model::IsSymbolTableCode(note.Code) ? model::SymbolTable(note.Code) : kNone;
    const float step = view.StepHeight;
    const float x = float(layout::CalcMeasureX(score, view, view.CurrentMeasure, note.X));
    // The head's y is the band top + 1 + (above + 12 + position) steps, shifted by the symbol's
    // own OffsetY. Chord slots reuse this with their slot step as position.
    const float y = BandTopOf(score, view, e) + 1.0f + (SpaceAboveOf(score, e) + 12.0f) * step +
                    position * step + float(m.OffsetY);
    return {x + float(m.BoxX0), y + float(m.BoxY0), x + float(m.BoxX1), y + float(m.BoxY1)};
}

Inspection InspectAt(const model::Score &score, const model::ScoreView &view, float x, float y,
                     const TextMeasurer &measure)
{
    Inspection found;
    const int last = model::UpperBound(score.ScoreData);
    // Starts at the current measure's first index and breaks on a later measure, which relies on
    // ScoreData being ordered by measure.
    for (int32_t i = model::FindMeasureInsertIndex(score, view.CurrentMeasure); i <= last; ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > view.CurrentMeasure)
            break;
        if (!StaffKnown(score, e))
            continue;
        if (e.Kind == model::kKindText) {
            const model::ScoreText *t = e.TextIndex >= 1 ? ItemAt(score.StringData, e.TextIndex) : nullptr;
            // Title-block texts stand at page positions of their own, outside every measure.
            if (t == nullptr || t->Kind == -1)
                continue;
            model::ScoreText sized = *t;
            // An unmeasured text (0 width and 0 height) is measured on a copy, so the score is not
            // touched. Without a measurer the box keeps zero size.
            if (sized.Width == 0.0f && sized.Height == 0.0f && measure) {
                const TextExtent extent =
                    measure(sized.Text, sized.FontName, sized.FontSize, sized.Bold != 0);
                sized.Width = extent.Width;
                sized.Height = extent.Height;
            }
            const HitBox box = TextHitBox(score, view, e, sized);
            if (box.Contains(x, y))
                return {Inspected::Text, i, kSlotSingle, box};
            continue;
        }
        if (e.Kind != model::kKindNote)
            continue;
        const model::ScoreNote *n = model::NoteOf(score, e);
        if (n == nullptr)
            continue;
        // A chord is a note whose first chord slot is used.
        const bool chord = n->ChordY[0] != model::kChordSlotEmpty;
        const HitBox own = NoteHitBox(score, view, e, *n, n->Y);
        if (own.Contains(x, y)) {
            // Controller events are reported as Controller, and their chord slots are never
            // tested.
            if (model::IsControllerCode(n->Code))
                return {Inspected::Controller, i, kSlotSingle, own};
            return {Inspected::Note, i, chord ? kSlotChordMain : kSlotSingle, own};
        }
        if (!chord || model::IsControllerCode(n->Code))
            continue;
        // Chord notes in slot order; the used slots come first.
        for (int j = 0; j < model::kChordSlots; ++j) {
            const int16_t pos = n->ChordY[std::size_t(j)];
            // Used slots come first, so the first empty slot ends the search.
            if (pos == model::kChordSlotEmpty)
                break;
            const HitBox box = NoteHitBox(score, view, e, *n, float(pos));
            if (box.Contains(x, y))
                return {Inspected::Note, i, j, box};
        }
    }
    // No hit returns a default Inspection.
    return found;
}

PanelPlace NotePanelPlace(const HitBox &box, float width, float height, const CanvasArea &canvas)
{
    PanelPlace p;
    // The panel opens right of and below the box. If it would overflow, it is pushed back so its
    // far edge meets the canvas edge: Right 500, width 200 and ScaleWidth 600 give Left 400.
    p.Left = box.Right + width <= canvas.ScaleWidth ? box.Right : canvas.ScaleWidth - width;
    p.Top = box.Bottom + height <= canvas.ScaleHeight ? box.Bottom : canvas.ScaleHeight - height;
    return p;
}

PanelPlace KeepInView(PanelPlace at, float width, float height, const HitBox &view)
{
    // The max is applied last, so a panel wider or taller than the view keeps its left or top edge
    // on the view's.
    at.Left = std::max(std::min(at.Left, view.Right - width), view.Left);
    at.Top = std::max(std::min(at.Top, view.Bottom - height), view.Top);
    return at;
}

int NotePictureIndex(int code)
{
    for (std::size_t k = 0; k < kPictures.size(); ++k)
        if (kPictures[k].Code == code)
            return int(k) + kFirstPicture;
    // 0 for a code with no picture.
    return 0;
}

const char *NotePictureKey(int index)
{
    const int k = index - kFirstPicture;
    // Indexes outside positions 2..18 give an empty key.
    return k >= 0 && k < int(kPictures.size()) ? kPictures[std::size_t(k)].Key : "";
}

int NotePictureCode(int index)
{
    const int k = index - kFirstPicture;
    // Indexes outside positions 2..18 give code 0.
    return k >= 0 && k < int(kPictures.size()) ? kPictures[std::size_t(k)].Code : 0;
}

TextFontValues TextFontHandOver(const model::ScoreText &text)
{
    return {text.Text, text.FontName, text.FontSize, text.Color, text.Bold, text.Italic};
}

EditResult ApplyTextFontChoice(model::Score &score, model::ScoreView &view, const TextTarget &target,
                               bool remove, const TextFontValues &choice, const TextMeasurer &measure)
{
    EditResult r;
    const model::ScoreElement *e = target.Index >= 1 ? ItemAt(score.ScoreData, target.Index) : nullptr;
    // A stale target, meaning one whose element no longer equals the stored copy or is not a text,
    // changes nothing.
    if (e == nullptr || !(*e == target.Element) || e->Kind != model::kKindText || e->TextIndex < 1)
        return r;
    model::ScoreText *t = ItemAt(score.StringData, e->TextIndex);
    if (t == nullptr)
        return r;
    if (remove) {
        // Only this text goes, whatever was selected before.
        model::ClearMarks(score);
        score.ScoreData[std::size_t(target.Index)].Mark = model::kMarkSelected;
        // Changed only when the delete removed something. The selection count is reset because the
        // marks were cleared.
        r.Changed = model::DeleteSelectedElements(score) > 0;
        view.SelectionCount = 0;
        return r;
    }
    // An empty font name is taken as a cancelled choice, and nothing changes.
    if (choice.FontName.empty())
        return r;
    const model::ScoreText before = *t;
    t->FontName = choice.FontName;
    t->FontSize = choice.FontSize;
    // Bold and Italic are stored as -1 or 0, whatever nonzero value the choice holds.
    t->Bold = choice.Bold != 0 ? -1 : 0;
    t->Italic = choice.Italic != 0 ? -1 : 0;
    t->Color = choice.Color;
    // An empty choice text keeps the current wording.
    if (!choice.Text.empty())
        t->Text = choice.Text;
    // Measured again in its new wording and font, so its click box fits it.
    if (measure) {
        const TextExtent extent = measure(t->Text, t->FontName, t->FontSize, t->Bold != 0);
        t->Width = extent.Width;
        t->Height = extent.Height;
    }
    // Changed only when the record really differs, so choosing the same values again leaves the
    // undo snapshot and modified flag as they were.
    r.Changed = !(*t == before);
    return r;
}

} // namespace tavrino::edit
