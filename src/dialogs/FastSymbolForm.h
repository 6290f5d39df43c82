#pragma once

#include "uibase/ModalRunner.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavrino::shell {

// The dynamics picker: one of fourteen dynamics marks for the dynamics tool.
// Each picture button's tag is the mark's music-font character as a 16-bit
// hexadecimal literal; OK hands the preview's tag over in DynamicsResult as
// a signed number ("&HACB0" -> -21328). Cancel and the close box write
// nothing, so Ask's preset 0 reads as cancelled.
class FastSymbolForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMarks = 14;

    explicit FastSymbolForm(QWidget *parent = nullptr);

    // Shows the picker through `run` and returns the chosen mark's character
    // as a signed 16-bit number; nullopt when cancelled. DynamicsResult keeps
    // the result as the picker left it.
    static std::optional<int32_t> Ask(const ModalRunner &run, QWidget *parent = nullptr);

    // Tag of picture button 1..14 ("&HACB0" ...); "" outside.
    static QString Tag(int index);
    // The value of a "&H" hexadecimal tag read as a signed 16-bit number.
    static int16_t TagValue(const QString &tag);

    // The tag of the mark the preview shows.
    const QString &PreviewTag() const { return previewTag_; }

    // Event handlers, public so tests drive the dialog without a modal loop.
    void Image1_Click(int index);
    void Command1_Click(); // "확인"
    void Command2_Click(); // "취소"

private:
    // The preview of the current choice, and the marks 1..14 (entry 0 unused).
    QLabel *Preview = nullptr;
    std::array<QToolButton *, kMarks + 1> Image1{};
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QString previewTag_;
};

} // namespace tavrino::shell
