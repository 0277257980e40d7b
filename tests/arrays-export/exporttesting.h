#pragma once

// Answers of "evaluate array expression" built in the tests, delivered to an
// export action as the system model delivers them, and the critical boxes
// the exports queue, found through the objects the code made.

#include "protocol/replies/arrayresponse.h"
#include "debugger/model/action.h"

#include <QApplication>
#include <QExplicitlySharedDataPointer>
#include <QMessageBox>
#include <QStringList>

#include <initializer_list>

namespace ExportTesting {

inline IndexVector index(std::initializer_list<quint64> entries)
{
    return IndexVector(entries);
}

// A run of value texts.
inline ArrayRun textRun(const IndexVector &start, const IndexVector &end, const QString &text, bool commaSpace = false,
                        bool quoted = false)
{
    return ArrayRun(start, end, ArrayValues(text, commaSpace, quoted), false);
}

// One process's answer; `blocks` in order.
inline QExplicitlySharedDataPointer<ArrayResponse> answer(int rank, const QList<ArrayBlock> &blocks,
                                                          bool columnMajor = false)
{
    QExplicitlySharedDataPointer<ArrayResponse> response(new ArrayResponse);
    for (const ArrayBlock &block : blocks)
        response->addBlock(block);
    response->setZColumnMajor(columnMajor);
    response->setProcesses(ProcessSet(rank));
    return response;
}

inline ArrayBlock block(int rank, const IndexVector &from, const IndexVector &to, const QList<ArrayRun> &runs)
{
    ArrayBlock made(rank, from, to);
    for (const ArrayRun &run : runs)
        made.addRun(run);
    return made;
}

// Delivers an answer as the system model does.
inline void deliver(Action *action, const QExplicitlySharedDataPointer<ArrayResponse> &response)
{
    action->addResponse(nullptr, response.data());
}

// The critical boxes queued so far (windows of their own, parented to the
// array viewer's window when there is one), as "title|text".
inline QStringList queuedBoxes()
{
    QStringList boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
    }
    return boxes;
}

// Deletes the queued boxes before they are shown.
inline void dropQueuedBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            delete box;
    }
}

} // namespace ExportTesting
