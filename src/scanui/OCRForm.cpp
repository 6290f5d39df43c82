/*
 * Builds and runs the scanned-score window: a scrollable picture on the left, and a panel on the
 * right with modes, measuring boxes, symbol toolbars, options and the note list. The user opens an
 * image and may measure the staff spacing and unit width by dragging across marks. Next, a click
 * in mode 2 sets the reference point, and each click in mode 3 becomes a row in rows_ and in
 * ListView1. Command4_Click turns rows_ into the shared ScanNoteList, lets the main window take
 * the notes, and then empties both. Only one window exists at a time, held by a guarded pointer.
 */
#include "scanui/OCRForm.h"

#include "model/OwnFiles.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "platform/MessageBox.h"
#include "scan/PixelScan.h"
#include "scan/ScanNotes.h"
#include "scan/ScanTransfer.h"
#include "scanui/ScanCanvas.h"
#include "uibase/FileDialogHook.h"
#include "uibase/NamedControls.h"
#include "uibase/OpenFileState.h"
#include "uibase/TextValue.h"
#include "uibase/ToolWindowPlace.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

using namespace model;

// The window's smallest size in its normal state, in twips (1/1440 inch).
constexpr int kMinWidthTwips = 14025;
constexpr int kMinHeightTwips = 7755;

// The largest picture the window opens: scans of large pages at a high
// resolution fit, and the picture (4 bytes a pixel on the canvas) stays
// within a few hundred megabytes. Qt's reader refuses far smaller pictures
// unless told otherwise.
constexpr qint64 kMaxScanPixels = 10000LL * 10000LL;
// The reader's allocation cap in MiB is 4 bytes times the largest pixel count, rounded up. That is
// 400,000,000 bytes / 1,048,576 = 381.47, which becomes 382.
constexpr int kScanReaderLimitMiB = int((kMaxScanPixels * 4 + (1 << 20) - 1) >> 20);

// Where the first image dialog of a session opens.
QString DocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no Documents location or the path is
    // not a directory.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// One toolbar button: the caption, the code the button stands for in a click, and an optional tip
// that replaces the caption as tooltip.
struct Choice
{
    const char *key;
    int value;
    const char *tip = nullptr;
};

// The kind, dot, stem and articulation toolbars; the first button of each is
// index 1, and the initially pressed one is marked by `kInitial`.
const std::vector<Choice> kKinds = {
    {"빈칸", scan::kBlankRow, "빈칸 띄어쓰기"},
    {"온음표", SymNoteWhole},
    {"이분음표", SymNoteHalf},
    {"사분음표", SymNoteQuarter},
    {"팔분음표", SymNoteEighth},
    {"십육분음표", SymNote16th},
    {"삼십이분음표", SymNote32nd},
    {"온쉼표", SymRestWhole},
    {"이분쉼표", SymRestHalf},
    {"사분쉼표", SymRestQuarter},
    {"팔분쉼표", SymRestEighth},
    {"십육분쉼표", SymRest16th},
    {"삼십이분쉼표", SymRest32nd},
    {"샾", SymSharp},
    {"플랫", SymFlat},
    {"제자리", SymNatural},
    {"더블샾", SymDoubleSharp},
    {"더블플랫", SymDoubleFlat},
};
const std::vector<Choice> kDots = {{"점없음", 0}, {"점", 1}, {"두점", 2}};
const std::vector<Choice> kStems = {{"스템업", 0}, {"스템다운", 1}};
const std::vector<Choice> kArticulations = {{"나타냄없음", 0}, {"스타카토", 1}, {"테누토", 2}, {"악센트", 3}};
// Indexed by toolbar number 0..3, the same order as Toolbar[] and the four *Choice readers.
const std::array<const std::vector<Choice> *, 4> kToolbars = {&kKinds, &kDots, &kStems, &kArticulations};
// Button ids pressed at start. Kind id 4 is the fourth entry, SymNoteQuarter; dot, stem and
// articulation start on their first entry (none, up, none).
constexpr std::array<int, 4> kInitial = {4, 1, 1, 1};

QPointer<OCRForm> &TheWindow()
{
    // A QPointer reads null once the window has been deleted on close (WA_DeleteOnClose), so the
    // next request builds a new one.
    static QPointer<OCRForm> window;
    return window;
}

