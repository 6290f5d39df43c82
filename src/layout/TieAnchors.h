#pragma once

// Which note a tie's or slur's end lies on. The anchors of a graphic are
// stored where the pointer was, not snapped to a note, so the note is found
// by nearness: the engraving curves a chord's ties by the head each end
// finds, playback joins the notes a tie finds into one, and a clef change
// moves the ends with the heads they lie on.

#include "layout/GraphicGeometry.h"
#include "model/Score.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tavrino::layout {

// How far across an anchor may lie from the middle of a head, as the page
// draws it, and still be on it: half a column either side, a little beyond
// the head's edges, where a tie starts or ends. Up or down there is no
// limit: a tie drawn well below or above two equal heads is read as their
// tie, so it is theirs wherever the drag left its ends in their columns.
inline constexpr double kAnchorReachColumns = 0.5;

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
// the middle of one of its heads (a head is drawn from the note's X on, one
// beside the stem on its other side a head's width further), an anchor left
// of the measure's first place (over a line's header or a key change's, by
// the bar line) taken at that place (FirstPlaceColumn). Of several heads the
// nearest in steps wins, then the nearest in columns, then the earlier
// element. nullopt when the anchor lies on none.
// ScoreData must be sorted by measure, as the editor keeps it.
std::optional<AnchoredNote> NoteAtAnchor(const model::Score &score, const GraphicAnchor &anchor, float xUnit);

// The two heads a tie joins: those its ends lie on (NoteAtAnchor), but
// where they differ in pitch and the ends' columns hold heads of one pitch,
// the pair of those nearest the ends in steps (a tie drawn under a chord
// whose lower note came to stand where the tie passes still joins the
// equal notes). nullopt when an end lies on no note.
std::optional<std::pair<AnchoredNote, AnchoredNote>>
TiedHeads(const model::Score &score, const GraphicAnchor &first, const GraphicAnchor &second, float xUnit);

// The note an end of a curve stands over: the one it lies on, else the
// nearest across of the anchor's staff and measure (a slur drawn on past its
// last note), its head nearest in steps. nullopt in a measure without notes.
std::optional<AnchoredNote> NoteNearAnchor(const model::Score &score, const GraphicAnchor &anchor,
                                           float xUnit);

} // namespace tavrino::layout
