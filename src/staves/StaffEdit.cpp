/*
 * Adds, edits and removes the staves of a Score, whose StaffData slot 0 these functions skip,
 * keeping StaffDataCount at size minus one. AddStaff checks the staff limit, appends one record or
 * a part-1/part-2 pair built from a template entry, copies each new staff's settings into its
 * measure cells, sends a program change when a sink is given and writes each new staff's measure-0
 * header: clef, key accidentals, then time digits at the header's right edge. ConfirmStaffSettings
 * edits a copy of the staff table that ApplyStaffTable writes back. DeleteStaff removes a staff or
 * pair with its elements and moves the staves below up.
 */
#include "staves/StaffEdit.h"

#include "layout/LineHeaders.h"
#include "layout/MeasureWidth.h"
#include "model/Clefs.h"
#include "model/ElementOrder.h"
#include "model/InstrumentNames.h"
#include "model/RecordOps.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <cstddef>

namespace tavrino::staves {

using namespace model;

namespace {

constexpr float kHeaderArgA = 24.0f;
// Y of the numerator digit; the denominator is placed at the clef's y.
constexpr float kNumeratorY = 64.0f;
// X of the first key accidential; each next one moves right by the symbol's width.
constexpr float kKeyStartX = 1.0f;

int16_t TimeDigitCode(uint8_t value)
{
    // Values of 10 and up map to value + 1000 (12 gives 1012); below 10 the value is the code
    // itself.
    return static_cast<int16_t>(value >= 10 ? value + 1000 : value);
}

// Appends a measure-0 symbol item of the staff; returns the element index.
int32_t AppendHeaderItem(Score &score, int16_t staff, int16_t code, float x, float y,
                         const DialogHandOver &dialogs)
{
    ScoreElement e;
    e.Staff = staff;
    e.Measure = 0;
    // Kind 0 marks a symbol item; the notes ApplyStaffTable reprograms are Kind 1.
    e.Kind = 0;
    e.X = x;
    e.Channel = score.StaffData[static_cast<std::size_t>(staff)].Channel;
    score.ScoreData.push_back(e);
    // The symbol record follows the element so that a right edge taken now
    // sees the item in the list.
    score.ScoreData.back().SymbolIndex = AddSymbolRecord(score, code, x, y, kHeaderArgA, 0, dialogs);
    return static_cast<int32_t>(score.ScoreData.size() - 1);
}

ScoreStaff NewStaffRecord(const Score &score, const ScoreStaff &entry, uint8_t kind, uint8_t part,
                          int16_t clef)
{
    ScoreStaff st;
    st.StaffKind = kind;
    st.Part = part;
    st.Clef = clef;
    st.OctaveShift = entry.OctaveShift;
    st.KeySignature = entry.KeySignature;
    st.DisplayName = entry.DisplayName;
    st.InstrumentName = entry.InstrumentName;
    st.Channel = entry.Channel;
    st.Program = entry.Program;
    st.Volume = entry.Volume;
    st.Pan = entry.Pan;
    st.Transposition = entry.Transposition;
    st.Velocity = entry.Velocity;
    st.TimeNumerator = score.FileInfo.TimeNumerator;
    st.TimeDenominator = score.FileInfo.TimeDenominator;
    // Spacing is copied from the last staff only when the table holds a staff beyond slot 0;
    // otherwise the record keeps its defaults.
    if (!score.StaffData.empty() && score.StaffData.size() > 1) {
        st.SpaceAbove = score.StaffData.back().SpaceAbove;
        st.SpaceBelow = score.StaffData.back().SpaceBelow;
    }
    return st;
}

} // namespace

int LowestFreeChannel(const Score &score)
{
    for (int c = 0; c < 16; ++c)
        if (!ChannelInUse(score, c))
            return c;
    return 0;
}

bool ChannelInUse(const Score &score, int channel)
{
    for (std::size_t s = 1; s < score.StaffData.size(); ++s)
        if (score.StaffData[s].Channel == channel)
            return true;
    return false;
}

ScoreStaff ProposedNewStaff(const Score &score)
{
    ScoreStaff e = score.StaffData.size() > 1 ? score.StaffData[1] : ScoreStaff{};
    e.Program = kNewStaffProgram;
    e.DisplayName = InstrumentDisplayName(kNewStaffProgram);
    e.InstrumentName = InstrumentShortNames(kNewStaffProgram);
    e.StaffKind = 1;
    e.Clef = -1;
    e.KeySignature = 0;
    e.Velocity = kNewStaffVelocity;
    e.Volume = 96;
    e.Pan = 64;
    e.Channel = static_cast<uint8_t>(LowestFreeChannel(score));
    e.Transposition = 0;
    return e;
}

AddStaffOutcome AddStaff(Score &score, const ScoreStaff &entry, const ShortMessageSink &send,
                         int headerClefPos, const DialogHandOver &dialogs)
{
    const auto clefY = static_cast<float>(headerClefPos);
    AddStaffOutcome out;
    // A kind-2 entry adds a pair of staves, parts 1 and 2, which is why the limit check counts
    // two.
    const int added = entry.StaffKind == 2 ? 2 : 1;
    // The limit is checked before anything changes, so a refused add leaves the score as it was
    // and FirstStaff unset.
    if (score.StaffDataCount + added > kMaxStaves) {
        out.Message = kTooManyStavesMessage;
        return out;
    }
    // The new staves take the numbers right after the last existing one.
    const auto first = static_cast<int16_t>(score.StaffDataCount + 1);
    if (added == 1) {
        score.StaffData.push_back(NewStaffRecord(score, entry, 1, 1, entry.Clef));
    } else {
        score.StaffData.push_back(NewStaffRecord(score, entry, 2, 1, -1));
        score.StaffData.push_back(NewStaffRecord(score, entry, 2, 2, -2));
    }
    score.StaffDataCount = static_cast<int16_t>(score.StaffData.size() - 1);
    // Packs a program change as a short message with the status in the low byte and the program in
    // the next: channel 2 with program 25 gives 0xC2 + 0x1900.
    if (send)
        send(static_cast<uint32_t>(0xC0 + (entry.Channel & 0x0F)) + 256u * entry.Program);

    for (int16_t s = first; s <= score.StaffDataCount; ++s) {
        const ScoreStaff &st = score.StaffData[static_cast<std::size_t>(s)];
        // Cell may return null, and then that measure gets no copied settings.
        for (int m = 1; m <= score.MeasureCount; ++m)
            if (StaffMeasureState *cell = score.StaffMeasureData.Cell(s, m))
                CopyStaffSettings(st, *cell);
    }

    const int32_t before = static_cast<int32_t>(score.ScoreData.size());
    std::vector<float> keyEnd(static_cast<std::size_t>(added), kKeyStartX);
    // Clefs of all new staves are appended first, then their key signatures, so that the right
    // edge read for the time digits includes both.
    for (int16_t s = first; s <= score.StaffDataCount; ++s)
        AppendHeaderItem(
            score, s,
            ClefSymbolCode(score.StaffData[static_cast<std::size_t>(s)].Clef).value_or(SymClefTreble), 0.0f,
            clefY, dialogs);
    for (int16_t s = first; s <= score.StaffDataCount; ++s) {
        const int key = score.StaffData[static_cast<std::size_t>(s)].KeySignature;
        // Keys 1..7 are drawn with sharps, any other value with flats.
        const int16_t code = key >= 1 && key <= 7 ? SymSharp : SymFlat;
        float x = kKeyStartX;
        for (int k = 0; k < layout::HeaderAccidentalCount(key); ++k) {
            AppendHeaderItem(score, s, code, x, layout::HeaderAccidentalY(key, k), dialogs);
            x += SymbolTable(code).Width;
        }
    }
    for (int16_t s = first; s <= score.StaffDataCount; ++s) {
        const ScoreStaff &st = score.StaffData[static_cast<std::size_t>(s)];
        // Read after the clef and key items exist, so the digits land right of them.
        const float x = layout::GetStaffMeasureRightEdge(score, s, 0);
        AppendHeaderItem(score, s, TimeDigitCode(st.TimeNumerator), x, kNumeratorY, dialogs);
        AppendHeaderItem(score, s, TimeDigitCode(st.TimeDenominator), x, clefY, dialogs);
    }
    // Each new item is put in order only after all were appended; the indexes start where the list
    // ended before the call.
    for (int32_t i = before; i < static_cast<int32_t>(score.ScoreData.size()); ++i)
        PlaceElementInOrder(score, i);
    out.FirstStaff = first;
    return out;
}

bool ConfirmStaffSettings(std::vector<ScoreStaff> &table, int count, int s, const StaffDialogValues &v)
{
    if (s < 1 || s > count || s >= static_cast<int>(table.size()))
        return false;
    // Program, volume and pan are shared by the two parts of a kind-2 staff; transposition,
    // velocity, short name and channel apply to the chosen staff only.
    auto shared = [&](ScoreStaff &st) {
        st.Program = v.Program;
        st.Volume = v.Volume;
        st.Pan = v.Pan;
    };
    ScoreStaff &st = table[static_cast<std::size_t>(s)];
    shared(st);
    if (st.StaffKind == 2) {
        // Part 1's partner is the next staff, part 2's the previous; any other part has none, and
        // 0 fails the range check.
        const int partner = st.Part == 1 ? s + 1 : (st.Part == 2 ? s - 1 : 0);
        if (partner >= 1 && partner <= count && partner < static_cast<int>(table.size()))
            shared(table[static_cast<std::size_t>(partner)]);
    }
    st.Transposition = v.Transposition;
    st.Velocity = v.Velocity;
    st.InstrumentName = v.ShortName;
    st.Channel = v.Channel;
    return true;
}

bool ApplyStaffTable(Score &score, const std::vector<ScoreStaff> &table)
{
    bool changed = false;
    for (int s = 1; s <= score.StaffDataCount && s < static_cast<int>(table.size()) &&
                    s < static_cast<int>(score.StaffData.size());
         ++s) {
        const ScoreStaff &edited = table[static_cast<std::size_t>(s)];
        ScoreStaff &st = score.StaffData[static_cast<std::size_t>(s)];
        // On a program change, every note element of the staff is given the new program before the
        // record is replaced.
        if (edited.Program != st.Program)
            for (const ScoreElement &e : score.ScoreData)
                if (e.Staff == s && e.Kind == 1)
                    if (ScoreNote *n = NoteOf(score, e))
                        n->Program = edited.Program;
        // Only records that differ from the edited copy are written; the result tells whether any
        // did.
        if (!(edited == st)) {
            st = edited;
            changed = true;
        }
    }
    return changed;
}

int DeleteStaff(Score &score, int16_t s)
{
    if (s < 1 || s > score.StaffDataCount || s >= static_cast<int16_t>(score.StaffData.size()))
        return 0;
    // Choosing the second part of a pair deletes from its first part.
    if (score.StaffData[static_cast<std::size_t>(s)].Part == 2 &&
        score.StaffData[static_cast<std::size_t>(s)].StaffKind == 2)
        --s;
    if (s < 1)
        return 0;
    // A pair is removed whole only when its second part exists within the count; otherwise just
    // the one staff goes.
    const bool pair = score.StaffData[static_cast<std::size_t>(s)].StaffKind == 2 && s < score.StaffDataCount;
    const int16_t removed = pair ? 2 : 1;
    const int16_t last = static_cast<int16_t>(s + removed - 1);
    // Marks are cleared first so that no element marked earlier is deleted with the staff.
    for (ScoreElement &e : score.ScoreData)
        e.Mark = 0;
    // Elements on the removed staves are marked; those below move up by the number removed (with
    // staves 1..4 and a pair at 2..3 deleted, staff 4 becomes 2).
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        ScoreElement &e = score.ScoreData[i];
        if (e.Staff >= s && e.Staff <= last)
            e.Mark = 1;
        else if (e.Staff > last)
            e.Staff = static_cast<int16_t>(e.Staff - removed);
    }
    // Graphic anchors on the staves below follow them up. A graphic anchored
    // on a removed staff goes with its element.
    for (std::size_t g = 1; g < score.GraphicData.size(); ++g) {
        ScoreGraphic &gr = score.GraphicData[g];
        if (gr.Staff1 > last)
            gr.Staff1 = static_cast<int16_t>(gr.Staff1 - removed);
        if (gr.Staff2 > last)
            gr.Staff2 = static_cast<int16_t>(gr.Staff2 - removed);
    }
    // Removes the marked elements before the staff records, while the renumbered staves still line
    // up with their elements.
    DeleteSelectedElements(score);
    score.StaffData.erase(score.StaffData.begin() + s, score.StaffData.begin() + s + removed);
    score.StaffDataCount = static_cast<int16_t>(score.StaffData.size() - 1);
    return removed;
}

} // namespace tavrino::staves
