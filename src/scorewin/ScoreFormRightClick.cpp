// The right click on the page canvas: the inspection of what lies under the
// pointer turned into the panel it opens or the font dialog for a text.
// What was hit and where the panels stand is decided in edit/ElementAtPointer.
#include "dialogs/FontForm.h"
#include "edit/ElementAtPointer.h"
#include "model/Rounding.h"
#include "scorewin/PropertyPanels.h"
#include "scorewin/ScoreForm.h"

#include <QScrollBar>

namespace tavrino::shell {

namespace {

QPoint CanvasPoint(float x, float y)
{
    return {model::RoundTo<int>(x), model::RoundTo<int>(y)};
}

// The part of the canvas shown in its frame, between the scroll bars.
QRect ShownPart(const ScoreForm &form)
{
    const int width = form.bgVScroll()->isVisible() ? form.bgVScroll()->x() : form.BGFrame()->width();
    const int height = form.bgHScroll()->isVisible() ? form.bgHScroll()->y() : form.BGFrame()->height();
    return QRect(-form.bgPic()->pos(), QSize(width, height)) & form.bgPic()->rect();
}

// A panel opened near the frame's edge is moved in so it is not cut off.
void PlacePanel(const ScoreForm &form, QWidget *panel, edit::PanelPlace at)
{
    if (const QRect shown = ShownPart(form); !shown.isEmpty()) {
        const edit::HitBox view{float(shown.left()), float(shown.top()), float(shown.right() + 1),
                                float(shown.bottom() + 1)};
        at = edit::KeepInView(at, float(panel->width()), float(panel->height()), view);
    }
    panel->move(CanvasPoint(at.Left, at.Top));
}

} // namespace

void ScoreForm::InspectAtPointer(float x, float y)
{
    const edit::Inspection found = edit::InspectAt(Score(), View(), x, y);
    switch (found.What) {
    case edit::Inspected::Text:
        EditTextFont(found.Element);
        return;
    case edit::Inspected::Controller:
        if (ControlFrame *panel = ControlFrame::Of(*this, true); panel->Open(found.Element))
            PlacePanel(*this, panel, {found.Box.Right, found.Box.Bottom});
        return;
    case edit::Inspected::Note:
        if (NoteFrame *panel = NoteFrame::Of(*this, true); panel->Open(found.Element, found.Slot)) {
            const edit::PanelPlace at =
                edit::NotePanelPlace(found.Box, float(panel->width()), float(panel->height()), Canvas());
            PlacePanel(*this, panel, at);
        }
        return;
    case edit::Inspected::Measure: {
        // Shows the measure's effective tempo; the measure is written only by OK.
        MeasureFrame *panel = MeasureFrame::Of(*this, true);
        panel->Open(View().CurrentMeasure);
        PlacePanel(*this, panel, {x, y});
        return;
    }
    }
}

void ScoreForm::EditTextFont(int32_t element)
{
    const model::ScoreElement *e = model::ItemAt(Score().ScoreData, element);
    const model::ScoreText *text = e ? model::ItemAt(Score().StringData, e->TextIndex) : nullptr;
    if (text == nullptr)
        return;
    const edit::TextTarget target{element, *e};
    QPointer<ScoreForm> self(this);
    const FontForm::Choice chosen = AskTextFont(
        View(), edit::TextFontHandOver(*text), [this](QDialog &dialog) { return ShowModal(dialog); }, this);
    if (!self)
        return;
    RunEdit([&] { return edit::ApplyTextFontChoice(Score(), View(), target, chosen.Deleted, chosen.Font); });
}

} // namespace tavrino::shell
