#pragma once

// Turns the job-queue settings into the texts a batch queue needs: the
// launch's values are put in place of the tags of the queue template and
// of the submit and cancel commands, and the automatic launch line that
// starts the job under the debugger is built.

#include "launch/launchpart.h"
#include "launch/values/launchparams.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace launch {
namespace internal {

class TemplateFiller : public LaunchPart
{
public:
    // Fills everything. Throws a heap-allocated ExceptionBase: 11001 when
    // the template cannot be opened, and 11002 when a template is
    // configured (this build cannot submit filled templates) or the
    // context has no configuration; the launch handler that made the
    // filler reports it as an error of the session.
    TemplateFiller(LaunchContextImpl *context, const QString &program, const QString &programArguments,
                   const LaunchParams &launchParams, int procsPerNode, const QMap<QString, QString> &templateParameters,
                   const QString &inputFile, const QStringList &extraMpiArguments,
                   const QStringList &debuggerArguments);
    ~TemplateFiller() override;

    QString submitCommand() const { return m_submitCommand; }
    // Null while the command still holds JOB_ID_TAG.
    QString cancelCommand() const;
    void setJobId(const QString &id);
    QString launchLine() const { return m_launchLine; }
    QString templateText() const { return m_templateText; }
    QString filledTemplatePath() const { return m_filledTemplatePath; }
    void setKeepFilledTemplate(bool keep) { m_keepFilledTemplate = keep; }
    bool keepFilledTemplate() const { return m_keepFilledTemplate; }

    static QStringList knownTags();

private:
    void replace(const QString &tag, const QString &value);
    void buildLaunchLine(const QString &program, const QString &programArguments, const LaunchParams &params,
                         const QStringList &extraMpiArguments, const QStringList &debuggerArguments,
                         const QString &mpirunValue);

    QString m_templateText;
    QString m_filledTemplatePath;
    QString m_submitCommand;
    QString m_cancelCommand;
    bool m_keepFilledTemplate = false;
    QString m_launchLine;
};

} // namespace internal
} // namespace launch
