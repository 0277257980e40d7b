// Stack tables of the HTML logs: a Source column with a few lines of each
// frame's file around its line, and the expandable variables of a frame.

#include "gui/htmllog.h"

#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/sourcefileclassification.h"

namespace {

// Up to three lines either side of the frame's line.
const int htmlStacksLinesBefore = 3;
const int htmlStacksLinesAfter = 3;

// The four Fortran forms give one answer because createSourcePreview takes a single flag for the
// language.
bool htmlStacksIsFortran(const QString &localPath)
{
    switch (sourceLanguageOfFile(localPath, false)) {
    case FixedFormFortran:
    case FreeFormFortran:
    case FixedFormCoarrayFortran:
    case FreeFormCoarrayFortran:
        return true;
    default:
        return false;
    }
}

// "file:line" between the last "(" and the last ")" of a location text.
QStringList htmlStacksLocationParts(const QString &location)
{
    // With no "(" lastIndexOf gives -1, so open becomes 0 and the text is taken from its start.
    // For "main (a.c:12)" open is 6 and close is 12, which yields the parts "a.c" and "12".
    const int open = location.lastIndexOf(QLatin1Char('(')) + 1;
    const int close = location.lastIndexOf(QLatin1Char(')'));
    const QString inside = close < 0 ? location.mid(open) : location.mid(open, close - open);
    return inside.split(QLatin1Char(':'));
}

} // namespace

QVariantList HtmlLog::addSourceColumn(const QVariantList &stack, bool mark)
{
    ProjectFilesIndex *index = projectFilesIndex();
    // An empty result means that no column was made, not even its heading.
    if (!index || stack.isEmpty())
        return QVariantList();
    QVariantList result;
    result.append(QVariant(stack.first().toStringList() << tr("Source")));
    for (int r = 1; r < stack.size(); ++r) {
        QVariantList row = stack.at(r).toList();
        QDomElement cell;
        const QStringList parts = htmlStacksLocationParts(row.isEmpty() ? QString() : row.last().toString());
        bool isNumber = false;
        // Stays 0 unless the location splits into exactly two parts and the second is an integer.
        // That 0 fails the range check below, so such a frame gets an empty cell.
        const int line = parts.size() == 2 ? parts.at(1).toInt(&isNumber) : 0;
        const QString localPath = isNumber ? index->findLocalPath(parts.at(0), false, true) : QString();
        const QStringList lines = !localPath.isEmpty() && index->loadFileLines(localPath) ? index->fileLines(localPath)
                                                                                           : QStringList();
        if (line >= 1 && line <= lines.size()) {
            const int first = qMax(0, line - 1 - htmlStacksLinesBefore);
            const int last = qMin(lines.size() - 1, line - 1 + htmlStacksLinesAfter);
            const bool fortran = htmlStacksIsFortran(localPath);
            QDomElement preview =
                createSourcePreview(lines.mid(first, last - first + 1).join(QLatin1Char('\n')), uint(first + 1), fortran);
            if (mark) {
                // The folded view shows just the frame's own line, unnumbered and without its
                // indentation; opening the toggle reveals the surrounding lines.
                QDomElement summary = createSourcePreview(lines.at(line - 1).trimmed(), NoLineNumbers, fortran);
                summary.setAttribute(QStringLiteral("class"),
                                     QStringLiteral("source-preview ") + summary.attribute(QStringLiteral("class")));
                cell = createToggle(summary, preview, 0);
            } else {
                cell = preview;
            }
        } else {
            // A frame without readable source still gets a cell, which keeps its row as long as
            // the others.
            cell = createElement(QStringLiteral("div"));
        }
        row.append(QVariant::fromValue(cell));
        result.append(QVariant(row));
    }
    return result;
}

QVariant HtmlLog::stackRowDetails(const QString &rankAndThread, const QVariantMap &variables, int row) const
{
    if (variables.isEmpty())
        return QVariant(QString());
    // The cell is made in this log's document, which the renderers grow.
    auto *self = const_cast<HtmlLog *>(this);
    // The first arg() fills %1 with the row and the second fills %2 with the stack counter, so row
    // 4 of stack 2 becomes "stack_2_row_4".
    const QString id = QStringLiteral("stack_%2_row_%1").arg(row).arg(m_stackCounter);
    const QDomElement table = self->createNestedTable(variableRows(variables), id);
    return QVariant::fromValue(self->createTextToggle(rankAndThread, table, 0));
}
