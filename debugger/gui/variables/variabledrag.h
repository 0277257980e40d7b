#pragma once

// The drag data of variables: the dragged items' expressions, one a line,
// as "text/plain" and "application/vnd.text.variable" (UTF-8), and their
// view settings as "application/vnd.persistentdata.variable" (the records
// back to back in a data stream). The settings are read back only from a
// drag this program made; a drop from elsewhere gives its text lines alone.

#include "debugger/gui/variables/variableviewsettings.h"

#include <QList>
#include <QMimeData>
#include <QStringList>

class QDropEvent;

class VariableDrag : public QMimeData
{
    Q_OBJECT

public:
    static const QString textType;
    static const QString variableTextType;
    static const QString settingsType;

    explicit VariableDrag(const QList<VariableDragSettings> &records);

    const QList<VariableDragSettings> &records() const { return m_records; }

    static QStringList mimeTypes();
    static bool canDecode(const QMimeData *data);
    static bool canDecode(const QDropEvent *event);
    // The dragged expressions; an ignored drop gives none and succeeds.
    static bool decodeExpressions(const QDropEvent *event, QStringList &expressions);
    // The first dragged expression; false (the text unchanged) when there
    // is none.
    static bool decode(const QDropEvent *event, QString &expression);
    // The text lines of the data, one expression each.
    static QStringList expressionsFromMimeData(const QMimeData *data);
    // The first dragged expression of data that carries a variable drag;
    // false when there is none.
    static bool firstExpression(const QMimeData *data, QString *expression);
    // The settings records, only when this program made the drag.
    static QList<VariableDragSettings> settingsFromMimeData(const QMimeData *data);

    // The records of a settings payload, as many as it holds whole.
    static QList<VariableDragSettings> decodeSettings(const QByteArray &payload);

private:
    QList<VariableDragSettings> m_records;
};
