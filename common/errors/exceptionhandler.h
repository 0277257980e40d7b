#pragma once

// Turns an Exception into one message for the user.
//
// handleException() picks a message catalogue by the numeric family of the
// exception's outermost code, lets it fill an ExceptionUiInfo record, hands
// the record to the front end (showError / showErrorWithDetails) and then
// does the critical handling: the exit code of an unattended or run-once
// session and the criticalError signal.
//
// Each family's catalogue is a member builder of the form
//     bool parseXxxException(int code, const Exception &e, ExceptionUiInfo &info)
// that fills at least type and message (or htmlMessage) and returns true, or
// declines with false. A declining family falls through to the generic
// catalogue (parseGenericException), whose last resort is the internal-error
// message, so every exception yields exactly one message.
//
// Texts that come from outside (backend messages, debugger and task output)
// must pass through QString::toHtmlEscaped() before they go into
// htmlMessage. GUI thread only.

#include "common/processset.h"
#include "portal/mpiversioninfo.h"
#include "protocol/replies/exception.h"

#include <QList>
#include <QObject>
#include <QString>

class ExceptionHandler : public QObject
{
    Q_OBJECT

public:
    // What a catalogue tells the front end. A new record shows nothing.
    struct ExceptionUiInfo
    {
        // 1 critical error, 2 warning, 3 plain error message,
        // 4 nothing to show, 5 consideration (advice).
        int type = 4;
        QString message;
        // Rich text; when non-empty, the plain text shown is derived from it.
        QString htmlMessage;
        QString details;
        // A page of the tool's help (path and anchor) for the Help button.
        QString helpPage;
        // Null: no extra button.
        QString extraButtonText;
        // The handler signal the extra button emits, as for SIGNAL().
        const char *extraButtonSignal = nullptr;
    };

    enum Type { CriticalType = 1, WarningType = 2, ErrorType = 3, NoMessageType = 4, ConsiderationType = 5 };

    ExceptionHandler(bool interactive, QObject *parent = nullptr);
    ~ExceptionHandler() override;

    bool interactive() const { return m_interactive; }

    // The front end's presentation.
    virtual void showError(const Exception &e, const ExceptionUiInfo &info) = 0;
    // Shows a copy whose message is the plain-text form of htmlMessage.
    virtual void showErrorWithDetails(const Exception &e, const ExceptionUiInfo &info);

    static bool isCriticalCode(int code);
    static bool isReportPriorityCode(int code);
    // Copies of the process-wide code lists, in the order the system model
    // walks them.
    static QList<int> primaryCriticalCodes();
    static QList<int> secondaryCriticalCodes();
    static QList<int> reportPriorityCodes();

    // The outermost code of a code path ("20001, 5" gives 20001): leading
    // blanks, an optional sign and the digits up to the first other
    // character; 0 when there are none.
    static int outermostCode(const QString &codePath);

    // Shortens debugger output quoted inside a message to maxLines display
    // lines of lineWidth characters, marking the cut with "...".
    static QString truncateText(const QString &text, int maxLines = 5, int lineWidth = 80);
    // Whether the srun arguments clash with the preloading of memory
    // debugging; fills message when they do.
    static bool checkSrunPreloadConflict(QString &message);
    // The missing MPC wrapper script (code 5016).
    bool parseMpcWrapperError(int code, const Exception &e, ExceptionUiInfo &info);
    // Where the MPC wrapper script can be downloaded.
    static QString mpcWrapperDownloadAddress();

    // The first and last entries of the message list, empty when the list
    // is empty.
    static QString firstMessage(const ExceptionBase &e);
    static QString lastMessage(const ExceptionBase &e);

    // The values the generic, sampler and tree catalogues fill into their
    // texts, gathered from MessageContext when a message is built.
    struct CatalogueValues
    {
        QString product;         // the current tool's product name
        QString suite;           // the suite's full name
        QString supportTeam;     // "the ... support team"
        QString supportAddress;  // the support e-mail address
        QString envPrefix;       // the third environment prefix, "MORVANE_"
        QString backendName;     // the backend program's name
        QString pathVariable;    // the installation's environment variable
        QString optionsTitle;    // the options dialog's name
        // The running session's MPI description when valid, else the
        // configured one (possibly not valid).
        MPIVersionInfo mpi;
        // The file name of the launch's launcher command; "mpirun" when
        // the description says nothing.
        QString launcher;
        // "MPI", "UPC" or "Co-Array Fortran"; "MPI" without a description.
        QString model;
        // The session's program; empty without a session.
        QString program;
        // program, or "The target program" / "the target program".
        QString Target;
        QString target;
    };
    static CatalogueValues catalogueValues();

    // Rich text from a translated catalogue text whose markup is its own:
    // line feeds become line breaks, the markup stays.
    static QString richText(const QString &translatedText);
    // Outside text (backend messages, debugger or task output, names of
    // programs) for a rich text: escaped, line feeds as line breaks.
    static QString richArgument(const QString &text);

    // The catalogues, one a code family (outermost code).
    bool parseGdbException(int code, const Exception &e, ExceptionUiInfo &info);         // 1001-1999
    bool parseBackendException(int code, const Exception &e, ExceptionUiInfo &info);     // 3001-3999
    bool parseConnectionException(int code, const Exception &e, ExceptionUiInfo &info);  // 4001-4999
    bool parseFrontEndException(int code, const Exception &e, ExceptionUiInfo &info);    // 5001-5999
    bool parseLaunchException(int code, const Exception &e, ExceptionUiInfo &info);      // 9001-9999
    bool parseTreeException(int code, const Exception &e, ExceptionUiInfo &info);        // 16001-16999
    bool parseSamplerException(int code, const Exception &e, ExceptionUiInfo &info);     // 20001-20035, 21001-21026, 22001-22007
    // Every other code, and every family that declines: always fills the
    // record, the internal-error message when no rule matches.
    void parseGenericException(const QString &codePath, const Exception &e, ExceptionUiInfo &info);
    // The generic catalogue's last resort.
    void internalErrorMessage(const QString &codePath, const Exception &e, ExceptionUiInfo &info);

signals:
    void criticalError(ProcessRankSet ranks);
    void checkSharedDirectory();
    void switchToOpenMPICompat();
    void launchAssistant(QString helpLink);
    void disableMemoryDebugging();

public slots:
    // Reports one exception; null is ignored. The caller keeps e.
    virtual void handleException(Exception *e);

protected:
    // Whether a critical error ends the process with exit code 1: a
    // run-once session, or an unattended run whose automatic quit is not
    // switched off.
    static bool shouldSetCriticalExitCode();

private:
    // Chooses and runs the family builder; false when the family declines
    // or none covers the code.
    bool parseFamily(int code, const Exception &e, ExceptionUiInfo &info);

    bool m_interactive;
};

// Whether the exception carries a first message (its output): what the
// message catalogues call a run's output being present.
bool outputPresent(const ExceptionBase &e);

Q_DECLARE_METATYPE(ExceptionHandler::ExceptionUiInfo)
