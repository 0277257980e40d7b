#pragma once

#include <QString>

class QWidget;

// A modal critical message box with an Ok button; the details text is set
// only when it is not empty. With KYR_ERRORS_TO_STDERR enabled the title and
// text are also written to standard error as "[title]\ntext\n". Waits for
// the user and returns the box's result.
int criticalBox(QWidget *parent, const QString &title, const QString &text, const QString &details = QString());
