#pragma once

#include "uibase/MainWindowLink.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavrino::shell {

// The key-signature dialog ("조옮김폼"): the key signature the next click on
// a measure sets from there on. Apply hands it over in KeyChangeKey (0 none,
// 1..7 sharps, 8..14 one to seven flats), selects the key-signature tool and
// releases the main window's note, measure and graphic palettes; cancel and
// the close box leave KeyChangeKey -1.
class KeyChangeForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kKeys = 15;

    // main: whose palettes Apply releases (none when nullptr).
    explicit KeyChangeForm(MainWindowLink *main = nullptr, QWidget *parent = nullptr);

    // Shows the dialog through `run` and returns the applied key 0..14;
    // nullopt when cancelled. KeyChangeKey keeps the result as the dialog
    // left it.
    static std::optional<int16_t> Ask(const ModalRunner &run, MainWindowLink *main = nullptr,
                                      QWidget *parent = nullptr);

    // The clicked key, -1 before any click.
    int ChosenKey() const { return chosen_; }

    // Event handlers, public so tests drive the dialog without a modal loop.
    void Image1_Click(int index);
    void Command1_Click(); // "조표 옮김(변경) 실행"
    void Command2_Click(); // "취 소"

private:
    std::array<QToolButton *, kKeys> Image1{};
    QLabel *SelectedImage = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    MainWindowRef main_;
    int chosen_ = -1;
};

} // namespace tavrino::shell