void Message(QWidget *parent, const QString &text)
{
    platform::MsgBox(text, platform::MsgButtons::Ok, QString(), platform::MsgIcon::None, parent);
}

int Twips(int twips, int dpi)
{
    // Twips to pixels, with integer division. 14025 twips at 96 dpi is 14025 * 96 / 1440 = 935
    // pixels.
    return twips * dpi / 1440;
}

int Whole(double v)
{
    return RoundTo<int>(v);
}

} // namespace

// Creates the window on first use. A minimised or maximised window is brought back to normal and
// shown; a normal one is minimised. The button caption changes to match.
void ScanInputToggle(MainWindowLink *main, QAbstractButton *button)
{
    try {
        OCRForm *form = OCRForm::Instance(main, true);
        if (!form)
            return;
        if (button) {
            // Closed (종료 or its close box), the window is gone: the next
            // press brings up a new one, and the button says so.
            QObject::disconnect(form, &QObject::destroyed, button, nullptr);
            QObject::connect(form, &QObject::destroyed, button,
                             [button] { button->setText(QStringLiteral("스캔 악보 보이기")); });
        }
        // A maximised window is restored rather than minimised; only a window in the normal state
        // goes to the minimised state.
        if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
            if (button)
                button->setText(QStringLiteral("스캔 악보 숨기기"));
            form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            form->show();
            form->raise();
            form->activateWindow();
        } else {
            if (button)
                button->setText(QStringLiteral("스캔 악보 보이기"));
            form->showMinimized();
        }
    } catch (...) {
        // A failing toggle leaves the window as it was.
    }
}

// Builds the window only when create is true and none exists. Form_Load runs right after
// construction, so a caller passing false gets null until some caller has created it.
OCRForm *OCRForm::Instance(MainWindowLink *main, bool create)
{
    QPointer<OCRForm> &window = TheWindow();
    if (!window && create) {
        window = new OCRForm(main);
        window->Form_Load();
    }
    return window;
}

// The window is a separate top-level window parented to the main window when one is given.
OCRForm::OCRForm(MainWindowLink *main) : QWidget(main ? main->Window() : nullptr, Qt::Window), main_(main)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" 스피드 음표 입력 도구 (마디 단위 입력)"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildViewport(), 1);
    layout->addWidget(BuildPanel(), 0);
    NameControls({{Picture1, "Picture1"},
                  {Frame1, "Frame1"},
                  {HScroll1, "HScroll1"},
                  {VScroll1, "VScroll1"},
                  {CalcCheckX, "CalcCheckX"},
                  {CalcCheckY, "CalcCheckY"},
                  {Text1, "Text1"},
                  {Text2, "Text2"},
                  {OpenImageCommand, "OpenImageCommand"},
                  {Command2, "Command2"},
                  {Command3, "Command3"},
                  {Command4, "Command4"},
                  {ListView1, "ListView1"},
                  {Check2, "Check2"},
                  {StemCheck, "StemCheck"},
                  {AutoXCheck, "AutoXCheck"},
                  {AccXText, "AccXText"}});
    NameControlArray(Option1, "Option1");
    NameControlArray(Toolbar, "Toolbar");
}

OCRForm::~OCRForm() = default;

QWidget *OCRForm::BuildViewport()
{
    Frame1 = new QWidget(this);
    auto *grid = new QGridLayout(Frame1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // clip_ is the visible area. Picture1 is its child and is moved to negative offsets to scroll,
    // so whatever lies outside clip_ is cut off. Resize events of clip_ reach eventFilter, which
    // recomputes the scroll ranges.
    clip_ = new QWidget(Frame1);
    clip_->installEventFilter(this);
    clip_->setAutoFillBackground(true);
    Picture1 = new ScanCanvas(clip_);
    Picture1->move(0, 0);
    Picture1->resize(0, 0);
    HScroll1 = new QScrollBar(Qt::Horizontal, Frame1);
    VScroll1 = new QScrollBar(Qt::Vertical, Frame1);
    // The corner between the bars: fills it, does nothing.
    auto *command1 = new QPushButton(Frame1);
    command1->setFixedSize(VScroll1->sizeHint().width(), HScroll1->sizeHint().height());
    command1->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(clip_, 0, 0);
    grid->addWidget(VScroll1, 0, 1);
    grid->addWidget(HScroll1, 1, 0);
    grid->addWidget(command1, 1, 1);
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        // The bars start with an empty range, so they can't move until a picture sets their range.
        bar->setRange(0, 0);
        bar->setSingleStep(24);
    }
    // A bar value v shows the picture from pixel v onward, so the picture moves to -v.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { Picture1->move(-v, Picture1->y()); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { Picture1->move(Picture1->x(), -v); });
    Picture1->SetMouseHandlers(
        [this](int b, QPointF p) { Picture1_MouseDown(b, float(p.x()), float(p.y())); },
        [this](int b, QPointF p) { Picture1_MouseMove(b, float(p.x()), float(p.y())); },
        [this](int b, QPointF p) { Picture1_MouseUp(b, float(p.x()), float(p.y())); });
    return Frame1;
}

