/*
 * Builds and runs the chord symbol dialog and keeps its choices in the process-wide hand-over
 * record, so the next chord starts from them. The constructor lays out the name label, the start
 * and beats boxes and the pattern buttons. Form_Load then resets DialogResult, checks the last
 * pattern, and fills a zero start or beat count from the boxes' defaults. Ask writes the chord's
 * name and those values into the boxes through SetChordName. A pattern click is stored at once,
 * while OK stores the start and beats only after both pass the model's range checks, then sets
 * kConfirmed.
 */
#include "dialogs/ChordForm.h"

#include "model/ChordNumbers.h"
#include "model/DialogHandOver.h"
#include "platform/MessageBox.h"
#include "staves/AccompPattern.h"
#include "uibase/DialogButtons.h"
#include "uibase/NamedControls.h"
#include "uibase/TextValue.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

// This is the DialogResult value OK leaves; Ask reads any other value as cancelled.
constexpr int16_t kConfirmed = 7;
constexpr int kChordIndexes = 50;
// Six columns lay out the 42 pattern buttons in seven rows.
constexpr int kPatternColumns = 6;

// Chord names by index; each root has seven indexes (C eight, 1 unused),
// the last three being the sharp or flat chords of the palette's buttons.
constexpr const char *kChordNames[kChordIndexes] = {
    "C", "",   "C7", "Cm",  "Cm7", "C#7", "C#m",  "C#m7", // 0..7
    "D", "D7", "Dm", "Dm7", "Db",  "Dm7", "Dm7",          // 8..14
    "E", "E7", "Em", "Em7", "Eb",  "Ebm", "Eb7",          // 15..21
    "F", "F7", "Fm", "Fm7", "F#7", "F#m", "F#m7",         // 22..28
    "G", "G7", "Gm", "Gm7", "G#",  "G#m", "G#m7",         // 29..35
    "A", "A7", "Am", "Am7", "Ab",  "Ab7", "Abm7",         // 36..42
    "B", "B7", "Bm", "Bm7", "Bb",  "Bbm", "Bb7",          // 43..49
};

QString BeatText(float v)
{
    // Seven significant digits print a float without binary noise: 1.5f gives "1.5" and 4.0f gives
    // "4".
    return QString::number(double(v), 'g', 7);
}

} // namespace

QString ChordForm::ChordName(int index)
{
    // Indexes outside 0..49 give an empty name instead of reading past the table.
    if (index < 0 || index >= kChordIndexes)
        return {};
    return QString::fromUtf8(kChordNames[index]);
}

ChordForm::ChordForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChordForm"));
    setWindowTitle(QStringLiteral(" 코드 삽입 화면"));
    auto *lay = new QVBoxLayout(this);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("삽입할 코드명"), this));
    ChordLabel = new QLabel(this);
    ChordLabel->setObjectName(QStringLiteral("ChordLabel"));
    QFont big = ChordLabel->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    ChordLabel->setFont(big);
    nameRow->addWidget(ChordLabel);
    nameRow->addStretch(1);
    lay->addLayout(nameRow);

    auto *startRow = new QHBoxLayout;
    startRow->addWidget(new QLabel(QStringLiteral("코드의 시작위치"), this));
    NoteText = new QLineEdit(QStringLiteral("1"), this);
    NoteText->setObjectName(QStringLiteral("NoteText"));
    NoteText->setFixedWidth(50);
    startRow->addWidget(NoteText);
    startRow->addWidget(new QLabel(QStringLiteral("번째 박자부터 코드 생성 시작"), this));
    NoteText2 = new QLineEdit(QStringLiteral("4"), this);
    NoteText2->setObjectName(QStringLiteral("NoteText2"));
    NoteText2->setFixedWidth(50);
    startRow->addWidget(NoteText2);
    startRow->addWidget(new QLabel(QStringLiteral("박자  자동 생성"), this));
    startRow->addStretch(1);
    lay->addLayout(startRow);

    auto *frame = new QGroupBox(QStringLiteral("아르페지오 및 스트로크 연주패턴 선택"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < kPatterns; ++i) {
        auto *b = new QRadioButton(QString::fromStdString(staves::PatternCaption(i)), frame);
        POption[std::size_t(i)] = b;
        // Pattern i goes to row i / 6, column i % 6, so pattern 13 sits in row 2, column 1.
        grid->addWidget(b, i / kPatternColumns, i % kPatternColumns);
        // Each lambda captures its own index, so one handler serves all 42 buttons.
        connect(b, &QRadioButton::clicked, this, [this, i] { POption_Click(i); });
    }
    lay->addWidget(frame);

    auto *hint = new QLabel(
        QStringLiteral("코드를 자동 생성 시키려면 코드표들을 선택한 다음 메뉴에서 코드 생성 버튼을 누르세요"),
        this);
    hint->setObjectName(QStringLiteral("Label5"));
    hint->setWordWrap(true);
    lay->addWidget(hint);
    lay->addLayout(OkCancelRow(this, QStringLiteral("확인"), QStringLiteral("취소"), Command1, Command2));
    NameControlArray(POption, "POption");
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &ChordForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ChordForm::Command2_Click);

    // Form_Load runs only after every control exists, because it checks a pattern button and reads
    // both boxes.
    Form_Load();
}

