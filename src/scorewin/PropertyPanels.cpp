/*
 * Three floating property panels on a score form's canvas: the note panel, the controller panel
 * and the measure panel. Each is a direct child of the form's bgPic, so Of finds the one already
 * made and creates it only when asked. Open fills a panel from the score and shows it, OK runs the
 * panel's values as an edit through the form's RunEdit, and Cancel only hides it. A bold
 * PanelTitle row lets the user drag a panel, and HidePropertyPanels hides whichever panels exist.
 */
#include "scorewin/PropertyPanels.h"

#include "edit/ElementAtPointer.h"
#include "edit/ReferenceLists.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "scorewin/InstrumentList.h"
#include "scorewin/ScoreForm.h"
#include "uibase/MusicPictures.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

// The box's text as a std::string, for the edit functions.
std::string Std(const QLineEdit *box)
{
    return box->text().toStdString();
}

QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Every panel starts hidden and appears only through ShowOver; autoFillBackground makes the grey
// Window color actually paint behind the children.
void SetUpFrame(QFrame *frame, const char *name)
{
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, QColor(236, 236, 236));
    frame->setPalette(pal);
    frame->hide();
}

// A fixed-width box for a number; grey sets a darker Base color, used for the instrument and
// controller boxes of the note panel.
QLineEdit *NumberBox(const char *name, const QString &text, QWidget *parent, bool grey = false)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedWidth(56);
    if (grey) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, QColor(224, 224, 224));
        box->setPalette(pal);
    }
    return box;
}

