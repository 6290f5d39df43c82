#include "render/ElementInk.h"

#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "render/ContentInk.h"
#include "render/PageSymbols.h"
#include "render/RecordingTarget.h"

namespace tavrino::render {

namespace {

// Tells which element the ink that follows belongs to.
class InkOwner : public ElementWatch
{
public:
    explicit InkOwner(const model::Score &score) : score_(score) {}

    void Drawing(const model::ScoreElement &element) override { index_ = &element - score_.ScoreData.data(); }

    std::ptrdiff_t index_ = 0;

private:
    const model::Score &score_;
};

} // namespace

std::vector<std::optional<QRectF>> ScreenInkOfElements(model::Score &score, model::ScoreView &view, int page)
{
    std::vector<std::optional<QRectF>> inks(score.ScoreData.size());
    // The walk starts each measure from its first element and draws each
    // staff where the frame put it.
    model::SetMeasureFirstElements(score);
    layout::CalcStaffY(score, view);
    layout::CalcLineStaffY(score, view, page);
    const RecordingTarget screen(float(view.CanvasWidth), float(view.CanvasHeight));
    InkTarget target(screen);
    InkOwner owner(score);
    target.Sink = [&](const QRectF &box) {
        if (owner.index_ < 1 || std::size_t(owner.index_) >= inks.size())
            return;
        std::optional<QRectF> &ink = inks[std::size_t(owner.index_)];
        ink = ink ? ink->united(box) : box;
    };
    WalkPageSymbols(RenderMode::Canvas, target, page, score, view, RenderOptions{}, owner);
    return inks;
}

} // namespace tavrino::render
