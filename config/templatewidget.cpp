#include "config/templatewidget.h"

#include <QStringList>

int TemplateWidget::choiceIndex(const QString &value, const QString &options, const QString &values)
{
    const QString &text = values.isEmpty() ? options : values;
    const QStringList pieces = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    for (int i = 0; i < pieces.size(); ++i) {
        QString piece = pieces.at(i);
        // A lone '"' both begins and ends the piece but is no enclosing pair.
        if (piece.size() >= 2 && piece.startsWith(QLatin1Char('"')) && piece.endsWith(QLatin1Char('"')))
            piece = piece.mid(1, piece.size() - 2);
        if (piece == value)
            return i;
    }
    return -1;
}
