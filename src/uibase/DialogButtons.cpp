/*
 * Builds the closing-button layouts of small dialogs. Each function creates its buttons as
 * children of owner and hands them back through the reference parameters for the caller to
 * connect. It returns a layout that the caller adds to its own.
 */
#include "uibase/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

QHBoxLayout *OkCancelRow(QWidget *owner, const QString &okText, const QString &cancelText, QPushButton *&ok,
                         QPushButton *&cancel)
{
    ok = new QPushButton(okText, owner);
    cancel = new QPushButton(cancelText, owner);
    ok->setDefault(true);
    auto *row = new QHBoxLayout;
    // The stretch takes the free width, which pushes both buttons to the right end.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QHBoxLayout *ApplyCancelOkRow(QWidget *owner, QPushButton *&apply, QPushButton *&cancel, QPushButton *&ok)
{
    apply = new QPushButton(QStringLiteral("Apply"), owner);
    // The Cancel label and reference are passed first, so the row lays out Cancel before Ok.
    QHBoxLayout *row = OkCancelRow(owner, QStringLiteral("Cancel"), QStringLiteral("Ok"), cancel, ok);
    // OkCancelRow makes its first button the default; here it is Ok.
    cancel->setDefault(false);
    ok->setDefault(true);
    // Index 0 is the stretch, so Apply lands between it and Cancel: stretch, Apply, Cancel, Ok.
    row->insertWidget(1, apply);
    return row;
}

QVBoxLayout *OkCancelColumn(QWidget *owner, QWidget *top, const QString &okText, const QString &cancelText,
                            QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(okText, owner);
    cancel = new QPushButton(cancelText, owner);
    ok->setDefault(true);
    auto *column = new QVBoxLayout;
    column->addWidget(top);
    // The stretch keeps top at the head and pushes the two buttons to the foot.
    column->addStretch();
    column->addWidget(ok);
    column->addWidget(cancel);
    return column;
}

} // namespace tavrino::shell
