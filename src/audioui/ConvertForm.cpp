/*
 * Builds and runs one converter window where the user picks an input file, output formats, sample
 * rate and channels, then starts a run whose results are logged. A function-static QPointer tracks
 * the one open form: the constructor stores itself there, ShowConvertForm reuses it while it
 * lives, and once WA_DeleteOnClose deletes the window the pointer reads null, so the next call
 * builds a new form. The constructor must build the controls first, then wire the job's log hook,
 * set job defaults and fill every format description. Closing during a run cancels the job and
 * refuses that close.
 */
#include "audioui/ConvertForm.h"

#include "uibase/NamedControls.h"
#include "uibase/ToolWindowPlace.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

// The local static is created on the first call and shared by every caller; QPointer sets itself
// to null when the form is destroyed, so callers see null rather than a dangling pointer.
QPointer<ConvertForm> &OpenForm()
{
    static QPointer<ConvertForm> form;
    return form;
}

// Shared by every format row: a read-only description box with a minimum width, owned by the given
// parent.
QLineEdit *DescriptionBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setMinimumWidth(260);
    // Descriptions read from their start, not from where the text ended.
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { box->setCursorPosition(0); });
    return box;
}

} // namespace

// Returns null when no form is open; unlike ShowConvertForm it never creates one.
ConvertForm *ConvertForm::Current()
{
    return OpenForm().data();
}

// When a form already exists, the parent passed here is ignored and that form is brought forward
// instead of a second one being made.
ConvertForm *ShowConvertForm(QWidget *parent)
{
    ConvertForm *form = OpenForm().data();
    if (!form)
        form = new ConvertForm(parent);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

ConvertForm::ConvertForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Any form constructed becomes the current one, even one not made through ShowConvertForm.
    OpenForm() = this;
    setObjectName(QStringLiteral("ConvertForm"));
    // An accepted close deletes the form, which in turn clears the pointer held by OpenForm.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("MP3 및 오디오 파일 변환"));
    BuildControls();

    // The job reports through this hook; the text is converted to QString and passed on with its
    // icon number unchanged.
    job_.Hooks.AddEventLog = [this](const std::string &text, int icon) {
        AddEventLog(QString::fromStdString(text), icon);
    };

    // Load: on top at the corner, the window's own defaults, then every
    // format's description.
    KeepOnTop(true);
    job_.Frequency = 44100;
    job_.Channels = 2;
    job_.G726Bits = 3;
    job_.G723Bits = 2;
    // setCurrentIndex does not emit activated, which only follows a user's choice, so each handler
    // is called by hand to act on the starting selection: index 2 is "4 bit" in the G.726 list and
    // index 1 is "5 bit" in the G.723 list.
    cmbG726Bits->setCurrentIndex(2);
    cmbG726Bits_Click();
    cmbG723Bits->setCurrentIndex(1);
    cmbG723Bits_Click();
    job_.flgBack = 1;
    job_.flgConvert = false;
    // Each Set call changes what FormatString returns, so each read must directly follow its own
    // Set; moving a read would show another format's text.
    FileW().SetOggFormat();
    txtOGGFormatString->setText(QString::fromStdString(FileW().FormatString()));
    FileW().SetMp3Format();
    txtMP3FormatString->setText(QString::fromStdString(FileW().FormatString()));
    FileW().SetWmaFormat();
    txtWMAFormatString->setText(QString::fromStdString(FileW().FormatString()));
    UpdateFormatStrings();
    FileW().SetUlawFormat(3, 44100, 2);
    txtULAWFormatString->setText(QString::fromStdString(FileW().FormatString()));
    chBack_Click();
}

ConvertForm::~ConvertForm() = default;

