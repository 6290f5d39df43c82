#include "scan/ScanTransfer.h"

#include "model/CursorTag.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

namespace tavrino::scan {

namespace {

double Value(const std::string &text)
{
    return model::LeadingNumber(text);
}

uint8_t ByteValue(const std::string &text)
{
    return model::RoundTo<uint8_t>(Value(text));
}

bool IsAccidental(int kind)
{
    return kind >= model::SymSharp && kind <= model::SymDoubleFlat;
}

} // namespace

float CorrectedAutoStep(float a)
{
    return (a < 0.5f || a > 3.0f) ? 2.0f : a;
}

int FillScanNotes(const std::vector<NoteRow> &rows, const TransferOptions &options, float unitWidth,
                  ScanNoteList &list)
{
    list.Clear();
    const float a = CorrectedAutoStep(options.AutoStep);
    // Clicks closer than the narrow limit are one chord; gaps beyond the wide
    // limit advance by whole half units.
    const float wideLimit = a >= 2.0f ? 1.6f : 1.0f;
    const float narrowLimit = a >= 2.0f ? 0.4f : 0.2f;

    bool firstRow = true;
    float stepFlag = 0.0f;
    float autoX = 0.0f;
    float lastClickedX = 0.0f;
    uint8_t previousStem = 0;
    float previousAutoX = 0.0f;

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NoteRow &row = rows[i];
        const int kind = model::RoundTo<int>(Value(row.Kind));
        if (kind == kBlankRow) {
            autoX += a * 0.5f * 100.0f;
            previousAutoX = autoX;
            continue;
        }
        const uint8_t flag = ByteValue(row.AddedNote);
        float x100 = float(Value(row.X));
        // An accidental is clicked on the note it belongs to, so it stands
        // half a unit (in hundredths) before it.
        if (IsAccidental(kind))
            x100 -= unitWidth / 2.0f;
        const float step = float(Value(row.Step));
        const uint8_t dot = ByteValue(row.Dot);
        uint8_t stem = ByteValue(row.Stem);
        if (options.AutoStem)
            stem = step < 6.0f ? 0 : 1;
        const uint8_t articulation = ByteValue(row.Articulation);

        // The first note lies at the insertion point of the score.
        if (firstRow) {
            x100 = 0.0f;
            if (options.AutoX) {
                lastClickedX = 0.0f;
                autoX = 0.0f;
            }
            firstRow = false;
            if (i == 0) {
                previousStem = stem;
                previousAutoX = autoX;
            }
        }

        if (options.AutoX) {
            float factor = 1.0f;
            const float gap = (x100 - lastClickedX) / 100.0f;
            if (gap > wideLimit)
                factor = float(int(gap / 0.5f)) * 0.5f;
            else if (gap < narrowLimit && kind >= model::SymNoteWhole && kind <= model::SymRest64th)
                factor = 0.0f; // a chord: same place as the note before
            if (i > 0) {
                const int before = model::RoundTo<int>(Value(rows[i - 1].Kind));
                if (IsAccidental(before))
                    factor = 0.5f;
            }
            autoX += stepFlag * factor * a * 0.5f * 100.0f;
            stepFlag = 1.0f;
        } else {
            autoX = x100;
        }

        // Every note of a chord takes the stem of its first note.
        if (options.AutoStem && autoX == previousAutoX)
            stem = previousStem;

        if (!list.Append(ScanNote{kind, step, autoX, dot, stem, articulation, flag}))
            break;
        lastClickedX = x100;
        previousStem = stem;
        previousAutoX = autoX;
    }
    return list.ScanNoteCount;
}

} // namespace tavrino::scan
