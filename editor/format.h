#pragma once

// How one text style of a colour scheme is drawn: foreground and background
// colours (an invalid colour leaves the widget's own) and the font's weight
// and slant.

#include <QColor>

namespace Scrivel {

class Format
{
public:
    Format() = default;
    Format(const QColor &foreground, const QColor &background) : m_foreground(foreground), m_background(background)
    {
    }

    QColor foreground() const { return m_foreground; }
    QColor background() const { return m_background; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }

    void setForeground(const QColor &colour) { m_foreground = colour; }
    void setBackground(const QColor &colour) { m_background = colour; }
    void setBold(bool bold) { m_bold = bold; }
    void setItalic(bool italic) { m_italic = italic; }

    bool operator==(const Format &other) const;
    bool operator!=(const Format &other) const { return !(*this == other); }

private:
    QColor m_foreground;
    QColor m_background;
    bool m_bold = false;
    bool m_italic = false;
};

} // namespace Scrivel
