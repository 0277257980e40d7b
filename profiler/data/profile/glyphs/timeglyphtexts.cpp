// The rich texts every glyph kind builds on: one share line, the category
// lines of a tooltip, the grouped share summary and the rescaling note.

#include "profiler/data/profile/glyphs/timeglyphdata.h"

#include "common/texthelpers.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/categoryphylum.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <algorithm>

namespace {

const QLatin1String lineBreak("<br/>");

QString percentText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A category text as it goes into a line whose share is filled in later: a
// "%" in it (a region named "50%1") must not be taken for the placeholder.
QString placeholderSafe(QString text)
{
    // The entity shows as a percent sign in rich text but means nothing to QString::arg().
    return text.replace(QLatin1Char('%'), QLatin1String("&#37;"));
}

float categoryHits(const TimeGlyphBin &bin, CategoryRef category)
{
    return bin.value(category);
}

} // namespace

QString TimeGlyphData::timeTerm(const OrqNomenclature *nomenclature)
{
    return nomenclature ? nomenclature->timeTerm(false) : tr("time");
}

QString TimeGlyphData::rangeTerm(const OrqNomenclature *nomenclature)
{
    return nomenclature ? nomenclature->rangeTerm(false) : tr("time");
}

QString TimeGlyphData::categorySentence(CategoryRef category) const
{
    return categoryDescription(category);
}

QString TimeGlyphData::categoryLabel(CategoryRef category) const
{
    return categoryName(category);
}

QString TimeGlyphData::groupSentence(const CategoryGroup *group) const
{
    return group ? group->description() : QString();
}

QString TimeGlyphData::groupLabel(const CategoryGroup *group) const
{
    return group ? group->name() : QString();
}

// With expectedSamples 200, a value of 25 becomes a bold 12.50. The callers here fill the other
// placeholders first, so the lowest one left is the slot of the share. The line ends in a break,
// which categoryTooltip() counts on when it trims the text.
QString TimeGlyphData::formatShare(double value, const QString &text, const QString &colour) const
{
    if (value <= 0)
        return QString();
    const double percentage = value * 100.0 / double(expectedSamples);
    QString share = htmlBold(percentText(percentage, 2));
    // The colour is empty when the glyph has no category information; the share then keeps the
    // colour of the surrounding text.
    if (!colour.isEmpty())
        share = QStringLiteral("<font color=%1>%2</font>").arg(colour, share);
    return htmlNoWrapSpan(text.arg(share)) + lineBreak;
}

// Members of one group share a heading line. With 200 expected samples and two members holding 30
// and 10, the first call gives a group line of 20.00 and an indented 15.00, the second call just
// an indented 5.00. shownGroups carries that memory between calls, so one tooltip has to pass the
// same set throughout.
QStringList TimeGlyphData::categoryLines(CategoryRef category, QSet<const CategoryGroup *> &shownGroups,
                                         const OrqNomenclature *nomenclature) const
{
    QStringList lines;
    const QString term = timeTerm(nomenclature);
    const QString colour = categoryInfo() ? categoryInfo()->colourName(category) : QString();
    const CategoryGroup *group = category ? category->group() : nullptr;
    if (group && !shownGroups.contains(group)) {
        int membersWithHits = 0;
        double sum = 0;
        for (CategoryRef member : group->members()) {
            const float hits = categoryHits(totals, member);
            if (hits > 0) {
                ++membersWithHits;
                sum += hits;
            }
        }
        // With a single member hit, the group line speaks for it in the category's own words and
        // the method ends there, as an indented line would repeat the same percentage.
        const QString name = placeholderSafe(membersWithHits < 2 ? categorySentence(category) : groupSentence(group));
        // The two arguments fill %1 and %2 and leave %3 for formatShare(); the percent sign after
        // it is literal. The indented line below leaves %4 in the same way.
        lines << formatShare(sum, tr("%3% of the %1 was %2").arg(term, name), colour);
        shownGroups.insert(group);
        if (membersWithHits <= 1)
            return lines;
    }
    const QString indent = group ? QString(QStringLiteral("&nbsp;")).repeated(8) : QString();
    const QString sentence = placeholderSafe(categorySentence(category));
    lines << formatShare(categoryHits(totals, category), tr("%1%4% of the %2 was %3").arg(indent, term, sentence),
                         colour);
    return lines;
}

