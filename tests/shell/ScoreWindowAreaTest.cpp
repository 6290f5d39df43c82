// Score windows inside the main window: their size against the main window's
// area, and scrolling the page with the wheel and the scroll bars.
#include "ShellFixture.h"
#include "uibase/OpenFileState.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

using namespace shelltest;
using tavrino::shell::ScoreForm;

namespace {

class ScoreWindowAreaTest : public ShellTest
{
protected:
    // Every test starts from a 1400 by 950 main window; tests that need a smaller area resize it
    // afterwards.
    void SetUp() override
    {
        ShellTest::SetUp();
        StartMain();
        ResizeMain(1400, 950);
    }

    // Opens the four-staff test score as the recent-file menu does.
    ScoreForm *Open(const QString &name)
    {
        // Each name gives its own copy of the test score, so opening two names yields two separate
        // windows.
        const QString path = Path(name);
        QFile::copy(QStringLiteral(TAVRINO_TEST_DATA "/four-staves.tavr"), path);
        // The path reaches OpenFromPath only through the shared open-file state, so it must be set
        // before that call.
        tavrino::shell::TheOpenFileState().OpenPath = path.toStdString();
        main->OpenFromPath();
        // Pending events are handled here so the new window is shown and laid out before its
        // geometry is read.
        QCoreApplication::processEvents();
        // The cast gives null if the active window is not a ScoreForm; every test asserts against
        // that.
        return qobject_cast<ScoreForm *>(main->ActiveScoreWindow());
    }

    void ResizeMain(int w, int h)
    {
        main->resize(w, h);
        QCoreApplication::processEvents();
    }

    static QMdiSubWindow *Frame(ScoreForm *form)
    {
        // The form sits inside its QMdiSubWindow frame, and the tests measure the frame, not the
        // form.
        return qobject_cast<QMdiSubWindow *>(form->parentWidget());
    }
    // The viewport rect has its origin at 0,0, the same coordinates as a frame's geometry, so the
    // two compare directly.
    QRect Area() const { return main->mdiArea()->viewport()->rect(); }
    // The place a new score window takes: 95 % of the area, at its left edge.
    QSize FittedSize() const { return QSize(int(Area().width() * 0.95), int(Area().height() * 0.95)); }

    static void Wheel(QWidget *w, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        // A zero pixel delta leaves only the angle delta; 120 is one notch, and a negative y turns
        // the wheel toward the user, scrolling down.
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(w, &e);
    }

    static void ClickTrack(QScrollBar *bar, QPoint at)
    {
        // A press followed by a release at the same point makes one click on the bar; sendEvent
        // delivers both before returning.
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
    }
};

} // namespace

TEST_F(ScoreWindowAreaTest, AScoreWindowFollowsTheMainWindowsAreaWhileTheUserHasNotSizedIt)
{
    ScoreForm *form = Open(QStringLiteral("a.tavr"));
    ASSERT_NE(form, nullptr);
    QMdiSubWindow *frame = Frame(form);
    EXPECT_EQ(frame->geometry().size(), FittedSize());
    EXPECT_EQ(frame->x(), 0);

    // The loop ends at the starting size, so the window must shrink with the area and then grow
    // back.
    for (const QSize mainSize : {QSize(900, 700), QSize(1400, 950)}) {
        ResizeMain(mainSize.width(), mainSize.height());
        EXPECT_EQ(frame->geometry().size(), FittedSize()) << mainSize.width();
        EXPECT_TRUE(Area().contains(frame->geometry())) << mainSize.width();
    }
}

TEST_F(ScoreWindowAreaTest, AWindowTheUserSizedKeepsItsSizeButStaysWithinReach)
{
    ScoreForm *form = Open(QStringLiteral("a.tavr"));
    ASSERT_NE(form, nullptr);
    QMdiSubWindow *frame = Frame(form);
    // The frame is sized directly, as a user dragging it would.
    frame->setGeometry(400, 200, 850, 550);

    ResizeMain(900, 700);
    EXPECT_TRUE(Area().contains(frame->geometry()));
    // Shrinking may narrow the window to keep it in reach, but it never widens it.
    EXPECT_LE(frame->width(), 850);

    frame->setGeometry(10, 10, 700, 450);
    ResizeMain(1400, 950);
    EXPECT_EQ(frame->geometry(), QRect(10, 10, 700, 450)) << "a larger area does not stretch it";
}

TEST_F(ScoreWindowAreaTest, AScoreOpenedOverAMaximisedWindowFillsTheAreaAndRestoresToItsPlace)
{
    ScoreForm *first = Open(QStringLiteral("a.tavr"));
    ASSERT_NE(first, nullptr);
    Frame(first)->showMaximized();
    QCoreApplication::processEvents();

    ScoreForm *second = Open(QStringLiteral("b.tavr"));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    QMdiSubWindow *frame = Frame(second);
    EXPECT_TRUE(frame->isMaximized());
    // A maximised frame covers the whole viewport rect.
    EXPECT_EQ(frame->geometry(), Area()) << "no band of the area left uncovered";

    frame->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->geometry().size(), FittedSize());
    EXPECT_TRUE(Area().contains(frame->geometry()));
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), frame);

    // Shrunk while maximised, it still fits the area when restored.
    frame->showMaximized();
    ResizeMain(900, 700);
    EXPECT_EQ(frame->geometry(), Area());
    frame->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Area().contains(frame->geometry()));
    // The first window, never maximised, must also fit the smaller area.
    EXPECT_TRUE(Area().contains(Frame(first)->geometry()));
}

TEST_F(ScoreWindowAreaTest, TheWheelScrollsThePageAndATrackClickMovesAScreenful)
{
    // The smaller main window makes the page larger than the view, which the next assertions
    // require.
    ResizeMain(900, 700);
    ScoreForm *form = Open(QStringLiteral("a.tavr"));
    ASSERT_NE(form, nullptr);
    QScrollBar *v = form->bgVScroll();
    QScrollBar *h = form->bgHScroll();
    ASSERT_GT(v->maximum(), v->minimum());
    ASSERT_GT(h->maximum(), h->minimum());

    // Down one notch, then back up; Shift turns the wheel sideways.
    const int top = v->value();
    Wheel(form->bgPic(), QPoint(0, -120));
    EXPECT_GE(v->value(), top + 40);
    // The page widget is moved by minus the scroll value, so its top edge tracks the bar.
    EXPECT_EQ(form->bgPic()->y(), -v->value());
    Wheel(form->bgPic(), QPoint(0, 120));
    EXPECT_EQ(v->value(), top);

    const int left = h->value();
    Wheel(form->bgPic(), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_GT(h->value(), left);
    EXPECT_EQ(form->bgPic()->x(), -h->value());
    EXPECT_EQ(v->value(), top);
    // A sideways wheel turn scrolls horizontally without Shift.
    Wheel(form->bgPic(), QPoint(-120, 0));
    EXPECT_GT(h->value(), left + 40);

    // A click below the slider moves down by what the frame shows.
    EXPECT_EQ(v->pageStep(), v->height());
    EXPECT_EQ(h->pageStep(), h->width());
    v->setValue(v->minimum());
    // With the slider at the top, this point lies in the track below it, 3 px above a bottom arrow
    // taken to be as tall as the bar is wide.
    ClickTrack(v, QPoint(v->width() / 2, v->height() - v->width() - 3));
    // The step is capped at the maximum when the page is less than a screenful longer than the
    // view.
    EXPECT_EQ(v->value(), std::min(v->maximum(), v->minimum() + v->pageStep()));
    EXPECT_EQ(form->bgPic()->y(), -v->value());
}
