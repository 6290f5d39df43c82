#pragma once

#include "scan/NoteRows.h"
#include "uibase/MainWindowLink.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTreeWidget;

namespace tavrino::shell {

class ScanCanvas;

// The main window's scanned-score button ("스캔악보 입력 도우미", with
// `button`) and menu item "스캔악보 입력" (button null) both call this: the
// first use creates the window, which starts minimised and asks for an
// image; each call then shows a minimised (or maximised) window restored and
// minimises a shown one, naming on the button what the next press will do.
void ScanInputToggle(MainWindowLink *main, QAbstractButton *button = nullptr);

// Entering the notes of a printed score by clicking them on its scanned
// image: the user measures the staff-line spacing and the unit on the image,
// sets a reference at the start of a measure, clicks each note into the list
// and transfers the list to the active score window.
class OCRForm : public QWidget
{
    Q_OBJECT
public:
    // The one window, created (and loaded) when `create` is set and there is none.
    static OCRForm *Instance(MainWindowLink *main, bool create);

    explicit OCRForm(MainWindowLink *main);
    ~OCRForm() override;

    void Form_Load();
    void OpenImageCommand_Click();
    void Option1_Click(int index);
    // Selects option `index` and runs the mode change with it.
    void SelectMode(int index);
    void Picture1_MouseDown(int button, float x, float y);
    void Picture1_MouseMove(int button, float x, float y);
    void Picture1_MouseUp(int button, float x, float y);
    void Text1_LostFocus();
    void Text2_LostFocus();
    void AccXText_LostFocus();
    void Command3_Click(); // delete the ticked rows
    void Command4_Click(); // transfer

    // The pressed choice of each toolbar, as the value the rows take.
    int KindChoice() const;
    int DotChoice() const;
    int StemChoice() const;
    int ArticulationChoice() const;
    // Presses a toolbar's button by its 1-based index, as a click would,
    // running the toolbar's handler.
    void ClickToolbar(int toolbar, int button);

    const std::vector<scan::NoteRow> &Rows() const { return rows_; }

    // The measured staff-line spacing and unit width, in image pixels.
    float LineSpacing() const { return lineSpacing_; }
    float UnitWidth() const { return unitWidth_; }
    // -1 once a reference is set, 0 before (and after a transfer).
    int16_t ReferenceSet() const { return referenceSet_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Pointer { Default, Move, Cross };

    QWidget *BuildViewport();
    QWidget *BuildPanel();
    void UpdateScrollRanges();
    void ScrollTo(int left, int top);
    void SetPointer(Pointer p);
    void DrawReferenceLines(float x, float y);
    void Measure(bool horizontal, float x, float y);
    void NoteClick(float x, float y);
    void RefreshList();
    void ReadTicks();
    bool MeasuringArmed() const;

    MainWindowRef main_;
    QWidget *clip_ = nullptr;
    Pointer pointer_ = Pointer::Default;
    std::vector<scan::NoteRow> rows_;
    float pressX_ = 0, pressY_ = 0;
    float refX_ = 0, refY_ = 0;
    float lineSpacing_ = 20;
    float unitWidth_ = 30;
    int16_t referenceSet_ = 0;

    // The controls, each named after its member (uibase/NamedControls.h).
    ScanCanvas *Picture1 = nullptr;
    QWidget *Frame1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    std::array<QRadioButton *, 4> Option1{};
    QCheckBox *CalcCheckX = nullptr;
    QCheckBox *CalcCheckY = nullptr;
    QLineEdit *Text1 = nullptr; // staff-line spacing
    QLineEdit *Text2 = nullptr; // unit width
    QPushButton *OpenImageCommand = nullptr;
    QPushButton *Command2 = nullptr; // close
    QPushButton *Command3 = nullptr; // delete
    QPushButton *Command4 = nullptr; // transfer
    QTreeWidget *ListView1 = nullptr;
    std::array<QButtonGroup *, 4> Toolbar{}; // kind, dot, stem, articulation
    QCheckBox *Check2 = nullptr;             // "덧음"
    QCheckBox *StemCheck = nullptr;
    QCheckBox *AutoXCheck = nullptr;
    QLineEdit *AccXText = nullptr;
};

} // namespace tavrino::shell
