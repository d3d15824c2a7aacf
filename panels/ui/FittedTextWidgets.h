// Widgets that show a text of the user's in the width their layout gives them, and never ask for
// more because of it, so no such text widens a window: a label of a path, where a path too long
// loses folders from its middle to "…" and keeps its file name whole. The thread of the windows
// only.
#pragma once

#include <QLabel>

namespace sv {

class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget* parent = nullptr);

    // The path to show; the label's text is as much of it as fits, and the tool tip holds the
    // whole path when it does not fit.
    void SetPath(const QString& path);
    const QString& Path() const { return path_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Fit();

    QString path_;
};

}  // namespace sv
