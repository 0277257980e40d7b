#pragma once

// A plain text view that asks for little room, so that docks holding one
// can be made small.

#include <QPlainTextEdit>

class NoMinSizeTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NoMinSizeTextEdit(QWidget *parent) : QPlainTextEdit(parent) {}

    QSize sizeHint() const override { return QSize(200, 100); }
    QSize minimumSizeHint() const override { return QSize(50, 50); }
};
