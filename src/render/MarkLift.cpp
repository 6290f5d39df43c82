#include "render/MarkLift.h"

#include "layout/PageFlow.h"
#include "model/SymbolCodes.h"
#include "render/ContentInk.h"

#include <algorithm>
#include <array>

namespace tavrino::render {

using namespace model;

struct ContentUnderMarks
{
    int Lines = 0;
    int Staves = 0;
    std::vector<LineInk> Cells;

    LineInk *At(int line, int staff)
    {
        if (line < 1 || line > Lines || staff < 1 || staff > Staves)
            return nullptr;
        return &Cells[std::size_t(line - 1) * std::size_t(Staves) + std::size_t(staff - 1)];
    }
};

namespace {

// Tells which line and staff the ink of each element the measuring walk
// draws belongs to: its own, by its measure; none for placed symbols (the
// marks themselves, dynamics, chord symbols) and the title's texts.
class MarkContentWatch : public ElementWatch
{
public:
    MarkContentWatch(const Score &score, const ScoreView &view, int page)
        : score_(score), view_(view), page_(page)
    {
    }

    void Drawing(const ScoreElement &element) override
    {
        const ScoreText *text =
            element.Kind == kKindText ? ItemAt(score_.StringData, element.TextIndex) : nullptr;
        const bool counts = element.Kind != kKindSymbol && !(text && text->Kind == -1);
        Line = counts ? layout::LineOfMeasureOnPage(view_, page_, element.Measure) : 0;
        Staff = element.Staff;
    }

    int Line = 0;
    int Staff = 0;

private:
    const Score &score_;
    const ScoreView &view_;
    int page_;
};

ContentUnderMarks &ContentOf(PageWalk &walk)
{
    if (!walk.MarkContent) {
        auto content = std::make_shared<ContentUnderMarks>();
        content->Lines = layout::PageLinesDrawn(walk.Score, walk.View, walk.Page);
        content->Staves = std::clamp<int>(
            std::min<int>(walk.Score.StaffDataCount, UpperBound(walk.Score.StaffData)), 0, kStaffYSlots - 1);
        content->Cells.resize(std::size_t(std::max(content->Lines, 0)) * std::size_t(content->Staves));
        MarkContentWatch watch(walk.Score, walk.View, walk.Page);
        InkTarget target(walk.Target);
        target.Sink = [&](const QRectF &box) {
            if (LineInk *cell = content->At(watch.Line, watch.Staff))
                cell->Add(box);
        };
        WalkPageSymbols(walk.Mode, target, walk.Page, walk.Score, walk.View, walk.Window.Options, watch);
        walk.MarkContent = std::move(content);
    }
    return *walk.MarkContent;
}

} // namespace

bool ClearsTheNotesUnder(int code)
{
    return code == SymFermata1 || code == SymFermata2;
}

double PlacedMarkLift(PageWalk &walk, const ScoreElement &element, std::int32_t glyph, double x, double y)
{
    // The walk that measures the content the marks clear leaves them where
    // they are stored.
    if (dynamic_cast<const MarkContentWatch *>(walk.Watch))
        return 0.0;
    const std::optional<QRectF> ink = PrintInk(walk.Target, GlyphString(glyph), x, y);
    const double step = walk.View.StepHeight;
    // Only a mark over the staff's middle line stands over its notes.
    if (!ink || !(ink->center().y() < walk.StaffPosY(element.Staff, 0.0) + 4.0 * step))
        return 0.0;
    const LineInk *under = ContentOf(walk).At(walk.WalkLine, element.Staff);
    if (!under)
        return 0.0;
    const std::array<QRectF, 1> box{*ink};
    return RiseOver(box, *under, step) * step;
}

} // namespace tavrino::render