// Every member widget pointer is assigned here; the constructor reads them right after, so this
// must run first.
void ConvertForm::BuildControls()
{
    // Input
    auto *inputBox = new QGroupBox(QStringLiteral("변환할 Wave 파일 (Input PCM File)"), this);
    txtInputFile = new QLineEdit(QStringLiteral("변환할 오디오 파일명"), inputBox);
    cmdOpenFile = new QPushButton(QStringLiteral("..."), inputBox);
    cmdOpenFile->setFixedWidth(32);
    auto *inputLay = new QHBoxLayout(inputBox);
    inputLay->addWidget(txtInputFile);
    inputLay->addWidget(cmdOpenFile);

    // Output formats, in the order a run makes them
    auto *formatsBox = new QGroupBox(QStringLiteral("변환할 오디오 파일 형식 선택"), this);
    auto *formatsLay = new QGridLayout(formatsBox);
    const char *const captions[] = {"ACM", "WMA",   "MP3", "MP2",   "Ogg",   "GSM",
                                    "DSP", "ADPCM", "VOX", "G.726", "G.723", "U-LAW"};
    // Must stay in the same order as captions and FormatBoxes. With six columns, index 7 (ADPCM)
    // lands at row 1, column 1.
    std::array<QCheckBox **, audio::kOutputKindCount> boxes = {
        &chACM, &chWMA, &chMP3, &chMP2, &chOGG, &chGSM, &chDSP, &chADPCM, &chVOX, &chG726, &chG723, &chULAW};
    for (int i = 0; i < audio::kOutputKindCount; ++i) {
        *boxes[size_t(i)] = new QCheckBox(QString::fromUtf8(captions[i]), formatsBox);
        formatsLay->addWidget(*boxes[size_t(i)], i / 6, i % 6);
    }
    chMP3->setChecked(true);

    // WMA
    auto *wmaBox = new QGroupBox(QStringLiteral("WMA 포맷"), this);
    txtWMAFormatString = DescriptionBox(wmaBox);
    txtWMAProfile = new QLineEdit(QStringLiteral("28"), wmaBox);
    txtWMAProfile->setReadOnly(true);
    txtWMAProfile->setFixedWidth(36);
    // Starts at 28 to match the text typed into txtWMAProfile above; the signal that keeps the two
    // in step is connected only at the end of this method.
    udWMAProfile = new UpDown(1, audio::kWmaProfileCount, 28, wmaBox);
    auto *wmaLay = new QHBoxLayout(wmaBox);
    wmaLay->addWidget(txtWMAFormatString, 1);
    wmaLay->addWidget(txtWMAProfile);
    wmaLay->addWidget(udWMAProfile);

    // MP3, ACM and Ogg Vorbis with their option buttons
    const auto optionFrame = [this](const QString &title, QLineEdit *&box, QPushButton *&button,
                                    const QString &caption) {
        auto *frame = new QGroupBox(title, this);
        box = DescriptionBox(frame);
        button = new QPushButton(caption, frame);
        auto *lay = new QHBoxLayout(frame);
        lay->addWidget(box, 1);
        lay->addWidget(button);
        return frame;
    };
    QGroupBox *mp3Box =
        optionFrame(QStringLiteral("MP3 포맷"), txtMP3FormatString, cmdMP3, QStringLiteral("설정 ..."));
    QGroupBox *acmBox = optionFrame(QStringLiteral("ACM 포맷"), Text1, cmdACM, QStringLiteral("설정 ..."));
    QGroupBox *oggBox =
        optionFrame(QStringLiteral("Ogg Vorbis 포맷"), txtOGGFormatString, cmdOGG, QStringLiteral("설정..."));

    // The other formats
    auto *otherBox = new QGroupBox(QStringLiteral("기타 포맷"), this);
    auto *otherLay = new QGridLayout(otherBox);
    cmbG726Bits = new QComboBox(otherBox);
    cmbG726Bits->addItems(
        {QStringLiteral("2 bit"), QStringLiteral("3 bit"), QStringLiteral("4 bit"), QStringLiteral("5 bit")});
    cmbG723Bits = new QComboBox(otherBox);
    cmbG723Bits->addItems({QStringLiteral("3 bit"), QStringLiteral("5 bit")});
    // Row 0 (G.726) and row 1 (G.723) also take their bit-width combo boxes in column 2; the other
    // rows leave that column empty.
    const std::pair<const char *, QLineEdit **> rows[] = {
        {"G.726", &txtG726FormatString}, {"G.723", &txtG723FormatString},  {"MP2:", &txtMP2FormatString},
        {"U-LAW", &txtULAWFormatString}, {"ADPCM", &txtADPCMFormatString}, {"GSM", &txtGSMFormatString},
        {"VOX", &txtVOXFormatString},    {"DSP", &txtDSPFormatString},
    };
    int row = 0;
    for (const auto &[label, box] : rows) {
        *box = DescriptionBox(otherBox);
        otherLay->addWidget(new QLabel(QString::fromUtf8(label), otherBox), row, 0);
        otherLay->addWidget(*box, row, 1);
        if (row == 0)
            otherLay->addWidget(cmbG726Bits, row, 2);
        if (row == 1)
            otherLay->addWidget(cmbG723Bits, row, 2);
        ++row;
    }

    // Sample rate and channels
    auto *freqBox = new QGroupBox(QStringLiteral("프리퀀시 (kHz)"), this);
    auto *freqLay = new QGridLayout(freqBox);
    const int rates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    // Two rows of four: index 6 is 44100, the button checked below, which matches the job's
    // default frequency set in the constructor.
    for (int i = 0; i < 8; ++i) {
        opFreq[size_t(i)] = new QRadioButton(QString::number(rates[i]), freqBox);
        freqLay->addWidget(opFreq[size_t(i)], i / 4, i % 4);
        connect(opFreq[size_t(i)], &QRadioButton::clicked, this, [this, i] { opFreq_Click(i); });
    }
    opFreq[6]->setChecked(true);
    auto *chanBox = new QGroupBox(QStringLiteral("nChannels"), this);
    auto *chanLay = new QVBoxLayout(chanBox);
    // Indexed by channel count, so only entries 1 and 2 are created, and the same number is passed
    // to opChannels_Click.
    opChannels[1] = new QRadioButton(QStringLiteral("Mono"), chanBox);
    opChannels[2] = new QRadioButton(QStringLiteral("Stereo"), chanBox);
    opChannels[2]->setChecked(true);
    for (int i : {1, 2}) {
        chanLay->addWidget(opChannels[size_t(i)]);
        connect(opChannels[size_t(i)], &QRadioButton::clicked, this, [this, i] { opChannels_Click(i); });
    }

    // Convert
    auto *runBox = new QGroupBox(QStringLiteral("변환"), this);
    cmdConvert = new QPushButton(QStringLiteral("변환 시작 !"), runBox);
    chBack = new QCheckBox(QStringLiteral("역변환"), runBox);
    ProgressConvert = new QProgressBar(runBox);
    ProgressConvert->setRange(0, 100);
    ProgressConvert->setValue(0);
    auto *runLay = new QHBoxLayout(runBox);
    runLay->addWidget(cmdConvert);
    runLay->addWidget(chBack);
    runLay->addWidget(ProgressConvert, 1);

    // Log
    auto *logBox = new QGroupBox(QStringLiteral("결과메시지(Events)"), this);
    viewEvent = new QTreeWidget(logBox);
    viewEvent->setRootIsDecorated(false);
    viewEvent->setHeaderLabels({QStringLiteral("Res"), QStringLiteral("Time"), QStringLiteral("Operation")});
    viewEvent->header()->resizeSection(0, 40);
    viewEvent->header()->resizeSection(1, 70);
    viewEvent->setMinimumHeight(150);
    auto *logLay = new QVBoxLayout(logBox);
    logLay->addWidget(viewEvent);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    // otherBox spans rows 4 and 5 on the left while the rate and channel boxes stack beside it on
    // the right.
    auto *grid = new QGridLayout;
    grid->addWidget(inputBox, 0, 0, 1, 2);
    grid->addWidget(formatsBox, 1, 0, 1, 2);
    grid->addWidget(wmaBox, 2, 0);
    grid->addWidget(mp3Box, 2, 1);
    grid->addWidget(acmBox, 3, 0);
    grid->addWidget(oggBox, 3, 1);
    grid->addWidget(otherBox, 4, 0, 2, 1);
    grid->addWidget(freqBox, 4, 1);
    grid->addWidget(chanBox, 5, 1);
    grid->addWidget(runBox, 6, 0, 1, 2);
    grid->addWidget(logBox, 7, 0, 1, 2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(StatusBar1);

    // Each control is paired with a name identical to its member's name.
    NameControls({{txtInputFile, "txtInputFile"},
                  {cmdOpenFile, "cmdOpenFile"},
                  {chACM, "chACM"},
                  {chWMA, "chWMA"},
                  {chMP3, "chMP3"},
                  {chMP2, "chMP2"},
                  {chOGG, "chOGG"},
                  {chGSM, "chGSM"},
                  {chDSP, "chDSP"},
                  {chADPCM, "chADPCM"},
                  {chVOX, "chVOX"},
                  {chG726, "chG726"},
                  {chG723, "chG723"},
                  {chULAW, "chULAW"},
                  {txtWMAFormatString, "txtWMAFormatString"},
                  {udWMAProfile, "udWMAProfile"},
                  {txtWMAProfile, "txtWMAProfile"},
                  {txtMP3FormatString, "txtMP3FormatString"},
                  {cmdMP3, "cmdMP3"},
                  {Text1, "Text1"},
                  {cmdACM, "cmdACM"},
                  {txtOGGFormatString, "txtOGGFormatString"},
                  {cmdOGG, "cmdOGG"},
                  {cmbG726Bits, "cmbG726Bits"},
                  {cmbG723Bits, "cmbG723Bits"},
                  {txtG726FormatString, "txtG726FormatString"},
                  {txtG723FormatString, "txtG723FormatString"},
                  {txtMP2FormatString, "txtMP2FormatString"},
                  {txtULAWFormatString, "txtULAWFormatString"},
                  {txtADPCMFormatString, "txtADPCMFormatString"},
                  {txtGSMFormatString, "txtGSMFormatString"},
                  {txtVOXFormatString, "txtVOXFormatString"},
                  {txtDSPFormatString, "txtDSPFormatString"},
                  {cmdConvert, "cmdConvert"},
                  {chBack, "chBack"},
                  {ProgressConvert, "ProgressConvert"},
                  {viewEvent, "viewEvent"},
                  {StatusBar1, "StatusBar1"}});
    NameControlArray(opFreq, "opFreq");
    NameControlArray(opChannels, "opChannels");

    connect(cmdOpenFile, &QPushButton::clicked, this, &ConvertForm::cmdOpenFile_Click);
    // activated fires only on user choice, not on setCurrentIndex; that is why the constructor
    // calls these handlers itself.
    connect(cmbG726Bits, &QComboBox::activated, this, &ConvertForm::cmbG726Bits_Click);
    connect(cmbG723Bits, &QComboBox::activated, this, &ConvertForm::cmbG723Bits_Click);
    // The text box is updated before the change handler runs, so the handler sees the new profile
    // number in txtWMAProfile.
    connect(udWMAProfile, &UpDown::valueChanged, this, [this](int v) {
        txtWMAProfile->setText(QString::number(v));
        udWMAProfile_Change();
    });
    connect(chBack, &QCheckBox::clicked, this, &ConvertForm::chBack_Click);
    connect(cmdACM, &QPushButton::clicked, this, &ConvertForm::cmdACM_Click);
    connect(cmdMP3, &QPushButton::clicked, this, &ConvertForm::cmdMP3_Click);
    connect(cmdOGG, &QPushButton::clicked, this, &ConvertForm::cmdOGG_Click);
    connect(cmdConvert, &QPushButton::clicked, this, &ConvertForm::cmdConvert_Click);
}

// Same order as the boxes array in BuildControls, so index i here names the same format there.
std::array<QCheckBox *, audio::kOutputKindCount> ConvertForm::FormatBoxes() const
{
    return {chACM, chWMA, chMP3, chMP2, chOGG, chGSM, chDSP, chADPCM, chVOX, chG726, chG723, chULAW};
}

// Called from the constructor before the window is shown, so there it only sets the flag and
// places the window, and show is skipped.
void ConvertForm::KeepOnTop(bool onTop)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (onTop)
        PlaceToolWindow(*this);
    if (visible)
        show(); // changing the flags hides the window
}

void ConvertForm::closeEvent(QCloseEvent *event)
{
    // A run in progress is cancelled first; the window closes when it has
    // stopped, never under the copy loop.
    if (job_.flgConvert) {
        // Ignoring the event keeps the window, and the job it owns, alive while the cancel takes
        // effect; the flag records that a close was asked for.
        job_.Cancel();
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    // With no run active, the base handler accepts the close and WA_DeleteOnClose deletes the
    // form.
    QWidget::closeEvent(event);
}

} // namespace tavrino::shell
