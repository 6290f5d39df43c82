#pragma once

// Canvas geometry of two-anchor graphics (slurs, ties, hairpins, lines,
// circles) on one page. A graphic may run across lines and pages, so its
// anchors are turned into the part to draw on the page asked for.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <vector>

namespace tavrino::layout {

// One end of a graphic: x in canvas units from the left edge of its
// measure, y in steps downward from (SpaceAbove + 10) steps under the top
// of the staff's band.
struct GraphicAnchor
{
    int16_t Staff = 0;
    int16_t Measure = 0;
    float X = 0.0f;
    float Y = 0.0f;

    bool operator==(const GraphicAnchor &) const = default;
};

struct GraphicSegment
{
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;

    bool operator==(const GraphicSegment &) const = default;
};

// Results of CalcGraphicSegments.
constexpr int16_t kGraphicOffPage = -1;
constexpr int16_t kGraphicOneSegment = 0;
constexpr int16_t kGraphicTwoSegments = 2;

// Mode that writes the ordered anchors back.
constexpr int16_t kGraphicWriteBack = 1;

// The part of the graphic on `page`: `first` always, `second` when it runs
// from one line of the page to another (result 2). A graphic broken over a
// line or page break is drawn in pieces: up to the end of anchor 1's line
// (level at anchor 1's height over a line break, ending at anchor 2's over a
// page break), and on anchor 2's line from where its content starts
// (LineContentColumn). With result -1 (no part
// on the page) both segments are left untouched. Anchors are ordered by
// measure (whole anchors exchange) and, in one measure, by x (only the x
// values exchange); mode 1 writes the ordered measures, x and y back into
// the anchors, other modes leave them. Both ends are placed on anchor 1's
// staff. Recomputes LineStaffY for the page.
int16_t CalcGraphicSegments(int16_t mode, const model::Score &score, model::ScoreView &view, int page,
                            GraphicAnchor &anchor1, GraphicAnchor &anchor2, GraphicSegment &first,
                            GraphicSegment &second);

// One piece of a graphic on a line it passes through: from anchor 1, or
// where the line's content starts after its header (LineContentColumn), to
// anchor 2, or the line's end. Its start stands at anchor 1's height, its end
// too unless it ends at anchor 2. From and To tell how far along the graphic
// the piece begins and ends (0 at anchor 1, 1 at anchor 2), each piece of
// the graphic over all its lines and pages an equal share, so that a hairpin
// opens (or closes) on every line by as much, each piece going on from the
// opening the one before it reached.
struct GraphicPiece
{
    GraphicSegment Segment;
    double From = 0.0;
    double To = 1.0;
    bool FromAnchor1 = true;
    bool ToAnchor2 = true;
    int Line = 0; // the line of the page it stands on
};

// The pieces of a graphic on `page`, one for every line of the page from
// anchor 1's line to anchor 2's (to the page's last line when anchor 2 lies
// beyond it, from its first when anchor 1 lies before it); none when the
// graphic passes through no line of the page. The anchors are ordered as
// CalcGraphicSegments orders them, and every piece stands on anchor 1's
// staff. With breakAtKeyHeaders (a tie) a piece that runs into a measure
// opening with a key-change header inside its line stops at that measure's
// bar line and goes on where its content may begin (KeyHeaderContentColumn),
// as over a line break, rather than through the header. Recomputes
// LineStaffY for the page.
std::vector<GraphicPiece> CalcGraphicPieces(const model::Score &score, model::ScoreView &view, int page,
                                            const GraphicAnchor &anchor1, const GraphicAnchor &anchor2,
                                            bool breakAtKeyHeaders = false);

} // namespace tavrino::layout
