/*
 * Turns a click on the scanned image into a row of text columns for the note list, and keeps that
 * list ordered and counted. MakeNoteRow converts the click's pixel offsets from the reference
 * point with NoteStep and NoteX and formats the position with XColumnText. It refuses the click
 * when either scale is not above 0, or when the stored rows already reach kScanNoteUpperBound.
 * InsertSorted places the finished row by its X text, RemoveTicked drops checked rows, and
 * StoredRowCount counts every row but the blank ones for the full-list check.
 */
#include "scan/NoteRows.h"

#include "model/CursorTag.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "scan/ScanNotes.h"

#include <algorithm>

namespace tavrino::scan {

namespace {

bool IsNoteOrRest(int kind)
{
    // Symbol codes from SymNoteWhole through SymRest32nd are taken as one contiguous range; these
    // kinds get the half-unit grid in NoteX.
    return kind >= model::SymNoteWhole && kind <= model::SymRest32nd;
}

bool IsBlank(const NoteRow &row)
{
    // The Kind text is read back as a number, so a row is blank when its leading number rounds to
    // kBlankRow (1).
    return model::RoundTo<int>(model::LeadingNumber(row.Kind)) == kBlankRow;
}

} // namespace

std::optional<int> NoteStep(float dy, float lineSpacing)
{
    // The comparison is negated so that a NaN spacing is refused as well, not only 0 or below.
    if (!(lineSpacing > 0.0f))
        return std::nullopt;
    // One step for each half spacing. With spacing 20, dy 20 gives 20 / 10 = 2, so step 8. A dy of
    // -10, above the top line, gives step 11.
    return 10 - model::RoundTo<int>(dy / (lineSpacing * 0.5f));
}

std::optional<float> NoteX(int kind, float dx, float unitWidth)
{
    if (!(unitWidth > 0.0f))
        return std::nullopt;
    const float grid = IsNoteOrRest(kind) ? 0.5f : 0.25f;
    const float steps = dx / (unitWidth * grid);
    // The position is counted in grid steps and then scaled back. With unit 30, a note at dx 24 is
    // 24 / 15 = 1.6 steps, which rounds to 2, so x = 1.0.
    return float(model::RoundHalfEven(steps)) * grid;
}

std::string XColumnText(float x)
{
    // Positions lie on a quarter grid, so x * 100 is a whole number. Zeros
    // in front, then the last five characters.
    std::string text = std::to_string(model::RoundTo<long long>(double(x) * 100.0));
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), '0');
    return text.substr(text.size() - 5);
}

NoteRowResult MakeNoteRow(const std::vector<NoteRow> &rows, const NoteClick &click, float lineSpacing,
                          float unitWidth, const std::string &key)
{
    NoteRowResult result;
    const std::optional<int> step = NoteStep(click.Dy, lineSpacing);
    const std::optional<float> x = NoteX(click.Kind, click.Dx, unitWidth);
    if (!step || !x) {
        result.Error = NoteClickError::NoScale;
        return result;
    }
    // Blank rows are accepted even on a full list, because a transfer stores nothing for them.
    if (click.Kind != kBlankRow && StoredRowCount(rows) >= kScanNoteUpperBound) {
        result.Error = NoteClickError::ListFull;
        return result;
    }
    NoteRow &row = result.Row;
    row.Key = key;
    row.Kind = std::to_string(click.Kind);
    row.Step = std::to_string(*step);
    row.X = XColumnText(*x);
    row.Dot = std::to_string(click.Dot);
    row.Stem = std::to_string(click.Stem);
    row.Articulation = std::to_string(click.Articulation);
    row.AddedNote = std::to_string(click.AddedNote ? 1 : 0);
    return result;
}

void InsertSorted(std::vector<NoteRow> &rows, NoteRow row)
{
    // upper_bound with the new X on the left finds the first row whose X text is greater, so rows
    // with an equal text stay ahead of it. The comparison is between strings; the fixed
    // five-character width is what makes it follow numeric order for non-negative positions.
    const auto at = std::upper_bound(rows.begin(), rows.end(), row.X,
                                     [](const std::string &x, const NoteRow &r) { return x < r.X; });
    rows.insert(at, std::move(row));
}

void RemoveTicked(std::vector<NoteRow> &rows)
{
    std::erase_if(rows, [](const NoteRow &r) { return r.Ticked; });
}

int StoredRowCount(const std::vector<NoteRow> &rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const NoteRow &r) { return !IsBlank(r); }));
}

} // namespace tavrino::scan
