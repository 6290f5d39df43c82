#pragma once

// A score window's page canvas driven as the user drives it: a small score
// shown from page 1, canvas points by staff, measure, column and step, and
// clicks, moves and drags sent to the canvas. Base is the program's own
// window fixture (scorewin's ScoreWindowTest, shell's ShellTest): it
// provides AddNewScoreWindow, the temporary folder `dir` and the message-box
// recorder `boxes`.

#include "common/NewScoreValues.h"
#include "common/ScoreFixtures.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "scorewin/ScoreForm.h"
#include "uibase/PaletteState.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <cmath>

namespace tavrino::test {

template <typename Base> class CanvasTest : public Base
{
protected:
    using ScoreForm = shell::ScoreForm;

    // A score window showing two treble staves of 12 measures of 4 columns,
    // the arrow chosen, its message log in the test's folder.
    ScoreForm *NewScore()
    {
        SetNewScoreValues(2, 10);
        ScoreForm *form = this->AddNewScoreWindow();
        form->Score() = MakeScore(2, 12);
        Reflow(*form);
        form->SetMessageLogFolder(this->dir.path());
        shell::ThePaletteState().CurrentInputSymbol = -1;
        return form;
    }
    static void Reflow(ScoreForm &form)
    {
        for (int m = 1; m <= form.Score().MeasureCount; ++m)
            model::SortMeasureElements(form.Score(), int16_t(m));
        layout::LayoutPages(form.Score(), form.View());
        form.View().CurrentPage = 1;
        form.RedrawScore();
    }
    // The canvas point `cols` columns into the measure on the staff of
    // line 1, at the staff step (0 two steps below the bottom line).
    static QPoint At(const ScoreForm &form, int staff, int measure, double cols, int step)
    {
        const auto &v = form.View();
        const double y = edit::StaffBandTop(form.Score(), v, 1, 1, staff) +
                         (form.Score().StaffData[std::size_t(staff)].SpaceAbove + 10 + step) * v.StepHeight;
        const double x = layout::CalcMeasurePos(form.Score(), v, measure) + cols * v.XUnit;
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
    static void Click(ScoreForm &form, QPoint p)
    {
        QTest::mousePress(form.bgPic(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(form.bgPic(), Qt::LeftButton, {}, p);
    }
    // A move with the left button held (or none).
    static void Move(ScoreForm &form, QPoint p, Qt::MouseButtons held)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), form.bgPic()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(form.bgPic(), &e);
    }
    // The user's pointer, no button held, moved to `p` of the widget as the
    // window system reports it: the widget it leaves gets its leave event.
    static void Hover(QWidget *widget, QPoint p) { QTest::mouseMove(widget, p); }
    static void Drag(ScoreForm &form, QPoint from, QPoint to)
    {
        QTest::mousePress(form.bgPic(), Qt::LeftButton, {}, from);
        Move(form, (from + to) / 2, Qt::LeftButton);
        Move(form, to, Qt::LeftButton);
        QTest::mouseRelease(form.bgPic(), Qt::LeftButton, {}, to);
    }
    QStringList Said() const
    {
        QStringList out;
        for (const auto &b : this->boxes.boxes())
            out << b.text;
        return out;
    }
    // Today's message log in the test's folder.
    QString LogText() const
    {
        const QDate d = QDate::currentDate();
        QFile f(QDir(this->dir.path())
                    .filePath(QStringLiteral("[%1-%2-%3]Tavrino 메시지.txt")
                                  .arg(d.month(), 2, 10, QLatin1Char('0'))
                                  .arg(d.day(), 2, 10, QLatin1Char('0'))
                                  .arg(d.year(), 4, 10, QLatin1Char('0'))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace tavrino::test
