// What the panel view tests share: finding a named widget of a view and choosing a combo item
// as the user does.
#pragma once

#include <QComboBox>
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

}  // namespace sv::test
