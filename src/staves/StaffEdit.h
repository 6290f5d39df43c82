#pragma once

// Adding, changing and deleting the staves of an existing score, and the
// values the staff dialogs hand over.

#include "model/DialogHandOver.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/StaffSetup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::staves {

// The staff-by-measure grid has rows for this many staves.
constexpr int kMaxStaves = 64;

inline constexpr const char *kTooManyStavesMessage = "보표는 64개까지만 만들 수 있습니다";
inline constexpr const char *kStaffRangeMessage = "현재 스태프(보표)의 범위를 벗어났습니다";
inline constexpr const char *kNoStaffMessage = "한개 이상의 보표는 있어야 합니다";

// The lowest MIDI channel 0..15 that no staff uses; 0 when all are used.
int LowestFreeChannel(const model::Score &score);
// True when a staff of the score already plays on the channel.
bool ChannelInUse(const model::Score &score, int channel);

// What the add-staff dialog proposes when it opens.
constexpr uint8_t kNewStaffProgram = 24; // nylon-string guitar
constexpr uint8_t kNewStaffVelocity = 54;

// The staff entry the add-staff dialog hands over when confirmed as it
// opens: a single treble staff of program 24, velocity 54, volume 96, pan
// 64, no key and no transposition, on the lowest free channel; the fields
// the dialog does not set come from staff 1, whose copy the entry held.
model::ScoreStaff ProposedNewStaff(const model::Score &score);

struct AddStaffOutcome
{
    int16_t FirstStaff = 0; // the new (upper) staff; 0 when nothing was added
    std::string Message;    // why nothing was added
};

// Appends the staff of entry (StaffKind 1 single with its clef, 2 a treble
// over bass pair) below the last staff: records with the score's time
// signature and the spacing of the staff above, the grid row for measures
// 1..last, and the clef, key and time-signature items of measure 0. Sends
// one program change. Refused (with a message) past 64 staves.
AddStaffOutcome AddStaff(model::Score &score, const model::ScoreStaff &entry,
                         const model::ShortMessageSink &send,
                         int headerClefPos = model::kDefaultHeaderClefPos,
                         const model::DialogHandOver &dialogs = model::TheDialogHandOver());

// What the staff-settings dialog sets for staff s of the edit table.
struct StaffDialogValues
{
    uint8_t Program = 0;
    std::string ShortName;
    uint8_t Volume = 96;
    uint8_t Pan = 64;
    int16_t Transposition = 0;
    uint8_t Velocity = 96;
    uint8_t Channel = 0;
};

// Writes the values into table[s] (program, volume and pan also into the
// partner of a two-part staff). False, and nothing written, when s is not
// 1..count.
bool ConfirmStaffSettings(std::vector<model::ScoreStaff> &table, int count, int s,
                          const StaffDialogValues &v);

// Replaces the staves by table[1..StaffDataCount]; a staff whose program
// changed passes it to every note record of its staff. True when anything
// differs.
bool ApplyStaffTable(model::Score &score, const std::vector<model::ScoreStaff> &table);

// Deletes staff s (the pair when s belongs to one) with everything on it;
// the staves below move up, element and graphic anchors alike. Returns the
// number of staves removed (0 when s names none).
int DeleteStaff(model::Score &score, int16_t s);

} // namespace tavrino::staves
