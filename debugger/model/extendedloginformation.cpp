/*
 * Builds an XML document about the session, section by section, in the constructor. Each add
 * function creates an element and appends it to the shared root, while prependSection() puts one
 * in front later. Texts from files, commands and the configuration pass through appendCData(), and
 * the configuration is masked before that. Anything unavailable, such as the portal or the
 * configuration, leaves an element with less content instead of stopping the build.
 */
#include "debugger/model/extendedloginformation.h"

#include "common/environmentlist.h"
#include "common/productinfo.h"
#include "common/productversion.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "debugger/model/vsystem2.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "protocol/replies/outputresponse.h"
#include "protocol/stream/authsettings.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// The two characters backslash and n, not a line break: a value with several entries stays on one
// line of the configuration text.
const char *const extendedLogEscapedNewline = "\\n";

// One "\n"-separated part of a value: NAME=value with an environment-style
// name is masked when the name looks secret.
QString extendedLogMaskPart(const QString &part)
{
    // Anchored at the start, so the name must open the part: "PATH=/bin" goes on to the masking,
    // while "/opt/a=b" is returned as it is, because a slash cannot begin a name.
    static const QRegularExpression entry(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*="));
    if (!entry.match(part).hasMatch())
        return part;
    return maskSecretEnvironment(QStringList{part}).first();
}

} // namespace

ExtendedLogInformation::ExtendedLogInformation()
{
    // The root must exist before the add functions run, since they all append to it.
    m_root = createElement(QStringLiteral("extended_config_info"));
    appendChild(m_root);
    addBuildInfo();
    addTime();
    addConfig();
    const KyrConfig *config = KyrConfig::instance();
    // Without a configuration the path is empty, and the element then records only the description
    // and an empty file name.
    addFile(QStringLiteral("queue template"), config ? config->launchConfig().queueTemplateFile() : QString());
    addFile(QStringLiteral("attach node list"), config ? config->nodeListFile(false) : QString());
    // The placeholder stays in the recorded file name; addFile() expands it only for reading.
    addFile(QStringLiteral("shared remote-exec"),
            QString::fromLatin1(ProductInfo::installationPlaceholder) + QStringLiteral("/libexec/remote-exec"));
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    const QString configDir = utils ? utils->configDir().valueOr(QString()) : QString();
    addFile(QStringLiteral("personal remote-exec"), PathString(configDir).filePath(QStringLiteral("remote-exec")));
    // The CUDA part reads a driver file and runs a command, so it is kept to sessions where CUDA
    // is active.
    if (VSystem2::instance() && config && config->isCudaActive())
        addCudaInfo();
}

ExtendedLogInformation::~ExtendedLogInformation() = default;

void ExtendedLogInformation::prependSection(const QString &name, const QString &text)
{
    QDomElement section = createElement(name);
    appendCData(*this, section, text);
    // Each call goes to the very front, so prepending A and then B gives the order B, A.
    m_root.insertBefore(section, m_root.firstChild());
}

void ExtendedLogInformation::addBuildInfo()
{
    QDomElement build = createElement(QStringLiteral("build_info"));
    build.setAttribute(QStringLiteral("binary_type"), buildPlatformString());
    build.setAttribute(QStringLiteral("version"), productVersion());
    build.setAttribute(QStringLiteral("network_protocol_version"), QStringLiteral("1"));
    build.setAttribute(QStringLiteral("build_id"), QString::fromLatin1(ProductInfo::commitId));
    build.setAttribute(QStringLiteral("review_id"), QString::fromLatin1(ProductInfo::revision));
    build.setAttribute(QStringLiteral("patchset_id"), QString::fromLatin1(ProductInfo::reviewId));
    build.setAttribute(QStringLiteral("build_date"), QString::fromLatin1(ProductInfo::buildTimestamp));
    m_root.appendChild(build);
}

void ExtendedLogInformation::addTime()
{
    QDomElement time = createElement(QStringLiteral("time"));
    time.setAttribute(QStringLiteral("value"), cLocaleTextDate(QDateTime::currentDateTime()));
    m_root.appendChild(time);
}

