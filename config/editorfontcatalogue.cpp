#include "config/editorfontcatalogue.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

namespace {

class SystemFontCatalogue : public EditorFontCatalogue
{
public:
    QStringList families() const override { return QFontDatabase().families(QFontDatabase::Any); }

    bool isUsable(const QString &family, int pointSize) const override
    {
        QFont font(family, pointSize > 0 ? pointSize : 10);
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        const QFontMetrics metrics(font);
        for (QChar c : {QLatin1Char('0'), QLatin1Char('a'), QLatin1Char('A')}) {
            if (!metrics.inFont(c) || metrics.horizontalAdvance(c) <= 0)
                return false;
        }
        return true;
    }

    EditorFontFacts facts(const QString &family) const override
    {
        QFontDatabase database;
        EditorFontFacts facts;
        facts.fixedPitch = database.isFixedPitch(family);
        facts.smoothlyScalable = database.isSmoothlyScalable(family);
        facts.scalable = database.isScalable(family);
        facts.smoothTenPointsInEveryStyle = true;
        for (const QString &style : database.styles(family)) {
            if (!database.smoothSizes(family, style).contains(10))
                facts.smoothTenPointsInEveryStyle = false;
            const bool bold = database.bold(family, style);
            const bool italic = database.italic(family, style);
            if (bold && !italic)
                facts.boldStyle = true;
            if (italic && !bold)
                facts.italicStyle = true;
        }
        return facts;
    }
};

} // namespace

const EditorFontCatalogue &EditorFontCatalogue::system()
{
    static const SystemFontCatalogue catalogue;
    return catalogue;
}
