/*
 * Builds the recording settings window. Its two radio options choose the accompaniment source; the
 * file rows and record buttons are shown disabled with a not-ready tooltip. Only the options and
 * the close button act. AsToolWindow gives these widgets their top-level, kept-on-close behaviour.
 */
#include "shell/ToolWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

constexpr const char *kNotYet = "이 기능은 아직 준비 중입니다";

// A tool window: a separate top-level window that stays with the main window.
void AsToolWindow(QWidget *w, const QString &caption, const QSize &size)
{
    // The Window flag makes the widget top-level even though it has a parent. With delete-on-close
    // turned off, closing only hides it, so the same object can be shown again.
    w->setWindowFlag(Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowTitle(caption);
    w->resize(size);
}

// Makes a button that is shown but disabled, with the not-ready text as its tooltip.
QPushButton *Inert(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setEnabled(false);
    b->setToolTip(QString::fromUtf8(kNotYet));
    return b;
}

} // namespace

RecordForm::RecordForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordForm"));
    AsToolWindow(this, QStringLiteral(" 녹음 설정 화면"), QSize(460, 260));
    auto *lay = new QVBoxLayout(this);
    Option1[0] = new QRadioButton(QStringLiteral("미디 반주와 목소리 믹싱하여 녹음 (고급음질)"), this);
    Option1[1] = new QRadioButton(QStringLiteral("MR, MP3 반주와 목소리 믹싱하여  녹음 (고급음질)"), this);
    for (int i = 0; i < 2; ++i) {
        lay->addWidget(Option1[std::size_t(i)]);
        // Each lambda captures its own index, so one slot serves both options.
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    // One row holds a disabled checkbox, a read-only name field and an inert browse button; none
    // of them is kept in a member.
    auto fileRow = [&](const char *check) {
        auto *row = new QHBoxLayout;
        auto *c = new QCheckBox(QString::fromUtf8(check), this);
        c->setEnabled(false);
        auto *name = new QLineEdit(this);
        name->setReadOnly(true);
        row->addWidget(c);
        row->addWidget(name, 1);
        row->addWidget(Inert(QStringLiteral("..."), this));
        lay->addLayout(row);
    };
    fileRow("미디파일열기");
    fileRow("MR,MP3열기");
    auto *buttons = new QHBoxLayout;
    QPushButton *record = Inert(QStringLiteral("동시 녹음시작"), this);
    buttons->addWidget(record);
    buttons->addWidget(Inert(QStringLiteral("녹음종료"), this));
    buttons->addWidget(new QLabel(QStringLiteral("0"), this));
    buttons->addWidget(new QLabel(QStringLiteral("초"), this));
    auto *close = new QPushButton(QStringLiteral("종료"), this);
    // Because delete-on-close is off, this hides the window rather than destroying it.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch(1);
    buttons->addWidget(close);
    lay->addLayout(buttons);
}

void RecordForm::Option1_Click(int index)
{
    // An index other than 0 or 1 changes nothing. Checking one radio unchecks the other, since
    // sibling radio buttons are exclusive by default.
    if (index < 0 || index > 1)
        return;
    accompaniment_ = index;
    Option1[std::size_t(index)]->setChecked(true);
}

} // namespace tavrino::shell
