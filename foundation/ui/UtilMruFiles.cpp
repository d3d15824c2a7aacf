#include "foundation/ui/UtilMruFiles.h"

#include "foundation/MessageBox.h"
#include "foundation/UtilRegSettings.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <system_error>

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

bool IsProjectFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace

MruList& gMruList() {
    static MruList list;
    return list;
}

void AttachMruMenu(QMenu* menu, QAction* before) {
    if (!menu || FindAction(menu, QString::fromLatin1(kMruSeparatorName))) return;
    for (std::int32_t i = 1; i <= kMruMenuItems; ++i) {
        auto* item = new QAction(menu);
        item->setObjectName(ItemName(i));
        item->setData(i);
        item->setVisible(false);
        menu->insertAction(before, item);
    }
    auto* separator = new QAction(menu);
    separator->setObjectName(QString::fromLatin1(kMruSeparatorName));
    separator->setSeparator(true);
    separator->setVisible(false);
    menu->insertAction(before, separator);
}

void RefreshMruMenu(QMenu* menu) {
    if (!menu) return;
    const MruList& list = gMruList();
    for (std::int32_t i = 1; i <= kMruMenuItems; ++i) {
        QAction* item = FindAction(menu, ItemName(i));
        if (!item) continue;
        const std::string& entry = list.Entry(i);
        if (!entry.empty()) item->setText(QString::fromStdString(MruList::Caption(i, entry)));
        item->setVisible(!entry.empty());
    }
    if (QAction* separator = FindAction(menu, QString::fromLatin1(kMruSeparatorName))) {
        separator->setVisible(list.HasEntries());
    }
}

void SyncMruMenu(QMenu* menu, const std::string& action) {
    if (action == "Save") {
        gMruList().Save(gRegAppName());
        return;
    }
    gMruList().Load(gRegAppName());
    RefreshMruMenu(menu);
}

void AddMruFile(QMenu* menu, const std::string& path, std::int32_t page) {
    if (!gMruList().Add(path, page)) return;
    RefreshMruMenu(menu);
    gMruList().Save(gRegAppName());
}

void RemoveMruFile(QMenu* menu, const std::string& path, std::int32_t page) {
    if (!gMruList().Remove(path, page)) return;
    RefreshMruMenu(menu);
    gMruList().Save(gRegAppName());
}

std::string GetMruFile(QMenu* menu, std::int32_t slot, bool check) {
    const std::string entry = gMruList().Entry(slot);
    if (!check || entry.empty()) return entry;
    const auto sep = entry.find("::");
    const std::string path = sep == std::string::npos ? entry : entry.substr(0, sep);
    if (IsProjectFile(path)) return entry;

    MessageBoxRequest request;
    request.text = "File '" + path + "' does not exist or cannot be found.";
    request.icon = MsgIcon::Critical;
    ShowMessageBox(request);
    RemoveMruFile(menu, entry, 0);
    return {};
}

}  // namespace sv
