#pragma once

// The form of a job-queue template's parameters: one input field per
// parameter that the template defines (a check box, a choice, a file
// chooser, a whole or decimal number, or a text), and a text field for each
// tag its script uses without defining it. The values travel as a map from
// tag to text.

#include "config/templateparser.h"

#include <QMap>
#include <QScrollArea>
#include <QString>
#include <QStringList>

class QFrame;
class QGridLayout;
class QLabel;
class QVBoxLayout;

class TemplateWidget : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY(TemplateWidget)

public:
    explicit TemplateWidget(QWidget *parent = nullptr);

    // Tags that get no text field of their own; set before loading.
    void setExcludedTags(const QStringList &tags) { m_excludedTags = tags; }
    // Reads the template through the current portal and builds its fields.
    // False, with the reason shown in the form, when it cannot be read.
    bool loadTemplate(const QString &path);

    QMap<QString, QString> values() const;
    // Presets the fields of the tags in the map; others keep their values.
    void setValues(const QMap<QString, QString> &values);
    void focusField(const QString &tag);
    // The field read and set for the tag; null when it has none.
    QWidget *field(const QString &tag) const { return m_fields.value(tag); }

    // The text the form shows instead of fields.
    QString messageText() const;

    // The position (from 0) of value among the choices of a select field, or
    // -1 when it is not one of them. The choices are the values text when it
    // is not empty, else the options text, split at "|" (empty pieces count);
    // one enclosing pair of double quotes is removed from a piece before the
    // exact comparison.
    static int choiceIndex(const QString &value, const QString &options, const QString &values);

private:
    void buildFields(const TemplateParser &parser);
    QWidget *createField(const TemplateParser::Attributes &definition);
    void addField(const QString &tag, const QString &label, QWidget *field);
    QString valueOf(QWidget *field, const TemplateParser::Attributes &definition) const;
    void setValueOf(QWidget *field, const TemplateParser::Attributes &definition, const QString &value);

    QStringList m_excludedTags;
    QGridLayout *m_grid = nullptr;
    QLabel *m_messageLabel = nullptr;
    QVBoxLayout *m_box = nullptr;
    QFrame *m_frame = nullptr;
    QMap<QString, QWidget *> m_fields;
    QMap<QString, TemplateParser::Attributes> m_definitionsByTag;
};