// Every panel button goes through here, so each one has autoDefault off.
QPushButton *Button(const QString &caption, QWidget *parent, const char *name = nullptr)
{
    auto *b = new QPushButton(caption, parent);
    if (name)
        b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A box check's result into the box and its spin button; the spin button's
// change then shows its own value in the box.
void ShowCheck(QLineEdit *box, UpDown *spin, const edit::BoxCheck &check)
{
    // The checked text is shown first; when the check also yields a spin value, the box is then
    // rewritten from the spin button's value after setValue, so box and spin end up showing the
    // same number.
    box->setText(Q(check.Text));
    if (spin && check.Spin) {
        spin->setValue(*check.Spin);
        box->setText(QString::number(spin->value()));
    }
}

void Check(QLineEdit *box, UpDown *spin, edit::BoxCheck (*check)(const std::string &))
{
    // Reads the box, runs the given check on its text and shows the outcome.
    ShowCheck(box, spin, check(Std(box)));
}

// The panel at its size, placed near the pointer's last spot on the canvas
// but inside the visible canvas.
void ShowOver(QWidget *panel)
{
    panel->adjustSize();
    // A panel still at the origin, that is never placed or dragged, goes to 40,40; a panel once
    // moved keeps its place between openings.
    if (panel->pos().isNull())
        panel->move(40, 40);
    panel->show();
    // Raised so it stays above the canvas's other children.
    panel->raise();
}

// The picture of the inspected symbol; a code without one keeps the
// picture shown before.
void ShowNotePicture(QLabel *image, int code)
{
    // Index 0 means the code has no picture.
    const int index = edit::NotePictureIndex(code);
    if (index == 0)
        return;
    const int shown = edit::NotePictureCode(index);
    // A shown code between SymSharp and SymNatural takes the wider accidental size.
    const bool accidental = shown >= model::SymSharp && shown <= model::SymNatural;
    // Twice the size of the classic 16 x 16 (accidentals 22 x 18) pictures, to be legible.
    const QSize size = accidental ? QSize(44, 36) : QSize(32, 32);
    image->setPixmap(MusicMarkPicture(model::GlyphUnit(model::SymbolGlyph(shown, 0)), size, 48));
    image->setAccessibleName(QString::fromUtf8(edit::NotePictureKey(index)));
}

template <typename Panel> Panel *PanelOf(ScoreForm &form)
{
    // One panel of each type per canvas: the constructors make bgPic the parent, and only direct
    // children are searched.
    return form.bgPic()->findChild<Panel *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

PanelTitle::PanelTitle(const QString &text, QWidget *panel) : QLabel(text, panel)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setCursor(Qt::SizeAllCursor);
}

void PanelTitle::mousePressEvent(QMouseEvent *event)
{
    // The press point in the title's own coordinates.
    press_ = event->position().toPoint();
}

void PanelTitle::mouseMoveEvent(QMouseEvent *event)
{
    // Only the left button alone drags.
    if (event->buttons() != Qt::LeftButton)
        return;
    QWidget *panel = parentWidget();
    // The panel moves by the pointer's offset from the press point; the title moves with it, so
    // the pointer stays at press_. Pressing at 10,5 and moving to 25,8 moves the panel by 15,3.
    panel->move(panel->pos() + event->position().toPoint() - press_);
}

// ---------------------------------------------------------------- note panel

NoteFrame *NoteFrame::Of(ScoreForm &form, bool create)
{
    // With create false a missing panel yields null, which lets callers that only hide avoid
    // making one.
    if (auto *p = PanelOf<NoteFrame>(form))
        return p;
    return create ? new NoteFrame(form) : nullptr;
}

// The parent is the canvas, which PanelOf searches.
NoteFrame::NoteFrame(ScoreForm &form) : QFrame(form.bgPic()), form_(&form)
{
    SetUpFrame(this, "NoteFrame");
    auto *grid = new QGridLayout(this);
    grid->addWidget(new PanelTitle(QStringLiteral("음표 정보 수정"), this), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("선택된 음표="), this), 1, 0);
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    grid->addWidget(image1_, 1, 1);

    // References to the member pointers, so that the loop below fills the members themselves.
    struct SpinRow
    {
        const char *label;
        QLineEdit *&box;
        const char *name;
        const char *text;
        UpDown *&spin;
        int min, max, value;
    };
    const SpinRow rows[] = {
        {"음의 지속 길이=", durationText_, "DurationText", "120", upDown2_, 0, 960, 120},
        {"음의 강약=", velocityText_, "VelocityText", "127", upDown3_, 0, 127, 64},
        {"음 시작 타이밍=", timmingText_, "TimmingText", "0", upDown4_, -120, 120, 0},
        {"높이조정=", transText_, "TransText", "0", upDown5_, -120, 120, 0},
    };
    // Rows 0 and 1 hold the title and the picture.
    int row = 2;
    for (const SpinRow &r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0);
        r.box = NumberBox(r.name, QLatin1String(r.text), this);
        r.spin = new UpDown(r.min, r.max, r.value, this);
        QLineEdit *box = r.box;
        // A spin change writes its value into the box; typing in the box reaches the spin button
        // only through the checks below.
        connect(r.spin, &UpDown::valueChanged, box, [box](int v) { box->setText(QString::number(v)); });
        auto *pair = new QHBoxLayout;
        pair->addWidget(r.box);
        pair->addWidget(r.spin);
        // Each row gets its label in column 0 and the box with its spin button in column 1.
        grid->addLayout(pair, row++, 1);
    }
    upDown2_->setObjectName(QStringLiteral("UpDown2"));
    upDown3_->setObjectName(QStringLiteral("UpDown3"));
    upDown4_->setObjectName(QStringLiteral("UpDown4"));
    upDown5_->setObjectName(QStringLiteral("UpDown5"));
    transText_->setToolTip(QStringLiteral("1 옥타브는 12 입니다"));
    upDown5_->setToolTip(transText_->toolTip());
    auto *octaves = new QHBoxLayout;
    QPushButton *down = Button(QStringLiteral("-1옥타브"), this, "Command10");
    QPushButton *up = Button(QStringLiteral("+1옥타브"), this, "Command9");
    octaves->addWidget(down);
    octaves->addWidget(up);
    // row - 1 is the transpose row, so the octave buttons sit beside the height box in columns 2
    // and 3.
    grid->addLayout(octaves, row - 1, 2, 1, 2);
    connect(down, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(up, &QPushButton::clicked, this, [this] { Command9_Click(); });

    grid->addWidget(new QLabel(QStringLiteral("악기번호="), this), row, 0);
    // These grey boxes have no spin button and are checked as bytes.
    instrumentText_ = NumberBox("InstrumentText", QStringLiteral("0"), this, true);
    grid->addWidget(instrumentText_, row, 1);
    QPushButton *programs = Button(QStringLiteral("?"), this, "Command8");
    grid->addWidget(programs, row++, 2);
    connect(programs, &QPushButton::clicked, this, [this] { Command8_Click(); });

    grid->addWidget(new QLabel(QStringLiteral("  음 길이 늘리기= (페르마타)"), this), row, 0);
    fermataText_ = NumberBox("FermataText", QStringLiteral("0"), this);
    grid->addWidget(fermataText_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), row++, 2);

    grid->addWidget(new QLabel(QStringLiteral("콘트롤번호="), this), row, 0);
    controlNumber_ = NumberBox("ControlNumber", QStringLiteral("0"), this, true);
    grid->addWidget(controlNumber_, row, 1);
    QPushButton *controllers = Button(QStringLiteral("?"), this, "ControlList");
    grid->addWidget(controllers, row++, 2);
    connect(controllers, &QPushButton::clicked, this, [this] { ControlList_Click(); });
    grid->addWidget(new QLabel(QStringLiteral("콘트롤데이터="), this), row, 0);
    controlData_ = NumberBox("ControlData", QStringLiteral("0"), this, true);
    grid->addWidget(controlData_, row++, 1);

    check1_ = new QCheckBox(QStringLiteral("음표 꼬리방향(아래)"), this);
    check2_ = new QCheckBox(QStringLiteral("덧음"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check2_->setObjectName(QStringLiteral("Check2"));
    grid->addWidget(check1_, row, 0);
    grid->addWidget(check2_, row++, 1);
    command3_ = Button(QStringLiteral("확인"), this, "Command3");
    command4_ = Button(QStringLiteral("취소"), this, "Command4");
    grid->addWidget(command3_, row, 1);
    grid->addWidget(command4_, row, 2);
    connect(command3_, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(command4_, &QPushButton::clicked, this, [this] { Command4_Click(); });

    // The checks run when a box loses the focus (before a click on OK).
    connect(durationText_, &QLineEdit::editingFinished, this,
            [this] { Check(durationText_, upDown2_, edit::CheckDurationText); });
    connect(velocityText_, &QLineEdit::editingFinished, this,
            [this] { Check(velocityText_, upDown3_, edit::CheckVelocityText); });
    connect(timmingText_, &QLineEdit::editingFinished, this,
            [this] { Check(timmingText_, upDown4_, edit::CheckTimingText); });
    connect(transText_, &QLineEdit::editingFinished, this,
            [this] { Check(transText_, upDown5_, edit::CheckTransposeText); });
    for (QLineEdit *box : {instrumentText_, controlNumber_, controlData_})
        connect(box, &QLineEdit::editingFinished, this, [box] { Check(box, nullptr, edit::CheckByteText); });
}

// The same checks as on focus loss, for a box that still has the focus when OK is clicked.
void NoteFrame::CheckAllBoxes()
{
    Check(durationText_, upDown2_, edit::CheckDurationText);
    Check(velocityText_, upDown3_, edit::CheckVelocityText);
    Check(timmingText_, upDown4_, edit::CheckTimingText);
    Check(transText_, upDown5_, edit::CheckTransposeText);
    for (QLineEdit *box : {instrumentText_, controlNumber_, controlData_})
        Check(box, nullptr, edit::CheckByteText);
}

bool NoteFrame::Open(int32_t index, int slot)
{
    ScoreForm &f = *form_;
    // No target for this index leaves the panel closed and returns false.
    target_ = edit::MakePanelTarget(f.Score(), index);
    if (!target_)
        return false;
    edit::NotePanelValues v;
    // Opening clears a fermata beyond its range in the record itself: an edit of its own.
    f.RunEdit([&] {
        bool repaired = false;
        v = edit::FillNotePanel(f.Score(), *target_, slot, &repaired);
        edit::EditResult r;
        r.Changed = repaired;
        return r;
    });
    // The target is made again from the same index after the edit, so it matches the record as the
    // edit left it; if it comes back empty, the picture is left as it was.
    target_ = edit::MakePanelTarget(f.Score(), index);
    slot_ = v.Slot;
    if (target_)
        ShowNotePicture(image1_, target_->NoteCode);
    const std::pair<QLineEdit *, UpDown *> spun[] = {{durationText_, upDown2_},
                                                     {velocityText_, upDown3_},
                                                     {timmingText_, upDown4_},
                                                     {transText_, upDown5_}};
    const std::string texts[] = {v.DurationText, v.VelocityText, v.TimingText, v.TransText};
    for (std::size_t i = 0; i < 4; ++i) {
        spun[i].first->setText(Q(texts[i]));
        // The spin takes the text's integer value; text that is not a number gives 0.
        spun[i].second->setValue(QString::fromStdString(texts[i]).toInt());
    }
    instrumentText_->setText(Q(v.InstrumentText));
    fermataText_->setText(Q(v.FermataText));
    controlNumber_->setText(Q(v.ControlNumber));
    controlData_->setText(Q(v.ControlData));
    check1_->setChecked(v.StemDown);
    check2_->setChecked(v.AddedNote);
    ShowOver(this);
    return true;
}

// The boxes' current texts and checks, with the slot that Open stored, unchecked here;
// Command3_Click checks them first.
edit::NotePanelValues NoteFrame::Values() const
{
    edit::NotePanelValues v;
    v.DurationText = Std(durationText_);
    v.VelocityText = Std(velocityText_);
    v.TimingText = Std(timmingText_);
    v.TransText = Std(transText_);
    v.InstrumentText = Std(instrumentText_);
    v.FermataText = Std(fermataText_);
    v.ControlNumber = Std(controlNumber_);
    v.ControlData = Std(controlData_);
    v.StemDown = check1_->isChecked();
    v.AddedNote = check2_->isChecked();
    v.Slot = slot_;
    return v;
}

void NoteFrame::Command3_Click()
{
    // Without a form or a target there is nothing to apply; the panel only closes.
    if (!form_ || !target_) {
        hide();
        return;
    }
    // The checks run before Values so the edit receives checked text.
    CheckAllBoxes();
    ScoreForm &f = *form_;
    edit::NotePanelResult result;
    f.RunEdit([&] {
        // The result is kept outside the edit so its fermata text can be shown afterwards.
        result = edit::ApplyNotePanel(f.Score(), *target_, Values());
        return result.Edit;
    });
    // The fermata box shows the text ApplyNotePanel returned, so the next opening of this panel
    // starts from the applied value.
    fermataText_->setText(Q(result.FermataText));
    hide();
}

void NoteFrame::Command4_Click()
{
    hide();
}

void NoteFrame::Command10_Click()
{
    // The box is rewritten from the spin button afterwards, so both show the stepped value.
    upDown5_->setValue(edit::OctaveStep(upDown5_->value(), -1));
    transText_->setText(QString::number(upDown5_->value()));
}

void NoteFrame::Command9_Click()
{
    upDown5_->setValue(edit::OctaveStep(upDown5_->value(), 1));
    transText_->setText(QString::number(upDown5_->value()));
}

void NoteFrame::Command8_Click()
{
    // Opens the reference window with the General MIDI program list beside the panel.
    if (form_)
        ShowInstrumentList(form_, QStringLiteral("악기 리스트"), edit::kInstrumentReference);
}

void NoteFrame::ControlList_Click()
{
    // Opens the same reference window with the MIDI controller numbers instead.
    if (form_)
        ShowInstrumentList(form_, QStringLiteral("콘트롤 리스트"), edit::kControllerReference);
}

// ---------------------------------------------------------------- controller panel

ControlFrame *ControlFrame::Of(ScoreForm &form, bool create)
{
    if (auto *p = PanelOf<ControlFrame>(form))
        return p;
    return create ? new ControlFrame(form) : nullptr;
}

ControlFrame::ControlFrame(ScoreForm &form) : QFrame(form.bgPic()), form_(&form)
{
    SetUpFrame(this, "ControlFrame");
    auto *grid = new QGridLayout(this);
    grid->addWidget(new PanelTitle(QStringLiteral("콘트롤 정보 수정"), this), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("콘트롤번호="), this), 1, 0);
    contText1_ = NumberBox("ContText1", QStringLiteral("1"), this);
    grid->addWidget(contText1_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(" 데이터="), this), 1, 2);
    contText2_ = NumberBox("ContText2", QStringLiteral("0"), this);
    grid->addWidget(contText2_, 1, 3);
    command7_ = Button(QStringLiteral("확인"), this, "Command7");
    command6_ = Button(QStringLiteral("취소"), this, "Command6");
    grid->addWidget(command7_, 2, 1);
    grid->addWidget(command6_, 2, 3);
    connect(command7_, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(command6_, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

bool ControlFrame::Open(int32_t index)
{
    // A controller record keeps its number in Key and its data in Velocity; the target's NoteIndex
    // picks the record in NoteData.
    target_ = edit::MakePanelTarget(form_->Score(), index);
    if (!target_)
        return false;
    const model::ScoreNote &n = form_->Score().NoteData[std::size_t(target_->Element.NoteIndex)];
    contText1_->setText(QString::number(n.Key));
    contText2_->setText(QString::number(n.Velocity));
    ShowOver(this);
    return true;
}

void ControlFrame::Command7_Click()
{
    // The edit runs only with a form and a target; the panel closes in every case, and the
    // result's message is not looked at here.
    if (form_ && target_) {
        ScoreForm &f = *form_;
        f.RunEdit([&] {
            return edit::ApplyControllerPanel(f.Score(), *target_, Std(contText1_), Std(contText2_)).Edit;
        });
    }
    hide();
}

void ControlFrame::Command6_Click()
{
    hide();
}

// ---------------------------------------------------------------- measure panel

MeasureFrame *MeasureFrame::Of(ScoreForm &form, bool create)
{
    if (auto *p = PanelOf<MeasureFrame>(form))
        return p;
    return create ? new MeasureFrame(form) : nullptr;
}

MeasureFrame::MeasureFrame(ScoreForm &form) : QFrame(form.bgPic()), form_(&form)
{
    SetUpFrame(this, "MeasureFrame");
    auto *grid = new QGridLayout(this);
    grid->addWidget(new PanelTitle(QStringLiteral("마디(Measure) 정보 수정"), this), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("마디 번호="), this), 1, 0);
    measureNoText_ = NumberBox("MeasureNoText", QStringLiteral("1"), this);
    grid->addWidget(measureNoText_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("템포(Tempo)="), this), 2, 0);
    measureTempoText_ = NumberBox("MeasureTempoText", QStringLiteral("0"), this);
    grid->addWidget(measureTempoText_, 2, 1);
    measureCheck_ = new QCheckBox(QStringLiteral("이후마디에 템포적용"), this);
    measureCheck_->setObjectName(QStringLiteral("MeasureCheck"));
    grid->addWidget(measureCheck_, 3, 0, 1, 2);
    command11_ = Button(QStringLiteral("확인"), this, "Command11");
    command12_ = Button(QStringLiteral("취소"), this, "Command12");
    grid->addWidget(command11_, 4, 0);
    grid->addWidget(command12_, 4, 1);
    connect(command11_, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(command12_, &QPushButton::clicked, this, [this] { Command12_Click(); });
}

void MeasureFrame::Open(int16_t measure)
{
    measureNoText_->setText(QString::number(measure));
    // The tempo box shows the tempo EffectiveMeasureTempo computes for that measure.
    measureTempoText_->setText(QString::number(edit::EffectiveMeasureTempo(form_->Score(), measure)));
    ShowOver(this);
}

void MeasureFrame::Command11_Click()
{
    if (!form_)
        return;
    ScoreForm &f = *form_;
    bool refused = false;
    f.RunEdit([&] {
        edit::EditResult r = edit::ApplyMeasurePanel(f.Score(), Std(measureNoText_), Std(measureTempoText_),
                                                     measureCheck_->isChecked());
        // Any message in the result counts as a refusal.
        refused = !r.Message.empty();
        return r;
    });
    // A refused number leaves the panel open for a correction.
    if (!refused)
        hide();
}

void MeasureFrame::Command12_Click()
{
    hide();
}

// Hides whichever of the three panels exist; none is created for this.
void HidePropertyPanels(ScoreForm &form)
{
    if (auto *p = NoteFrame::Of(form, false))
        p->hide();
    if (auto *p = ControlFrame::Of(form, false))
        p->hide();
    if (auto *p = MeasureFrame::Of(form, false))
        p->hide();
}

} // namespace tavrino::shell
