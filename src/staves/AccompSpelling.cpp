#include "staves/AccompSpelling.h"

#include "model/AccidentalSigns.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/RecordOps.h"
#include "model/SymbolCodes.h"
#include "staves/GuitarVoicing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tavrino::staves {

namespace {

// Pitch class of each note name, C D E F G A B.
constexpr std::array<int, 7> kLetterClass{0, 2, 4, 5, 7, 9, 11};
// Note names a chord tone lies above the root, by its semitones above it.
constexpr std::array<int, 12> kIntervalLetters{0, 1, 1, 2, 2, 3, 4, 4, 4, 5, 6, 6};

// An accidental takes a quarter column; two closer than this many steps
// would overlap in one column.
constexpr float kAccidentalColumn = 0.25f;
constexpr float kAccidentalClearance = 6.0f;

int PitchClass(int pitch)
{
    return ((pitch % 12) + 12) % 12;
}

bool IsNaturalClass(int pc)
{
    return std::find(kLetterClass.begin(), kLetterClass.end(), pc) != kLetterClass.end();
}

bool IsAlterable(int code)
{
    return model::IsNoteCode(code) || model::IsGraceNoteCode(code);
}

// The pitch written on the note name `letter`: none when that needs more
// than one sharp or flat.
std::optional<SpelledPitch> OnLetter(int pitch, int letter)
{
    const int diff = PitchClass(pitch - kLetterClass[std::size_t(letter)]);
    const int alter = diff > 6 ? diff - 12 : diff;
    const int natural = pitch - alter;
    if (alter < -1 || alter > 1 || natural < 0 || natural > 127)
        return std::nullopt;
    return SpelledPitch{uint8_t(natural), int8_t(alter)};
}

// The alteration each staff position's key is drawn with, indexed by that
// key: the key signature's for its pitch class until an accidental on that
// very key (octave included) changes it, as the editor resolves them.
using KeyAlterations = std::array<int8_t, 256>;

KeyAlterations KeyState(const model::Score &score, int16_t staff, int16_t measure)
{
    const model::StaffMeasureState *cell = score.GridCell(staff, measure);
    const int keySignature = cell ? cell->KeySignature : 0;
    KeyAlterations state{};
    for (std::size_t key = 0; key < state.size(); ++key)
        state[key] = int8_t(model::KeySignatureAlteration(keySignature, PitchClass(int(key))));
    return state;
}

// Calls f(note index, note) for the kind-1 elements of (staff, measure) in
// the order the page reads them.
template <typename ScoreT, typename F>
void ForEachStaffNote(ScoreT &score, int16_t staff, int16_t measure, F &&f)
{
    std::vector<int32_t> order;
    model::PageOrderOfRun(score, model::MeasureRun(score, measure), order);
    for (const int32_t i : order) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Staff != staff || e.Measure != measure || e.Kind != model::kKindNote)
            continue;
        if (auto *n = model::NoteOf(score, e))
            f(e.NoteIndex, *n);
    }
}

// Calls f(slot, key, y, alter) for the main note (slot 0) and each filled
// chord slot.
template <typename F> void ForEachPitch(const model::ScoreNote &n, F &&f)
{
    f(std::size_t(0), int(n.Key), n.Y, int(n.Alter));
    for (std::size_t k = 0; k < std::size_t(model::kChordSlots); ++k) {
        if (n.ChordY[k] == model::kChordSlotEmpty)
            break;
        f(k + 1, int(n.ChordNote[k].Key), float(n.ChordY[k]), int(n.ChordNote[k].Alter));
    }
}

struct Accidental
{
    float Y = 0.0f;
    int16_t Code = 0;
    uint8_t Key = 0;
    int Column = 0; // 0 next to the note
};

struct NoteAccidentals
{
    int32_t NoteIndex = 0;
    std::vector<Accidental> Marks;
};

// Columns from the note leftwards: each accidental, top first, in the first
// column where it keeps clear of those already there. Returns the count.
int AssignColumns(std::vector<Accidental> &marks)
{
    std::sort(marks.begin(), marks.end(), [](const Accidental &a, const Accidental &b) { return a.Y < b.Y; });
    int columns = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        int c = 0;
        for (;; ++c) {
            bool clear = true;
            for (std::size_t j = 0; j < i; ++j)
                if (marks[j].Column == c && std::fabs(marks[j].Y - marks[i].Y) < kAccidentalClearance)
                    clear = false;
            if (clear)
                break;
        }
        marks[i].Column = c;
        columns = std::max(columns, c + 1);
    }
    return columns;
}

} // namespace

