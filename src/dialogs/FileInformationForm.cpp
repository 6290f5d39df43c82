/*
 * Builds page 1 of the new-score wizard: the shared ScoreInfoBoxes set, a five-way time-signature
 * group whose last choice enables two numeric beat boxes, and a help panel. An event filter routes
 * focus events. Leaving a tempo or spacing box goes to ScoreInfoBoxes, entering a beat box
 * switches to the custom choice, and leaving a beat box range-checks it. On "다음 >>" the page
 * writes the info values to the process-wide store, resolves the time signature from the preset or
 * the beat boxes and sets DialogResult to 1; Ask then reads the store back into a Choice.
 */
#include "dialogs/FileInformationForm.h"

#include "model/DialogHandOver.h"
#include "model/Rounding.h"
#include "model/ScoreInfoHandOver.h"
#include "uibase/NamedControls.h"
#include "uibase/TextValue.h"
#include "uibase/UpDown.h"

#include <QButtonGroup>
#include <QEvent>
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
// Numerator and denominator for radio options 0..3, in caption order; option 4 is the custom entry
// and has no row here.
constexpr std::array<std::pair<int, int>, 4> kOptionBeats{{{4, 4}, {3, 4}, {2, 4}, {6, 8}}};
} // namespace

QString FileInformationForm::HelpText()
{
    // Static, so the text can be read without building the page; the constructor's load step puts
    // it into HelpLabel.
    return QStringLiteral("본 프로그램은 알파버전입니다\n"
                          "사용중 의견을 보내 주세요^^\n"
                          "\n"
                          "■악보작성 마법사 기능설명■\n"
                          "본 프로그램에서 템포 설정은\n"
                          "항상 4분음표 기준으로 작성 됨.\n"
                          "4분음표 보통빠르기 템포=120  \n"
                          "\n"
                          "보표간 간격이란 악보 작성시\n"
                          "오선과 오선의 여백의 크기로\n"
                          "수치가 10이면 보통 오선의 \n"
                          "세로폭 정도의 여백입니다\n");
}

