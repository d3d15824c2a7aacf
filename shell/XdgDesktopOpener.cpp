#include "shell/XdgDesktopOpener.h"

#include "foundation/UtilFileSystem.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace sv {

bool XdgDesktopOpener::Open(const std::string& path) {
    if (path.empty() || !(IsExistingFile(path) || IsExistingFolder(path))) return false;
    // xdg-open takes a leading "-" as an option of its own.
    const std::string target = path.front() == '-' ? "./" + path : path;
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(target)});
}

}  // namespace sv