QString TimeGlyphData::categoryTooltip(const OrqNomenclature *nomenclature) const
{
    const CategoryPhylum *family = phylum();
    if (!family)
        return QString();
    QStringList lines;
    QSet<const CategoryGroup *> shownGroups;
    for (CategoryRef category : family->displayTable()) {
        // A null table entry is a separator. It adds a blank line unless the previous element is
        // itself a bare break, so separators around categories without hits collapse into one.
        // Share lines also end in a break but are never equal to it.
        if (!category) {
            if (lines.isEmpty() || lines.last() != lineBreak)
                lines << lineBreak;
        } else if (categoryHits(totals, category) > 0) {
            lines << categoryLines(category, shownGroups, nomenclature);
        }
    }
    QString text = lines.join(QString());
    // Just one break is cut: when the last element is a separator, the break of the share line
    // before it stays.
    if (text.endsWith(lineBreak))
        text.chop(lineBreak.size());
    return text;
}

QString TimeGlyphData::tooltip(const OrqNomenclature *nomenclature, int) const
{
    return categoryTooltip(nomenclature);
}

QString TimeGlyphData::startParagraph(const QString &text)
{
    if (!text.startsWith(lineBreak))
        return text;
    return QStringLiteral("<p style='white-space:pre;'>") + text.mid(lineBreak.size());
}

QString TimeGlyphData::rescalingNote() const
{
    // The figure compares bins: 3 rescaled ones in a binCount() of 40 read 7.50.
    const int rescaled = rescaledBinCount();
    const int count = binCount();
    if (rescaled <= 0 || count <= 0)
        return QString();
    return QStringLiteral("<br/><br/>")
           + tr("<font color=red>%1</font>% (<i>%2 / %3</i>) of the samples shown in the time glyph have been "
                "rescaled as more than the maximum expected number of cores were sampled. To see the time glyph "
                "without rescaling increase the number of cores per process in the <i>Processes and Cores</i> "
                "dialog, accessible from the <i>Window</i> menu.")
                 .arg(htmlBold(percentText(rescaled * 100.0 / count, 2)), QString::number(rescaled),
                      QString::number(count));
}

// Percentages are relative to the covered part of the range: with expectedSamples 1000 in 10 bins,
// bins 2 to 4 cover 300, so a share of 60 reads 20.0.
QString TimeGlyphData::groupedShareSummary(bool asTable, int firstBin, int lastBin, bool withGroups) const
{
    const CategoryPhylum *family = phylum();
    const TimeGlyphDataCategoryInfo *info = categoryInfo();
    if (!family || !info)
        return QString();
    if (lastBin < 0)
        lastBin = binCount() - 1;
    CategoryShares shares;
    float covered = 0;
    accumulateCategoryShares(shares, *this, firstBin, lastBin, &covered);
    if (covered <= 0)
        return QString();

    const QString itemFormat = asTable ? QStringLiteral("<tr><td align=\"left\">%1 </td><td align=\"right\">"
                                                        "<font color=%2> %3</font> %</td></tr>")
                                       : QStringLiteral("%1 <font color=%2>%3</font> %");
    QStringList items;
    QSet<const CategoryGroup *> listedGroups;
    for (CategoryRef category : family->displayTable()) {
        // The test uses the totals of the whole range, not the chosen bins, so a category with
        // hits only in other bins is still listed, at 0.0.
        if (!category || categoryHits(totals, category) <= 0)
            continue;
        QString name;
        double value = 0;
        const CategoryGroup *group = withGroups ? category->group() : nullptr;
        // The first member with hits brings in the whole group: the value sums all its members,
        // while the colour is that of this one member.
        if (group) {
            if (listedGroups.contains(group))
                continue;
            listedGroups.insert(group);
            name = groupLabel(group);
            for (CategoryRef member : group->members())
                value += shares.share(member);
        } else {
            name = categoryLabel(category);
            value = shares.share(category);
        }
        const QString percentage = htmlBold(percentText(value * 100.0 / covered, 1));
        // One arg() call inserts all three texts without rescanning them, so a percent sign in a
        // name needs no escaping here.
        items << itemFormat.arg(name, info->colourName(category), percentage);
    }

    // With 300 covered and 240 categorised, 20.0 remains. The clamp keeps a total above the
    // covered amount from giving a negative share, and a remainder under 0.005 percent, such as
    // float rounding leaves, is not listed.
    const double uncategorised = std::max(double(covered) - double(shares.total()), 0.0) * 100.0 / covered;
    if (uncategorised >= 0.005) {
        const QString format = asTable ? tr("<tr><td>Uncategorized </td><td><font color=%1>%2</font> %</td></tr>")
                                       : tr("Uncategorized <font color=%1>%2</font> %");
        items << format.arg(info->baseColourName(), htmlBold(percentText(uncategorised, 1)));
    }
    return items.join(asTable ? QStringLiteral("\n") : QStringLiteral(",  "));
}
