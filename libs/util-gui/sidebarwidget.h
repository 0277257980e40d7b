/*
 * Holds the three properties that paintEvent turns into a fill and an edge line. The setters only
 * store their value, so a change shows with the next repaint.
 */
#pragma once

// A plain panel with a background colour and a one-pixel separating line
// along one of its edges.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QWidget>

class KYR_UTIL_GUI_EXPORT SideBarWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(LinePosition linePosition READ linePosition WRITE setLinePosition)
    Q_PROPERTY(QColor backgroundColour READ backgroundColour WRITE setBackgroundColour)
    Q_PROPERTY(QColor lineColour READ lineColour WRITE setLineColour)

public:
    enum LinePosition { North = 0, South = 1, West = 2, East = 3 };
    Q_ENUM(LinePosition)

    explicit SideBarWidget(QWidget *parent = nullptr);

    QColor backgroundColour() const { return m_backgroundColour; }
    void setBackgroundColour(const QColor &colour) { m_backgroundColour = colour; }
    QColor lineColour() const { return m_lineColour; }
    void setLineColour(const QColor &colour) { m_lineColour = colour; }
    LinePosition linePosition() const { return m_linePosition; }
    void setLinePosition(LinePosition position) { m_linePosition = position; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Both colours start out invalid, so a new panel paints neither fill nor line until they are
    // set.
    QColor m_backgroundColour;
    QColor m_lineColour;
    // Takes effect only once the line colour is valid.
    LinePosition m_linePosition = East;
};
