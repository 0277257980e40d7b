#pragma once

// The front end's simple message boxes. Each builds a box with the icon,
// title and text given, the one button Ok, the parent as the box's parent,
// and the detailed text when the details are not empty. With
// KYR_ERRORS_TO_STDERR enabled the title and text are also written to
// standard error as "[title]\ntext\n". In an unattended run a modal box
// answers itself with Ok after 500 ms and a non-modal one is not shown;
// either way its message reaches the offline logs.

#include <QMessageBox>
#include <QString>

class QWidget;

int execMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                   const QString &details, Qt::TextFormat format);
void showMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                    const QString &details);

// Modal; the result is the button that closed the box.
int criticalBox(QWidget *parent, const QString &title, const QString &text, const QString &details = QString());
int criticalBoxWithAppTitle(QWidget *parent, const QString &text);
int informationBox(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format,
                   const QString &details = QString());
int warningBox(QWidget *parent, const QString &title, const QString &text, const QString &details = QString());
int warningBoxWithAppTitle(QWidget *parent, const QString &text);

// Not modal; return at once.
void showCriticalBox(QWidget *parent, const QString &title, const QString &text, const QString &details = QString());
void showInformationBox(QWidget *parent, const QString &title, const QString &text,
                        const QString &details = QString());
void showInformationBoxWithAppTitle(QWidget *parent, const QString &text);
void showWarningBox(QWidget *parent, const QString &title, const QString &text, const QString &details = QString());
void showWarningBoxWithAppTitle(QWidget *parent, const QString &text);
