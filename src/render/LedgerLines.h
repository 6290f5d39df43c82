#pragma once

// Ledger lines of one note head above or below a staff.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/RenderTarget.h"

#include <QRectF>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tavrino::render {

// The heads of one staff on one line of a page beside which a head's ledger
// lines stand: each note's heads as canvas x (the span of its heads, a
// displaced head of a second included) and canvas y (the centres of its
// highest and lowest head).
struct LedgerHead
{
    double Left = 0, Right = 0;
    double Top = 0, Bottom = 0;
};

// Ledger lines of heads side by side stay separate short lines, as an
// engraver draws them: a line that would come within a step of the same
// line of a head beside it stops halfway between the two heads, half a step
// short, though never inside its own head. Lines clear of their neighbours
// keep the glyph's own length.
class LedgerNeighbours
{
public:
    // The heads are gathered when a line first asks for them.
    using Gather = std::function<std::vector<LedgerHead>()>;
    LedgerNeighbours(Gather gather, double step);

    // How far left and right a ledger line at canvas height lineY, above
    // (or below) the staff, of a head spanning left..right may reach.
    std::pair<double, double> Reach(double left, double right, double lineY, bool above) const;

    // Where the ledger glyph puts its ink at the design em, its print
    // position at the origin; asked once.
    const std::optional<QRectF> &LedgerInk() const;

private:
    Gather gather_;
    double step_ = 0;
    mutable bool gathered_ = false;
    mutable std::vector<LedgerHead> heads_; // by Left
    mutable double widest_ = 0;
    mutable bool inkKnown_ = false;
    mutable std::optional<QRectF> ink_;
};

// Prints the ledger lines of a head whose pointer height is y (a note's
// element y + 40) at canvas x, in black, restoring ForeColor afterwards. The
// line of the page is taken as the stack of all staff regions; staves 1..staff
// are examined, first for the band above each staff, then for the band below.
// Used by the symbol renderer and by the canvas mouse handlers for the pointer.
// Staff, line and page outside their ranges print nothing. The ledger glyph
// stands out alike on both sides of a filled head; a head `wider` canvas
// units wider (a whole note's) gets each ledger printed again that far
// right, so it stands out alike on both sides of that head too.
// Given the heads beside it, each line keeps clear of theirs.
void DrawLedgerLines(RenderTarget &target, const model::Score &score, const model::ScoreView &view, int page,
                     int line, int staff, float x, float y, float wider = 0.0f,
                     const LedgerNeighbours *beside = nullptr);

// One ledger line for something at canvas x that hangs from or sits on a
// line outside its staff (a whole or half rest), the line lying at canvas
// height lineY: printed as a head's ledger lines are, in black, ForeColor
// restored afterwards; nothing where it lies off the page.
void DrawLedgerLineAt(RenderTarget &target, const model::ScoreView &view, float x, double lineY);

} // namespace tavrino::render
