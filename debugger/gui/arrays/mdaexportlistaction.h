#pragma once

// The CSV list export: a header line naming the dimensions, then one line
// per element with its subscripts (the dimension's lower bound plus the
// element's index) and its value, in the order the answers arrive. The
// file takes its place once every process has answered; when some
// processes will not answer, it holds the lines of those that did.

#include "debugger/gui/arrays/mdaexportfileaction.h"
#include "protocol/replies/arrayexpression.h"

#include <memory>

class ArrayBlock;
class ArrayRun;
class QTextStream;

class MDAExportListAction : public MDAExportFileAction
{
    Q_OBJECT
    Q_DISABLE_COPY(MDAExportListAction)

public:
    MDAExportListAction(ActorBase *actor, const ArrayExpression &definition);
    ~MDAExportListAction() override;

    bool open(const QString &fileName) override;
    void handleResponse(Command *command, Response *response) override;

protected:
    void endWithMissingProcesses() override;

private:
    void writeRun(const ArrayBlock &block, const ArrayRun &run, bool columnMajor);
    // Puts the written lines in place; false (after the "Export Error" box)
    // when that fails.
    bool writeFile();
    void finish();

    ArrayExpression m_definition;
    std::unique_ptr<QTextStream> m_out;
    bool m_timingFinished = false;
};
