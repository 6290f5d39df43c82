#pragma once

// The notes the scanned-score window hands to the active score window. The
// transfer fills entries 1..ScanNoteCount in list order; entry 0 belongs to
// the score window, whose canvas editor takes the XPos of entry 0 as the
// position of the element it inserts while it is above -100.

#include <array>
#include <cstdint>

namespace tavrino::scan {

struct ScanNote
{
    int32_t Kind = 0;         // symbol code of a note, rest or accidental; 1 a blank row
    float Step = 0.0f;        // staff step: 10 the top line, 6 the middle line, 2 the bottom line
    float XPos = 0.0f;        // hundredths of a column from the insertion point in the measure
    uint8_t Dot = 0;          // 0 none, 1 dotted, 2 double-dotted
    uint8_t Stem = 0;         // 0 up, 1 down
    uint8_t Articulation = 0; // 0 none, 1 staccato, 2 tenuto, 3 accent
    uint8_t AddedNote = 0;    // the added-note flag of the click, 0 or 1

    bool operator==(const ScanNote &) const = default;
};

inline constexpr int kScanNoteUpperBound = 512;
// XPos of entry 0 when the canvas editor is to place elements itself.
inline constexpr float kNoScanPosition = -100.0f;

struct ScanNoteList
{
    std::array<ScanNote, kScanNoteUpperBound + 1> ScanNotes{};
    int16_t ScanNoteCount = 0;

    // Entry 0 starts without a position, so nothing is placed by a stale
    // position before the first score window loads.
    ScanNoteList() { ClearPosition(); }

    // Appends a note after the last one in use; false (and nothing stored)
    // when all 512 entries are taken.
    bool Append(const ScanNote &note);

    // Forgets the handed-over notes (entry 0 stays as it is).
    void Clear();

    // Entry 0's position: set for the element being inserted, cleared to
    // -100 when no insertion runs.
    void SetPosition(float xPos) { ScanNotes[0].XPos = xPos; }
    void ClearPosition() { ScanNotes[0].XPos = kNoScanPosition; }
    bool HasPosition() const { return ScanNotes[0].XPos > kNoScanPosition; }
};

// The one list of the process.
ScanNoteList &TheScanNotes();

} // namespace tavrino::scan
