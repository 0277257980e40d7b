// save-loop: saves one kind of file over and over, for the tests that kill
// a save at random moments.
//
//   save-loop KIND PATH REFDIR          saves two versions of the file once
//                                       each, keeps a copy of each in REFDIR
//                                       (ref0, ref1), prints "ready" and the
//                                       microseconds one save took, and then
//                                       saves them in turn until it is killed
//   save-loop KIND PATH REFDIR rounds   the same two reference saves and
//                                       "ready" line; then for each line
//                                       "round" on standard input forks a
//                                       child that saves them in turn until
//                                       it is killed, prints "child" and the
//                                       child's pid, waits for its end and
//                                       prints "ended"; ends at the end of
//                                       its input. A round costs a fork, not
//                                       the start of a program and its
//                                       window objects.
//   save-loop KIND PATH REFDIR LIMIT    the same two reference saves, then
//                                       one save of version 0 with files
//                                       limited to LIMIT bytes (as on a full
//                                       disk); prints "failed: " and what
//                                       the program reported, then "done"
//   save-loop KIND PATH REFDIR readonly the same two reference saves, then
//                                       PATH becomes read-only and version
//                                       0 is saved over it once; run as
//                                       root, that save is made as the
//                                       unprivileged user "nobody", whom
//                                       PATH's folder lets in; prints what
//                                       the program reported, then "done"
//
// KIND is one of: portal (the portal's file writer that session files, the
// automatic session, node lists and the code editor use), config (the
// system configuration), groups (a group file), viewer (an output
// viewer's "Save to file"), stacks (the parallel stack export), htmllog
// (a complete HTML log page).
// Message boxes are closed as they open; their texts go to standard output.

#include "groupbartesting.h"

