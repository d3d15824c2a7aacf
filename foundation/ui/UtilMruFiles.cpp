/*
 * Keeps a fixed set of recent-project actions in a menu and shows or hides them to match an
 * MruList. AttachMruMenu creates them hidden, and RefreshMruMenu later finds them again by object
 * name, so it must run after attaching and after each change of the list.
 */
#include "foundation/ui/UtilMruFiles.h"

#include <QAction>
#include <QMenu>

namespace sv {

namespace {

QAction* FindAction(QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name) return action;
    }
    return nullptr;
}

QString ItemName(std::int32_t slot) {
    return QString::fromLatin1(kMruItemName) + QString::number(slot);
}

}  // namespace

void AttachMruMenu(QMenu* menu, QAction* before) {
    // The separator's presence marks a menu that is already attached, so a second call adds
    // nothing.
    if (!menu || FindAction(menu, QString::fromLatin1(kMruSeparatorName))) return;
    for (std::int32_t i = 1; i <= kMruMenuItems; ++i) {
        auto* item = new QAction(menu);
        item->setObjectName(ItemName(i));
        item->setData(i);
        item->setVisible(false);
        // Each insertion goes directly before the same action, which leaves the items in slot
        // order with the separator last.
        menu->insertAction(before, item);
    }
    auto* separator = new QAction(menu);
    separator->setObjectName(QString::fromLatin1(kMruSeparatorName));
    separator->setSeparator(true);
    separator->setVisible(false);
    menu->insertAction(before, separator);
}

void RefreshMruMenu(QMenu* menu, const MruList& list) {
    if (!menu) return;
    for (std::int32_t i = 1; i <= kMruMenuItems; ++i) {
        QAction* item = FindAction(menu, ItemName(i));
        if (!item) continue;
        const std::string& entry = list.Entry(i);
        // An empty slot's item keeps its old caption, which is not seen because the item is
        // hidden.
        if (!entry.empty()) item->setText(QString::fromStdString(MruList::Caption(i, entry)));
        item->setVisible(!entry.empty());
    }
    if (QAction* separator = FindAction(menu, QString::fromLatin1(kMruSeparatorName))) {
        separator->setVisible(list.HasEntries());
    }
}

}  // namespace sv
