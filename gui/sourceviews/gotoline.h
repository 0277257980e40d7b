#pragma once

// The small "go to line" dialog of the code viewer: a line number and one
// button; accepting emits gotoLine with the number.

#include <QDialog>

class QPushButton;
class QSpinBox;

class GotoLine : public QDialog
{
    Q_OBJECT

public:
    GotoLine(QWidget *parent, const QString &title, const QString &buttonText);
    ~GotoLine() override;

    QSpinBox *lineBox() const { return mLine; }

signals:
    void gotoLine(int line);

public slots:
    void clear();
    // Shows and raises the dialog; a line above 0 is put into the box.
    void showAndRaise(int line);

private slots:
    void go();

private:
    QSpinBox *mLine = nullptr;
    QPushButton *mButton = nullptr;
};