FileInformationForm::FileInformationForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FileInformationForm"));
    setWindowTitle(QStringLiteral("악보 작성 마법사(1/2) - 음악 정보 ,박자 설정"));
    setModal(true);

    boxes_ = ScoreInfoBoxes::Make(this, QStringLiteral("시작 템포 설정"));
    TitleText = boxes_.Title;
    AuthorText = boxes_.Author;
    ComposerText = boxes_.Composer;
    SubtitleText = boxes_.Subtitle;
    TempoText = boxes_.Tempo;
    UpDown1 = boxes_.TempoArrows;
    UpperText = boxes_.Upper;
    LowerText = boxes_.Lower;

    auto *beatBox = new QGroupBox(QStringLiteral("박자 설정"), this);
    auto *beatLay = new QGridLayout(beatBox);
    // The group ids equal the array indexes, so checkedId and idClicked give the same 0..4 index
    // that Option1_Click and kOptionBeats use.
    optionGroup_ = new QButtonGroup(this);
    const std::array<QString, 5> captions = {
        QStringLiteral("4/4   4분의4 박자"), QStringLiteral("3/4   4분의3 박자"),
        QStringLiteral("2/4   4분의2 박자"), QStringLiteral("6/8   8분의6 박자"),
        QStringLiteral("사용자 정의")};
    for (int i = 0; i < 5; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(captions[std::size_t(i)], beatBox);
        optionGroup_->addButton(Option1[std::size_t(i)], i);
        // Rows 0..3 span all four columns; the custom option on row 4 takes one column, so the two
        // beat boxes and the slash fit beside it.
        beatLay->addWidget(Option1[std::size_t(i)], i, 0, 1, i == 4 ? 1 : 4);
    }
    for (int i = 0; i < 2; ++i) {
        BeatText[std::size_t(i)] = new QLineEdit(beatBox);
        BeatText[std::size_t(i)]->setFixedWidth(40);
        // Installed so that focus-in and focus-out of the beat boxes reach eventFilter.
        BeatText[std::size_t(i)]->installEventFilter(this);
    }
    beatLay->addWidget(BeatText[0], 4, 1);
    beatLay->addWidget(new QLabel(QStringLiteral("/"), beatBox), 4, 2);
    beatLay->addWidget(BeatText[1], 4, 3);
    // Starting state: 4/4 is checked, the numerator box is enabled and the denominator box is
    // disabled. Any click in the option group then sets both boxes together.
    Option1[0]->setChecked(true);
    BeatText[0]->setEnabled(true);
    BeatText[1]->setEnabled(false);

    HelpLabel = new QLabel(this);
    HelpLabel->setFrameShape(QFrame::StyledPanel);
    HelpLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    HelpLabel->setMargin(8);
    HelpLabel->setStyleSheet(QStringLiteral("QLabel { background: #fffbe6; }"));

    Command1 = new QPushButton(QStringLiteral("다음 >>"), this);
    Command2 = new QPushButton(QStringLiteral("취소"), this);
    // Default button, so Enter runs Command1_Click while a box may still hold focus; that handler
    // checks the focused box itself.
    Command1->setDefault(true);

    auto *right = new QVBoxLayout;
    right->addWidget(boxes_.InfoBox);
    right->addWidget(boxes_.TempoBox);
    right->addWidget(boxes_.SpaceBox);
    right->addWidget(beatBox);
    auto *top = new QHBoxLayout;
    top->addWidget(HelpLabel);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(buttons);

    TitleText->setObjectName(QStringLiteral("TitleText"));
    AuthorText->setObjectName(QStringLiteral("AuthorText"));
    ComposerText->setObjectName(QStringLiteral("ComposerText"));
    SubtitleText->setObjectName(QStringLiteral("SubtitleText"));
    TempoText->setObjectName(QStringLiteral("TempoText"));
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpperText->setObjectName(QStringLiteral("UpperText"));
    LowerText->setObjectName(QStringLiteral("LowerText"));
    NameControlArray(Option1, "Option1");
    NameControlArray(BeatText, "BeatText");
    HelpLabel->setObjectName(QStringLiteral("HelpLabel"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));

    for (QLineEdit *box : {TempoText, UpperText, LowerText})
        box->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &FileInformationForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FileInformationForm::Command2_Click);
    connect(UpDown1, &UpDown::valueChanged, this, &FileInformationForm::UpDown1_Change);
    // idClicked fires only on a click, not on setChecked from code, so BeatText_GotFocus calls
    // Option1_Click itself.
    connect(optionGroup_, &QButtonGroup::idClicked, this, &FileInformationForm::Option1_Click);

    // Load step.
    HelpLabel->setText(HelpText());
}

std::optional<FileInformationForm::Choice> FileInformationForm::Ask(const ModalRunner &run, QWidget *parent)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    const model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    // Preset, so that closing the window with its close box reads as cancel.
    dialogs.DialogResult = 0;
    {
        // The page lives only for the modal run; the result is read from the store after the page
        // is destroyed, not from its controls.
        FileInformationForm page(parent);
        RunModalDialog(run, page);
    }
    // Only Command1_Click sets 1, so every other way out gives nullopt.
    if (dialogs.DialogResult == 0)
        return std::nullopt;
    // Fields are read from the store in the Choice's declaration order; WriteTo writes them back
    // through the same mapping.
    return Choice{setup.InfoTitle,      setup.InfoAuthor,        setup.InfoComposer,
                  setup.InfoSubtitle,   setup.InfoComment,       setup.InfoShowTitle,
                  setup.InfoTempo,      setup.InfoTimeNumerator, setup.InfoTimeDenominator,
                  setup.InfoSpaceAbove, setup.InfoSpaceBelow};
}

// The reverse of the read in Ask: after WriteTo, that read yields the same Choice again.
void FileInformationForm::Choice::WriteTo(model::ScoreInfoHandOver &setup) const
{
    setup.InfoTitle = Title;
    setup.InfoAuthor = Author;
    setup.InfoComposer = Composer;
    setup.InfoSubtitle = Subtitle;
    setup.InfoComment = Comment;
    setup.InfoShowTitle = ShowTitle;
    setup.InfoTempo = Tempo;
    setup.InfoTimeNumerator = TimeNumerator;
    setup.InfoTimeDenominator = TimeDenominator;
    setup.InfoSpaceAbove = SpaceAbove;
    setup.InfoSpaceBelow = SpaceBelow;
}

