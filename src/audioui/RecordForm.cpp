/*
 * Builds a tool window for recording the voice over an accompaniment loaded from a MIDI or MR/MP3
 * file. Two radio options and two check boxes are kept in step with each other; the file buttons
 * store full paths while the read-only boxes show bare names. RecordBTN_Click loads the chosen
 * file into memory, hands it to the wave editor reached through hooks_, and starts the editor's
 * recording, while a 100 ms timer counts seconds into ProgressLabel. Stop and exit end the take
 * through dmStop, and closing stops the timer and runs the device_Click0 hook.
 */
#include "audioui/RecordForm.h"

#include "audio/RecordSources.h"
#include "audio/WavePlayer.h"
#include "audioui/WaveEditorForm.h"
#include "platform/MessageBox.h"
#include "uibase/NamedControls.h"
#include "uibase/ToolWindowPlace.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrino::shell {

RecordForm::RecordForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordForm"));
    // Qt::Window makes it a top-level window even with a parent; with WA_DeleteOnClose off,
    // close() only hides it, so the chosen paths survive until the next opening.
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral(" 녹음 설정 화면"));
    resize(480, 240);
    auto *lay = new QVBoxLayout(this);
    Option1[0] = new QRadioButton(QStringLiteral("미디 반주와 목소리 믹싱하여 녹음 (고급음질)"), this);
    Option1[1] = new QRadioButton(QStringLiteral("MR, MP3 반주와 목소리 믹싱하여  녹음 (고급음질)"), this);
    // i is captured by value, so each button's lambda passes its own index.
    for (int i = 0; i < 2; ++i) {
        lay->addWidget(Option1[std::size_t(i)]);
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    // box and name are references to member pointers, so each call fills the members it is given;
    // choose is connected to the row's "..." button.
    auto fileRow = [&](const char *check, QCheckBox *&box, QLineEdit *&name, void (RecordForm::*choose)()) {
        auto *row = new QHBoxLayout;
        box = new QCheckBox(QString::fromUtf8(check), this);
        name = new QLineEdit(this);
        name->setReadOnly(true);
        auto *button = new QPushButton(QStringLiteral("..."), this);
        connect(button, &QPushButton::clicked, this, choose);
        row->addWidget(box);
        row->addWidget(name, 1);
        row->addWidget(button);
        lay->addLayout(row);
    };
    fileRow("미디파일열기", Check1, MidiFileText, &RecordForm::Command1_Click);
    fileRow("MR,MP3열기", Check2, Mp3Text, &RecordForm::Command3_Click);
    // Ticking a box selects its option; clearing it changes nothing else.
    connect(Check1, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            Option1[0]->setChecked(true);
    });
    connect(Check2, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            Option1[1]->setChecked(true);
    });
    auto *buttons = new QHBoxLayout;
    RecordBTN = new QPushButton(QStringLiteral("동시 녹음시작"), this);
    RecordBTN->setToolTip(QStringLiteral("녹음을 시작 합니다"));
    RecordBTN->setCheckable(true);
    connect(RecordBTN, &QPushButton::clicked, this, &RecordForm::RecordBTN_Click);
    StopBTN = new QPushButton(QStringLiteral("녹음종료"), this);
    // The stop and exit buttons both run dmStop and then close(), which goes through closeEvent.
    connect(StopBTN, &QPushButton::clicked, this, [this] {
        dmStop();
        close();
    });
    ProgressLabel = new QLabel(this);
    ProgressLabel->setMinimumWidth(40);
    ProgressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Command2 = new QPushButton(QStringLiteral("종료"), this);
    connect(Command2, &QPushButton::clicked, this, [this] {
        dmStop();
        close();
    });
    buttons->addWidget(RecordBTN);
    buttons->addWidget(StopBTN);
    buttons->addWidget(ProgressLabel);
    buttons->addWidget(new QLabel(QStringLiteral("초"), this));
    buttons->addStretch(1);
    buttons->addWidget(Command2);
    lay->addLayout(buttons);
    // Each tick adds 100 to recordElapsedMs_ in ProcessTimer_Timer, so the interval and that step
    // must match.
    ProcessTimer = new QTimer(this);
    ProcessTimer->setInterval(100);
    connect(ProcessTimer, &QTimer::timeout, this, &RecordForm::ProcessTimer_Timer);
    NameControls({{Check1, "Check1"},
                  {Check2, "Check2"},
                  {MidiFileText, "MidiFileText"},
                  {Mp3Text, "Mp3Text"},
                  {RecordBTN, "RecordBTN"},
                  {StopBTN, "StopBTN"},
                  {Command2, "Command2"},
                  {ProgressLabel, "ProgressLabel"},
                  {ProcessTimer, "ProcessTimer"}});
    NameControlArray(Option1, "Option1");
    PlaceToolWindow(*this);
}

// index must be 0 or 1; it indexes Option1 without a range check.
void RecordForm::SelectOption(int index)
{
    Option1[std::size_t(index)]->setChecked(true);
    Option1_Click(index);
}

