#include "libs/util-gui/fixedpitchfont.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace {

bool isUsableFont(const QString &family, int pointSize)
{
    const QFont font(family, pointSize);
    const QFontMetrics fm(font);
    for (const QChar c : { QLatin1Char('0'), QLatin1Char('a'), QLatin1Char('A') }) {
        if (!fm.inFont(c) || fm.horizontalAdvance(c) <= 0)
            return false;
    }
    return true;
}

const char *const goodFontPreferred[] = { "Courier New", "Bitstream Terminal", "Monospace", "Typewriter",
                                          "FreeMono",    "Lucidatypewriter",   "LucidaTypewriter", "Terminus" };

int fallbackScore(QFontDatabase &db, const QString &family, int pointSize)
{
    int score = 0;
    if (db.isFixedPitch(family))
        score += 512;
    if (db.isSmoothlyScalable(family))
        score += 128;
    else if (db.isScalable(family))
        score += 64;
    const QStringList styles = db.styles(family);
    bool sizeInAll = true;
    bool boldUpright = false;
    bool italicNormal = false;
    for (const QString &style : styles) {
        if (!db.smoothSizes(family, style).contains(pointSize))
            sizeInAll = false;
        const bool bold = db.bold(family, style);
        const bool italic = db.italic(family, style);
        boldUpright = boldUpright || (bold && !italic);
        italicNormal = italicNormal || (italic && !bold);
    }
    if (sizeInAll)
        score += 256;
    if (boldUpright)
        score += 32;
    if (italicNormal)
        score += 16;
    return score;
}

} // namespace

QFont findGoodFont(int pointSize)
{
    QFontDatabase db;
    const QStringList families = db.families();

    QString best;
    int bestScore = 0;
    for (const QString &family : families) {
        for (int i = 0; i < int(sizeof goodFontPreferred / sizeof *goodFontPreferred); ++i) {
            if (family == QLatin1String(goodFontPreferred[i]) && 768 + i > bestScore
                && isUsableFont(family, pointSize)) {
                best = family;
                bestScore = 768 + i;
            }
        }
    }
    if (best.isEmpty()) {
        for (const QString &family : families) {
            const int score = fallbackScore(db, family, pointSize);
            if (score > bestScore && isUsableFont(family, pointSize)) {
                best = family;
                bestScore = score;
            }
        }
    }
    if (best.isEmpty()) {
        // Qt's last resort is what the font search itself falls back to.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        best = QFont().lastResortFamily();
        QT_WARNING_POP
    }
    return QFont(best, pointSize);
}
