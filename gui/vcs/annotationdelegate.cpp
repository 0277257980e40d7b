#include "gui/vcs/annotationdelegate.h"

#include "common/texthelpers.h"
#include "gui/vcs/itemmodel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace version_control {

namespace {

QString trDelegate(const char *text)
{
    return QCoreApplication::translate("MultiIndexAbstractItemDelegate", text);
}

QString agoText(qint64 count, const char *one, const char *many)
{
    return trDelegate("%1 %2 ago").arg(count).arg(trDelegate(count < 2 ? one : many));
}

const int toolTipMaximumLines = 20;
const int toolTipMaximumLineLength = 120;

} // namespace

AnnotationDelegate::AnnotationDelegate(QObject *parent) : Scrivel::MultiIndexAbstractItemDelegate(parent) {}

AnnotationDelegate::~AnnotationDelegate() = default;

float AnnotationDelegate::ageFraction(qint64 oldest, qint64 newest, qint64 line)
{
    if (oldest == newest)
        return 1.0f;
    float f = float(line - oldest) / float(newest - oldest);
    f = f * f * f * f;
    if (f < 0)
        return 0.0f;
    return std::min(f, 1.0f);
}

QColor AnnotationDelegate::ageColour(float fraction)
{
    if (fraction == 1.0f)
        return QColor(Qt::red);
    return QColor(0, int(fraction * 255), int((1 - fraction) * 255), int(fraction * 255));
}

QString AnnotationDelegate::ageText(const QDateTime &date, const QDateTime &now)
{
    const qint64 days = date.date().daysTo(now.date());
    if (days >= 365)
        return agoText(days / 365, "year", "years");
    if (days >= 30)
        return agoText(days / 30, "month", "months");
    if (days != 0)
        return agoText(days, "day", "days");
    const qint64 hours = date.time().msecsTo(now.time()) / 3600000;
    if (hours != 0)
        return agoText(hours, "hour", "hours");
    return trDelegate("<1 hour ago");
}

void AnnotationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || !mModel)
        return;
    const int line = index.row();
    const QString revision = mModel->revisionOfLine(line);
    const bool uncommitted = mModel->isLineUncommitted(line);
    if (revision.isEmpty() && !uncommitted)
        return;
    painter->save();
    painter->setClipRect(option.rect, Qt::ReplaceClip);
    painter->setPen(Qt::black);
    if (uncommitted) {
        painter->fillRect(option.rect, QColor(255, 0, 255, 255));
        painter->drawText(option.rect, QStringLiteral("Not committed"), QTextOption());
        painter->restore();
        return;
    }
    const QDateTime date = mModel->dateOfLine(line);
    const float fraction = ageFraction(mModel->oldestDate().toMSecsSinceEpoch(),
                                       mModel->newestDate().toMSecsSinceEpoch(), date.toMSecsSinceEpoch());
    painter->fillRect(option.rect, ageColour(fraction));
    painter->drawText(option.rect, ageText(date, mNow), QTextOption());
    painter->restore();
}

QModelIndex AnnotationDelegate::chosenIndex(const QList<QModelIndex> &indexes) const
{
    QModelIndex chosen;
    if (!mModel)
        return chosen;
    for (const QModelIndex &index : indexes) {
        if (!chosen.isValid()) {
            chosen = index;
            continue;
        }
        const QDateTime chosenDate = mModel->dateOfLine(chosen.row());
        const QDateTime date = mModel->dateOfLine(index.row());
        // A line without a date counts as earlier than every dated line.
        const bool chosenEarlier = !chosenDate.isValid() ? date.isValid() : (date.isValid() && chosenDate < date);
        if (chosenEarlier) {
            chosen = index;
        } else if (!date.isValid() && mModel->isLineUncommitted(index.row())) {
            chosen = index;
            break;
        }
    }
    return chosen;
}

void AnnotationDelegate::paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QList<QModelIndex> &indexes) const
{
    paint(painter, option, chosenIndex(indexes));
}

QString AnnotationDelegate::indexesToolTipText(const QList<QModelIndex> &indexes) const
{
    return indexToolTipText(chosenIndex(indexes));
}

QString AnnotationDelegate::indexToolTipText(const QModelIndex &index) const
{
    if (!mModel || !index.isValid())
        return QString();
    const int line = index.row();
    if (mModel->isLineUncommitted(line) || line <= 0 || line >= mModel->rowCount())
        return QString();
    if (!mModel->hasCommitMessage(line))
        return trDelegate("<i>Loading...</i>");
    QStringList lines = mModel->commitMessageOfLine(line).split(QLatin1Char('\n'));
    if (lines.size() > toolTipMaximumLines)
        lines.erase(lines.begin() + toolTipMaximumLines, lines.end());
    for (QString &text : lines)
        if (text.size() > toolTipMaximumLineLength)
            text = text.left(toolTipMaximumLineLength - 3) + QStringLiteral("...");
    // The message is the committer's text: shown as written, its line
    // breaks and spaces kept, never read as markup.
    return htmlDefinition(lines.join(QLatin1Char('\n')), false, true);
}

} // namespace version_control
