#include "playback/PlayOrder.h"

#include "layout/BarMarks.h"
#include "model/ElementOrder.h"
#include "model/NoteValues.h"
#include "model/SymbolCodes.h"
#include "playback/Tempo.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace tavrino::playback {

namespace {

// A passed first ending keeps this count until a jump re-arms it.
constexpr int kPassedEnding = 255;

// A bar holds up to two marks, BarType and SecondBarType.
constexpr int kSlots = 2;

// A mark of a bar and the slot that holds it (its pass count is the slot's).
struct Found
{
    int Measure = 0;
    int Slot = 0;
};

class Walk
{
public:
    Walk(const model::Score &score, int16_t start, MeasurePlayOrder &order)
        : score_(score), start_(start), order_(order), upper_(model::UpperBound(score.MeasureData)),
          counter_(score.MeasureData.size(), std::array<uint8_t, kSlots>{})
    {
    }

    PlayOrderResult Run()
    {
        order_.Entries.assign(1, PlayOrderEntry{});
        order_.Count = 0;
        order_.StartEntry = 0;
        int m = 1;
        while (m <= upper_ && result_.Ok() && !atFine_) {
            if (order_.StartEntry == 0 && m == start_)
                order_.StartEntry = order_.Count + 1;
            m = Turn(m, false);
        }
        order_.Entries.push_back(PlayOrderEntry{}); // the end slot
        return result_;
    }

private:
    // The mark of a slot the walk acts on. A first ending closing on a bar
    // that also ends the repeat (the tool writes them in either order) is
    // walked as the ending alone, which already jumps back, so that its
    // later passes skip the bar as the bracket shows.
    int Mark(int m, int slot) const
    {
        const model::ScoreMeasure &rec = score_.MeasureData[std::size_t(m)];
        const int own = slot == 0 ? rec.BarType : rec.SecondBarType;
        const int other = slot == 0 ? rec.SecondBarType : rec.BarType;
        if (own == layout::kMarkEndRepeat && other == layout::kMarkFirstEnding &&
            layout::ClosesEnding(rec.EndingPosition))
            return 0;
        return own;
    }
    // The slot of m holding the mark and still armed (count 0), or -1.
    int Armed(int m, int mark)
    {
        for (int s = 0; s < kSlots; ++s)
            if (Mark(m, s) == mark && Counter(m, s) == 0)
                return s;
        return -1;
    }
    int SlotOf(int m, int mark) const
    {
        for (int s = 0; s < kSlots; ++s)
            if (Mark(m, s) == mark)
                return s;
        return -1;
    }
    uint8_t &Counter(int m, int slot) { return counter_[std::size_t(m)][std::size_t(slot)]; }

    void Fail(PlayOrderError e, int m)
    {
        if (result_.Ok())
            result_ = {e, static_cast<int16_t>(m)};
    }

    void Append(int m)
    {
        if (order_.Count >= kMaxPlayOrderEntries) {
            Fail(PlayOrderError::TooLong, m);
            return;
        }
        order_.Entries.push_back({0.0, static_cast<int16_t>(m)});
        ++order_.Count;
        const model::ScoreMeasure &rec = score_.MeasureData[std::size_t(m)];
        if (jumpedBack_ && (rec.BarType == layout::kMarkFine || rec.SecondBarType == layout::kMarkFine))
            atFine_ = true;
    }

    void Grow(int m, int slot)
    {
        if (Counter(m, slot) == 255)
            Fail(PlayOrderError::CounterOverflow, m);
        else
            ++Counter(m, slot);
    }
    void Grow(const Found &f) { Grow(f.Measure, f.Slot); }

    // Re-arms the marks of bar j that belong to the codes given.
    void Rearm(int j, std::initializer_list<int> marks)
    {
        for (int s = 0; s < kSlots; ++s)
            for (int mark : marks)
                if (Mark(j, s) == mark)
                    Counter(j, s) = 0;
    }

    // Backward scan for the nearest bar with the target mark, a start mark:
    // m's own start is the first place looked at. The repeat ends and jumps
    // of the bars left behind on the way, up to the target, are re-armed so
    // that the section is taken again as on its first pass; m's own are not.
    // Measure 0 when none is found.
    Found ScanBack(int m, int target)
    {
        for (int j = m; j >= 1; --j) {
            const int slot = SlotOf(j, target);
            if (j < m)
                Rearm(j, {layout::kMarkEndRepeat, layout::kMarkDaCapo, layout::kMarkToCoda});
            if (slot >= 0)
                return {j, slot};
        }
        return {};
    }

