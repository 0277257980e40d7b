// The stream forms of the portal's value types: the first byte picks the
// type, the rest is its stream form. A value that reads is written again
// and read back, as a value passed on by a portal would be.

#include "fuzzsupport.h"
#include "fuzzvalues.h"
#include "portal/maybe.h"
#include "portal/portalcontainers.h"

#include <QDataStream>
#include <QMetaType>
#include <QStringList>

namespace {

template <typename T>
void readMaybe(const QByteArray &bytes)
{
    QDataStream in(bytes);
    Maybe<T> value;
    in >> value;
    QByteArray again;
    QDataStream out(&again, QIODevice::WriteOnly);
    out << value;
}

void readRegistered(int type, const QByteArray &bytes)
{
    void *value = QMetaType::create(type);
    if (!value)
        return;
    QDataStream in(bytes);
    if (QMetaType::load(in, type, value) && in.status() == QDataStream::Ok) {
        QByteArray again;
        QDataStream out(&again, QIODevice::WriteOnly);
        QMetaType::save(out, type, value);
        void *copy = QMetaType::create(type);
        QDataStream back(again);
        QMetaType::load(back, type, copy);
        QMetaType::destroy(type, copy);
    }
    QMetaType::destroy(type, value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    FuzzValues::registerAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const QStringList &names = FuzzValues::streamableNames();
    const int pick = input.takeByte();
    const QByteArray bytes = input.rest();
    const int maybes = 4;
    const int choice = pick % (names.size() + maybes);
    switch (choice - names.size()) {
    case 0: readMaybe<QString>(bytes); break;
    case 1: readMaybe<QStringList>(bytes); break;
    case 2: readMaybe<StringMap>(bytes); break;
    case 3: readMaybe<bool>(bytes); break;
    default: readRegistered(QMetaType::type(names.at(choice).toLatin1().constData()), bytes); break;
    }
    return 0;
}