#include "config/kyrconfig.h"
#include "debugger/gui/stacks/parallelstackview.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/completehtmllog.h"
#include "gui/sourceviews/viewer.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "protocol/replies/psvmodelitem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Many lines, so that one save takes long enough to be killed half-way.
QString bulk(int variant, int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("%1 line %2 of the saved text\n").arg(variant ? QLatin1Char('b') : QLatin1Char('a')).arg(i);
    return text;
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class StackExport : public ParallelStackView
{
public:
    StackExport() : ParallelStackView(new ParallelStackViewModel)
    {
        for (int i = 0; i < 3000; ++i) {
            auto child = std::make_unique<PSVModelItem>(
                Position(QStringLiteral("function_%1").arg(i), QStringLiteral("/src/file%1.c").arg(i), i, -1, 0));
            m_root.appendChild(std::move(child));
        }
        setPsvData(&m_root);
    }
    void addItemActions(QMenu *, PSVModelItem *) override {}
    void indexChosen(const QModelIndex &) override {}
    // The two versions differ in their format.
    void save(const QString &path, int variant) { exportToPath(path, variant ? XmlFormat : CsvFormat); }

private:
    PSVModelItem m_root;
};

// Saves one version (0 or 1) of the file at the path.
using Saver = std::function<void(int)>;

struct Savers
{
    Savers(const QString &kind, const QString &path, const QString &refDir)
        : config(kind == QLatin1String("config") ? path : QDir(refDir).filePath(QStringLiteral("system.config")),
                 QDir(refDir).filePath(QStringLiteral("user.config")))
    {
        const QString texts[2] = {bulk(0, 20000), bulk(1, 25000)};
        const QByteArray bytes[2] = {texts[0].toUtf8(), texts[1].toUtf8()};
        savers[QStringLiteral("portal")] = [path, bytes](int v) {
            QString error;
            if (Portal::activePortal()->writeBinaryFile(path, bytes[v], &error) != 0)
                say(QStringLiteral("failed: ") + error);
        };
        savers[QStringLiteral("config")] = [this](int v) {
            config.setMPIName(v ? QStringLiteral("mpich") : QStringLiteral("openmpi"));
            if (!config.writeConfigFile(config.systemDescriptor()))
                say(QStringLiteral("failed"));
        };
        savers[QStringLiteral("groups")] = [this, path](int v) {
            if (!groups) {
                groups = std::make_unique<GroupBarSession>(4000);
                for (int i = 1; i < 400; ++i)
                    groups->bar->addGroup(QStringLiteral("group %1").arg(i), ProcessRankSet(i * 10, i * 10 + 5));
            }
            groups->bar->setRanksChanged(true, v ? QStringLiteral("rank + 1") : QStringLiteral("rank"));
            groups->bar->saveGroupsFile(path);
        };
        savers[QStringLiteral("viewer")] = [this, path, texts](int v) {
            viewer.clear();
            viewer.appendData(texts[v]);
            viewer.writeToFile(path);
        };
        savers[QStringLiteral("htmllog")] = [path](int v) {
            std::unique_ptr<CompleteHtmlLog> log(
                createCompleteHtmlLog(QFileInfo(path), nullptr, QStringLiteral("Run"), QStringLiteral("h"), false));
            QString error;
            if (!log->open(&error)) {
                say(QStringLiteral("failed: ") + error);
                return;
            }
            for (int i = 0; i < (v ? 2500 : 2000); ++i) {
                QDomElement row = log->addNumberedRow(log->messagesElement(), log->messageCount(), true);
                row.appendChild(log->createCell(log->createText(QStringLiteral("message %1 of version %2").arg(i).arg(v))));
            }
            if (!log->commitPage(&error))
                say(QStringLiteral("failed: ") + error);
        };
        savers[QStringLiteral("stacks")] = [this, path](int v) {
            if (!stacks)
                stacks = std::make_unique<StackExport>();
            stacks->save(path, v);
        };
    }

    KyrConfig config;
    std::unique_ptr<GroupBarSession> groups;
    std::unique_ptr<StackExport> stacks;
    Viewer viewer{nullptr};
    QMap<QString, Saver> savers;
};

// Answers each "round" on standard input with a child that saves until it
// is killed; see the usage above.
int serveRounds(const Saver &save)
{
    // Neither the server nor its child outlives the test that started it.
    const pid_t test = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != test)
        return 1;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "round", 5) != 0)
            continue;
        const pid_t server = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) {
            say(QStringLiteral("fork failed"));
            return 1;
        }
        if (child == 0) {
            // A child whose server has gone (its test ended early) ends too.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != server)
                ::_exit(1);
            for (int v = 0;; v = 1 - v)
                save(v);
        }
        say(QStringLiteral("child %1").arg(child));
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        say(QStringLiteral("ended"));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        say(QStringLiteral("usage: save-loop KIND PATH REFDIR [LIMIT|readonly|rounds]"));
        return 2;
    }
    const QString kind = args.at(1), path = args.at(2), refDir = args.at(3);
    // Warnings (the configuration's reports) go to standard output too.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            say(QStringLiteral("warning: ") + message);
    });
    // Message boxes are answered at once and their texts passed on.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            say(QStringLiteral("failed: ") + box->text());
            box->done(QMessageBox::Ok);
        }
    });
    boxes.start(0);

    registerPortalServices();
    Savers savers(kind, path, refDir);
    const Saver save = savers.savers.value(kind);
    if (!save) {
        say(QStringLiteral("unknown kind ") + kind);
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    for (int v = 0; v < 2; ++v) {
        save(v);
        const QString ref = QDir(refDir).filePath(QStringLiteral("ref%1").arg(v));
        QFile::remove(ref);
        if (!QFile::copy(path, ref)) {
            say(QStringLiteral("no file saved at ") + path);
            return 1;
        }
    }

    if (args.size() > 4 && args.at(4) == QLatin1String("readonly")) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // The super-user may write any file: the save is made by a user who
        // may not, in a folder that user may write (as a shared project
        // folder holding someone else's read-only file would be).
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0777) != 0
                || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                say(QStringLiteral("could not become an unprivileged user"));
                return 1;
            }
        }
        save(0);
        say(QStringLiteral("done"));
        return 0;
    }
    if (args.size() > 4 && args.at(4) == QLatin1String("rounds")) {
        // Nothing but this thread runs here (no thread pool, no helper
        // thread of the platform plugin), so a forked child may go on
        // saving with everything the saves use.
        say(QStringLiteral("ready %1").arg(clock.nsecsElapsed() / 2000));
        return serveRounds(save);
    }
    if (args.size() > 4) {
        // Files cannot grow past the limit; the write fails as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{args.at(4).toULongLong(), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        save(0);
        say(QStringLiteral("done"));
        return 0;
    }
    // The time of one save, in microseconds, tells the test when to kill.
    say(QStringLiteral("ready %1").arg(clock.nsecsElapsed() / 2000));
    for (int v = 0;; v = 1 - v)
        save(v);
}