QWidget *OCRForm::BuildPanel()
{
    auto *panel = new QWidget(this);
    panel->setFixedWidth(440);
    auto *v = new QVBoxLayout(panel);

    auto *frame2 = new QGroupBox(panel);
    auto *modes = new QHBoxLayout(frame2);
    const char *captions[] = {"준비", "이동", " 기준 설정", " 음표 입력"};
    auto *modeGroup = new QButtonGroup(this);
    // Button ids 0..3 (ready, move, reference, note input) are the mode indices used by Option1,
    // SelectMode and Option1_Click.
    for (int i = 0; i < 4; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), frame2);
        modeGroup->addButton(Option1[std::size_t(i)], i);
        modes->addWidget(Option1[std::size_t(i)]);
    }
    Option1[0]->setChecked(true);
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int i) { Option1_Click(i); });
    v->addWidget(frame2);

    auto *measure = new QGridLayout;
    auto addMeasuring = [&](int row, const QString &caption, QCheckBox *&check, QLineEdit *&text,
                            const QString &initial) {
        measure->addWidget(new QLabel(caption, panel), row, 0);
        check = new QCheckBox(QStringLiteral("계산하기"), panel);
        measure->addWidget(check, row, 1);
        text = new QLineEdit(initial, panel);
        measure->addWidget(text, row, 2);
        // Ticking a measuring box switches to mode 0, which also leaves the other box as it is.
        connect(check, &QCheckBox::clicked, this, [this] { SelectMode(0); });
        // Focus-out on the box is caught in eventFilter and runs its range check.
        text->installEventFilter(this);
    };
    // The unit box shows the unit the window starts with.
    addMeasuring(0, QStringLiteral("X"), CalcCheckX, Text2, QStringLiteral("30"));
    addMeasuring(1, QStringLiteral("Y"), CalcCheckY, Text1, QStringLiteral("20"));
    // Each edit updates the scale at once; the range check runs only on focus out
    // (Text1_LostFocus, Text2_LostFocus).
    connect(Text1, &QLineEdit::textChanged, this,
            [this](const QString &t) { lineSpacing_ = float(NumericValue(t)); });
    connect(Text2, &QLineEdit::textChanged, this,
            [this](const QString &t) { unitWidth_ = float(NumericValue(t)); });
    OpenImageCommand = new QPushButton(QStringLiteral("파일열기"), panel);
    measure->addWidget(OpenImageCommand, 0, 3, 2, 1);
    connect(OpenImageCommand, &QPushButton::clicked, this, [this] { OpenImageCommand_Click(); });
    v->addLayout(measure);

    // Aligned with kToolbars; the kind toolbar has no label.
    const char *labels[] = {nullptr, "점음표선택", "꼬리(스템)방향", "나타냄"};
    for (std::size_t t = 0; t < kToolbars.size(); ++t) {
        if (labels[t])
            v->addWidget(new QLabel(QString::fromUtf8(labels[t]), panel));
        auto *bar = new QGridLayout;
        bar->setSpacing(1);
        Toolbar[t] = new QButtonGroup(this);
        const auto &choices = *kToolbars[t];
        for (std::size_t i = 0; i < choices.size(); ++i) {
            auto *b = new QToolButton(panel);
            b->setText(QString::fromUtf8(choices[i].key));
            b->setToolTip(QString::fromUtf8(choices[i].tip ? choices[i].tip : choices[i].key));
            b->setCheckable(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            b->setStyleSheet(QStringLiteral("padding: 2px 1px"));
            // Ids start at 1, so checkedId()'s -1 for "nothing checked" differs from every button.
            // The *Choice readers subtract 1 to index the table.
            Toolbar[t]->addButton(b, int(i) + 1);
            // Six buttons per row, so the 18 kinds fill three rows.
            bar->addWidget(b, int(i) / 6, int(i) % 6);
        }
        Toolbar[t]->button(kInitial[t])->setChecked(true);
        connect(Toolbar[t], &QButtonGroup::idClicked, this, [this, t](int id) { ClickToolbar(int(t), id); });
        v->addLayout(bar);
    }

    Check2 = new QCheckBox(QStringLiteral("덧음"), panel);
    StemCheck = new QCheckBox(QStringLiteral("꼬리(스템)방향 자동"), panel);
    AutoXCheck = new QCheckBox(QStringLiteral("x좌표 자동증가"), panel);
    // The automatic step A in half units; the transfer accepts 0.5..3.
    AccXText = new QLineEdit(QStringLiteral("2"), panel);
    AccXText->setMaximumWidth(50);
    AccXText->installEventFilter(this);
    auto *checks = new QGridLayout;
    checks->addWidget(Check2, 0, 0);
    checks->addWidget(StemCheck, 0, 1);
    checks->addWidget(AutoXCheck, 1, 0);
    checks->addWidget(AccXText, 1, 1);
    v->addLayout(checks);

    ListView1 = new QTreeWidget(panel);
    ListView1->setRootIsDecorated(false);
    ListView1->setFrameShape(QFrame::Box);
    ListView1->setFrameShadow(QFrame::Plain);
    ListView1->setLineWidth(1);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListView1->header()->setStretchLastSection(false);
    v->addWidget(ListView1, 1);

    auto *buttons = new QHBoxLayout;
    Command3 = new QPushButton(QStringLiteral("삭제"), panel);
    Command4 = new QPushButton(QStringLiteral("전송"), panel);
    Command2 = new QPushButton(QStringLiteral("종료"), panel);
    for (QPushButton *b : {Command3, Command4, Command2})
        buttons->addWidget(b);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });
    v->addLayout(buttons);
    return panel;
}