std::optional<edit::ChordChoice> ChordForm::Ask(const ModalRunner &run, int16_t index, QWidget *parent)
{
    const model::DialogHandOver &dialogs = model::TheDialogHandOver();
    ChordForm form(parent);
    form.SetChordName(index);
    RunModalDialog(run, form);
    // Form_Load set DialogResult to 0, so kConfirmed can only come from this dialog's OK, never
    // from an earlier chord's.
    if (dialogs.DialogResult != kConfirmed)
        return std::nullopt;
    // The start and beats are read back from the hand-over, where OK stored them as floats.
    return edit::ChordChoice{index, dialogs.NewChordPattern, dialogs.NewChordStart, dialogs.NewChordBeats};
}

void ChordForm::Form_Load()
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    dialogs.DialogResult = 0;
    // A stored pattern outside 0..41 leaves every button unchecked.
    if (dialogs.NewChordPattern >= 0 && dialogs.NewChordPattern < kPatterns)
        POption[std::size_t(dialogs.NewChordPattern)]->setChecked(true);
    // A start or beat count of 0 (first use, or an unreadable entry last
    // time) takes the boxes' own values again.
    if (dialogs.NewChordStart == 0.0f)
        dialogs.NewChordStart = float(NumericValue(NoteText->text()));
    if (dialogs.NewChordBeats == 0.0f)
        dialogs.NewChordBeats = float(NumericValue(NoteText2->text()));
}

void ChordForm::SetChordName(int32_t index)
{
    // Index 1 has an empty name, so it and out-of-range indexes keep whatever the label already
    // shows.
    if (index >= 0 && index < kChordIndexes && index != 1)
        ChordLabel->setText(ChordName(index));
    const model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // When the start or beats were 0, Form_Load has already filled them from the boxes' defaults
    // "1" and "4", so a first chord shows those.
    NoteText->setText(BeatText(dialogs.NewChordStart));
    NoteText2->setText(BeatText(dialogs.NewChordBeats));
}

void ChordForm::POption_Click(int index)
{
    if (index < 0 || index >= kPatterns)
        return;
    // The pattern is stored as soon as it is clicked, so it stays chosen for the next chord even
    // if this dialog is then cancelled.
    model::TheDialogHandOver().NewChordPattern = index;
    POption[std::size_t(index)]->setChecked(true);
}

void ChordForm::Command1_Click()
{
    const double start = NumericValue(NoteText->text());
    const double beats = NumericValue(NoteText2->text());
    // A number out of range is refused, never handed on to be offered to the
    // next chord; its box shows the nearest number the dialog takes.
    const QString most = QString::number(double(model::kMostChordBeats));
    if (!model::ChordStartTaken(start)) {
        // A refused start below 1 is replaced by 1, and any other refused start by
        // kMostChordBeats; for example, 0.5 shows 1.
        RefuseNumber(NoteText, start < 1.0 ? 1.0 : double(model::kMostChordBeats),
                     QStringLiteral("코드의 시작위치는 1에서 %1번째 박자 사이로 입력하세요").arg(most));
        return;
    }
    if (!model::ChordBeatsTaken(beats)) {
        // A refused negative beat count is replaced by 0, and any other refused count by
        // kMostChordBeats.
        RefuseNumber(NoteText2, beats < 0.0 ? 0.0 : double(model::kMostChordBeats),
                     QStringLiteral("자동 생성할 박자는 0에서 %1 사이로 입력하세요").arg(most));
        return;
    }
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // The hand-over changes only here, after both numbers pass, so a refused entry leaves the last
    // good values for the next chord.
    dialogs.DialogResult = kConfirmed;
    dialogs.NewChordStart = float(start);
    dialogs.NewChordBeats = float(beats);
    accept();
}

void ChordForm::RefuseNumber(QLineEdit *box, double nearest, const QString &why)
{
    // The window title begins with a space, so it is trimmed for the message box's title.
    platform::MsgBox(why, platform::MsgButtons::Ok, windowTitle().trimmed(), platform::MsgIcon::Warning,
                     this);
    box->setText(BeatText(float(nearest)));
    // With the focus and the selection in the box, the user can type straight over the offered
    // number.
    box->setFocus();
    box->selectAll();
}

void ChordForm::Command2_Click()
{
    // Form_Load left DialogResult at 0, so cancelling needs no write of its own.
    reject();
}

} // namespace tavrino::shell
