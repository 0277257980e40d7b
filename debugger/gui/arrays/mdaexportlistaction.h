#pragma once

// The CSV list export: a header line naming the dimensions, then one line
// per element with its subscripts (the dimension's lower bound plus the
// element's index) and its value, in the order the answers arrive. The
// file takes its place once every process has answered.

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

private:
    void writeRun(const ArrayBlock &block, const ArrayRun &run, bool columnMajor);
    void finish();

    ArrayExpression m_definition;
    std::unique_ptr<QTextStream> m_out;
    bool m_timingFinished = false;
};
