#include "protocol/replies/suppression.h"

Suppression::Suppression(int frame, const Position &position)
    : m_frame(frame),
      m_position(position.function, position.file, position.line, position.column, position.address)
{
}

bool Suppression::operator==(const Suppression &other) const
{
    if (m_frame != other.m_frame)
        return false;
    if (this != &other && m_position.function != other.m_position.function)
        return false;
    return m_position.sameFileAndLine(other.m_position);
}

QString Suppression::toText() const
{
    QString text = QString::number(m_frame) + QLatin1Char(',') + m_position.function;
    if (!m_position.file.isEmpty())
        text += QLatin1Char(',') + m_position.file.filePath() + QLatin1Char(',') + QString::number(m_position.line);
    return text;
}

QStringList suppressionsToTexts(const QList<Suppression> &suppressions)
{
    QStringList texts;
    for (const Suppression &suppression : suppressions)
        texts.append(suppression.toText());
    return texts;
}
