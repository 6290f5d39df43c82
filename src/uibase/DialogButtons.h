#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tavrino::shell {

// The closing buttons of a small dialog: a row with the OK button (the
// default, pressed by Enter) and the cancel button at its right end.
QHBoxLayout *OkCancelRow(QWidget *owner, const QString &okText, const QString &cancelText, QPushButton *&ok,
                         QPushButton *&cancel);

// The option dialogs' row: "Apply", "Cancel" and "Ok" (the default) at its right end.
QHBoxLayout *ApplyCancelOkRow(QWidget *owner, QPushButton *&apply, QPushButton *&cancel, QPushButton *&ok);

// The side column of a picture chooser: top (the chosen picture) at the head,
// the OK button (the default) and the cancel button at the foot.
QVBoxLayout *OkCancelColumn(QWidget *owner, QWidget *top, const QString &okText, const QString &cancelText,
                            QPushButton *&ok, QPushButton *&cancel);

} // namespace tavrino::shell