void OCRForm::Form_Load()
{
    // The boxes got these texts before their textChanged handlers were connected, so the members
    // are set here to match.
    lineSpacing_ = 20;
    unitWidth_ = 30;

    ListView1->clear();
    const char *columns[] = {"음표", "키", "X", "1", "2", "3", "4"};
    const int shares[] = {30, 30, 30, 10, 10, 10, 10};
    ListView1->setColumnCount(7);
    ListView1->setHeaderLabels([&] {
        QStringList l;
        for (const char *c : columns)
            l << QString::fromUtf8(c);
        return l;
    }());
    // Each column gets its percentage share of the parent's width less 24 pixels, and at least 30
    // pixels. A 440-pixel panel gives 416, so 124 for a 30% column and 41 for a 10% column.
    const int listWidth = ListView1->parentWidget()->width() - 24;
    for (int c = 0; c < 7; ++c)
        ListView1->setColumnWidth(c, std::max(30, listWidth * shares[c] / 100));

    const int dpi = logicalDpiX();
    // At 96 dpi the minimum is 935 x 517 pixels (7755 * 96 / 1440 = 517).
    setMinimumSize(Twips(kMinWidthTwips, dpi), Twips(kMinHeightTwips, logicalDpiY()));
    // Grows the window up to the minimum without shrinking a larger one.
    resize(std::max(width(), minimumWidth()), std::max(height(), minimumHeight()));
    PlaceToolWindow(*this);

    // The window opens minimised: the scan button's first press shows it.
    showMinimized();
    // Asks for an image at once; cancelling leaves the picture as it was.
    OpenImageCommand_Click();
}

