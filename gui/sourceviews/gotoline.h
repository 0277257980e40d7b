#pragma once

// A small modal dialog that asks for a line number and emits it. The main
// GUI keeps one titled "Goto Line" for moving the code view; the debugger
// keeps one named "RunToLine" for running to a line. A number that is not
// a non-negative decimal integer beeps and keeps the dialog open.

#include "config/fixedheightdialog.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace Ui {

// The dialog's form: the line label and field, then Go and Cancel.
class GotoLine
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *vboxLayout = nullptr;
    QHBoxLayout *hboxLayout = nullptr;
    QLabel *textLabel1 = nullptr;
    QLineEdit *lineEdit = nullptr;
    QHBoxLayout *hboxLayout1 = nullptr;
    QSpacerItem *spacer = nullptr;
    QPushButton *goButton = nullptr;
    QPushButton *pushButton51 = nullptr;
};

} // namespace Ui

class GotoLine : public FixedHeightDialog, public Ui::GotoLine
{
    Q_OBJECT
    Q_DISABLE_COPY(GotoLine)

public:
    GotoLine(QWidget *parent, const char *name, const QString &title, const QString &buttonText);
    ~GotoLine() override;

signals:
    void gotoLine(int line);

public slots:
    // A line above 0 replaces the field's text; the text is selected and
    // focused either way.
    void showAndRaise(int line = 0);
    void clear();

protected slots:
    virtual void goClicked();

protected:
    void changeEvent(QEvent *event) override;
};
