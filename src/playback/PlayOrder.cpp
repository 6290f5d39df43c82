#include "playback/PlayOrder.h"

#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "playback/NoteValues.h"
#include "playback/Tempo.h"

#include <algorithm>

namespace tavrino::playback {

using model::ScoreElement;
using model::ScoreNote;

namespace {

// A passed first ending keeps this count until a jump re-arms it.
constexpr int kPassedEnding = 255;

bool MovesStaffClock(const ScoreNote &n)
{
    return model::IsNoteCode(n.Code) || model::IsRestCode(n.Code);
}

class Walk
{
public:
    Walk(const model::Score &score, int16_t start, MeasurePlayOrder &order)
        : score_(score), start_(start), order_(order), upper_(model::UpperBound(score.MeasureData)),
          counter_(score.MeasureData.size(), 0)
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
            m = Turn(m);
        }
        order_.Entries.push_back(PlayOrderEntry{}); // the end slot
        return result_;
    }

private:
    // The mark the walk acts on. A first ending closing on the measure that
    // ends the repeat keeps the repeat end in BarType and the ending in
    // SecondBarType; it is walked as the ending, which already jumps back,
    // so that its later passes skip it as the bracket shows.
    int Bar(int m) const
    {
        const model::ScoreMeasure &rec = score_.MeasureData[std::size_t(m)];
        if (rec.BarType == kMarkRepeatEnd && rec.SecondBarType == kMarkFirstEnding &&
            rec.EndingPosition >= 1 && rec.EndingPosition <= 99)
            return kMarkFirstEnding;
        return rec.BarType;
    }
    uint8_t &Counter(int m) { return counter_[std::size_t(m)]; }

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
        if (jumpedBack_ && (rec.BarType == kMarkFine || rec.SecondBarType == kMarkFine))
            atFine_ = true;
    }

    void Grow(int m)
    {
        if (Counter(m) == 255)
            Fail(PlayOrderError::CounterOverflow, m);
        else
            ++Counter(m);
    }

    // Backward scan from m - 1 for the nearest measure with the target mark;
    // the repeat ends and jumps passed on the way are re-armed so that the
    // section is taken again as on its first pass. 0 when none is found.
    int ScanBack(int m, int target)
    {
        for (int j = m - 1; j >= 1; --j) {
            const int b = Bar(j);
            if (b == target)
                return j;
            if (b == kMarkRepeatEnd || b == kMarkDaCapo || b == kMarkJumpForward)
                Counter(j) = 0;
        }
        return 0;
    }

    // One turn of the walk at measure m; returns the next measure.
    int Turn(int m)
    {
        const model::ScoreMeasure &rec = score_.MeasureData[std::size_t(m)];
        const int bar = Bar(m);
        const int bar2 = rec.SecondBarType;
        if ((bar < 10 && bar2 < 10) || (bar >= 30 && bar2 >= 30)) {
            Append(m);
            return m + 1;
        }
        if (Counter(m) == 0 && bar == kMarkRepeatEnd) {
            const int j = ScanBack(m, kMarkRepeatStart);
            Grow(m);
            if (j > 0)
                Grow(j);
            Append(m);
            return j > 0 ? j : 1;
        }
        if (Counter(m) == 0 && bar == kMarkFirstEnding) {
            Counter(m) = kPassedEnding;
            if (rec.EndingPosition >= 1 && rec.EndingPosition <= 99) {
                const int j = ScanBack(m, kMarkRepeatStart);
                if (j > 0)
                    Grow(j);
                Append(m);
                return j > 0 ? j : 1;
            }
            Append(m);
            return m + 1;
        }
        if (Counter(m) == 0 && bar == kMarkDalSegno) {
            const int j = ScanBack(m, kMarkSegno);
            Grow(m);
            if (j > 0) {
                Grow(j);
                Append(m);
                jumpedBack_ = true;
                return j;
            }
            Append(m);
            jumpedBack_ = true;
            // Without a segno the walk goes on at measure 1 in this very
            // turn, past the first tests.
            return result_.Ok() ? LateTests(1) : upper_ + 1;
        }
        return LateTests(m);
    }

    // The da capo, passed first ending, jump forward and plain measure.
    int LateTests(int m)
    {
        const int bar = Bar(m);
        if (Counter(m) == 0 && bar == kMarkDaCapo) {
            for (int j = m - 1; j >= 1; --j) {
                const int b = Bar(j);
                if (b == kMarkRepeatEnd || b == kMarkDalSegno || b == kMarkJumpForward)
                    Counter(j) = 0;
            }
            Grow(m);
            Grow(1);
            Append(m);
            jumpedBack_ = true;
            return 1;
        }
        if (Counter(m) == kPassedEnding)
            return m + 1;
        // To Coda is played through until a D.C. or D.S. has sent the play
        // back; from then on it leads to the coda.
        if (Counter(m) == 0 && bar == kMarkJumpForward && jumpedBack_) {
            Grow(m);
            for (int j = m + 1; j <= upper_; ++j)
                if (Bar(j) == kMarkCoda) {
                    Counter(m) = 0;
                    Grow(j);
                    return j;
                }
            return upper_ + 1;
        }
        Append(m);
        return m + 1;
    }

    const model::Score &score_;
    const int start_;
    MeasurePlayOrder &order_;
    const int upper_;
    std::vector<uint8_t> counter_;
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
    std::vector<double> durations(score.MeasureData.size(), 0.0);
    // The time each staff's clock runs through in the current measure.
    std::vector<double> staffSums(score.StaffData.size(), 0.0);
    std::vector<double> whole(score.StaffData.size(), 0.0);
    for (std::size_t s = 1; s < score.StaffData.size(); ++s)
        whole[s] = WholeMeasureBeats(score.StaffData[s]);
    const int upper = model::UpperBound(score.MeasureData);
    const int32_t last = std::min(elementLimit, model::UpperBound(score.ScoreData));
    int current = 0;
    // A measure lasts as long as its longest staff: a melody resting on a
    // half note does not cut the accompaniment under it short, an empty top
    // staff (an accompaniment under a melody not written yet) does not
    // sound everything below it at once, and a pickup stays short.
    auto closeMeasure = [&] {
        double &d = durations[std::size_t(current)];
        for (double &sum : staffSums) {
            d = std::max(d, sum);
            sum = 0.0;
        }
    };
    for (int32_t i = 1; i <= last; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure < 1 || e.Measure > upper || e.Staff < 1 || e.Kind != model::kKindNote ||
            std::size_t(e.Staff) >= score.StaffData.size())
            continue;
        const ScoreNote *n = model::NoteOf(score, e);
        // What moves the staff's clock: notes and rests, not those sharing
        // their place with the next note, not the muted ones.
        if (!n || n->PlayFlag == -1 || n->SortPriority != 0 || !MovesStaffClock(*n))
            continue;
        if (e.Measure != current) {
            closeMeasure();
            current = e.Measure;
        }
        staffSums[std::size_t(e.Staff)] +=
            double(WithLengthPercent(ElementBeatValue(*n, whole[std::size_t(e.Staff)]), n->LengthPercent)) *
            0.5 * double(TempoFactor(score, e.Measure));
    }
    closeMeasure();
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