SpelledPitch SpellChordTone(int pitch, int chord, int keySignature)
{
    if (pitch < 0 || pitch > 127)
        return {uint8_t(std::clamp(pitch, 0, 127)), 0};
    if (const std::optional<NamedChord> root = ChordOfIndex(chord)) {
        const int letter =
            (root->Letter + kIntervalLetters[std::size_t(PitchClass(pitch - root->RootClass()))]) % 7;
        if (const std::optional<SpelledPitch> s = OnLetter(pitch, letter))
            return *s;
    }
    for (const int alter : {0, 1, -1}) {
        const int natural = pitch - alter;
        if (natural >= 0 && natural <= 127 && IsNaturalClass(PitchClass(natural)) &&
            model::KeySignatureAlteration(keySignature, PitchClass(natural)) == alter)
            return {uint8_t(natural), int8_t(alter)};
    }
    if (IsNaturalClass(PitchClass(pitch)))
        return {uint8_t(pitch), 0};
    const bool flats = keySignature > model::kMaxSharps && keySignature <= model::kMaxKeySignature;
    return flats ? SpelledPitch{uint8_t(pitch + 1), -1} : SpelledPitch{uint8_t(pitch - 1), 1};
}

DrawnAlterations DrawnAlterationsOf(const model::Score &score, int16_t staff, int16_t measure)
{
    DrawnAlterations out;
    KeyAlterations state = KeyState(score, staff, measure);
    ForEachStaffNote(score, staff, measure, [&](int32_t index, const model::ScoreNote &n) {
        if (const std::optional<int> a = model::AlterationOfSign(n.Code)) {
            state[n.Key] = int8_t(*a);
            return;
        }
        if (!IsAlterable(n.Code))
            return;
        DrawnAlterations::mapped_type drawn{};
        ForEachPitch(n,
                     [&](std::size_t slot, int key, float, int) { drawn[slot] = state[std::size_t(key)]; });
        out[index] = drawn;
    });
    return out;
}

int PlaceAccidentals(model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                     const std::set<int32_t> &written, const DrawnAlterations &before, int32_t heldElsewhere)
{
    const model::ScoreStaff *staffRec = staff >= 1 ? model::ItemAt(score.StaffData, staff) : nullptr;
    if (!staffRec)
        return 0;
    // One walk decides every accidental, as if each stood right before its
    // note already; they are put in afterwards.
    std::vector<NoteAccidentals> plan;
    KeyAlterations state = KeyState(score, staff, measure);
    ForEachStaffNote(score, staff, measure, [&](int32_t index, const model::ScoreNote &n) {
        if (const std::optional<int> a = model::AlterationOfSign(n.Code)) {
            state[n.Key] = int8_t(*a);
            return;
        }
        if (!IsAlterable(n.Code))
            return;
        const bool isWritten = written.count(index) != 0;
        const auto old = before.find(index);
        if (!isWritten && old == before.end())
            return;
        NoteAccidentals marks{index, {}};
        ForEachPitch(n, [&](std::size_t slot, int key, float y, int alter) {
            const int target = isWritten ? alter : old->second[slot];
            int8_t &drawn = state[std::size_t(key)];
            if (drawn == target)
                return;
            drawn = int8_t(target);
            marks.Marks.push_back(
                {y, model::SignOfAlteration(target).value_or(model::SymNatural), uint8_t(key), 0});
        });
        if (!marks.Marks.empty())
            plan.push_back(std::move(marks));
    });

    const uint8_t accent = view.NewNoteAccent, staccato = view.NewNoteStaccato, tenuto = view.NewNoteTenuto;
    view.NewNoteAccent = view.NewNoteStaccato = view.NewNoteTenuto = 0;
    int placed = 0;
    // The new accidentals wait at the end of the list and go into the
    // measure's run together.
    model::ElementRun run = model::MeasureRun(score, measure);
    const auto firstNew = int32_t(score.ScoreData.size());
    // From the right, so that making room moves none of the places still to fill.
    for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
        const float x = score.NoteData[std::size_t(it->NoteIndex)].X;
        const int columns = AssignColumns(it->Marks);
        // The measure's elements and the accidentals already put right of x.
        for (const model::ElementRun part :
             {run, model::ElementRun{firstNew, int32_t(score.ScoreData.size())}})
            model::ShiftElementsAfter(score, part, staff, measure,
                                      std::nextafter(x, -std::numeric_limits<float>::infinity()),
                                      kAccidentalColumn * float(columns));
        for (const Accidental &a : it->Marks) {
            if (model::UpperBound(score.ScoreData) + heldElsewhere >= model::kMaxUpperBound)
                break; // the element list is full
            const float ax = x + kAccidentalColumn * float(columns - 1 - a.Column);
            const int32_t note =
                model::AddNoteData(score, view, a.Code, ax, a.Y, a.Key, 0, 0, 0, 0, 0, 0, staffRec->Program);
            if (note <= 0)
                break; // the note array is full
            model::ScoreElement e;
            e.Kind = model::kKindNote;
            e.Staff = staff;
            e.Channel = staffRec->Channel;
            e.Measure = measure;
            e.X = ax;
            e.NoteIndex = note;
            score.ScoreData.push_back(e);
            ++placed;
        }
    }
    view.NewNoteAccent = accent;
    view.NewNoteStaccato = staccato;
    view.NewNoteTenuto = tenuto;
    run = model::PlaceAppendedElements(score, run, firstNew);
    if (placed > 0)
        model::SortElementRun(score, run);
    return placed;
}

} // namespace tavrino::staves
