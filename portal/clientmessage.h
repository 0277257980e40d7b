#pragma once

// One portal message: a map from text keys to variants with a command name
// and named arguments. On the wire it is the Base64 text of the map's
// QDataStream form, carried as the content of one frame of the XML message
// stream. The class also knows the byte forms of invoke arguments and
// results and renders a message on one line for traces.

#include <QByteArray>
#include <QGenericArgument>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class ClientMessage
{
public:
    ClientMessage() = default;
    explicit ClientMessage(const QString &commandName);
    ClientMessage(const QString &commandName, const QVariant &param);
    ClientMessage(const QVariantMap &map); // NOLINT: a message is its map

    // --- Map access -----------------------------------------------------------
    bool contains(const QString &key) const { return m_map.contains(key); }
    QVariant value(const QString &key) const { return m_map.value(key); }
    void insert(const QString &key, const QVariant &value) { m_map.insert(key, value); }
    int remove(const QString &key) { return m_map.remove(key); }
    QStringList keys() const { return m_map.keys(); }
    int size() const { return m_map.size(); }
    bool isEmpty() const { return m_map.isEmpty(); }
    QVariant &operator[](const QString &key) { return m_map[key]; }
    QVariant operator[](const QString &key) const { return m_map.value(key); }
    const QVariantMap &map() const { return m_map; }
    bool operator==(const ClientMessage &other) const { return m_map == other.m_map; }
    bool operator!=(const ClientMessage &other) const { return m_map != other.m_map; }

    QString commandName() const;
    QString className() const;
    bool hasClassName() const;
    QVariant param() const;
    bool isException() const;

    // --- Wire form ------------------------------------------------------------
    // Base64 (standard alphabet, padded, no line breaks) of the serialised
    // map, as Latin-1 text.
    QString encode() const;
    // The message of a wire text; the empty message when the text does not
    // decode, with the reason in *error (when given): text that is not
    // Base64, or bytes that end before the map does.
    static ClientMessage decode(const QString &text, QString *error = nullptr);

    // --- Invoke blobs ---------------------------------------------------------
    // The argument blob: ten entries, each the argument's type name (null for
    // an empty position) followed, for a registered type, by its value.
    static QByteArray encodeArguments(QGenericArgument a0 = QGenericArgument(),
                                      QGenericArgument a1 = QGenericArgument(),
                                      QGenericArgument a2 = QGenericArgument(),
                                      QGenericArgument a3 = QGenericArgument(),
                                      QGenericArgument a4 = QGenericArgument(),
                                      QGenericArgument a5 = QGenericArgument(),
                                      QGenericArgument a6 = QGenericArgument(),
                                      QGenericArgument a7 = QGenericArgument(),
                                      QGenericArgument a8 = QGenericArgument(),
                                      QGenericArgument a9 = QGenericArgument());
    // Reads an argument blob back: the ten type names, and for each a value
    // (an invalid variant where the name names no registered type). False,
    // with the reason in *error, when the blob ends early or a value does
    // not read.
    static bool decodeArguments(const QByteArray &blob, QStringList *typeNames, QVariantList *values,
                                QString *error = nullptr);
    // The return blob: the type name followed by the value.
    static QByteArray encodeReturn(const char *typeName, const void *data);
    static QByteArray encodeReturn(const QVariant &value);
    // Loads the value of the type that r names from a return blob into r's
    // storage. Nothing is touched, and the result is false, when the answer
    // says the call failed (returnOk false), when r names no registered type
    // or when the value does not read.
    static bool decodeReturn(const QByteArray &blob, bool returnOk, QGenericReturnArgument r);

    // The object emission bytes of an "object emit" message: id (qint32),
    // signal signature (QString), arguments (QVariantList). Empty, with a
    // warning, when an argument cannot be written (a date-time whose zone is
    // not valid here).
    static QByteArray objectEmitBytes(const ClientMessage &message);

    // --- Traces ---------------------------------------------------------------
    // The message on one line; a password never shows.
    QString traceText() const;
    static QString tracePair(const QString &key, const QVariant &value);
    static QString traceArguments(const QByteArray &blob);
    static QString traceReturn(const QByteArray &blob);
    static QString traceValue(const QVariant &value);

private:
    QVariantMap m_map;
};

Q_DECLARE_METATYPE(ClientMessage)

// Accepts a message when every key of the pattern is present in it with
// the same value compared as text.
class ClientMessagePredicateBase
{
public:
    virtual ~ClientMessagePredicateBase() = default;
    virtual bool test(const ClientMessage &message) const = 0;
};

class ClientMessagePredicate : public ClientMessagePredicateBase
{
public:
    explicit ClientMessagePredicate(const ClientMessage &pattern) : m_pattern(pattern) {}
    bool test(const ClientMessage &message) const override;
    const ClientMessage &pattern() const { return m_pattern; }

private:
    ClientMessage m_pattern;
};

// Accepts every message.
class AcceptAllMessages : public ClientMessagePredicateBase
{
public:
    bool test(const ClientMessage &) const override { return true; }
};
