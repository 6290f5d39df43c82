#pragma once

#include "shell/WaveEditorForm.h"

#include <QWidget>
#include <array>
#include <cstdint>

class QLineEdit;
class QRadioButton;

namespace tavrino::shell {

// Tool windows whose subsystems arrive later. Each is a real window with its
// caption and its controls laid out; controls whose work is not built yet are
// disabled, so nothing pretends to record or log in.

// Recording over a MIDI or MR/MP3 accompaniment.
class RecordForm : public QWidget
{
    Q_OBJECT
public:
    explicit RecordForm(QWidget *parent = nullptr);
    std::array<QRadioButton *, 2> Option1{};
    // 0 accompaniment from a MIDI file, 1 from an MR or MP3 file.
    void Option1_Click(int index);
    int Accompaniment() const { return accompaniment_; }

private:
    int accompaniment_ = 0;
};

} // namespace tavrino::shell
