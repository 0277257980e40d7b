#include "profiler/gui/codeviewerfont.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"

#include <QFontDatabase>

QFont codeViewerFont()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const KyrConfig *config = KyrConfig::instance();
    const EditorConfig *editor = config ? config->editorConfig() : nullptr;
    const int size = editor && editor->fontSize() > 0 ? editor->fontSize() : fixed.pointSize();
    const QFontDatabase fonts;
    const QString family = editor ? editor->fontFamily() : QString();
    // A family that two makers share is listed, and chosen in Options, with
    // its maker ("Nimbus Mono PS [urw]"): hasFamily() knows only the bare
    // name, while font() takes either.
    const bool installed = !family.isEmpty()
        && (fonts.hasFamily(family) || fonts.families().contains(family, Qt::CaseInsensitive));
    QFont font = installed ? fonts.font(family, QString(), size) : fixed;
    if (size > 0)
        font.setPointSize(size);
    return font;
}
