#pragma once

// Which note a tie's or slur's end lies on. The anchors of a graphic are
// stored where the pointer was, not snapped to a note, so the note is found
// by nearness: the engraving curves a chord's ties by the head each end
// finds, and playback joins the notes a tie finds into one.

#include "layout/GraphicGeometry.h"
#include "model/Score.h"

#include <cstdint>
#include <optional>

namespace tavrino::layout {

// How far an anchor may lie from a note and still be on it: half a column
// across, two steps up or down.
inline constexpr double kAnchorReachColumns = 0.5;
inline constexpr double kAnchorReachSteps = 2.0;

// A note head an anchor lies on.
struct AnchoredNote
{
    int32_t Element = 0; // the note's element in ScoreData
    int Head = 0;        // 0: the note's own head; k >= 1: its chord note in slot k - 1
    float Step = 0.0f;   // the head's staff step

    bool operator==(const AnchoredNote &) const = default;
};

// The note (code 20..26 or a grace note 100..106) of the anchor's staff and
// measure that the anchor lies on: anchor.X / xUnit within half a column of
// the note's X and anchor.Y within two steps of one of its heads. Of several
// heads the nearest in steps wins, then the nearest in columns, then the
// earlier element. nullopt when the anchor lies on none. ScoreData must be
// sorted by measure, as the editor keeps it.
std::optional<AnchoredNote> NoteAtAnchor(const model::Score &score, const GraphicAnchor &anchor, float xUnit);

} // namespace tavrino::layout