bool OCRForm::eventFilter(QObject *watched, QEvent *event)
{
    // Focus leaving a box runs its range check. Resizing the visible area recomputes the scroll
    // ranges, since the scrollable extent depends on that area.
    if (event->type() == QEvent::FocusOut) {
        if (watched == Text1)
            Text1_LostFocus();
        else if (watched == Text2)
            Text2_LostFocus();
        else if (watched == AccXText)
            AccXText_LostFocus();
    } else if (watched == clip_ && event->type() == QEvent::Resize) {
        UpdateScrollRanges();
    }
    // Events are passed on, never consumed here.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- image

void OCRForm::OpenImageCommand_Click()
{
    // The folder of the last image opened in this session, else the Documents.
    OpenFileState &files = TheOpenFileState();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.folder = QString::fromStdString(files.ScanImageFolder);
    if (request.folder.isEmpty() || !QFileInfo(request.folder).isDir())
        request.folder = DocumentsFolder();
    request.filter = QStringLiteral("*.jpg;*.gif;*.bmp (*.jpg *.gif *.bmp)");
    const QString chosen = AskFileDialog(request, this);
    if (chosen.isEmpty())
        return;
    // Choosing any file disarms both measuring boxes, even when the file is then refused.
    CalcCheckX->setChecked(false);
    CalcCheckY->setChecked(false);
    const QString path = chosen.trimmed();
    const QFileInfo info(path);
    files.ScanImageFolder = info.absolutePath().toStdString();
    // A path the system refuses is said with its reason, and a FIFO is not
    // opened: the reader would wait for someone to write into it.
    if (const std::string refusal = model::OpenRefusalText(path.toStdString()); !refusal.empty()) {
        Message(this,
                QStringLiteral("그림 파일을 읽을 수 없습니다.\n%1").arg(QString::fromStdString(refusal)));
        return;
    }
    // An existing file of size 0 is dropped without a message.
    if (info.exists() && info.size() == 0)
        return;
    // The former image and its drawings stay on every refusal.
    QImage picture;
    {
        QImageReader reader(path);
        // The size is taken before decoding, so an oversize picture is refused early. When the
        // size is unknown, the allocation limit still caps the decoding.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxScanPixels) {
            Message(this, QStringLiteral("그림이 너무 큽니다 (%1 x %2 화소).\n"
                                         "1억 화소(10000 x 10000)까지 열 수 있습니다.\n%3")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(path));
            return;
        }
        reader.setAllocationLimit(kScanReaderLimitMiB);
        const QImage image = reader.read();
        if (image.isNull()) {
            Message(this, QStringLiteral("그림 파일을 읽을 수 없습니다.\n%1").arg(path));
            return;
        }
        // Whatever the file's format, the picture is held as 32-bit RGB for drawing and for the
        // pixel reads of a measurement.
        picture = image.convertToFormat(QImage::Format_RGB32);
    }
    // A null result after a successful read means the conversion could not allocate.
    if (picture.isNull()) {
        Message(this, QStringLiteral("그림을 열 메모리가 부족합니다.\n%1").arg(path));
        return;
    }
    // A new picture starts scrolled to its top-left corner.
    Picture1->SetPicture(picture);
    Picture1->move(0, 0);
    HScroll1->setValue(0);
    VScroll1->setValue(0);
    UpdateScrollRanges();
}

void OCRForm::UpdateScrollRanges()
{
    // The bars reach as far as the picture extends past the visible part.
    const QSize pic = Picture1->Picture().size();
    // The bar's own length stands for the visible length. A 2000-pixel-wide picture with a
    // 600-pixel bar gives 0..1400; a narrower picture gives 0..0.
    HScroll1->setRange(0, std::max(0, Whole(pic.width() - HScroll1->width())));
    VScroll1->setRange(0, std::max(0, Whole(pic.height() - VScroll1->height())));
    HScroll1->setPageStep(std::max(1, HScroll1->width() / 2));
    VScroll1->setPageStep(std::max(1, VScroll1->height() / 2));
    // Reapplies the bar values, which setRange may have clamped, to the picture's position.
    ScrollTo(-HScroll1->value(), -VScroll1->value());
}

// left and top are the picture's offsets (0 or negative); the bars hold their negation.
void OCRForm::ScrollTo(int left, int top)
{
    Picture1->move(left, top);
    HScroll1->setValue(-left);
    VScroll1->setValue(-top);
}

// ---------------------------------------------------------------- modes

void OCRForm::SetPointer(Pointer p)
{
    pointer_ = p;
    Picture1->setCursor(p == Pointer::Move    ? Qt::SizeAllCursor
                        : p == Pointer::Cross ? Qt::CrossCursor
                                              : Qt::ArrowCursor);
}

