#pragma once

// What the code viewer's default-font rule asks of the fonts installed: the
// families in the font database's order and, for each, whether it draws
// the text of the code viewer and how well it scales. The system catalogue
// asks Qt's font database; tests give their own lists.

#include <QString>
#include <QStringList>

struct EditorFontFacts
{
    bool fixedPitch = false;
    bool smoothlyScalable = false;
    bool scalable = false;
    // Every style offers the smooth size of 10 points (also with no styles).
    bool smoothTenPointsInEveryStyle = false;
    // One style is bold and not italic; one is italic and not bold.
    bool boldStyle = false;
    bool italicStyle = false;
};

class EditorFontCatalogue
{
public:
    virtual ~EditorFontCatalogue() = default;
    // Every family the database lists for any writing system, in its order.
    virtual QStringList families() const = 0;
    // A font of the family at that size (default weight, not italic) has
    // "0", "a" and "A", each with an advance greater than 0.
    virtual bool isUsable(const QString &family, int pointSize) const = 0;
    virtual EditorFontFacts facts(const QString &family) const = 0;

    // The catalogue of Qt's font database.
    static const EditorFontCatalogue &system();
};
