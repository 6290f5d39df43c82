#pragma once

#include <QString>

class QEvent;
class QGroupBox;
class QLineEdit;
class QObject;
class QWidget;

namespace tavrino::model {
struct ScoreInfoHandOver;
}

namespace tavrino::shell {

class UpDown;

// The group boxes the score-information dialog and the new-score wizard's
// first page both show: music information (title, author, composer and
// lyricist, subtitle), start tempo with its arrows, and the staff spacing
// above and below. Each dialog lays the group boxes out and names the boxes
// its own way; the checks run on leaving a box and the hand-over are shared.
struct ScoreInfoBoxes
{
    // Builds the boxes as children of owner. The tempo box reads 120, and
    // its arrows step from the number the box shows (typed or filled in).
    static ScoreInfoBoxes Make(QWidget *owner, const QString &tempoCaption);

    // Tempo box left: a value below 32 or above 240 is set to that bound, in
    // the box and the arrows.
    void CheckTempo() const;
    // Spacing box left: a value outside 4..40 falls back to 10.
    static void CheckSpacing(QLineEdit *box);
    // Runs the check of whichever shared box widget is; false when it is
    // none of them (nothing checked).
    bool CheckLeftBox(const QObject *widget) const;
    // True for a focus-out event that moves the focus to another control of
    // the dialog; switching to another window or opening the box's context
    // menu leaves the typing unfinished, so no check runs then.
    static bool LeavesTheBox(const QEvent *event);
    // The arrows moved: the tempo box follows them.
    void TempoArrowsChanged() const;

    // Hands title, author, composer, subtitle, tempo and spacing over in the
    // process-wide Info* values.
    void HandOver(model::ScoreInfoHandOver &setup) const;

    QLineEdit *Title = nullptr;
    QLineEdit *Author = nullptr;
    QLineEdit *Composer = nullptr;
    QLineEdit *Subtitle = nullptr;
    QLineEdit *Tempo = nullptr;
    UpDown *TempoArrows = nullptr;
    QLineEdit *Upper = nullptr;
    QLineEdit *Lower = nullptr;
    QGroupBox *InfoBox = nullptr;
    QGroupBox *TempoBox = nullptr;
    QGroupBox *SpaceBox = nullptr;
};

} // namespace tavrino::shell