// setChecked does not emit idClicked, so the mode change is run here explicitly.
void OCRForm::SelectMode(int index)
{
    Option1[std::size_t(index)]->setChecked(true);
    Option1_Click(index);
}

void OCRForm::Option1_Click(int index)
{
    // Any mode but 0 disarms measuring, so a drag measures only in ready mode.
    if (index != 0) {
        CalcCheckX->setChecked(false);
        CalcCheckY->setChecked(false);
    }
    Picture1->Repaint();
    if (index == 1) {
        SetPointer(Pointer::Move);
    } else if (index == 3) {
        // referenceSet_ becomes -1 on a reference click and 0 on transfer. Without a reference,
        // note input is refused and the pointer stays as it was.
        if (referenceSet_ != -1) {
            Message(this, QStringLiteral("기준선을 설정하지 않았습니다"));
            return;
        }
        // XOR mode is switched on by a reference click and off when mode 2 takes the lines away,
        // so it also tells whether reference lines are on the image.
        if (!Picture1->XorMode()) {
            Message(this, QStringLiteral("기준선이 설정되지 않았습니다"));
            return;
        }
        SetPointer(Pointer::Cross);
    } else {
        SetPointer(Pointer::Default);
    }
    if (index == 2 && Picture1->XorMode()) {
        // Drawn again in XOR, the reference lines leave the image.
        DrawReferenceLines(refX_, refY_);
        Picture1->Repaint();
        Picture1->SetXorMode(false);
        Picture1->SetAutoRedraw(false);
    }
}

void OCRForm::DrawReferenceLines(float x, float y)
{
    // Five lines run from x to the picture's right edge, lineSpacing_ apart. With spacing 20 and y
    // 100 they stand at 100, 120, 140, 160 and 180.
    const qreal right = Picture1->Picture().width();
    for (int i = 0; i < 5; ++i) {
        const qreal lineY = y + i * lineSpacing_;
        Picture1->DrawLine(QLineF(x, lineY, right, lineY), kBlue);
    }
}

bool OCRForm::MeasuringArmed() const
{
    return CalcCheckX->isChecked() || CalcCheckY->isChecked();
}

// ---------------------------------------------------------------- pointer

void OCRForm::Picture1_MouseDown(int, float x, float y)
{
    // The press point is kept only when a drag will use it: to measure, or to scroll in move mode.
    if (MeasuringArmed() || pointer_ == Pointer::Move) {
        pressX_ = x;
        pressY_ = y;
    }
}

void OCRForm::Picture1_MouseMove(int button, float x, float y)
{
    // While a measuring box is armed, moving draws nothing and does not scroll.
    if (MeasuringArmed())
        return;
    if (pointer_ == Pointer::Move) {
        // Only a drag with button 1 held scrolls the picture.
        if (button != 1)
            return;
        // The picture follows the pointer by the drag distance. It is clamped between the bar's
        // negated maximum and 0, so with a maximum of 1400, left stays within -1400..0.
        const int left = std::clamp(Whole(Picture1->x() - (pressX_ - x)), -HScroll1->maximum(), 0);
        const int top = std::clamp(Whole(Picture1->y() - (pressY_ - y)), -VScroll1->maximum(), 0);
        ScrollTo(left, top);
    }
    const QImage &pic = Picture1->Picture();
    // In reference mode the staff lines and unit grid are drawn at the pointer on every move, and
    // refX_ and refY_ follow it.
    if (Option1[2]->isChecked()) {
        Picture1->Repaint();
        DrawReferenceLines(x, y);
        refY_ = y;
        refX_ = x;
        // The unit grid; a unit that rounds below one pixel has none.
        const int step = Whole(unitWidth_);
        const int right = pic.width();
        // With unit 30 and refX_ 100, grid lines stand at x 100, 130, 160 and on up to the
        // picture's width.
        if (step >= 1)
            for (int gx = Whole(refX_); gx <= right; gx += step)
                Picture1->DrawLine(QLineF(gx, 0, gx, pic.height()), kBlue);
        if (Picture1->CrosshairVisible())
            Picture1->HideCrosshair();
    }
    // The crosshair follows the pointer only in note-input mode; in every other mode it is hidden.
    if (Option1[3]->isChecked())
        Picture1->SetCrosshair(QPointF(x, y));
    else if (Picture1->CrosshairVisible())
        Picture1->HideCrosshair();
}

