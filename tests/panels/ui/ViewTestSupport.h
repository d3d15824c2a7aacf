// What the panel view tests share: finding a named widget of a view, choosing a combo item and
// clicking a button as the user does.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace sv::test {

template <class W>
W* FindIn(const QWidget& view, const char* name) {
    W* widget = view.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Selects the item and raises the user's activation.
inline void Choose(QComboBox* combo, int index) {
    if (combo == nullptr) return;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Clicks a check box or option button on its indicator: a button wider than its text takes no
// click in its middle.
inline void ClickButton(QAbstractButton* button) {
    if (button != nullptr) QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

}  // namespace sv::test
