#pragma once

// The staff set-up of a new score: the new-score wizard's hand-over values
// (score information in ScoreInfoHandOver::Info*, staves in its StaffTable)
// become the score's FileInfo and StaffData, each created instrument's
// program goes out to the MIDI output, and measure 1 of the grid is seeded.

#include "model/Score.h"
#include "model/ScoreInfoHandOver.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <functional>

namespace tavrino::model {

// Receives a packed MIDI short message (status | data1 << 8 | data2 << 16);
// the window passes the main window's SendShortMessage.
using ShortMessageSink = std::function<void(uint32_t)>;

// A new score holds the staves of at most this many wizard entries.
constexpr int kMaxNewScoreEntries = 16;

// Does nothing when setup.InfoTempo is 0 (no wizard settings). Otherwise sets
// FileInfo from the Info* values, view.TempoText to the tempo, builds one
// staff per single-staff entry and two (treble over bass) per two-staff
// entry of StaffTable(1..StaffCount) - StaffCount is lowered to 16 when
// larger - gives every staff the wizard's time signature and spacing, sends
// one program change per entry on channels 0, 1, 2, ... in table order, and
// re-creates the grid as measures 0..1 with each staff's settings in
// measure 1. Running it again with the same values rebuilds the same staves.
void SetStaffInformation(Score &score, ScoreView &view, ScoreInfoHandOver &setup,
                         const ShortMessageSink &send);

// Copies a staff's own settings into a grid cell.
void CopyStaffSettings(const ScoreStaff &staff, StaffMeasureState &cell);

} // namespace tavrino::model
