#pragma once

// What a musician reads on the page against what the score sounds. Each
// note, grace note and chord note is read from where it stands: the natural
// note its staff step names in the clef in force there (the last clef
// element of its staff at or before it, else the staff's own clef, bass on
// the lower staff of a pair), plus the staff's octave shift, with the sharp
// or flat of the key signature the page draws (the grid rebuilt from the key
// changes, as the page rebuilds it) unless an accidental stands before it in
// its measure on the same step. Worked out here from the steps alone, so
// that it does not lean on the editor's own pitch tables.

#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/Score.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"

#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

namespace tavrino::test {

struct ReadNote
{
    int16_t Staff = 0;
    int16_t Measure = 0;
    float X = 0.0f;
    int Read = 0;   // the pitch the page shows
    int Sounds = 0; // Key + Alter

    bool operator==(const ReadNote &) const = default;
    friend std::ostream &operator<<(std::ostream &os, const ReadNote &n)
    {
        return os << "staff " << n.Staff << " measure " << n.Measure << " x " << n.X << ": reads " << n.Read
                  << ", sounds " << n.Sounds;
    }
};

// The diatonic number (octave x 7 + letter, C4 = 28) of step 0 in a clef:
// treble C4, bass E2, tenor F2, alto D3, soprano B3.
inline std::optional<int> StepZeroOfClef(int clef)
{
    switch (clef) {
    case -1:
        return 28;
    case -2:
        return 16;
    case 0:
        return 20;
    case 1:
        return 22;
    case 2:
        return 26;
    default:
        return std::nullopt;
    }
}

inline std::optional<int> ClefOfCode(int code)
{
    switch (code) {
    case model::SymClefTreble:
        return -1;
    case model::SymClefBass:
        return -2;
    case model::SymClefTenor:
        return 0;
    case model::SymClefAlto:
        return 1;
    case model::SymClefSoprano:
        return 2;
    default:
        return std::nullopt;
    }
}

inline std::optional<int> AccidentalOfCode(int code)
{
    if (code >= model::SymGraceSharp && code <= model::SymGraceDoubleFlat)
        code -= model::GraceCodeOffset;
    switch (code) {
    case model::SymSharp:
        return 1;
    case model::SymFlat:
        return -1;
    case model::SymNatural:
        return 0;
    case model::SymDoubleSharp:
        return 2;
    case model::SymDoubleFlat:
        return -2;
    default:
        return std::nullopt;
    }
}

// The natural pitch at a step (down positive) of a clef.
inline int NaturalAtStep(int clef, int step)
{
    constexpr std::array<int, 7> semitones{0, 2, 4, 5, 7, 9, 11};
    const int d = StepZeroOfClef(clef).value_or(28) - step;
    const int octave = d >= 0 ? d / 7 : (d - 6) / 7;
    return 12 * (octave + 1) + semitones[std::size_t(d - 7 * octave)];
}

// Every note of the score as the page reads it and as it sounds, in list order.
inline std::vector<ReadNote> ReadThePage(const model::Score &score)
{
    model::Score page = score;
    model::RebuildStaffMeasureData(page);
    std::map<int, int> clefOf;                       // staff -> clef of the last clef element walked
    std::map<std::pair<int, int>, int> accidentalAt; // (staff, step) -> alteration, in the measure walked
    int measure = -1;
    std::vector<ReadNote> out;
    for (std::size_t i = 1; i < page.ScoreData.size(); ++i) {
        const model::ScoreElement &e = page.ScoreData[i];
        const model::ScoreNote *n = e.Kind == model::kKindNote ? model::NoteOf(page, e) : nullptr;
        if (!n || e.Measure == 0)
            continue;
        if (e.Measure != measure) {
            measure = e.Measure;
            accidentalAt.clear();
        }
        if (const std::optional<int> clef = ClefOfCode(n->Code)) {
            clefOf[e.Staff] = *clef;
            continue;
        }
        const int step = int(n->Y);
        if (const std::optional<int> a = AccidentalOfCode(n->Code)) {
            accidentalAt[{e.Staff, step}] = *a;
            continue;
        }
        if (!model::IsNoteCode(n->Code) && !model::IsGraceNoteCode(n->Code))
            continue;
        const model::ScoreStaff &staff = page.StaffData[std::size_t(e.Staff)];
        const model::StaffMeasureState &cell = page.StaffMeasureData.At(e.Staff, e.Measure);
        const auto found = clefOf.find(e.Staff);
        const int clef = found != clefOf.end() ? found->second : cell.Part == 2 ? -2 : staff.Clef;
        auto read = [&](int y) {
            const int natural = NaturalAtStep(clef, y) + 12 * staff.OctaveShift;
            const auto marked = accidentalAt.find({e.Staff, y});
            return natural + (marked != accidentalAt.end()
                                  ? marked->second
                                  : model::KeySignatureAlteration(cell.KeySignature, natural % 12));
        };
        out.push_back({e.Staff, e.Measure, e.X, read(step), n->Key + n->Alter});
        for (int k = 0; k < model::kChordSlots && n->ChordY[std::size_t(k)] != model::kChordSlotEmpty; ++k)
            out.push_back({e.Staff, e.Measure, e.X, read(n->ChordY[std::size_t(k)]),
                           n->ChordNote[std::size_t(k)].Key + n->ChordNote[std::size_t(k)].Alter});
    }
    return out;
}

// The notes the page reads otherwise than they sound.
inline std::vector<ReadNote> MisreadNotes(const model::Score &score)
{
    std::vector<ReadNote> wrong;
    for (const ReadNote &n : ReadThePage(score))
        if (n.Read != n.Sounds)
            wrong.push_back(n);
    return wrong;
}

// What the notes sound, in list order.
inline std::vector<int> Sounds(const model::Score &score)
{
    std::vector<int> out;
    for (const ReadNote &n : ReadThePage(score))
        out.push_back(n.Sounds);
    return out;
}

} // namespace tavrino::test
