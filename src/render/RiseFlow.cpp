#include "render/RiseFlow.h"

#include "layout/BarMarks.h"
#include "layout/LineHeaders.h"
#include "layout/PageFlow.h"
#include "layout/RiseRoom.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "render/BarLines.h"
#include "render/ChordSymbolPlace.h"
#include "render/ContentInk.h"
#include "render/PageFrame.h"
#include "render/StaffSpill.h"

#include <algorithm>
#include <vector>

namespace tavrino::render {

using namespace model;

namespace {

// Something in the score may rise over a line: a chord symbol, an ending or
// a mark on their row.
bool ScoreRaisesAnything(const Score &score)
{
    const int last = std::min<int>(score.MeasureCount, UpperBound(score.MeasureData));
    for (int m = 1; m <= last; ++m) {
        const ScoreMeasure &measure = score.MeasureData[std::size_t(m)];
        for (const int code : {int(measure.BarType), int(measure.SecondBarType)})
            if (IsRowMark(code) || code == layout::kMarkFirstEnding || code == layout::kMarkSecondEnding)
                return true;
    }
    for (std::size_t i = 1; i < score.SymbolData.size(); ++i)
        if (score.SymbolData[i].Code == SymChord)
            return true;
    return false;
}

// A text element stands on the page: texts print larger on paper than on
// the screen (their points are the paper's), music glyphs alike.
bool PageHoldsTexts(const Score &score, const ScorePage &page)
{
    const int first = page.LineFirstMeasure[1];
    const int last = first + page.MeasureCount - 1;
    const int32_t upper = UpperBound(score.ScoreData);
    for (int32_t i = FindMeasureInsertIndex(score, Saturate<int16_t>(first)); i >= 1 && i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > last)
            break;
        if (e.Kind == kKindText)
            return true;
    }
    return false;
}

void Append(std::vector<layout::InkBox> &to, const std::vector<layout::InkBox> &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// What rises on the screen and on paper, measured as the frame plans each:
// the room the flow keeps serves both.
class FrameRises : public layout::RiseMeasure
{
public:
    FrameRises(const Score &score, const ScoreView &view)
        : clefs_(score), canvas_(float(view.CanvasWidth), float(view.CanvasHeight)),
          paper_(float(view.CanvasWidth), float(view.CanvasHeight),
                 view.PrintScaleX > 0 ? view.PrintScaleX : 1.0, view.PrintScaleY > 0 ? view.PrintScaleY : 1.0)
    {
        paper_.SetUnitsPerPoint(96.0 / 72.0 * kScreenMusicFontSize / kPrinterMusicFontSize);
    }

    std::optional<layout::PageReach> Measure(Score &score, ScoreView &view, int page) override
    {
        const int16_t p = Saturate<int16_t>(page);
        std::optional<layout::PageReach> reach =
            MeasurePageRises(score, view, canvas_, kRenderScreen, p, clefs_);
        const ScorePage *pg = ItemAt(view.PageData, page);
        if (!reach || !pg || !PageHoldsTexts(score, *pg))
            return reach;
        const std::optional<layout::PageReach> printed =
            MeasurePageRises(score, view, paper_, kRenderPrinter, p, clefs_);
        if (!printed)
            return reach;
        Append(reach->Title, printed->Title);
        for (std::size_t l = 0; l < reach->Lines.size() && l < printed->Lines.size(); ++l)
            for (std::size_t s = 0; s < reach->Lines[l].Staves.size() && s < printed->Lines[l].Staves.size();
                 ++s) {
                Append(reach->Lines[l].Staves[s].Over, printed->Lines[l].Staves[s].Over);
                Append(reach->Lines[l].Staves[s].Low, printed->Lines[l].Staves[s].Low);
            }
        return reach;
    }

private:
    layout::HeaderClefs clefs_;
    InkTarget canvas_, paper_;
};

} // namespace

bool FlowPages(Score &score, ScoreView &view)
{
    // Chord names that would crowd each other spread their bars before the
    // lines are cut.
    PlanNameSpread(score, view);
    if (!ScoreRaisesAnything(score) && !StavesMayCrowd(score, view, 0))
        return layout::LayoutPages(score, view);
    const auto lineStaffY = view.LineStaffY;
    const auto chordSymbolRise = view.ChordSymbolRise;
    const int16_t lastVisible = view.LastVisibleMeasure;
    // The measuring walk starts from each measure's first element, which
    // the score keeps as it was.
    std::vector<int32_t> firstElements;
    firstElements.reserve(score.MeasureData.size());
    for (const ScoreMeasure &m : score.MeasureData)
        firstElements.push_back(m.FirstElement);
    SetMeasureFirstElements(score);
    FrameRises rises(score, view);
    const bool moved = layout::LayoutPages(score, view, &rises);
    for (std::size_t m = 0; m < score.MeasureData.size() && m < firstElements.size(); ++m)
        score.MeasureData[m].FirstElement = firstElements[m];
    view.LineStaffY = lineStaffY;
    view.ChordSymbolRise = chordSymbolRise;
    view.LastVisibleMeasure = lastVisible;
    return moved;
}

} // namespace tavrino::render
