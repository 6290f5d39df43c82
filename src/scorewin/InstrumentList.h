#pragma once

// A small modeless reference window beside the note panel: the General MIDI
// program numbers or the MIDI controller numbers, for reading only.

#include <QDialog>
#include <cstdint>

class QListWidget;
class QPushButton;

namespace tavrino::shell {

class InstrumentList : public QDialog
{
    Q_OBJECT
public:
    explicit InstrumentList(QWidget *parent = nullptr);

    // Adds the lines of list `index` (0 programs, 1 controllers, others
    // none) after those already there.
    void SetList(int16_t index);
    // Closes and unloads the window; the next opening starts empty.
    void Command1_Click();

private:
    QListWidget *list1_ = nullptr;
    QPushButton *command1_ = nullptr;
};

// Loads `owner`'s list window when it is not loaded, sets its caption, adds
// list `index` and shows it without blocking.
InstrumentList *ShowInstrumentList(QWidget *owner, const QString &caption, int16_t index);

} // namespace tavrino::shell