// accompaniment_ changes only for 0 or 1, but the check boxes follow whichever radio is actually
// checked; when neither is checked, they are left alone.
void RecordForm::Option1_Click(int index)
{
    if (index == 0 || index == 1)
        accompaniment_ = index;
    if (Option1[0]->isChecked()) {
        Check1->setChecked(true);
        Check2->setChecked(false);
    }
    if (Option1[1]->isChecked()) {
        Check2->setChecked(true);
        Check1->setChecked(false);
    }
}

namespace {
// The OpenDialog hook replaces the Qt dialog when set; an empty result means the user cancelled.
QString Choose(RecordForm &f, const RecordForm::Hooks &hooks, const QString &title, const QString &filter)
{
    if (hooks.OpenDialog)
        return hooks.OpenDialog(title, filter);
    return QFileDialog::getOpenFileName(&f, title, QString(), filter);
}
} // namespace

void RecordForm::Command1_Click()
{
    const QString name =
        Choose(*this, hooks_, QStringLiteral("미디파일 열기 ..."), QStringLiteral("Midi Files (*.mid)"));
    // A cancelled dialog or a path that does not exist leaves the previous path and box text
    // unchanged.
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    MidiFileText->setText(QFileInfo(name).fileName());
    midiFilePath_ = name.trimmed();
}

void RecordForm::Command3_Click()
{
    // The MP3 option is selected before the dialog opens, so it stays selected even if the user
    // cancels; Check1 is not cleared here.
    Check2->setChecked(true);
    Option1[1]->setChecked(true);
    const QString name = Choose(*this, hooks_, QStringLiteral("MR 혹은 MP3 파일 열기 ..."),
                                QStringLiteral("MP3 Files (*.mp3)"));
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    Mp3Text->setText(QFileInfo(name).fileName());
    mp3Path_ = name.trimmed();
}

// mode is 1 only when the second option alone is checked, and 0 otherwise, including when neither
// is checked; the emptiness test below uses the box text, not the stored path.
void RecordForm::RecordBTN_Click()
{
    int mode = 0;
    recordElapsedMs_ = 0;
    if (!Option1[0]->isChecked() && Option1[1]->isChecked())
        mode = 1;
    accompaniment_ = mode;
    QLineEdit *box = mode == 0 ? MidiFileText : Mp3Text;
    // With no file chosen, the button is unpressed and nothing earlier is stopped.
    if (box->text().trimmed().isEmpty()) {
        RecordBTN->setChecked(false);
        return;
    }
    if (hooks_.device_close)
        hooks_.device_close();
    // Ends any earlier take and unpresses the button before a new one starts; with no editor the
    // method returns right after.
    dmStop();
    DUVUruvIzezov *editor = hooks_.Editor ? hooks_.Editor() : nullptr;
    if (!editor)
        return;
    // The accompaniment is prepared in memory and played by the editor while
    // it records: no page or temporary file is written.
    auto data = std::make_shared<audio::WaveData>();
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Decoded at 44100 Hz in 2 channels; the sound font path comes from its hook and is empty when
    // the hook is unset.
    const bool loaded = audio::LoadAccompaniment(
        (mode == 0 ? midiFilePath_ : mp3Path_).toStdString(),
        hooks_.SoundFont ? hooks_.SoundFont().toStdString() : std::string(), 44100, 2, *data, error);
    QApplication::restoreOverrideCursor();
    // On a load failure the editor gets no accompaniment and records the voice alone; the warning
    // comes only after the take has started.
    editor->SetAccompaniment(loaded ? std::shared_ptr<const audio::WaveData>(data) : nullptr);
    editor->SetAction(1);
    editor->MicOn();
    editor->show();
    editor->repaint();
    editor->ShowMessage(QStringLiteral("녹음중"));
    show();
    raise();
    if (QAction *record = editor->ToolbarButton(9))
        record->setChecked(true);
    editor->Record();
    // Pressed while the take runs.
    RecordBTN->setChecked(editor->Player().IsRecording());
    // recordElapsedMs_ was reset at the start of the click, so the count begins from 0.
    ProcessTimer->start();
    if (!loaded)
        platform::MsgBox(QStringLiteral("반주 파일을 재생할 수 없습니다. 목소리만 녹음합니다.\n\n") +
                             QString::fromStdString(error),
                         platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, this);
}

// The progress label and the button are reset even when there is no editor; ProcessTimer is not
// stopped here, only in closeEvent.
void RecordForm::dmStop()
{
    ProgressLabel->clear();
    RecordBTN->setChecked(false);
    DUVUruvIzezov *editor = hooks_.Editor ? hooks_.Editor() : nullptr;
    if (!editor)
        return;
    editor->StopCommand();
    editor->SetAccompaniment(nullptr);
}

// The label changes only on whole seconds: after 10 ticks, 1000 ms shows "1", and the ticks in
// between leave it as it is.
void RecordForm::ProcessTimer_Timer()
{
    recordElapsedMs_ += 100;
    if (recordElapsedMs_ % 1000 == 0)
        ProgressLabel->setText(QString::number(recordElapsedMs_ / 1000));
}

// Stops the second counter with the window and runs device_Click0, the counterpart of the
// device_close call made before recording.
void RecordForm::closeEvent(QCloseEvent *event)
{
    ProcessTimer->stop();
    if (hooks_.device_Click0)
        hooks_.device_Click0();
    QWidget::closeEvent(event);
}

} // namespace tavrino::shell
