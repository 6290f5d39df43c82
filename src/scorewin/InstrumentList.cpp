#include "scorewin/InstrumentList.h"

#include "edit/ReferenceLists.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

InstrumentList::InstrumentList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InstrumentList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QString());
    auto *layout = new QVBoxLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    layout->addWidget(List1);
    Command1 = new QPushButton(QStringLiteral("닫기"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    resize(420, 360);
}

void InstrumentList::SetList(int16_t index)
{
    for (const std::string &line : edit::ReferenceListLines(index))
        List1->addItem(QString::fromStdString(line));
}

void InstrumentList::Command1_Click()
{
    close();
}

InstrumentList *ShowInstrumentList(QWidget *owner, const QString &caption, int16_t index)
{
    // A closed window is only waiting for its deletion: it counts as unloaded.
    InstrumentList *list = nullptr;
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
