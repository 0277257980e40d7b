#include "config/sharedhelpers.h"

#include "portal/filesystemerror.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QRegularExpression>
#include <QWidget>

QString pluralText(int count, const QString &singular, const QString &plural)
{
    return (count == 1 ? singular : plural).arg(count, 0, 10, QLatin1Char(' '));
}

bool isModalDialogActive()
{
    return activeModalWidget() != nullptr;
}

QWidget *activeModalWidget()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *found = nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->isVisible() && widget->windowModality() != Qt::NonModal)
            found = widget;
    }
    return found;
}

QWidget *topLevelMainWindow()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (qobject_cast<QMainWindow *>(w))
            return w;
    }
    return nullptr;
}

void makeToolWindow(QWidget *widget)
{
    if (widget)
        widget->setWindowFlags(Qt::Sheet);
}

QString getEnvironmentText(const QString &name)
{
    const QByteArray encodedName = name.toLocal8Bit();
    if (encodedName.isEmpty() || !qEnvironmentVariableIsSet(encodedName.constData()))
        return QString();
    const QString value = QString::fromLocal8Bit(qgetenv(encodedName.constData()));
    return value.isNull() ? QString(QLatin1String("")) : value;
}

bool isYesText(const QString &text)
{
    return text == QLatin1String("yes") || text == QLatin1String("true");
}

QString yesNoText(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

bool isSectionLine(const QString &line)
{
    return !line.isEmpty() && line.at(0) == QLatin1Char('[');
}

QString stripCommentLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('#')))
        return QString(QLatin1String(""));
    return trimmed;
}

bool isNonEmptyText(const QString &text)
{
    return !text.isEmpty();
}

QStringList productSwitchNames(const QString &name)
{
    return {QStringLiteral("MORVANE_") + name, QStringLiteral("MORVANE_TOOLS_") + name};
}

QString firstMappedValue(const QStringList &keys, const QMap<QString, QString> &map)
{
    for (const QString &key : keys) {
        const auto found = map.constFind(key);
        if (found != map.constEnd() && !found.value().isNull())
            return found.value();
    }
    return QString();
}

int luminance(const QColor &colour)
{
    // In thousandths, so that a grey of 128 stays exactly 128.
    return (299 * colour.red() + 587 * colour.green() + 114 * colour.blue() + 500) / 1000;
}

QColor contrastingTextColour(const QColor &background)
{
    return luminance(background) <= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor darkerShade(const QColor &colour)
{
    const int hue = colour.hsvHue();
    const int saturation = colour.hsvSaturation();
    if (hue > 230 && hue < 250 && saturation > 200)
        return QColor(Qt::lightGray);
    int value = colour.value() - 128;
    if (value < 0)
        value += 255;
    return QColor::fromHsv(hue, saturation, value, 255);
}

static bool isFixedPitchFamily(const QString &family)
{
    return !family.isEmpty() && QFontDatabase().isFixedPitch(family);
}

QFont fixedWidthFont()
{
    QFont hint;
    hint.setStyleHint(QFont::TypeWriter);
    const QString defaultFamily = hint.defaultFamily();
    if (isFixedPitchFamily(defaultFamily))
        return QFont(defaultFamily);
    const QString monospace = QStringLiteral("Monospace");
    if (isFixedPitchFamily(monospace))
        return QFont(monospace);
    return QFont(defaultFamily);
}

QFont fixedWidthFontFor(const QString &family)
{
    if (isFixedPitchFamily(family))
        return QFont(family);
    const QFont fallback = fixedWidthFont();
    if (isFixedPitchFamily(fallback.family()))
        return fallback;
    return QFont(family);
}

bool isLauncherProgram(const QString &program)
{
    // Any number of digits after the point: python3.10 and python3.0 are
    // interpreters as much as python3.8.
    static const QRegularExpression launcher(QRegularExpression::anchoredPattern(
        QStringLiteral("(numactl|python([2-3])?(") + QRegularExpression::escape(QStringLiteral("."))
        + QStringLiteral("[0-9]+)?(-dbg)?)")));
    return launcher.match(program).hasMatch();
}

const EscapeMap &configValueEscapeMap()
{
    static const EscapeMap map = {
        {QLatin1Char('\\'), QStringLiteral("\\\\")},
        {QLatin1Char('"'), QStringLiteral("\\\"")},
        {QLatin1Char(','), QStringLiteral("\\,")},
        {QLatin1Char('\n'), QStringLiteral("\\n")},
        {QLatin1Char('='), QStringLiteral("\\=")},
    };
    return map;
}

QString fileReadProblem(int code, const QString &reason)
{
    const auto translated = [](const char *text) { return QCoreApplication::translate("FileReading", text); };
    if (code == FileSystemError::NotFound)
        return translated("The file does not exist.");
    if (code == FileSystemError::NoResult && reason.isEmpty())
        return translated("The file system could not be reached.");
    if (reason.isEmpty())
        return translated("The file could not be read.");
    return translated("The file could not be read: %1.").arg(reason);
}