void OCRForm::Picture1_MouseUp(int button, float x, float y)
{
    // An armed measuring box takes the release first, whatever the mode or button; X is checked
    // before Y.
    if (CalcCheckX->isChecked()) {
        Measure(true, x, y);
    } else if (CalcCheckY->isChecked()) {
        Measure(false, x, y);
    } else if (button == 1 && Option1[2]->isChecked()) {
        Picture1->Repaint();
        Picture1->SetAutoRedraw(true);
        Picture1->SetXorMode(true);
        referenceSet_ = -1;
        refX_ = x;
        refY_ = y;
        DrawReferenceLines(refX_, refY_);
        Picture1->Repaint();
        SelectMode(3);
    } else if (button == 1 && Option1[3]->isChecked()) {
        NoteClick(x, y);
    }
}

void OCRForm::Measure(bool horizontal, float x, float y)
{
    (horizontal ? CalcCheckX : CalcCheckY)->setChecked(false);
    const scan::GapScan scan =
        scan::ScanGap(Picture1->Picture(), horizontal ? scan::ScanAxis::Horizontal : scan::ScanAxis::Vertical,
                      pressX_, pressY_, x, y);
    // The scanned path shows on the image.
    const QLineF path = horizontal ? QLineF(scan.From, scan.Fixed, scan.To, scan.Fixed)
                                   : QLineF(scan.Fixed, scan.From, scan.Fixed, scan.To);
    Picture1->DrawLine(path, kRed);
    // Without a gap the box keeps its value. A gap goes to Text2 (unit width) or Text1 (spacing),
    // whose textChanged handler updates the member.
    if (scan.Gap)
        (horizontal ? Text2 : Text1)->setText(QString::number(*scan.Gap));
}

// ---------------------------------------------------------------- text boxes

void OCRForm::Text1_LostFocus()
{
    const double v = NumericValue(Text1->text());
    // Outside 5..60 the spacing becomes 10; the member is then read back from the box.
    if (v < 5 || v > 60)
        Text1->setText(QStringLiteral("10"));
    lineSpacing_ = float(NumericValue(Text1->text()));
}

void OCRForm::Text2_LostFocus()
{
    const double v = NumericValue(Text2->text());
    // The unit width may be 5..4000; outside that it becomes 20.
    if (v < 5 || v > 4000)
        Text2->setText(QStringLiteral("20"));
    unitWidth_ = float(NumericValue(Text2->text()));
}

void OCRForm::AccXText_LostFocus()
{
    const double v = NumericValue(AccXText->text());
    // Only the box is corrected; the transfer reads the step from it.
    if (v < 0.5 || v > 3)
        AccXText->setText(QStringLiteral("2"));
}

// ---------------------------------------------------------------- notes

int OCRForm::KindChoice() const
{
    const int id = Toolbar[0]->checkedId();
    // With nothing checked the kind is -1, which NoteRow stores as "no kind".
    return id >= 1 ? kKinds[std::size_t(id - 1)].value : -1;
}

int OCRForm::DotChoice() const
{
    const int id = Toolbar[1]->checkedId();
    return id >= 1 ? kDots[std::size_t(id - 1)].value : 0;
}

int OCRForm::StemChoice() const
{
    const int id = Toolbar[2]->checkedId();
    return id >= 1 ? kStems[std::size_t(id - 1)].value : 0;
}

int OCRForm::ArticulationChoice() const
{
    const int id = Toolbar[3]->checkedId();
    return id >= 1 ? kArticulations[std::size_t(id - 1)].value : 0;
}

void OCRForm::ClickToolbar(int toolbar, int button)
{
    if (QAbstractButton *b = Toolbar[std::size_t(toolbar)]->button(button))
        b->setChecked(true);
    if (toolbar == 0) {
        // A new kind starts without dot and articulation; the stem stays.
        Toolbar[1]->button(1)->setChecked(true);
        Toolbar[3]->button(1)->setChecked(true);
    }
    // Any toolbar choice switches to note input, which refuses with a message when no reference is
    // set.
    SelectMode(3);
}

