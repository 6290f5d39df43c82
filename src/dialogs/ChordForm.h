#pragma once

#include "edit/SymbolPlacement.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrino::shell {

// The chord symbol dialog: the name of the chord about to be placed, the
// beat it starts on, the beats to generate and one of the 42 accompaniment
// patterns. The pattern, start and beats are process-wide (NewChordPattern,
// NewChordStart, NewChordBeats), so each chord starts with the last choice.
// OK leaves DialogResult 7; cancel and the close box leave 0. OK refuses a
// start or beat count out of model/ChordNumbers.h's range with a message.
class ChordForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPatterns = 42;

    explicit ChordForm(QWidget *parent = nullptr);

    // Shows the dialog through `run` for chord `index` (the palette's
    // variant) and returns the chord with its pattern, start and beats;
    // nullopt when cancelled. The hand-over values keep the result as the
    // dialog left it.
    static std::optional<edit::ChordChoice> Ask(const ModalRunner &run, int16_t index,
                                                QWidget *parent = nullptr);

    // The chord name shown for a chord index 0..49 ("" for one without a name).
    static QString ChordName(int index);

    // Shows the name of chord `index` (index 1 and 50 or more keep the label)
    // and the current start and beats.
    void SetChordName(int32_t index);

    // Event handlers, public so tests drive the dialog without a modal loop.
    void POption_Click(int index);
    void Command1_Click(); // "확인"
    void Command2_Click(); // "취소"

private:
    void Form_Load();
    // Says `why`, puts `nearest` in `box` and hands the box the focus.
    void RefuseNumber(QLineEdit *box, double nearest, const QString &why);

    QLabel *ChordLabel = nullptr;
    QLineEdit *NoteText = nullptr;  // start beat
    QLineEdit *NoteText2 = nullptr; // beats to generate
    std::array<QRadioButton *, kPatterns> POption{};
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace tavrino::shell
