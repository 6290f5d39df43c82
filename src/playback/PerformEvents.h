#pragma once

// The event build: every element of every measure of the play order, from
// the start entry on, turned into timed performance events in the order in
// which they are made (time order comes later).
//
// An element's time is not taken from its X: each staff keeps a clock that a
// new measure sets to the entry's start and that every note and rest of the
// staff advances by its value, in the order the page reads the measure (its
// elements by their sort key, model::PageOrderOfRun, whatever order the list
// holds: a file saved under an earlier key plays as it reads, and is not
// reordered by opening or playing it). Grace notes run on a second
// clock per staff that starts a little before the note they lead to. Tied
// notes sound as one: the first lasts to the end of the last, the others are
// marked Skip -1 (playback/TiedNotes.h).

#include "model/Score.h"
#include "model/ScoreView.h"
#include "playback/PerformEvent.h"
#include "playback/PlayOrder.h"

namespace tavrino::playback {

// Appends the events of order.StartEntry..order.Count over the elements
// 1..order.ElementLimit to a fresh list (entry 0 spare). The score is only
// read: rests yield events of velocity 0, and the caller writes that
// velocity back into their records once the whole build has succeeded.
// Needs a StartEntry of 1 or more and a tempo above 0 in every measure.
// With room for notes the list is made with space for an event more per
// element, so that the MIDI writer's note-off copies need no second list.
PerformList BuildPerformEvents(const model::Score &score, const model::ScoreView &view,
                               const MeasurePlayOrder &order, bool roomForNoteOffs = false);

} // namespace tavrino::playback
