#include "render/Beams.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"

namespace tavrino::render {

using namespace model;

namespace {

bool IsNoteValue(int32_t code)
{
    return code >= SymNoteWhole && code <= SymNote64th;
}

bool IsRestValue(int32_t code)
{
    return code >= SymRestWhole && code <= SymRest64th;
}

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
    switch (follower.Mark) {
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
    const bool valued =
        pass == BeamPass::Plain ? (n.Code >= SymNoteEighth && n.Code <= SymNote64th) : IsNoteValue(n.Code);
    return valued || IsRestValue(n.Code);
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

} // namespace

bool IsPrintedTupletRest(const ScoreNote &note)
{
    return note.TupletFlag == 2 && note.Code >= SymRestQuarter && note.Code <= SymRest32nd;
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
    const int32_t i = walk.ElementIndex;
    const ScoreElement *ei = f.At(i);
    const ScoreNote *ni = f.NoteAt(i);
    if (!ei || !ni) {
        EndGroupWithoutBeam(walk);
        return;
    }
    const bool chordPass = pass == BeamPass::AfterChord;
    const int32_t last = walk.LastElement;
    const float xUnit = walk.View.XUnit;
    const float step = walk.View.StepHeight;
    const bool up = walk.GroupStemDir == 1;
    const float staffTop = walk.StaffPosY(ei->Staff, 0);
    const int32_t codeI = ni->Code;

    // Rows stack from the beam line towards the heads; pieces every quarter
    // column, a quarter column further left with stems down (the stem side).
    auto rowY = [&](int row) {
        return up ? staffTop + ni->TupletMin * step - 20.0f + 2.0f * float(row) * step
                  : staffTop + (ni->TupletMax + 8) * step - 2.0f * float(row) * step;
    };
    auto pieceX = [&](int m) {
        float x = walk.MeasureOriginX + walk.ElementDX + 0.25f * float(m) * xUnit;
        if (!up)
            x -= 0.25f * xUnit;
        return x;
    };
    auto piece = [&](int row, int m) { PrintGlyphRow(walk.Target, SymGlyph60, pieceX(m), rowY(row)); };
    auto sameBar = [&](const ScoreElement &e) { return e.Staff == ei->Staff && e.Measure == ei->Measure; };

    bool beamDrawn = false;
    bool lastMember = false;
    for (int32_t j = i + 1; j <= last; ++j) {
        const ScoreElement *ej = f.At(j);
        if (!ej || !sameBar(*ej))
            break;
        ColourFromFollower(walk, *ej);

        int32_t next = 0;
        int32_t second = 0;
        int32_t restAhead = 0; // the first rest of the group printed on its own
        for (int32_t k = j; k <= last; ++k) {
            const ScoreElement *ek = f.At(k);
            if (!ek || !sameBar(*ek))
                break;
            const ScoreNote *nk = f.NoteAt(k);
            if (!nk)
                continue;
            if (restAhead == 0 && ek->Kind == kKindNote && nk->TupletId == ni->TupletId &&
                IsPrintedTupletRest(*nk))
                restAhead = k;
            if (!IsMember(pass, *ek, *nk, ni->TupletId))
                continue;
            if (next == 0) {
                next = k;
            } else {
                second = k;
                break;
            }
        }
        auto quarterStepsTo = [&](int32_t k) {
            const ScoreNote *nk = f.NoteAt(k);
            return RoundTo<int16_t>(double((nk ? nk->X : ni->X) - ni->X) * 4.0);
        };

        // Only rests printed on their own follow in the group: no beam ends on
        // them, the group stays open until its last rest closes it, and the
        // bracket reaches them.
        if (next == 0 && restAhead != 0 && ni->TupletId == walk.OpenTupletId) {
            walk.GroupEndX = pieceX(quarterStepsTo(restAhead) + 1);
            beamDrawn = true;
            break;
        }
        if (next == 0) {
            next = j;
            second = j + 1;
            if (!chordPass)
                lastMember = true;
        } else if (second == 0) {
            second = next + 1;
        }
        const int16_t quarterSteps = quarterStepsTo(next);

        if (!chordPass) {
            if (j == last)
                lastMember = true;
            if (f.Kind(next) != kKindNote) {
                lastMember = true;
                continue;
            }
            if (second <= last) {
                // The record the element points to, whatever its kind.
                const ScoreNote *ns = f.NoteAt(second);
                if (ns && IsNoteValue(ns->Code) && ns->TupletId != ni->TupletId)
                    lastMember = true;
                if (ej->Kind == kKindMeasureMarker)
                    lastMember = true;
            }
            const int32_t nextCode = f.Code(next);
            const int32_t nextId = f.TupletId(next);
            if (!(IsNoteValue(nextCode) && nextId != 0)) {
                const ScoreElement *en = f.At(next);
                if (en && en->NoteIndex == UpperBound(walk.Score.NoteData))
                    break; // the newest record: no beam to it
                if (nextId == 0 && IsNoteValue(nextCode) && second <= last)
                    break;
            }
        } else {
            if (ej->Kind != kKindNote) {
                walk.GroupClosedX = walk.GroupEndX;
                break;
            }
            if (j == last)
                lastMember = true;
            const int32_t nextId = f.TupletId(next);
            const int32_t secondId = second <= last ? f.TupletId(second) : 0;
            if (nextId != walk.OpenTupletId && !IsNoteValue(f.Code(next)) &&
                !(secondId != 0 && secondId == nextId))
                continue;
            if (j < last) {
                if (secondId != nextId)
                    lastMember = true;
                if (second <= last && f.Kind(second) == kKindMeasureMarker)
                    lastMember = true;
            }
        }

        // Distance and group check: a follower of another group ends it here.
        if (f.TupletId(next) != walk.OpenTupletId) {
            EndGroupAtMember(walk, pieceX(1), ni->TupletFlag == 1);
            return;
        }
        beamDrawn = true;
        const int32_t codeNext = f.Code(next);

        // The next member's own rows at its stem when it ends the beam.
        if (lastMember && codeNext >= SymNoteEighth) {
            piece(0, quarterSteps);
            if (codeNext >= SymNote16th) {
                piece(1, quarterSteps);
                if (codeNext >= SymNote32nd)
                    piece(2, quarterSteps);
            }
        }

        // The pieces between the two members; the inner rows stop once the
        // values differ.
        bool stopInner = false;
        walk.GroupEndX = pieceX(quarterSteps + 1);
        for (int m = 1; m <= quarterSteps; ++m) {
            if (codeI < SymNoteEighth)
                continue;
            piece(0, m);
            const bool secondRow =
                chordPass ? !(codeI < SymNote16th || stopInner)
                          : !((codeNext < SymNote32nd || !lastMember) && (codeI < SymNote16th || stopInner));
            if (!secondRow)
                continue;
            piece(1, m);
            if (!(codeI < SymNote32nd || stopInner))
                piece(2, m);
            if (codeNext != codeI)
                stopInner = true;
        }
        break;
    }
    if (!beamDrawn)
        EndGroupAtMember(walk, pieceX(1), false);
}

} // namespace tavrino::render
