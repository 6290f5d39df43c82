#include "render/Beams.h"

#include "model/SymbolCodes.h"
#include "render/NoteHeads.h"
#include "render/PageExtent.h"

#include <algorithm>
#include <cmath>

namespace tavrino::render {

using namespace model;

namespace {

// Element and note-record access bounded by the walk's last element: an index
// outside counts as an element of no group, no kind and no code.
struct Followers
{
    PageWalk &walk;

    const ScoreElement *At(int32_t k) const
    {
        return k >= 1 && k <= walk.LastElement ? ItemAt(walk.Score.ScoreData, k) : nullptr;
    }
    const ScoreNote *NoteAt(int32_t k) const
    {
        const ScoreElement *e = At(k);
        return e ? ItemAt(walk.Score.NoteData, e->NoteIndex) : nullptr;
    }
    int32_t TupletId(int32_t k) const
    {
        const ScoreNote *n = NoteAt(k);
        return n ? n->TupletId : 0;
    }
    int32_t Code(int32_t k) const
    {
        const ScoreNote *n = NoteAt(k);
        return n ? n->Code : 0;
    }
    int Kind(int32_t k) const
    {
        const ScoreElement *e = At(k);
        return e ? e->Kind : -1;
    }
};

// Colour of the pieces printed while the follower walk stands at element j.
void ColourFromFollower(PageWalk &walk, const ScoreElement &follower)
{
    RenderTarget &t = walk.Target;
    switch (walk.ShownMark(follower)) {
    case 0:
        t.ForeColor = walk.ElementColor;
        break;
    case 1:
        SetWhenDifferent(t.ForeColor, SelectedColor);
        break;
    case 2:
        SetWhenDifferent(t.ForeColor, CopyMarkColor);
        break;
    default:
        break;
    }
}

bool IsMember(BeamPass pass, const ScoreElement &e, const ScoreNote &n, int32_t tupletId)
{
    if (e.Kind != kKindNote || n.TupletId != tupletId || IsPrintedTupletRest(n))
        return false;
    const bool valued = pass == BeamPass::Plain ? FlagHooks(n.Code) > 0 : IsNoteCode(n.Code);
    return valued || IsRestCode(n.Code);
}

// The member's own stem x plus a quarter column (stems up) is where the
// bracket of a group ends on it. A group whose recorded end falls short of
// its last drawn member (the member after a rest, or after a rest the beam
// stopped at) is stretched to reach it; a group that never had an end (one
// member, no rest) keeps none.
void ReachMember(PageWalk &walk, float memberEndX)
{
    const float x = walk.NoteX();
    if ((walk.GroupEndX != 0 || walk.TupletStartX != 0) && walk.GroupEndX < x - 0.25f * walk.View.XUnit)
        walk.GroupEndX = memberEndX;
}

void EndGroupAtMember(PageWalk &walk, float memberEndX, bool clearStart)
{
    ReachMember(walk, memberEndX);
    walk.GroupStemDir = 0;
    walk.OpenTupletId = -1;
    if (clearStart)
        walk.GroupStartX = 0;
    walk.GroupClosedX = walk.GroupEndX;
    walk.RestartPending = 1;
}

bool SameBar(const ScoreElement &a, const ScoreElement &b)
{
    return a.Staff == b.Staff && a.Measure == b.Measure;
}

// Where the beam pieces from the walked member stand: rows stack from the
// beam line towards the heads; along the row a beam runs from stem to stem
// where the members are drawn (BeamRun), a bar spread under its names
// drawing them wider apart than stored.
struct BeamRows
{
    PageWalk &walk;
    const ScoreNote &member;
    float staffTop;
    bool up;

    float Quarter() const { return 0.25f * walk.View.XUnit; }
    float RowY(int row) const { return BeamRowY(member, up, walk.View, staffTop, row); }
    // Canvas x where element k's note is drawn: the member's own where k
    // has no note record.
    float NoteXOf(const Followers &f, int32_t k) const
    {
        const ScoreNote *nk = f.NoteAt(k);
        return nk ? walk.MeasureOriginX + walk.ColumnDX(nk->X) : walk.NoteX();
    }
    // Where a group's bracket ends on a member drawn at noteX: a quarter
    // column past its stem with stems up, at it with stems down.
    float EndX(float noteX) const { return up ? noteX + Quarter() : noteX; }
};

// The pieces of a beam from the walked member to a member drawn at `to`,
// from the walked member's stem to the other's: the first a quarter column
// right of the walked member's place (with stems down at it), the last at
// `to` (a quarter column left of it), as many between as keep them at most
// a quarter column apart, evenly. Pieces 1 .. Pieces; none where `to` is
// not right of the walked member, whose beam then ends in its own rows at
// PieceX(0).
struct BeamRun
{
    float Last = 0; // where the last piece stands
    float Step = 0;
    long long Pieces = 0;

