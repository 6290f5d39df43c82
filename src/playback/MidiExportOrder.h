#pragma once

// The order in which the MIDI file writer takes the events: every note gets
// a note-off copy, the events and copies are sorted by time, and a note-off
// that would cut a key struck again while it still sounds is passed over.

#include "model/SymbolCodes.h"
#include "playback/PerformEvent.h"

#include <cstdint>
#include <vector>

namespace tavrino::playback {

// Notes and grace notes: the events that sound until a note-off.
inline bool IsExportNoteCode(int code)
{
    return model::IsNoteCode(code) || model::IsGraceNoteCode(code);
}

// The end of a note in ms: its start plus its length, the fraction cut off.
int32_t NoteOffTime(const PerformEvent &e);

// Appends to `events` (1..n) a note-off copy of every note (velocity 0,
// start at NoteOffTime) and returns the export order: entries 1.. hold the
// indexes into `events` by start time, equal times by their index text with
// a shorter index after the longer one it begins ("10" before "1", "12"
// before "2"), as the writer has always ordered them, except that a
// note-off comes before a note-on of its channel and sounding key at the
// same time, and the note-off of a note of no length after everything else
// at its time, never before its own note-on; entry 0 is 0. An entry of -1 is
// passed over: the note-off of a note whose key (channel and sounding key)
// is struck again before the note ends, so the new strike keeps sounding
// until its own note-off. A note struck just where the one before it ends
// is no re-strike: the earlier note ends first.
std::vector<int32_t> SortPerformData(PerformList &events);

} // namespace tavrino::playback
