/*
 * A modeless dialog lists the reference lines for an index and closes with its one button.
 * ShowInstrumentList reuses a visible list owned by the given widget or creates one as a tool
 * window, then sets its caption, adds the lines and brings it to the front.
 */
#include "scorewin/InstrumentList.h"

#include "edit/ReferenceLists.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

InstrumentList::InstrumentList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InstrumentList"));
    // Closing deletes the dialog later, so a pointer kept from ShowInstrumentList must not be used
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QString());
    auto *layout = new QVBoxLayout(this);
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    layout->addWidget(list1_);
    command1_ = new QPushButton(QStringLiteral("닫기"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setAutoDefault(false);
    layout->addWidget(command1_, 0, Qt::AlignRight);
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    resize(420, 360);
}

void InstrumentList::SetList(int16_t index)
{
    // Lines are appended without clearing, so a reused window keeps its earlier lines above the
    // new ones.
    for (const std::string &line : edit::ReferenceListLines(index))
        list1_->addItem(QString::fromStdString(line));
}

void InstrumentList::Command1_Click()
{
    close();
}

InstrumentList *ShowInstrumentList(QWidget *owner, const QString &caption, int16_t index)
{
    // A closed window is only waiting for its deletion: it counts as unloaded.
    InstrumentList *list = nullptr;
    // When more than one list is visible, the last one found is reused.
    for (InstrumentList *w : owner->findChildren<InstrumentList *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            list = w;
    if (list == nullptr) {
        list = new InstrumentList(owner);
        // A tool window of its own over the score, not a child drawn inside it.
        list->setWindowFlag(Qt::Tool);
    }
    list->setWindowTitle(caption);
    list->SetList(index);
    list->show();
    list->raise();
    return list;
}

} // namespace tavrino::shell