void OCRForm::NoteClick(float x, float y)
{
    if (referenceSet_ != -1) {
        Message(this, QStringLiteral("기준선을 설정하지 않았습니다"));
        return;
    }
    scan::NoteClick click;
    click.Dot = DotChoice();
    click.Stem = StemChoice();
    click.Articulation = ArticulationChoice();
    click.Kind = KindChoice();
    click.AddedNote = Check2->isChecked();
    click.Dx = x - refX_;
    click.Dy = y - refY_;
    // The key is "A" followed by the millisecond clock cut to 32 bits.
    const std::string key =
        QStringLiteral("A%1").arg(uint32_t(QDateTime::currentMSecsSinceEpoch())).toStdString();
    scan::NoteRowResult made = scan::MakeNoteRow(rows_, click, lineSpacing_, unitWidth_, key);
    if (made.Error == scan::NoteClickError::NoScale) {
        Message(this, QStringLiteral("오선 간격(Y)과 단위 폭(X)이 0보다 커야 음표를 입력할 수 있습니다"));
        return;
    }
    if (made.Error == scan::NoteClickError::ListFull) {
        Message(this, QStringLiteral("한 번에 %1개까지 전송할 수 있습니다. 먼저 전송하세요")
                          .arg(scan::kScanNoteUpperBound));
        return;
    }
    // The mark goes on in copy mode, so it stays red on any background.
    Picture1->SetXorMode(false);
    Picture1->DrawCircle(QPointF(x, y), lineSpacing_ / 4.0f, kRed);
    // XOR goes back on, because Option1_Click reads it as "reference lines shown".
    Picture1->SetXorMode(true);
    // Inserted by its X text, so the list runs left to right and rows with the same X keep click
    // order.
    scan::InsertSorted(rows_, std::move(made.Row));
    RefreshList();
}

void OCRForm::ReadTicks()
{
    // RefreshList builds one item per row in rows_ order, so index i of the list is row i; the
    // bound on both sizes covers any difference in length.
    for (int i = 0; i < ListView1->topLevelItemCount() && i < int(rows_.size()); ++i)
        rows_[std::size_t(i)].Ticked = ListView1->topLevelItem(i)->checkState(0) == Qt::Checked;
}

void OCRForm::RefreshList()
{
    ListView1->clear();
    for (const scan::NoteRow &r : rows_) {
        auto *item = new QTreeWidgetItem(ListView1);
        // The second column shows Step; the row's Key is kept only as item data.
        const std::string *texts[] = {&r.Kind, &r.Step, &r.X, &r.Dot, &r.Stem, &r.Articulation, &r.AddedNote};
        for (int c = 0; c < 7; ++c)
            item->setText(c, QString::fromStdString(*texts[c]));
        item->setData(0, Qt::UserRole, QString::fromStdString(r.Key));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, r.Ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Only an indicator: the items are already in rows_ order, which is sorted by X.
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSortIndicator(2, Qt::AscendingOrder);
}

void OCRForm::Command3_Click()
{
    // Ticks live in the list widget, so they are copied into rows_ before rows are removed and the
    // list is rebuilt.
    ReadTicks();
    scan::RemoveTicked(rows_);
    RefreshList();
}

void OCRForm::Command4_Click()
{
    scan::ScanNoteList &list = scan::TheScanNotes();
    // The reference is forgotten, so note input needs a new reference click after each transfer.
    referenceSet_ = 0;
    list.Clear();
    CalcCheckX->setChecked(false);
    CalcCheckY->setChecked(false);
    // The step box is checked here too, because focus may never have left it.
    if (NumericValue(AccXText->text()) < 0.5 || NumericValue(AccXText->text()) > 3)
        AccXText->setText(QStringLiteral("2"));
    scan::TransferOptions options;
    options.AutoX = AutoXCheck->isChecked();
    options.AutoStem = StemCheck->isChecked();
    options.AutoStep = float(NumericValue(AccXText->text()));
    scan::FillScanNotes(rows_, options, unitWidth_, list);

    // The window minimises, and then the main window takes the notes from TheScanNotes. Afterwards
    // the rows and the shared list are emptied and the window returns to move mode.
    showMinimized();
    if (main_)
        main_->TransferScanNotes();
    rows_.clear();
    RefreshList();
    // Cleared again after the hand-over, so nothing is left in the shared list once the main
    // window has taken the notes.
    list.Clear();
    SelectMode(1);
}

} // namespace tavrino::shell