    BeamRun(const BeamRows &rows, float to)
    {
        const float at = rows.walk.NoteX();
        const float quarter = rows.Quarter();
        Last = rows.up ? to : to - quarter;
        Step = quarter;
        const double span = double(to) - double(at);
        if (!std::isfinite(span) || !(span > 0.0) || !(quarter > 0.0f))
            return;
        // From the first piece to the last.
        const double between = span - double(quarter);
        Pieces = between > 0.0 ? std::llround(std::ceil(std::min(between / quarter - 1e-3, 1e12))) + 1 : 1;
        if (Pieces > 1)
            Step = float(between / double(Pieces - 1));
    }
    float PieceX(long long m) const { return Last - Step * float(Pieces - m); }
    void Piece(const BeamRows &rows, int row, long long m) const
    {
        PrintGlyphRow(rows.walk.Target, SymGlyph60, PieceX(m), rows.RowY(row));
    }
};

// The group's members from follower j on, within the walked member's bar.
struct MembersAhead
{
    int32_t Next = 0;      // the first member, 0 when none
    int32_t Second = 0;    // the one after it, 0 when none
    int32_t RestAhead = 0; // the first rest of the group printed on its own
};

MembersAhead FindMembersAhead(const Followers &f, BeamPass pass, const ScoreElement &member,
                              const ScoreNote &memberNote, int32_t j)
{
    MembersAhead ahead;
    for (int32_t k = j; k <= f.walk.LastElement; ++k) {
        const ScoreElement *ek = f.At(k);
        if (!ek || !SameBar(*ek, member))
            break;
        const ScoreNote *nk = f.NoteAt(k);
        if (!nk)
            continue;
        if (ahead.RestAhead == 0 && ek->Kind == kKindNote && nk->TupletId == memberNote.TupletId &&
            IsPrintedTupletRest(*nk))
            ahead.RestAhead = k;
        if (!IsMember(pass, *ek, *nk, memberNote.TupletId))
            continue;
        if (ahead.Next == 0) {
            ahead.Next = k;
        } else {
            ahead.Second = k;
            break;
        }
    }
    return ahead;
}

// A note of the group that takes a beam.
bool IsBeamedNote(const ScoreElement &e, const ScoreNote &n, int32_t tupletId)
{
    return e.Kind == kKindNote && n.TupletId == tupletId && FlagHooks(n.Code) > 0;
}

// The nearest note of the group that takes a beam in element k's bar, before
// k (step -1) or after it (step 1); 0 when there is none.
int32_t BeamedNoteBeside(const Followers &f, int32_t k, int step)
{
    const ScoreElement *ek = f.At(k);
    const ScoreNote *nk = f.NoteAt(k);
    if (!ek || !nk)
        return 0;
    for (int32_t i = k + step; f.At(i); i += step) {
        const ScoreElement &e = *f.At(i);
        if (!SameBar(e, *ek))
            break;
        const ScoreNote *n = f.NoteAt(i);
        if (n && IsBeamedNote(e, *n, nk->TupletId))
            return i;
    }
    return 0;
}

bool KeepsFlagAt(const Followers &f, int32_t k)
{
    const ScoreElement *e = f.At(k);
    const ScoreNote *n = f.NoteAt(k);
    return e && n && n->TupletId != 0 && IsBeamedNote(*e, *n, n->TupletId) &&
           BeamedNoteBeside(f, k, -1) == 0 && BeamedNoteBeside(f, k, 1) == 0;
}

// The element the beam runs to and the one after it. With no member ahead
// the beam runs to follower j itself.
struct BeamEnds
{
    int32_t Next;
    int32_t Second;
    bool NoMemberAhead;
};

BeamEnds BeamEndsFrom(const MembersAhead &ahead, int32_t j)
{
    if (ahead.Next == 0)
        return {j, j + 1, true};
    return {ahead.Next, ahead.Second != 0 ? ahead.Second : ahead.Next + 1, false};
}

// What one follower decides: look at the next follower, end the group
// without a beam, or draw the beam to BeamEnds::Next, and whether that member
// is the group's last and so gets its own rows at its stem.
struct FollowerVerdict
{
    enum Step { NextFollower, NoBeam, Beam } Then;
    bool LastMember = false;
};

// The pass after a member without chord notes.
FollowerVerdict PlainPassVerdict(const Followers &f, const ScoreNote &memberNote,
                                 const ScoreElement &follower, int32_t j, const BeamEnds &ends)
{
    const int32_t last = f.walk.LastElement;
    if (f.Kind(ends.Next) != kKindNote)
        return {FollowerVerdict::NextFollower}; // no member ahead and nothing to end a beam on here
    bool lastMember = ends.NoMemberAhead || j == last;
    if (ends.Second <= last) {
        // The record the element points to, whatever its kind.
        const ScoreNote *ns = f.NoteAt(ends.Second);
        if (ns && IsNoteCode(ns->Code) && ns->TupletId != memberNote.TupletId)
            lastMember = true;
        if (follower.Kind == kKindMeasureMarker)
            lastMember = true;
    }
    const int32_t nextCode = f.Code(ends.Next);
    const int32_t nextId = f.TupletId(ends.Next);
    if (!(IsNoteCode(nextCode) && nextId != 0)) {
        const ScoreElement *en = f.At(ends.Next);
        if (en && en->NoteIndex == UpperBound(f.walk.Score.NoteData))
            return {FollowerVerdict::NoBeam}; // the newest record: no beam to it
        if (nextId == 0 && IsNoteCode(nextCode) && ends.Second <= last)
            return {FollowerVerdict::NoBeam};
    }
    return {FollowerVerdict::Beam, lastMember};
}

// The pass after a chord member.
FollowerVerdict ChordPassVerdict(const Followers &f, const ScoreElement &follower, int32_t j,
                                 const BeamEnds &ends)
{
    const int32_t last = f.walk.LastElement;
    if (follower.Kind != kKindNote)
        return {FollowerVerdict::NoBeam};
    const int32_t nextId = f.TupletId(ends.Next);
    const int32_t secondId = ends.Second <= last ? f.TupletId(ends.Second) : 0;
    if (nextId != f.walk.OpenTupletId && !IsNoteCode(f.Code(ends.Next)) &&
        !(secondId != 0 && secondId == nextId))
        return {FollowerVerdict::NextFollower};
    bool lastMember = j == last;
    if (j < last) {
        if (secondId != nextId)
            lastMember = true;
        if (ends.Second <= last && f.Kind(ends.Second) == kKindMeasureMarker)
            lastMember = true;
    }
    return {FollowerVerdict::Beam, lastMember};
}

// The beam from the walked member to the next member.
struct BeamSpan
{
    int32_t CodeNext = 0;
    int32_t CodeAfter = 0; // the member after the next, 0 when none
    long long Pieces = 0;  // of the outer beam, the last at the next member
    bool LastMember = false;
    bool FirstNote = false; // no note of the group takes a beam before the walked one
    // A note with no other note of its group to share a beam with keeps its
    // flag: no beam leaves or reaches it.
    bool FromFlagged = false;
    bool ToFlagged = false;
};

// The beam rows drawn: the outer beam (0) and two inner ones.
constexpr int kBeamRows = 3;

// Whether a note of this value has beam row `row` (0 the outer beam, 1 and
// 2 the inner ones): a row for each hook of its flag.
bool HasRow(int32_t code, int row)
{
    return FlagHooks(code) > row;
}

// The pieces m (1 .. Pieces) of inner row 1 or 2 between the
// members. Each inner row covers the run of notes that need it: it joins two
// neighbours that both need it; a note that needs it alone gets a partial
// beam one piece (a head) wide, pointing right from the first note of the
// beam and left otherwise (towards a dotted note before it). No inner row
// runs past the last note that needs it.
bool InnerRowPiece(const BeamSpan &span, int32_t code, int row, long long m)
{
    const bool here = HasRow(code, row);
    const bool next = HasRow(span.CodeNext, row);
    if (here && next)
        return true;
    if (here)
        return m == 1 && span.FirstNote;
    // A last member has its rows at its stem as end pieces.
    return next && m == span.Pieces && !span.LastMember && !HasRow(span.CodeAfter, row);
}

// The beam from the walked member to the next member, drawn at `to`;
// GroupEndX moves to the bracket's end on the next member.
void DrawBeamPieces(const BeamRows &rows, const BeamSpan &span, float to)
{
    const BeamRun run(rows, to);
    // The next member's own rows at its stem when it ends the beam.
    if (span.LastMember && !span.ToFlagged)
        for (int row = 0; row < kBeamRows && HasRow(span.CodeNext, row); ++row)
            run.Piece(rows, row, span.Pieces);

    const int32_t code = rows.member.Code;
    rows.walk.GroupEndX = rows.EndX(to);
    if (!HasRow(code, 0) || span.FromFlagged)
        return;
    // Only the pieces that reach the page are printed.
    const IndexRange on =
        ClipIndices(1, span.Pieces, run.PieceX(0), run.Step, PageExtentX(rows.walk.Target, rows.walk.View));
    for (long long m = on.First; m <= on.Last; ++m) {
        run.Piece(rows, 0, m);
        for (int row = 1; row < kBeamRows; ++row)
            if (InnerRowPiece(span, code, row, m))
                run.Piece(rows, row, m);
    }
}

} // namespace

float BeamRowY(const ScoreNote &member, bool up, const ScoreView &view, float staffTop, int row)
{
    const float step = view.StepHeight;
    const float beamAt = float(GroupBeamPosition(member, up, view));
    return up ? staffTop + beamAt * step - 20.0f + 2.0f * float(row) * step
              : staffTop + (beamAt + 8) * step - 2.0f * float(row) * step;
}

bool KeepsFlag(PageWalk &walk, int32_t element)
{
    return KeepsFlagAt(Followers{walk}, element);
}

void EndGroupWithoutBeam(PageWalk &walk)
{
    walk.GroupStemDir = 0;
    walk.OpenTupletId = -1;
    walk.GroupClosedX = walk.GroupEndX;
    walk.RestartPending = 1;
}

void DrawMemberBeams(PageWalk &walk, BeamPass pass)
{
    const Followers f{walk};
    const ScoreElement *member = f.At(walk.ElementIndex);
    const ScoreNote *memberNote = f.NoteAt(walk.ElementIndex);
    if (!member || !memberNote) {
        EndGroupWithoutBeam(walk);
        return;
    }
    const BeamRows rows{walk, *memberNote, walk.StaffPosY(member->Staff, 0), walk.GroupStemDir == 1};

    for (int32_t j = walk.ElementIndex + 1; j <= walk.LastElement; ++j) {
        const ScoreElement *follower = f.At(j);
        if (!follower || !SameBar(*follower, *member))
            break;
        ColourFromFollower(walk, *follower);

        const MembersAhead ahead = FindMembersAhead(f, pass, *member, *memberNote, j);
        // Only rests printed on their own follow in the group: no beam ends on
        // them, the group stays open until its last rest closes it, and the
        // bracket reaches them.
        if (ahead.Next == 0 && ahead.RestAhead != 0 && memberNote->TupletId == walk.OpenTupletId) {
            walk.GroupEndX = rows.EndX(rows.NoteXOf(f, ahead.RestAhead));
            return;
        }
        const BeamEnds ends = BeamEndsFrom(ahead, j);
        const FollowerVerdict verdict = pass == BeamPass::Plain
                                            ? PlainPassVerdict(f, *memberNote, *follower, j, ends)
                                            : ChordPassVerdict(f, *follower, j, ends);
        if (verdict.Then == FollowerVerdict::NextFollower)
            continue;
        if (verdict.Then == FollowerVerdict::NoBeam)
            break;

        // Distance and group check: a follower of another group ends it here.
        if (f.TupletId(ends.Next) != walk.OpenTupletId) {
            EndGroupAtMember(walk, rows.EndX(walk.NoteX()), memberNote->TupletFlag == 1);
            return;
        }
        BeamSpan span;
        span.CodeNext = f.Code(ends.Next);
        span.CodeAfter = f.Code(ahead.Second);
        const float to = rows.NoteXOf(f, ends.Next);
        span.Pieces = BeamRun(rows, to).Pieces;
        span.LastMember = verdict.LastMember;
        span.FirstNote = BeamedNoteBeside(f, walk.ElementIndex, -1) == 0;
        span.FromFlagged = KeepsFlagAt(f, walk.ElementIndex);
        span.ToFlagged = KeepsFlagAt(f, ends.Next);
        DrawBeamPieces(rows, span, to);
        return;
    }
    EndGroupAtMember(walk, rows.EndX(walk.NoteX()), false);
}

} // namespace tavrino::render
