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
    QFont font = editor && fonts.hasFamily(editor->fontFamily()) ? fonts.font(editor->fontFamily(), QString(), size)
                                                                  : fixed;
    if (size > 0)
        font.setPointSize(size);
    return font;
}
