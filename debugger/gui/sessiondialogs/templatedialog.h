#pragma once

// The "Queue Parameters" dialog: the parameter form of one job-queue
// template with OK and Cancel. Made for one use: load the template, preset
// the values, run it, and on OK take the values.

#include <QDialog>
#include <QMap>
#include <QString>

class TemplateWidget;

class TemplateDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(TemplateDialog)

public:
    explicit TemplateDialog(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    bool loadTemplate(const QString &path);
    void setValues(const QMap<QString, QString> &values);
    void focusField(const QString &tag);
    QMap<QString, QString> values() const;

private:
    void putButtonsAfterTheFields();
    void fitToFields();

    TemplateWidget *m_form = nullptr;
};