bool FileInformationForm::eventFilter(QObject *watched, QEvent *event)
{
    if (ScoreInfoBoxes::LeavesTheBox(event)) {
        // A leave event goes to ScoreInfoBoxes first; it is tested against the beat boxes only
        // when CheckLeftBox returns false.
        if (!boxes_.CheckLeftBox(watched)) {
            if (watched == BeatText[0])
                BeatText_LostFocus(0);
            else if (watched == BeatText[1])
                BeatText_LostFocus(1);
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Entering either beat box selects the custom option, so typing a time signature needs no
        // separate click on the radio button.
        if (watched == BeatText[0])
            BeatText_GotFocus(0);
        else if (watched == BeatText[1])
            BeatText_GotFocus(1);
    }
    return QDialog::eventFilter(watched, event);
}

int FileInformationForm::SelectedOption() const
{
    // -1 when no button is checked; the constructor checks option 0 and the group is exclusive, so
    // after that it stays within 0..4.
    return optionGroup_->checkedId();
}

void FileInformationForm::TempoText_LostFocus()
{
    boxes_.CheckTempo();
}

void FileInformationForm::UpDown1_Change()
{
    boxes_.TempoArrowsChanged();
}

void FileInformationForm::UpperText_LostFocus()
{
    ScoreInfoBoxes::CheckSpacing(UpperText);
}

void FileInformationForm::LowerText_LostFocus()
{
    ScoreInfoBoxes::CheckSpacing(LowerText);
}

void FileInformationForm::BeatText_GotFocus(int)
{
    // Checking from code emits no idClicked, so Option1_Click is called directly to enable both
    // boxes.
    Option1[4]->setChecked(true);
    Option1_Click(4);
}

void FileInformationForm::BeatText_LostFocus(int index)
{
    // Only 0 and 1 name a beat box; any other index is ignored.
    if (index < 0 || index > 1)
        return;
    QLineEdit *box = BeatText[std::size_t(index)];
    const double v = NumericValue(box->text());
    // A value below 1 or above 20 becomes 4; for example, 25 is replaced by 4. The text is then
    // rewritten in PlainNumberText form.
    if (v < 1 || v > 20)
        box->setText(QStringLiteral("4"));
    box->setText(PlainNumberText(NumericValue(box->text())));
}

void FileInformationForm::Option1_Click(int index)
{
    // Both boxes follow the option and are enabled only for the custom choice, index 4.
    const bool custom = index == 4;
    BeatText[0]->setEnabled(custom);
    BeatText[1]->setEnabled(custom);
}

void FileInformationForm::Command1_Click()
{
    // Enter presses this button without the box losing the focus; check the
    // box as a click on the button would have.
    boxes_.CheckLeftBox(focusWidget());
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    boxes_.HandOver(setup);
    // The wizard always turns the title block on for a new score.
    setup.InfoShowTitle = 1;
    // The page has no comment box: a comment the score-information dialog
    // handed over for another score must not pass into the new one.
    setup.InfoComment.clear();

    const int option = SelectedOption();
    // Only the custom choice needs the range check; a preset overwrites the box values below
    // anyway.
    if (option == 4) {
        // A box left empty (or never left) would hand over 0, which no later
        // stage can use: treat it like an out-of-range entry.
        BeatText_LostFocus(0);
        BeatText_LostFocus(1);
    }
    // Both values are first read from the beat boxes through RoundTo, then replaced for a preset.
    // For example, option 3 gives 6/8 whatever the boxes hold, while option 4 keeps the checked
    // box values.
    setup.InfoTimeNumerator = model::RoundTo<uint8_t>(NumericValue(BeatText[0]->text()));
    setup.InfoTimeDenominator = model::RoundTo<uint8_t>(NumericValue(BeatText[1]->text()));
    if (option >= 0 && option <= 3) {
        setup.InfoTimeNumerator = uint8_t(kOptionBeats[std::size_t(option)].first);
        setup.InfoTimeDenominator = uint8_t(kOptionBeats[std::size_t(option)].second);
    }
    // Set before accept, so Ask sees 1 when the modal run returns.
    dialogs.DialogResult = 1;
    accept();
}

void FileInformationForm::Command2_Click()
{
    // Writes 0 explicitly, like Ask's preset, so cancel reads the same as the close box.
    model::TheDialogHandOver().DialogResult = 0;
    reject();
}

} // namespace tavrino::shell
