#include "foundation/ui/QtFileDialogs.h"

#include "foundation/ui/FileDialogRunner.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace sv {

namespace {

// "*.tif;*.tiff" -> "*.tif *.tiff", with "*.*" meaning every file.
QString QtPatterns(const QString& windowsPatterns) {
    QStringList patterns;
    for (QString p : windowsPatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty()) continue;
        patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    return patterns.join(QLatin1Char(' '));
}

// "*.tif, *.jpg": a list of wildcard patterns only.
bool IsPatternList(const QString& text) {
    const QStringList tokens = text.split(QRegularExpression(QStringLiteral("[,; ]")), Qt::SkipEmptyParts);
    if (tokens.isEmpty()) return false;
    for (const QString& token : tokens) {
        if (!token.contains(QLatin1Char('*')) && !token.contains(QLatin1Char('?'))) return false;
    }
    return true;
}

QString QtNameFilter(QString description, const QString& windowsPatterns) {
    const QString patterns = QtPatterns(windowsPatterns);
    description = description.trimmed();
    // "Files (*.tif;*.tiff)" or "Images (*.tif, *.jpg)": the brackets name patterns; Qt's form
    // shows the patterns the filter really has in their place.
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) {
        const QString inBrackets = description.mid(open + 1, description.size() - open - 2);
        if (IsPatternList(inBrackets)) description = description.left(open).trimmed();
    }
    if (description.isEmpty()) description = patterns;
    return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

}  // namespace

QStringList ToQtNameFilters(const std::string& filter) {
    QString text = QString::fromStdString(filter);
    if (text.startsWith(QLatin1Char('!'))) text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (QtPatterns(parts[i + 1]).isEmpty()) continue;
        filters << QtNameFilter(parts[i], parts[i + 1]);
    }
    return filters;
}

std::vector<std::string> ShowQtFileDialog(const FileDialogRequest& request) {
    if (!CanRunFileDialogs()) return {};  // no display: as if cancelled
    QFileDialog dialog(request.owner, QString::fromStdString(request.title));
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The callers decide about replacing a file; the dialog asks nothing.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    const QStringList filters = ToQtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.front());
    }
    if (!request.folder.empty()) dialog.setDirectory(QString::fromStdString(request.folder));
    // A proposed mask such as "*.*" only says which files to show, and the name filters do that
    // here; in the name box it would come back as a file name with wildcards.
    const QString proposed = QString::fromStdString(request.fileName);
    if (!proposed.isEmpty() && !proposed.contains(QLatin1Char('*')) && !proposed.contains(QLatin1Char('?'))) {
        dialog.selectFile(proposed);
    }

    std::vector<std::string> chosen;
    if (RunFileDialog(dialog) != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
    return chosen;
}

void InstallQtFileDialogProvider() {
    SetFileDialogProvider(&ShowQtFileDialog);
}

}  // namespace sv