void ExtendedLogInformation::addConfig()
{
    QString text;
    // Without a configuration the text stays empty, but the element is still added.
    if (KyrConfig *config = KyrConfig::instance()) {
        QTextStream stream(&text, QIODevice::WriteOnly);
        stream << *config;
        // QTextStream buffers its output; the string is complete only after the flush.
        stream.flush();
    }
    QDomElement element = createElement(QStringLiteral("config"));
    // The masking has to come before the text enters the document, as nothing after this step
    // hides values.
    appendCData(*this, element, maskedConfigText(text));
    m_root.appendChild(element);
}

void ExtendedLogInformation::addFile(const QString &description, const QString &fileName)
{
    QDomElement file = createElement(QStringLiteral("file"));
    file.setAttribute(QStringLiteral("filename"), fileName);
    file.setAttribute(QStringLiteral("description"), description);
    // An empty path gets no "readable" attribute, which sets it apart from a file that was tried
    // and failed.
    if (!fileName.isEmpty()) {
        Portal *portal = Portal::instance();
        QString text;
        // readTextFile() gives 0 on success. A missing portal counts as unreadable, and no text is
        // added then.
        const bool readable =
            portal && portal->readTextFile(portal->expandVariables(fileName), text) == 0;
        file.setAttribute(QStringLiteral("readable"), readable ? QStringLiteral("true") : QStringLiteral("false"));
        if (readable)
            appendCData(*this, file, text);
    }
    m_root.appendChild(file);
}

void ExtendedLogInformation::addCudaInfo()
{
    addFile(QStringLiteral("nvidia driver version"), QStringLiteral("/proc/driver/nvidia/version"));
    QDomElement nvcc = createElement(QStringLiteral("nvcc_version"));
    // If nvcc cannot be run, the output is empty and the element holds one empty section.
    appendCData(*this, nvcc, commandOutput(QStringLiteral("nvcc"), {QStringLiteral("--version")}));
    m_root.appendChild(nvcc);
}

void ExtendedLogInformation::appendCData(QDomDocument &document, QDomElement &element, const QString &text)
{
    const QString end = QStringLiteral("]]>");
    // Characters XML cannot hold (control characters of a file or a
    // command's output) would make the whole document unreadable.
    const QStringList pieces = xmlSafeText(text).split(end);
    // "a]]>b" splits into "a" and "b", which become the sections "a]]" and ">b"; read one after
    // the other they give the text back. A piece between two terminators gets both additions:
    // "x]]>]]>y" becomes "x]]", ">]]" and ">y". No section contains the terminator itself.
    for (int i = 0; i < pieces.size(); ++i) {
        QString piece = pieces.at(i);
        if (i > 0)
            piece.prepend(QLatin1Char('>'));
        if (i + 1 < pieces.size())
            piece.append(QStringLiteral("]]"));
        element.appendChild(document.createCDATASection(piece));
    }
}

QString ExtendedLogInformation::commandOutput(const QString &program, const QStringList &arguments)
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return QString();
    // A failed call and a command without output look the same to the caller: both give an empty
    // string.
    return utils->getCommandOutput(program, arguments, 2000, true).valueOr(QString());
}

QString ExtendedLogInformation::maskedConfigText(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // The first " = " ends the setting's name; a later one belongs to the value. Lines without
        // it pass through unchanged.
        const int equals = line.indexOf(QLatin1String(" = "));
        if (equals < 0)
            continue;
        const QString value = line.mid(equals + 3);
        // A value such as A=1\nMY_TOKEN=abc is split into "A=1" and "MY_TOKEN=abc". Each part is
        // checked by itself, since the name pattern looks only at the start and would miss the
        // second name in the joined value.
        QStringList parts = value.split(QLatin1String(extendedLogEscapedNewline));
        for (QString &part : parts)
            part = extendedLogMaskPart(part);
        // The left part keeps the name and the three characters of the separator, and the same
        // escaped newline joins the parts, so the line keeps its form.
        line = line.left(equals + 3) + parts.join(QLatin1String(extendedLogEscapedNewline));
    }
    return lines.join(QLatin1Char('\n'));
}
