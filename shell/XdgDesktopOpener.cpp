#include "shell/XdgDesktopOpener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace sv {

void XdgDesktopOpener::Open(const std::string& path) {
    if (path.empty()) return;
    // xdg-open takes a leading "-" as an option of its own.
    const std::string target = path.front() == '-' ? "./" + path : path;
    // A desktop without xdg-open shows nothing; the file is written all the same.
    QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(target)});
}

}  // namespace sv
