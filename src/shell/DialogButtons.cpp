/*
 * Builds the OK and Cancel buttons for small dialogs. Each function creates two buttons owned by
 * the given widget and hands them back through the reference parameters for the caller to connect.
 * It returns a new layout that the caller must still add to its own layout.
 */
#include "shell/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

QHBoxLayout *OkCancelRow(QWidget *owner, const QString &okText, const QString &cancelText, QPushButton *&ok,
                         QPushButton *&cancel)
{
    ok = new QPushButton(okText, owner);
    cancel = new QPushButton(cancelText, owner);
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    ok->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QVBoxLayout *OkCancelColumn(QWidget *owner, QWidget *top, const QString &okText, const QString &cancelText,
                            QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(okText, owner);
    cancel = new QPushButton(cancelText, owner);
    ok->setDefault(true);
    auto *column = new QVBoxLayout;
    // The top widget comes first, and the stretch after it pushes both buttons to the bottom of
    // the column.
    column->addWidget(top);
    column->addStretch();
    column->addWidget(ok);
    column->addWidget(cancel);
    return column;
}

} // namespace tavrino::shell
