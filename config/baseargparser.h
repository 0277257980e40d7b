#pragma once
// The command-line engine shared by every parser of both tools.
//
// A parser registers its options in its constructors, parses an argument
// list once and then answers queries for option values by canonical option
// name. Parsing stops at the first error; the error is recorded in the
// parser (the first one wins unless a later one is forced) and reported by
// the caller.
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One registered option.
struct ArgParserOption
{
    // Value kinds; the numbers are part of every option table.
    enum Kind {
        Flag = 1,              // the option alone; records "true"
        RequiredValue = 2,     // name=value, or the next argument (always consumed)
        ValueOrFollowing = 3,  // name=value, else the next argument's text (not consumed), else "true"
        OptionalValue = 4      // the option alone ("true") or name=value
    };

    int shown = 0;        // non-zero: listed in the usage text
    QString name;         // canonical name without dashes
    QStringList aliases;  // further names without dashes
    QString placeholder;  // value placeholder of the usage text; empty for none
    QString help;         // help text, may hold "\n"
    int kind = Flag;
    int integer = 0;      // 1: the value must be a base-10 integer
};

class BaseArgParser : public QObject
{
    Q_OBJECT
public:
    explicit BaseArgParser(int mode, QObject *parent = nullptr);
    ~BaseArgParser() override;

    // Registration.
    void addOptionWithAliases(int shown, const QString &name, const QStringList &aliases,
                              const QString &placeholder, const QString &help, int kind, int integer);
    void addOption(int shown, const QString &name, const QString &placeholder, const QString &help,
                   int kind, int integer);
    void addFlag(int shown, const QString &name, const QString &help, int kind, int integer);
    void addFlagWithAliases(int shown, const QString &name, const QStringList &aliases,
                            const QString &help, int kind, int integer);
    void setUsageHeader(const QString &text) { m_usageHeader = text; }
    void setUsageFooter(const QString &text) { m_usageFooter = text; }
    QString usageHeader() const { return m_usageHeader; }
    QString usageFooter() const { return m_usageFooter; }

    // Parses the argument list (without the program path). True when no
    // error is recorded afterwards. Does nothing once an error is recorded.
    bool parse(const QStringList &arguments);

    // Values, by canonical name (aliases are not keys).
    bool isSet(const QString &name) const;
    bool contains(const QString &name) const;
    QString value(const QString &name) const;
    QStringList valueList(const QString &name) const;
    QString values(const QString &name) const;
    int intValue(const QString &name, bool *ok = nullptr) const;

    // Errors.
    void setError(const QString &text, bool force = false);
    bool hasError() const { return m_hasError; }
    QString errorText() const { return m_errorText; }

    // Display forms.
    static QString dashedName(const QString &name);
    static QString singleDashName(const QString &name);
    QString optionText(const QString &name) const;
    QStringList givenSpellings() const { return m_givenSpellings; }

    // The usage text of a parser: header, option entries, footer.
    static QString helpText(const BaseArgParser *parser);
    QString helpText() const { return helpText(this); }

    // The registered option of that name or alias; null when none.
    const ArgParserOption *findOption(const QString &nameOrAlias) const;

    int mode() const { return m_mode; }
    int isLenient() const { return m_lenient; }

protected:
    // Receives the arguments after "--" or from the first argument that is
    // not an option on. Returns 1 for an error, with its text in errorText.
    virtual int handleTrailingArguments(const QStringList &arguments, QString &errorText) = 0;

    void setLenient(int lenient) { m_lenient = lenient; }
    // Replaces the value list of a name (used when values are normalised).
    void setValueList(const QString &name, const QStringList &list) { m_values.insert(name, list); }

private:
    void appendValue(const ArgParserOption &option, const QString &value);

    int m_lenient = 0;
    QMap<QString, QSharedPointer<ArgParserOption>> m_byName;
    QHash<QString, QSharedPointer<ArgParserOption>> m_lookup;
    QHash<QString, QStringList> m_values;
    QStringList m_givenSpellings;
    QString m_usageHeader;
    QString m_usageFooter;
    bool m_hasError = false;
    QString m_errorText;
    int m_mode = 0;
};

// Splits a text into lines of at most width characters, breaking at the
// last blank before the width where there is one (the blank is dropped).
// An empty text gives one empty line.
QStringList wrapUsageText(const QString &text, int width);
// The same for a line of the help text that begins with blanks (a second
// usage form, an example): its continuation lines keep them, and an example
// set out in two columns (two or more blanks between them) continues under
// its second column, so that nothing wraps back to the left. Where that
// leaves fewer than 20 columns, or the line begins with no blank, it is
// wrapUsageText().
QStringList wrapIndentedText(const QString &text, int width);
