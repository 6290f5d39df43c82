/*
 * Builds the score-information widgets that the owning dialogs place: text fields, a tempo box
 * with arrows, and two staff-spacing boxes. Make connects the box to the arrows only. CheckLeftBox
 * and TempoArrowsChanged are separate calls for the owner to make when focus leaves a box and when
 * the arrows change. HandOver reads every box and copies the values into a ScoreInfoHandOver.
 */
#include "dialogs/ScoreInfoBoxes.h"

#include "model/Rounding.h"
#include "model/ScoreInfoHandOver.h"
#include "uibase/FocusWatch.h"
#include "uibase/TextValue.h"
#include "uibase/UpDown.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tavrino::shell {

namespace {
// Leaving the tempo box clamps it to 32..240, while the arrows are created with a 32..360 range.
constexpr int kTempoMin = 32;
constexpr int kTempoMax = 240;
constexpr int kTempoStart = 120;
} // namespace

ScoreInfoBoxes ScoreInfoBoxes::Make(QWidget *owner, const QString &tempoCaption)
{
    ScoreInfoBoxes b;
    b.Title = new QLineEdit(owner);
    b.Author = new QLineEdit(owner);
    b.Composer = new QLineEdit(owner);
    b.Subtitle = new QLineEdit(owner);
    b.InfoBox = new QGroupBox(QStringLiteral("음악 정보"), owner);
    auto *infoForm = new QFormLayout(b.InfoBox);
    infoForm->addRow(QStringLiteral("제목(title)"), b.Title);
    infoForm->addRow(QStringLiteral("작성자"), b.Author);
    infoForm->addRow(QStringLiteral("작곡/작사"), b.Composer);
    infoForm->addRow(QStringLiteral("부제(sub)"), b.Subtitle);

    b.Tempo = new QLineEdit(QString::number(kTempoStart), owner);
    b.Tempo->setFixedWidth(60);
    b.TempoArrows = new UpDown(32, 360, kTempoStart, owner);
    // The arrows start from what the box shows: one step from 120 gives 121,
    // and after a typed 150 it gives 151.
    QObject::connect(b.Tempo, &QLineEdit::textChanged, b.TempoArrows,
                     [arrows = b.TempoArrows](const QString &t) {
                         arrows->setValue(model::RoundTo<int>(NumericValue(t)));
                     });
    b.TempoBox = new QGroupBox(tempoCaption, owner);
    auto *tempoLay = new QHBoxLayout(b.TempoBox);
    tempoLay->addWidget(new QLabel(QStringLiteral("♩ ="), b.TempoBox));
    tempoLay->addWidget(b.Tempo);
    tempoLay->addWidget(b.TempoArrows);
    tempoLay->addStretch();

    // Both spacing boxes start at 10, the same value CheckSpacing falls back to.
    b.Upper = new QLineEdit(QStringLiteral("10"), owner);
    b.Lower = new QLineEdit(QStringLiteral("10"), owner);
    b.Upper->setFixedWidth(60);
    b.Lower->setFixedWidth(60);
    b.SpaceBox = new QGroupBox(QStringLiteral("악보 작성시 보표(오선)간 간격 설정"), owner);
    auto *spaceForm = new QFormLayout(b.SpaceBox);
    spaceForm->addRow(QStringLiteral("보표 상위 여유 (4-40)"), b.Upper);
    spaceForm->addRow(QStringLiteral("보표 하위 여유 (4-40)"), b.Lower);
    return b;
}

void ScoreInfoBoxes::CheckTempo() const
{
    const double v = NumericValue(Tempo->text());
    // An out-of-range tempo is clamped to the nearer limit: 20 becomes 32 and 300 becomes 240. The
    // box and the arrows are set together, so the next arrow step starts from that limit.
    if (v < kTempoMin) {
        Tempo->setText(QString::number(kTempoMin));
        TempoArrows->setValue(kTempoMin);
    } else if (v > kTempoMax) {
        Tempo->setText(QString::number(kTempoMax));
        TempoArrows->setValue(kTempoMax);
    }
}

void ScoreInfoBoxes::CheckSpacing(QLineEdit *box)
{
    const double v = NumericValue(box->text());
    // Spacing outside 4..40 is reset to 10 rather than clamped, so 50 becomes 10 and 3 becomes 10.
    if (v < 4 || v > 40)
        box->setText(QStringLiteral("10"));
}

// Returns whether the widget is one of the three number boxes, after checking that box. Any other
// widget is left alone and false is returned.
bool ScoreInfoBoxes::CheckLeftBox(const QObject *widget) const
{
    if (widget == Tempo)
        CheckTempo();
    else if (widget == Upper)
        CheckSpacing(Upper);
    else if (widget == Lower)
        CheckSpacing(Lower);
    else
        return false;
    return true;
}

bool ScoreInfoBoxes::LeavesTheBox(const QEvent *event)
{
    return shell::LeavesTheBox(event);
}

void ScoreInfoBoxes::TempoArrowsChanged() const
{
    // Writing the box also fires textChanged, which sets the arrows to the value they already
    // hold.
    Tempo->setText(QString::number(TempoArrows->value()));
}

void ScoreInfoBoxes::HandOver(model::ScoreInfoHandOver &setup) const
{
    setup.InfoTitle = Title->text().toStdString();
    setup.InfoAuthor = Author->text().toStdString();
    setup.InfoComposer = Composer->text().toStdString();
    setup.InfoSubtitle = Subtitle->text().toStdString();
    // Each number is read from the text as it stands and rounded to the hand-over's integer type.
    setup.InfoTempo = model::RoundTo<int16_t>(NumericValue(Tempo->text()));
    setup.InfoSpaceAbove = model::RoundTo<uint8_t>(NumericValue(Upper->text()));
    setup.InfoSpaceBelow = model::RoundTo<uint8_t>(NumericValue(Lower->text()));
}

} // namespace tavrino::shell
