/*
 * Looks for a font option on the command line and applies it to the application, or prints the
 * selectable families. Names are matched against QFontDatabase, so a QGuiApplication has to exist
 * before either function runs. The scan does not stop at a match: with several font options the
 * last one wins.
 */
#include "app/fontoption.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

#include "common/texthelpers.h"
#include "config/morvanetool.h"

void printAvailableFonts()
{
    const QFontDatabase database;
    for (const QString &family : database.families())
        writeToStandardOutput(family + QLatin1Char('\n'));
    const MorvaneTool *tool = MorvaneTool::current();
    writeToStandardOutput(QStringLiteral("\nAvailable fonts are listed above. Specify a font name in full\n(optional: along with "
                             "a comma followed by font size). If the font\nname contains spaces, the string should "
                             "be enclosed in quotes i.e.\n\n%1 -font Serif\n%1 -font Serif,9\n%1 -font \"Sans "
                             "Serif\"\n%1 -font \"Sans Serif,9\"\n")
                  .arg(tool ? tool->commandName() : QString()));
    std::fflush(stdout);
}

bool handleFontOption(int argc, char **argv)
{
    if (argc < 2)
        return false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument != QLatin1String("-font") && argument != QLatin1String("-fn"))
            continue;
        if (i + 1 >= argc) {
            printAvailableFonts();
            return true;
        }
        QString value = QString::fromLocal8Bit(argv[i + 1]);
        // Quotes are removed only when the value starts with one, so "Sans Serif,9" with literal
        // quotes becomes Sans Serif,9.
        if (value.startsWith(QLatin1Char('"')))
            value.remove(QLatin1Char('"'));
        const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
        const QString family = parts.value(0);
        // Serif has no second part, so value(1) is empty, toInt() gives 0 and the size becomes 12;
        // Serif,x ends the same way.
        int size = parts.value(1).toInt();
        if (size == 0)
            size = 12;

        const QFontDatabase database;
        bool matched = false;
        for (const QString &known : database.families()) {
            if (known.compare(family, Qt::CaseInsensitive) == 0) {
                // Uses the database's own spelling, as the comparison ignores case.
                QGuiApplication::setFont(database.font(known, QStringLiteral("Normal"), size));
                matched = true;
            }
        }
        if (!matched) {
            printAvailableFonts();
            return true;
        }
    }
    return false;
}
