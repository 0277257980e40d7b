// The variables of each line of a source view's file, and the lines that
// control each line, as the tracepoint entries ask for them.

#include "gui/sourceviews/kyrcodeeditor.h"

#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/sourceviews/sourcehelpercommands.h"

#include <QTextBlock>

#include <algorithm>

// Keeps only a pointer to the table, which must outlive the model. Changes made to the table
// directly send no signals, so they need a reset afterwards, as in runSourceHelpers.
KyrCodeEditor::VariablesOnLineModel::VariablesOnLineModel(QVector<QStringList> *variables, QObject *parent)
    : QAbstractListModel(parent)
    , m_variables(variables)
{
}

// A flat list: a valid parent is an entry, and entries have no children.
int KyrCodeEditor::VariablesOnLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_variables ? 0 : m_variables->size();
}

QVariant KyrCodeEditor::VariablesOnLineModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !m_variables || index.row() < 0 || index.row() >= m_variables->size())
        return QVariant();
    // The whole list of names is the display value, not a joined string.
    return m_variables->at(index.row());
}

bool KyrCodeEditor::VariablesOnLineModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal rowCount(), which appends. Refusing bad ranges before beginInsertRows keeps
    // attached views from hearing of rows that never come.
    if (!m_variables || count < 1 || row < 0 || row > rowCount())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    m_variables->insert(row, count, QStringList());
    endInsertRows();
    return true;
}

bool KyrCodeEditor::VariablesOnLineModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Unlike insertion, the whole range must exist: with 5 rows, row 3 and count 2 is the last
    // pair accepted.
    if (!m_variables || count < 1 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_variables->remove(row, count);
    endRemoveRows();
    return true;
}

// Collects each name once, in the order first met. A negative lastLine means firstLine alone, and
// a last line past the table is cut off.
QStringList KyrCodeEditor::variablesOnLines(bool withControlFlow, int firstLine, int lastLine) const
{
    QStringList names;
    if (!mVariablesPerLine)
        return names;
    const QVector<QStringList> &table = *mVariablesPerLine;
    auto addNames = [&names](const QStringList &lineNames, bool skipProgramArguments) {
        for (const QString &name : lineNames) {
            if (name.isEmpty() || names.contains(name))
                continue;
            if (skipProgramArguments
                && (name == QLatin1String("argc") || name == QLatin1String("argv") || name == QLatin1String("environ")))
                continue;
            names.append(name);
        }
    };

    const int last = lastLine < 0 ? firstLine : lastLine;
    for (int line = firstLine; line <= last && line < table.size(); ++line) {
        // Set 2 is the one runSourceHelpers attaches the variables model to. The index turns the
        // view's line into a row of that model; a line without one is passed over.
        const QModelIndex index = textWidget()->annotationIndex(2, line);
        if (!index.isValid())
            continue;
        const int row = index.row();
        addNames(table.at(row), false);
        if (!withControlFlow || row >= mControlFlowPerLine.size())
            continue;
        const QList<int> &controlling = mControlFlowPerLine.at(row);
        for (int i = 0; i < controlling.size(); ++i) {
            const int other = controlling.at(i);
            // The control flow parser stores line numbers unchecked, so the range is tested here.
            // Only the first controlling line leaves out the program arguments; names already
            // collected from elsewhere stay.
            if (other >= 0 && other < table.size())
                addNames(table.at(other), i == 0);
        }
    }
    return names;
}

QStringList KyrCodeEditor::selectedLinesVariables(bool withControlFlow) const
{
    const QTextCursor cursor = textWidget()->textCursor();
    if (!isSource() || cursor.isNull())
        return QStringList();
    QTextDocument *document = textWidget()->document();
    const int start = cursor.selectionStart();
    const int lastCharacter = std::max(start, cursor.selectionEnd() - 1);
    const int firstLine = document->findBlock(start).blockNumber() + 1;
    const int lastLine = document->findBlock(lastCharacter).blockNumber() + 1;
    return variablesOnLines(withControlFlow, firstLine, lastLine);
}

// The output alternates between a line number and a name. Rows are indexed by line number
// directly, so row 0 stays unused and a size of lines + 1 is needed.
void KyrCodeEditor::parseVariableGrabberOutput(QVector<QStringList> &table, const QStringList &output, int size)
{
    if (size > 0) {
        if (table.size() < size)
            table.resize(size);
    } else if (output.size() > 1) {
        // Without a given size, the next-to-last string supplies it. Unreadable text converts to
        // 0, which leaves the table as it is.
        const int counted = output.at(output.size() - 2).trimmed().toInt();
        if (table.size() < counted)
            table.resize(counted);
    }
    // Requiring i + 1 to exist ignores a number left without its name.
    for (int i = 0; i + 1 < output.size(); i += 2) {
        bool ok = false;
        const int line = output.at(i).trimmed().toInt(&ok);
        if (!ok || line <= 0 || line >= table.size())
            continue;
        const QString &name = output.at(i + 1);
        if (!table[line].contains(name))
            table[line].append(name);
    }
}

// Each string is a line followed by the lines controlling it: "12,8,3" adds 8 and 3 to row 12. The
// table is never grown here, so it must have its size beforehand; lines outside it are dropped.
void KyrCodeEditor::parseControlFlowOutput(QVector<QList<int>> &table, const QStringList &output)
{
    for (const QString &text : output) {
        const QStringList parts = text.split(QLatin1Char(','));
        bool ok = false;
        const int line = parts.first().trimmed().toInt(&ok);
        if (!ok || line < 0 || line >= table.size())
            continue;
        QList<int> &controlling = table[line];
        for (int i = 1; i < parts.size(); ++i) {
            bool numberOk = false;
            const int other = parts.at(i).trimmed().toInt(&numberOk);
            if (numberOk && !controlling.contains(other))
                controlling.append(other);
        }
    }
}

// --- Source helper programs ---------------------------------------------------------

void KyrCodeEditor::runSourceHelpers(const QString &localPath, bool startChecker)
{
    MainGUI *gui = mainGUI();
    SourceHelperCommands commands;
    if (!sourceHelperCommandsForLocalFile(localPath, gui ? gui->projectFilesIndex() : nullptr, commands))
        return;
    mStaticCheckerName = commands.checkerName;

    QTextDocument *document = textWidget()->document();
    if (!commands.grabber.isNull() && mVariablesPerLine && mVariablesPerLine->isEmpty()) {
        parseVariableGrabberOutput(*mVariablesPerLine, runSourceHelperProgram(commands.grabber, localPath),
                                   document ? document->blockCount() + 1 : 0);
        // The table was filled behind the model's back, so the model has to be reset before it is
        // attached.
        mVariablesModel->reset();
        textWidget()->setLineAnnotationModel(2, mVariablesModel, -1);
    }
    if (!commands.controlFlow.isNull())
        readControlFlowOutput(runSourceHelperProgram(commands.controlFlow, localPath));
    if (startChecker && !commands.checker.isEmpty())
        mStaticChecker->start(localPath, commands.checker, commands.checkerName);
}

void KyrCodeEditor::addStaticCheckWarnings(const QList<StaticCheckWarning> &warnings)
{
    for (const StaticCheckWarning &warning : warnings)
        addLineNote(warning.line, warning.text);
}
