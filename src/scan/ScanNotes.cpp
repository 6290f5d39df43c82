/*
 * Stores handed-over notes in entries 1..ScanNoteCount of one process-wide list, leaving entry 0
 * for the score window's insertion position; Clear resets only the note entries.
 */
#include "scan/ScanNotes.h"

namespace tavrino::scan {

bool ScanNoteList::Append(const ScanNote &note)
{
    if (ScanNoteCount < 0 || ScanNoteCount >= kScanNoteUpperBound)
        return false;
    ++ScanNoteCount;
    ScanNotes[static_cast<std::size_t>(ScanNoteCount)] = note;
    return true;
}

void ScanNoteList::Clear()
{
    for (int i = 1; i <= kScanNoteUpperBound; ++i)
        ScanNotes[static_cast<std::size_t>(i)] = ScanNote{};
    ScanNoteCount = 0;
}

ScanNoteList &TheScanNotes()
{
    static ScanNoteList list;
    return list;
}

} // namespace tavrino::scan
