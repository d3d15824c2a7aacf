// Widgets that show a text of the user's (a path, a name) in the width their layout gives them,
// and never ask for more because of it, so no such text widens a window: a label and a list box of
// paths, where a path too long loses folders from its middle to "…" and keeps its file name whole,
// and a frame whose title ends in "…" where it is too long. The thread of the windows only.
#pragma once

#include <QComboBox>
#include <QGroupBox>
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

// A list of paths: the box shows the current one shortened to its width; the open list shows
// them whole.
class PathComboBox : public QComboBox {
public:
    explicit PathComboBox(QWidget* parent = nullptr);

    // What the closed box shows of the current path.
    QString ShownText() const;

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override;
};

// A frame whose title is shortened to the frame's width; assistive tools hear the whole title.
class FittedTitleFrame : public QGroupBox {
public:
    explicit FittedTitleFrame(QWidget* parent = nullptr);

    // The whole title; title() is the part of it that is shown.
    void SetFullTitle(const QString& title);
    const QString& FullTitle() const { return fullTitle_; }

    // What the contents need: the title is not part of it.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Fit();

    QString fullTitle_;
};

}  // namespace sv
