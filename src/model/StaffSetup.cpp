/*
 * Turns the new-score wizard's hand-over into a fresh score. It copies the score information,
 * rebuilds StaffData from the wizard's staff table, sends each entry's program change through the
 * given sink, and seeds measure 1 of the staff-by-measure grid from the new staves. A tempo of 0
 * leaves the score, view and sink untouched.
 */
#include "model/StaffSetup.h"

#include <algorithm>
#include <string>

namespace tavrino::model {

namespace {

// The fields a staff takes from its wizard entry whatever its kind; the
// clef, kind and part are set by the caller.
void TakeEntry(const ScoreStaff &entry, ScoreStaff &staff)
{
    staff.InstrumentName = entry.InstrumentName;
    staff.DisplayName = entry.DisplayName;
    staff.KeySignature = entry.KeySignature;
    staff.OctaveShift = entry.OctaveShift;
    staff.Channel = entry.Channel;
    staff.Program = entry.Program;
    staff.Volume = entry.Volume;
    staff.Pan = entry.Pan;
    staff.Transposition = entry.Transposition;
    staff.Velocity = entry.Velocity;
}

// Packs a program-change short message: the status 0xC0 plus the channel in the low byte and the
// program in the next byte. Channel 2 with program 5 gives 0xC2 + 256 × 5 = 0x5C2.
uint32_t ProgramChange(int channel, uint8_t program)
{
    return static_cast<uint32_t>(0xC0 + channel) + 256u * program;
}

} // namespace

// Copies the same fields as the rebuild's initial fill; SetStaffInformation uses it to seed
// measure 1.
void CopyStaffSettings(const ScoreStaff &staff, StaffMeasureState &cell)
{
    cell.OctaveShift = staff.OctaveShift;
    cell.TimeDenominator = staff.TimeDenominator;
    cell.StaffKind = staff.StaffKind;
    cell.Part = staff.Part;
    cell.Program = staff.Program;
    cell.Clef = staff.Clef;
    cell.TimeNumerator = staff.TimeNumerator;
    cell.KeySignature = staff.KeySignature;
    cell.Volume = staff.Volume;
    cell.Pan = staff.Pan;
    cell.Velocity = staff.Velocity;
}

void SetStaffInformation(Score &score, ScoreView &view, ScoreInfoHandOver &setup,
                         const ShortMessageSink &send)
{
    if (setup.InfoTempo == 0)
        return;

    ScoreFileInfo &info = score.FileInfo;
    info.TimeNumerator = setup.InfoTimeNumerator;
    info.TimeDenominator = setup.InfoTimeDenominator;
    info.Author = setup.InfoAuthor;
    info.Comment = setup.InfoComment;
    info.Composer = setup.InfoComposer;
    info.Subtitle = setup.InfoSubtitle;
    info.Title = setup.InfoTitle;
    info.ShowTitle = setup.InfoShowTitle;
    info.Tempo = setup.InfoTempo;

    view.TempoText = std::to_string(setup.InfoTempo);

    // Existing staves are discarded first, so a second call with the same values rebuilds the same
    // staves instead of appending to them.
    score.StaffDataCount = 0;
    ResetToSpare(score.StaffData);

    // Clamps the caller's count in place, so setup itself holds the lowered value afterwards.
    if (setup.StaffCount > kMaxNewScoreEntries)
        setup.StaffCount = kMaxNewScoreEntries;
    // Entries beyond the table never exist, whatever the count says.
    const int entries = std::min<int>(setup.StaffCount, UpperBound(setup.StaffTable));

    // One channel per wizard entry, not per staff: a two-staff entry sends one program change and
    // uses one channel.
    int channel = 0;
    for (int i = 1; i <= entries; ++i) {
        const ScoreStaff &entry = setup.StaffTable[static_cast<std::size_t>(i)];
        ScoreStaff staff;
        TakeEntry(entry, staff);
        staff.Part = 1;
        // Any kind other than 1 becomes a pair, pushed upper then lower, with the fixed clefs -1
        // and -2 in place of the entry's clef.
        if (entry.StaffKind == 1) {
            staff.StaffKind = 1;
            staff.Clef = entry.Clef;
            score.StaffData.push_back(staff);
        } else {
            staff.StaffKind = 2;
            staff.Clef = -1;
            score.StaffData.push_back(staff);
            staff.Part = 2;
            staff.Clef = -2;
            score.StaffData.push_back(staff);
        }
        if (send)
            send(ProgramChange(channel, entry.Program));
        ++channel;
    }
    // The count follows what was pushed: three entries of kinds 1, 2 and 1 give 4 staves.
    score.StaffDataCount = static_cast<int16_t>(UpperBound(score.StaffData));

    // Runs after all staves exist, so both halves of a pair get the wizard's time signature and
    // spacing.
    for (std::size_t s = 1; s < score.StaffData.size(); ++s) {
        ScoreStaff &staff = score.StaffData[s];
        staff.TimeNumerator = setup.InfoTimeNumerator;
        staff.TimeDenominator = setup.InfoTimeDenominator;
        staff.SpaceBelow = setup.InfoSpaceBelow;
        staff.SpaceAbove = setup.InfoSpaceAbove;
    }

    // Reset(1) gives measures 0 and 1, and only measure 1 is seeded; a null cell is skipped rather
    // than written.
    score.StaffMeasureData.Reset(1);
    for (int s = 1; s <= score.StaffDataCount; ++s)
        if (StaffMeasureState *cell = score.StaffMeasureData.Cell(s, 1))
            CopyStaffSettings(score.StaffData[static_cast<std::size_t>(s)], *cell);
}

} // namespace tavrino::model
