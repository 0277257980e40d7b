/*
 * Turns one file's history into an annotation by running svn and parsing what it prints.
 * gatherInfo runs the praise command, hands the bytes to parsePraise, then asks gatherMessages for
 * the log text of the revisions that the annotation names, and stores those messages in the
 * result. The steps share one error string: a step that leaves text in it ends the query with an
 * empty Info. Both svn commands start from the same program description, whose hook adjusts the
 * locale variables.
 */
#include "gui/vcs/subversionimplworker.h"

#include "gui/vcs/subversionsaxhandlers.h"
#include "libs/util/pathstring.h"

#include <QCoreApplication>
#include <QTextCodec>

using version_control::Info;

namespace {

QString svnTr(const char *text)
{
    return QCoreApplication::translate("SubversionImplWorker", text);
}

bool svnLocaleNamesUtf8(const QString &locale)
{
    // Locale names spell the encoding in several ways, so "de_DE.UTF-8" and "de_DE.utf8" both
    // count.
    const QString lower = locale.toLower();
    return lower.contains(QLatin1String("utf-8")) || lower.contains(QLatin1String("utf8"));
}

// LC_ALL and LANGUAGE would override LC_MESSAGES: LC_ALL's character type
// stays as LC_CTYPE, and Subversion reads its arguments and writes its
// text in the encoding that this process uses (UTF-8 unless its locale
// says otherwise).
void adjustSvnEnvironment(QProcessEnvironment &environment)
{
    // Read before the removals below, in the order in which the locale system ranks these
    // variables: LC_ALL, then LC_CTYPE, then LANG. An empty value counts as unset.
    QString ctype = environment.value(QStringLiteral("LC_ALL"));
    if (ctype.isEmpty())
        ctype = environment.value(QStringLiteral("LC_CTYPE"));
    if (ctype.isEmpty())
        ctype = environment.value(QStringLiteral("LANG"));
    // With LANG=C and a UTF-8 text codec in this process, svn gets LC_CTYPE=C.UTF-8; with
    // LC_ALL=de_DE.UTF-8, that value simply moves to LC_CTYPE.
    if (QTextCodec::codecForLocale()->mibEnum() == 106 && !svnLocaleNamesUtf8(ctype))
        ctype = QStringLiteral("C.UTF-8");
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LANGUAGE"));
    if (!ctype.isEmpty())
        environment.insert(QStringLiteral("LC_CTYPE"), ctype);
    environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
}

} // namespace

const version_control::Program &SubversionImplWorker::program()
{
    static const version_control::Program svn{QStringLiteral("svn"), {}, adjustSvnEnvironment};
    return svn;
}

QString SubversionImplWorker::pathArgument(const QString &path)
{
    return path.contains(QLatin1Char('@')) ? path + QLatin1Char('@') : path;
}

QString SubversionImplWorker::checkoutRelativePath(const QString &path, const QString &checkoutPath)
{
    QString relative = path;
    // For the checkout path "trunk", "trunk/src/a.cpp" is cut to "/src/a.cpp" here and to
    // "src/a.cpp" by the loop below, while "trunk2/a.cpp" stays whole because the "/" is part of
    // the comparison.
    if (!checkoutPath.isEmpty()
        && (relative == checkoutPath || relative.startsWith(checkoutPath + QLatin1Char('/'))))
        relative.remove(0, checkoutPath.size());
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return relative;
}

Info SubversionImplWorker::parsePraise(const QByteArray &document, QString &error)
{
    error.clear();
    SubversionPraiseSaxHandler handler;
    if (!parseSubversionXml(document, handler, false)) {
        error = handler.errorString();
        if (error.isEmpty())
            error = svnTr("The praise output could not be read.");
        return Info();
    }
    return handler.annotation();
}

Info SubversionImplWorker::gatherInfo(const QString &filePath, QString &error)
{
    const PathString file(version_control::canonicalPath(filePath));
    // The "--" ends the options, so a file name that begins with "-" is still read as a path. The
    // bare file name is enough because the command runs in the file's own folder.
    const QStringList arguments{QStringLiteral("--non-interactive"), QStringLiteral("praise"), QStringLiteral("--xml"),
                                QStringLiteral("--"), pathArgument(file.isEmpty() ? filePath : file.fileName())};
    if (file.isEmpty()) {
        error = version_control::refusedRunText(program(), arguments,
                                                svnTr("The file %1 does not exist.").arg(filePath));
        return Info();
    }
    QByteArray output;
    if (!version_control::runForOutputBytes(program(), arguments, file.path(), output, error))
        return Info();
    // parsePraise clears the error first, so text found in it afterwards comes from the parse.
    Info info = parsePraise(output, error);
    if (!error.isEmpty())
        return Info();
    const StringMap messages = gatherMessages(info.revisionsOfInterest(), file.path(), error);
    if (!error.isEmpty())
        return Info();
    info.setCommitMessages(messages);
    return info;
}

StringMap SubversionImplWorker::gatherMessages(const QStringList &revisions, const QString &directory,
                                               QString &error)
{
    return version_control::gatherMessagesForRevisions(
        revisions, program(), {QStringLiteral("log"), QStringLiteral("-v"), QStringLiteral("-r")},
        version_control::canonicalPath(directory), error);
}
