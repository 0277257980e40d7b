#pragma once

// A source position given as text, as the command line's jump-to option
// takes it: FILE_NAME:LINE_NUMBER[:COLUMN_NUMBER], with colons and
// backslashes inside the file name escaped by a backslash, or else a
// function name.

#include "common/position.h"

#include <QString>
#include <QStringList>

class QDebug;

class PositionString
{
public:
    enum State {
        OK = 0,
        TOO_FEW_PARTS = 1,
        TOO_MANY_PARTS = 2,
        INVALID_FILENAME = 3,
        INVALID_LINE_NUMBER = 4,
        INVALID_COLUMN_NUMBER = 5,
    };

    explicit PositionString(const QString &text);

    bool isValid() const { return m_state == OK; }
    State state() const { return m_state; }
    // "OK", "TOO_FEW_PARTS" ...; "(Unknown state)" for any other value.
    QString stateName() const { return stateName(m_state); }
    static QString stateName(State state);
    // Defaults (line and column -1) unless valid.
    const Position &position() const { return m_position; }
    bool hasColumn() const { return m_position.column > 0; }
    void setColumn(int column) { m_position.column = column; }
    // The text it was made from unless valid; else the escaped fields of
    // file, line, column (when above 0) and address (when not 0), or the
    // function name.
    QString toString() const;
    const QString &text() const { return m_text; }

private:
    void readFields(const QStringList &fields);

    Position m_position;
    QString m_text;
    State m_state = OK;
};

// Written without spacing and followed by one blank, for example
// PositionString (valid = No, state = TOO_FEW_PARTS, string = "a").
QDebug operator<<(QDebug debug, const PositionString &position);

// The text holds a ":" and no "::" that is not preceded by a backslash:
// main.c:12 is a position, ns::solve a function name.
bool isPositionText(const QString &text);

// Fields joined by ":", each backslash inside a field written as two and
// each colon as a backslash and a colon.
QString joinEscaped(const QStringList &fields);
// The inverse: splits at each ":" preceded by an even number of
// backslashes, then a backslash followed by any character gives that
// character. Empty fields are kept.
QStringList splitEscaped(const QString &text);