    // One turn of the walk at measure m; returns the next measure. A bar's
    // start acts first (a passed first ending skips it, To Coda leads away
    // from it), then the bar is played, then its end: the repeat end, the
    // closing first ending, D.S. and D.C. in that order, the first still
    // armed one jumping. `late` is the turn that goes on at measure 1 after
    // a D.S. without segno, in which only a D.C. acts at the bar's end.
    int Turn(int m, bool late)
    {
        const model::ScoreMeasure &rec = score_.MeasureData[std::size_t(m)];
        if (Counter(m, 0) == kPassedEnding || Counter(m, 1) == kPassedEnding)
            return m + 1;
        // To Coda is played through until a D.C. or D.S. has sent the play
        // back; from then on it leads to the coda unplayed.
        if (const int s = Armed(m, layout::kMarkToCoda); s >= 0 && jumpedBack_) {
            Grow(m, s);
            for (int j = m + 1; j <= upper_; ++j)
                if (const int coda = SlotOf(j, layout::kMarkCoda); coda >= 0) {
                    Counter(m, s) = 0;
                    Grow(j, coda);
                    return j;
                }
            return upper_ + 1;
        }

        Append(m);
        if (!result_.Ok() || atFine_)
            return m + 1;
        if (late)
            return DaCapo(m);

        if (const int s = Armed(m, layout::kMarkEndRepeat); s >= 0) {
            const Found j = ScanBack(m, layout::kMarkStartRepeat);
            Grow(m, s);
            if (j.Measure > 0)
                Grow(j);
            return j.Measure > 0 ? j.Measure : 1;
        }
        if (const int s = Armed(m, layout::kMarkFirstEnding); s >= 0) {
            Counter(m, s) = kPassedEnding;
            if (layout::ClosesEnding(rec.EndingPosition)) {
                const Found j = ScanBack(m, layout::kMarkStartRepeat);
                if (j.Measure > 0)
                    Grow(j);
                return j.Measure > 0 ? j.Measure : 1;
            }
        }
        if (const int s = Armed(m, layout::kMarkDalSegno); s >= 0) {
            const Found j = ScanBack(m, layout::kMarkSegno);
            Grow(m, s);
            jumpedBack_ = true;
            if (j.Measure > 0) {
                Grow(j);
                return j.Measure;
            }
            // Without a segno the walk goes on at measure 1 in this very
            // turn, past the marks that would act before a D.C.
            return result_.Ok() ? Turn(1, true) : upper_ + 1;
        }
        return DaCapo(m);
    }

    // The D.C. at the end of bar m, when armed: the marks of the bars before
    // it are re-armed and the play goes back to measure 1.
    int DaCapo(int m)
    {
        const int s = Armed(m, layout::kMarkDaCapo);
        if (s < 0)
            return m + 1;
        for (int j = m - 1; j >= 1; --j)
            Rearm(j, {layout::kMarkEndRepeat, layout::kMarkDalSegno, layout::kMarkToCoda});
        Grow(m, s);
        Grow(1, 0);
        jumpedBack_ = true;
        return 1;
    }

    const model::Score &score_;
    const int start_;
    MeasurePlayOrder &order_;
    const int upper_;
    std::vector<std::array<uint8_t, kSlots>> counter_;
    PlayOrderResult result_;
    bool jumpedBack_ = false; // a D.C. or D.S. jump has been taken
    bool atFine_ = false;     // the play ended with a Fine measure
};

} // namespace

int32_t CalcElementLimit(const model::Score &score, const model::ScoreView &view, bool pagePlay)
{
    const int32_t upper = model::UpperBound(score.ScoreData);
    if (!pagePlay)
        return upper;
    const model::ScorePage *page = model::ItemAt(view.PageData, view.CurrentPage);
    int last = -1;
    if (page) {
        const std::size_t l = std::min<std::size_t>(page->LineCount, model::kPageLineSlots - 1);
        last = page->LineFirstMeasure[l] + page->LineMeasureCount[l] - 1;
    }
    for (int32_t i = 1; i <= upper; ++i)
        if (score.ScoreData[std::size_t(i)].Measure > last)
            return i - 1;
    return upper;
}

std::vector<double> CalcMeasureDurations(const model::Score &score, int32_t elementLimit)
{
    // A measure plays as the model counts it (a pickup stays short), at its tempo.
    std::vector<double> durations = model::PlayedMeasureBeats(score, elementLimit);
    for (std::size_t m = 0; m < durations.size(); ++m)
        durations[m] *= 0.5 * double(TempoFactor(score, int(m)));
    return durations;
}

PlayOrderResult WalkMeasurePlayOrder(const model::Score &score, int16_t startMeasure, MeasurePlayOrder &order)
{
    return Walk(score, startMeasure, order).Run();
}

void SetPlayOrderStartTimes(const std::vector<double> &durations, MeasurePlayOrder &order)
{
    double t = 0.0;
    for (int32_t i = 2; i <= order.Count + 1; ++i) {
        const std::size_t m = std::size_t(order.Entries[std::size_t(i - 1)].Measure);
        t += m < durations.size() ? durations[m] : 0.0;
        order.Entries[std::size_t(i)].StartTime = t;
    }
    order.TotalPlayTime = t;
}

} // namespace tavrino::playback
