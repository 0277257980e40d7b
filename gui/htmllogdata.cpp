// The Additional Information row of the HTML logs: the data collected with
// a stop (stacks, current stack, locals, evaluated expressions).

#include "gui/htmllog.h"

#include "gui/logdata.h"
#include "gui/variableofflinemap.h"

namespace {

VariableOfflineMap htmlDataExpressionMap(const QVariant &value)
{
    // A variable's value is a list, and its fourth item may carry the expression tree. A shorter
    // list or an item of another type gives an empty map, so the caller's loop over the entries
    // simply does nothing.
    const QVariantList items = value.toList();
    if (items.size() < 4 || !items.at(3).canConvert<VariableOfflineMap>())
        return VariableOfflineMap();
    return items.at(3).value<VariableOfflineMap>();
}

} // namespace

void HtmlLog::renderCollectedData(const QMap<int, const LogData *> &collected)
{
    // The row takes its number from the same counter as the messages, so it continues their
    // numbering. Three empty cells follow, and the collected blocks go together into the last one.
    QDomElement row = addNumberedRow(m_messagesElement, m_messageCount, true);
    for (int i = 0; i < 3; ++i)
        row.appendChild(createCell(createText(QString())));
    QDomElement div = createElement(QStringLiteral("div"));
    div.appendChild(createText(tr("Additional Information")));

    // The base keeps the per-frame variables for mergeStackVariables; the
    // data handlers it calls do nothing in the HTML logs.
    OfflineLog::logCollectedData(collected);
    // A null entry counts the same as a missing one here. When variables were collected for the
    // frames, the Locals block is left out below.
    const bool perFrameVariables = collected.value(LogData::VariablesForStacks) != nullptr;

    // QMap iterates in key order, so the blocks appear in the order of the LogData key values, not
    // in the order they were collected.
    for (auto it = collected.cbegin(); it != collected.cend(); ++it) {
        const LogData *data = it.value();
        if (!data)
            continue;
        switch (it.key()) {
        case LogData::Stacks: {
            // The counter belongs to the log and grows with each stack, so the stacks of
            // successive stops get different ids: stack_1, then stack_2.
            const QString id = QStringLiteral("stack_%1").arg(++m_stackCounter);
            QVariantList rows = data->value().toList();
            if (projectFilesIndex())
                rows = addSourceColumn(rows, true);
            rows = mergeStackVariables(rows);
            div.appendChild(createTextToggle(tr("Stacks"),
                                             createStackTable(rows, id), ToggleBreakBefore | ToggleStartExpanded));
            break;
        }
        case LogData::CurrentStack:
            div.appendChild(createTextToggle(tr("Current Stack"),
                                             createTextElement(QStringLiteral("pre"), data->value().toString()),
                                             ToggleBreakBefore));
            break;
        case LogData::Locals:
            if (!perFrameVariables) {
                const QString id = QStringLiteral("locals_%1").arg(++m_localsCounter);
                div.appendChild(createTextToggle(tr("Locals"), createNestedTable(variableRows(data->value().toMap()), id),
                                                 ToggleBreakBefore | ToggleStartExpanded));
            }
            break;
        case LogData::Evaluate: {
            const QVariantMap variables = data->value().toMap();
            QDomElement table = createNestedTable(variableRows(variables), QString());
            div.appendChild(createTextToggle(tr("Evaluate"), table, ToggleBreakBefore));
            // The table already hangs in the toggle at this point; as the element is a handle,
            // rows added now still show up there.
            appendExpressionRows(table, variables);
            break;
        }
        // The variables of the frames have no block of their own: they end up here, having been
        // merged into the stack rows above.
        default:
            break;
        }
    }
    row.appendChild(createCell(div));
}

void HtmlLog::appendExpressionRows(QDomElement table, const QVariantMap &variables)
{
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (!it.key().startsWith(QLatin1Char('$')))
            continue;
        // Kept in a named local so that whatever entries() returns stays valid for the whole loop
        // below.
        const VariableOfflineMap expression = htmlDataExpressionMap(it.value());
        for (const auto &entry : expression.entries()) {
            QDomElement tr = createElement(QStringLiteral("tr"));
            QDomElement nameCell = createElement(QStringLiteral("td"));
            appendLines(nameCell, entry.first);
            tr.appendChild(nameCell);
            QDomElement valueCell = createElement(QStringLiteral("td"));
            // An entry shows either its text or its children. With children its own text is not
            // shown, and its name appears twice: in the name cell and as the toggle's title.
            if (entry.second.entries().isEmpty()) {
                appendLines(valueCell, entry.second.text());
            } else {
                QDomElement children = createTable(false, QVariantList(), QString(), QString());
                valueCell.appendChild(createTextToggle(entry.first, children, 0));
                for (const QDomElement &element : expressionChildRows(entry.first, entry.second)) {
                    QDomElement childRow = createElement(QStringLiteral("tr"));
                    childRow.appendChild(createCell(element));
                    children.appendChild(childRow);
                }
            }
            tr.appendChild(valueCell);
            table.appendChild(tr);
        }
    }
}

// Walks the expression tree depth first and returns one unattached element per child, in entry
// order. For the children a = 1 and b = { c = 2 } the result is a name and value row for a, then a
// toggle titled b whose table holds what the recursive call returned for c. An entry without
// children gives an empty list, which ends the recursion.
QList<QDomElement> HtmlLog::expressionChildRows(const QString &tableId, const VariableOfflineMap &entry)
{
    QList<QDomElement> result;
    for (const auto &child : entry.entries()) {
        if (!child.second.entries().isEmpty()) {
            QDomElement table = createTable(false, QVariantList(), QString(), tableId);
            for (const QDomElement &element : expressionChildRows(tableId, child.second)) {
                QDomElement row = createElement(QStringLiteral("tr"));
                row.appendChild(createCell(element));
                table.appendChild(row);
            }
            result.append(createTextToggle(child.first, table, 0));
        } else {
            QDomElement row = createElement(QStringLiteral("tr"));
            QDomElement name = createElement(QStringLiteral("td"));
            appendLines(name, child.first);
            QDomElement value = createElement(QStringLiteral("td"));
            appendLines(value, child.second.text());
            row.appendChild(name);
            row.appendChild(value);
            result.append(row);
        }
    }
    return result;
}
