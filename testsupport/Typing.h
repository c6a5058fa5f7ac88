// Typing into a field as a person at the desk does: the text, then Enter. QTest::keyClicks
// cannot type Chinese, so the text goes in whole.
#pragma once

#include <QLineEdit>
#include <QTest>

namespace korvane::test {

inline void typeAndEnter(QLineEdit* field, const QString& text)
{
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace korvane::test
