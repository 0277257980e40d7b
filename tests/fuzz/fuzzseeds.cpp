// Writes the seeds that are binary forms: portal messages (their stream
// form, as the message targets take them), value streams, login lines and
// small program files. Each goes to <folder>/<target>/<name>.
//
//     fuzz-seeds tests/fuzz/seeds
//
// The messages are those the suite's portal tests exchange; the ones named
// regression-* are inputs of faults found before.

#include "fuzzsupport.h"
#include "fuzzvalues.h"
#include "common/productversion.h"
#include "config/kyrconfig.h"
#include "portal/portal.h"
#include "portal/clientmessage.h"
#include "portal/portalmessages.h"
#include "protocol/stream/xmlframing.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdio>
#include <cstring>
#include <elf.h>

namespace {

// The folder named on the command line. main sets it before anything is written, and put() joins
// the target and file name to it.
QString s_root;

// Writes one seed, making the target's folder if need be and replacing a file of the same name. A
// failed open or a short write is reported on stderr, and the run goes on with the next seed.
void put(const QString &target, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(s_root + QLatin1Char('/') + target);
    QFile file(s_root + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// The layout that the hand-written streams below imitate: a 32-bit entry count, then each key
// followed by its value as a variant (type id, null flag, data).
QByteArray streamOf(const QVariantMap &map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << map;
    return bytes;
}

// A call's command id and its answer's response id carry the same number, 12 in the seeds below.
const QString ReceiverIdKey = QStringLiteral("MessagePipe receiver id");
const QString CommandIdKey = QStringLiteral("MessagePipe command id");
const QString ResponseIdKey = QStringLiteral("MessagePipe response id");

// A date-time with the time-zone spec and a zone that does not exist, in
// the variant stream form: type, null flag, date, time, spec, zone id.
QByteArray unknownZoneDateTimeVariant()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Written field by field, since no valid QTimeZone could be made from the id "x" and then
    // streamed.
    out << quint32(QMetaType::QDateTime) << quint8(0) << qint64(2459000) << quint32(0) << qint8(Qt::TimeZone)
        << QStringLiteral("x");
    return bytes;
}

// A one-entry map whose value is that variant stream.
QByteArray mapWithVariant(const QString &key, const QByteArray &variant)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(1) << key;
    // Appended raw, because streaming a QByteArray would put its length in front. `out` is not
    // used again, so the array may grow behind its back.
    bytes.append(variant);
    return bytes;
}

// Well-formed messages, each as a file name and a stream form. The handshake must stay first:
// writeMessages() takes entry 0 as the opening message and pairs it with every later one.
QList<QPair<QString, QByteArray>> messages()
{
    QList<QPair<QString, QByteArray>> list;
    const auto add = [&list](const QString &name, const ClientMessage &message) {
        list << qMakePair(name, streamOf(message.map()));
    };
    ClientMessage hello(PortalMessages::handShake());
    hello.insert(QStringLiteral("kyr-remoted version"), versionWithProtocol(RemoteDaemonProtocol));
    hello.insert(QStringLiteral("kyr-remoted full version"), QStringLiteral("9.9.9-far"));
    hello.insert(QStringLiteral("kyr path"), QStringLiteral("/far/inst"));
    hello.insert(QStringLiteral("reverse connect args"), QStringList{QStringLiteral("-a"), QStringLiteral("b")});
    add(QStringLiteral("handshake"), hello);

    ClientMessage emitted(PortalMessages::objectEmit());
    emitted.insert(ReceiverIdKey, 1);
    emitted.insert(QStringLiteral("id"), 3);
    emitted.insert(QStringLiteral("signal"), QStringLiteral("changed(QString,int)"));
    emitted.insert(QStringLiteral("arguments"), QVariantList{QStringLiteral("text"), 7});
    add(QStringLiteral("object-emit"), emitted);

    ClientMessage ping(PortalMessages::ping());
    ping.insert(ReceiverIdKey, 1);
    add(QStringLiteral("ping"), ping);

    ClientMessage gone(PortalMessages::disconnected());
    gone.insert(ReceiverIdKey, 1);
    gone.insert(QStringLiteral("close reason"), QStringLiteral("the far end went away"));
    add(QStringLiteral("disconnected"), gone);

    ClientMessage exception(QStringLiteral("exception"));
    exception.insert(ReceiverIdKey, 1);
    exception.insert(QStringLiteral("trace"), QStringLiteral("at f()"));
    exception.insert(QStringLiteral("msgs"), QStringList{QStringLiteral("it failed")});
    add(QStringLiteral("exception"), exception);

    ClientMessage call(PortalMessages::invoke());
    call.insert(CommandIdKey, 12);
    call.insert(QStringLiteral("id"), 3);
    call.insert(QStringLiteral("slot"), QStringLiteral("echo(QString,int)"));
    // Q_ARG keeps only the address of its value, so both values must outlive the encodeArguments
    // call.
    const QString text = QStringLiteral("abc");
    const int number = 5;
    call.insert(QStringLiteral("args"), ClientMessage::encodeArguments(Q_ARG(QString, text), Q_ARG(int, number)));
    add(QStringLiteral("invoke"), call);

    ClientMessage answer(QStringLiteral("answer"));
    // Answers the invoke message above, hence the same id.
    answer.insert(ResponseIdKey, 12);
    answer.insert(QStringLiteral("returnOk"), true);
    answer.insert(QStringLiteral("return"), ClientMessage::encodeReturn(QVariant(QStringLiteral("abc"))));
    add(QStringLiteral("answer"), answer);

    ClientMessage finished(QStringLiteral("finished(int,QProcess::ExitStatus)"));
    finished.insert(ReceiverIdKey, 1);
    finished.insert(QStringLiteral("class name"), PortalMessages::remoteProxyProcess());
    finished.insert(QStringLiteral("mId"), 0);
    finished.insert(QStringLiteral("exitCode"), 3);
    finished.insert(QStringLiteral("exitStatus"), 1);
    add(QStringLiteral("proxy-finished"), finished);

    ClientMessage error(QStringLiteral("error(QProcess::ProcessError)"));
    error.insert(QStringLiteral("class name"), PortalMessages::remoteProxyProcess());
    error.insert(QStringLiteral("mId"), 0);
    error.insert(QStringLiteral("err"), 2);
    add(QStringLiteral("proxy-error"), error);

    ClientMessage written(QStringLiteral("bytesWritten(qint64)"));
    written.insert(QStringLiteral("class name"), PortalMessages::remoteProxyProcess());
    written.insert(QStringLiteral("mId"), 0);
    // The cast decides the type id that the variant writes to the stream; a plain 4096 would go
    // out as an int, in 4 bytes instead of 8.
    written.insert(QStringLiteral("bytes"), qint64(4096));
    add(QStringLiteral("proxy-bytes-written"), written);
    return list;
}

// Messages that showed faults.
QList<QPair<QString, QByteArray>> faultMessages()
{
    QList<QPair<QString, QByteArray>> list;
    // 19 bytes: one entry "a" holding a list that claims 0x7fffffff elements.
    {
        // Built by hand, as a real list cannot claim elements it does not hold. The 19 bytes are 4
        // for the entry count, 6 for the key (a 4-byte length and one UTF-16 unit), 4 for the type
        // id, 1 for the null flag and 4 for the list's count.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << quint32(1) << QStringLiteral("a") << quint32(QMetaType::QVariantList) << quint8(0)
            << quint32(0x7fffffff);
        list << qMakePair(QStringLiteral("regression-list-count"), bytes);
    }
    // A polygon that claims 0x7fffffff points.
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Same 19-byte layout with another type id; the stream ends where the first point would
        // begin.
        out << quint32(1) << QStringLiteral("a") << quint32(QMetaType::QPolygon) << quint8(0) << quint32(0x7fffffff);
        list << qMakePair(QStringLiteral("regression-polygon-count"), bytes);
    }
    // An "object emit" whose argument is a date-time in an unknown zone.
    {
        QByteArray args;
        QDataStream out(&args, QIODevice::WriteOnly);
        // Header of a list with one element. The element is a variant too, so it brings its own
        // type id and null flag.
        out << quint32(QMetaType::QVariantList) << quint8(0) << quint32(1);
        args.append(unknownZoneDateTimeVariant());
        QByteArray bytes;
        QDataStream map(&bytes, QIODevice::WriteOnly);
        // The count must equal the number of key and value pairs written below. Each value has to
        // be a variant: a bare 1 would lack the type id and null flag, and everything after it
        // would be read out of step.
        map << quint32(4) << QStringLiteral("MessagePipe receiver id") << QVariant(1);
        map << QStringLiteral("arguments");
        // Goes through the stream, unlike the append above, because more entries follow and the
        // stream must keep its position; writeRawData adds no length.
        map.writeRawData(args.constData(), args.size());
        map << QStringLiteral("command name") << QVariant(PortalMessages::objectEmit());
        map << QStringLiteral("id") << QVariant(3);
        list << qMakePair(QStringLiteral("regression-datetime-zone"), bytes);
    }
    // The same date-time directly as a map value, with no argument list around it.
    list << qMakePair(QStringLiteral("regression-datetime-zone-value"),
                      mapWithVariant(QStringLiteral("when"), unknownZoneDateTimeVariant()));
    // 12 bytes: a map whose first entry's variant ends after its type id,
    // 83 (a GUI value) under bit 30.
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The entry count also claims far more than the one entry begun here, so the data ends
        // while entries are still expected.
        out << quint32(0x21000053) << QString(QLatin1String("")) << quint32(0x40000053);
        list << qMakePair(QStringLiteral("regression-header-cut-after-type"), bytes);
    }
    // A far process that finished with the largest exit code.
    {
        // Well formed apart from its extreme value, so it can be built with ClientMessage as in
        // messages().
        ClientMessage finished(QStringLiteral("finished(int,QProcess::ExitStatus)"));
        finished.insert(ReceiverIdKey, 1);
        finished.insert(QStringLiteral("class name"), PortalMessages::remoteProxyProcess());
        finished.insert(QStringLiteral("mId"), 0);
        finished.insert(QStringLiteral("exitCode"), 0x7fffffff);
        finished.insert(QStringLiteral("exitStatus"), 0);
        list << qMakePair(QStringLiteral("regression-exit-code-max"), streamOf(finished.map()));
    }
    return list;
}

// The same stream forms feed four targets and only the wrapping differs, so a message added to
// either list gets a seed in each of the four folders.
void writeMessages()
{
    for (const auto &entry : messages() + faultMessages()) {
        // The message targets take the stream form after a steering byte:
        // 0 (clientmessage: Base64 of the bytes), 0 (remoteportal: one
        // message), 0 (remoteproxy: the proxy's own id).
        for (const char *target : {"clientmessage", "remoteportal", "remoteproxy"})
            put(QLatin1String(target), entry.first, QByteArray(1, '\0') + entry.second);
        // The message pipe takes frames: the Base64 text of the stream form
        // in one frame, after a steering byte of 0 (one piece).
        put(QStringLiteral("messagepipe"), entry.first,
            QByteArray(1, '\0') + XmlFraming::startMarker + entry.second.toBase64() + XmlFraming::endMarker);
    }
    // The remote portal after its hand shake: a first message of the given
    // length (two bytes, high first), then the next.
    const QList<QPair<QString, QByteArray>> list = messages();
    // Relies on messages() putting the handshake first.
    const QByteArray hello = list.at(0).second;
    // Starts at 1 so that the handshake is not paired with itself.
    for (int i = 1; i < list.size(); ++i) {
        // A handshake of 300 bytes gives the length bytes 1 and 44 (1 * 256 + 44). Two bytes can
        // express at most 65535.
        const QByteArray steer = QByteArray(1, '\1') + char(hello.size() >> 8) + char(hello.size() & 0xff);
        put(QStringLiteral("remoteportal"), QStringLiteral("after-handshake-") + list.at(i).first,
            steer + hello + list.at(i).second);
    }
    // The same messages cut into pieces of 7 bytes.
    const QByteArray framed = XmlFraming::startMarker + messages().first().second.toBase64() + XmlFraming::endMarker
        + XmlFraming::frame(QStringLiteral("<replenishQuota quota=\"100\"/>"))
        + XmlFraming::frame(QStringLiteral("<close reason=\"bye\"/>"));
    // FuzzSupport::chunks() turns a step byte of 6 into a piece of 7 bytes, so four such steps
    // cover the first 28 bytes and the remainder is one last piece.
    put(QStringLiteral("messagepipe"), QStringLiteral("pieces"), QByteArray(1, '\4') + QByteArray(4, '\6') + framed);
}

// Each seed starts with a byte holding the type's position in streamableNames(). The files
// therefore fit only the order of the list they were written with, and have to be written anew
// when it changes.
void writeValues()
{
    const QStringList &names = FuzzValues::streamableNames();
    for (int i = 0; i < names.size(); ++i) {
        // Gives 0 for a name that is not registered, so FuzzValues::registerAll() has to run
        // first.
        const int type = QMetaType::type(names.at(i).toLatin1().constData());
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        if (QMetaType::typeFlags(type) & QMetaType::IsEnumeration) {
            // A made enum value is not initialised: the stream form of a
            // valid one (the low 32 bits of a 64-bit integer).
            out << qint64(3);
        } else {
            // A default-constructed value on the heap, owned here; it must be destroyed with the
            // same type id it was created with.
            void *value = QMetaType::create(type);
            QMetaType::save(out, type, value);
            QMetaType::destroy(type, value);
        }
        QString file = names.at(i);
        // Makes the type name fit for a file: "QList<int>" becomes "QList-int-". Names that differ
        // only in punctuation would end up in the same file.
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        put(QStringLiteral("portalvalues"), file, QByteArray(1, char(i)) + bytes);
    }
    // Positions from here on lie past the named types and select the Maybe forms; the list of
    // strings is the second of them, hence maybes + 1.
    const int maybes = names.size();
    // Collects what the callback streams, so that a steering byte can be put in front of it.
    const auto stream = [](auto write) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        write(out);
        return bytes;
    };
    put(QStringLiteral("portalvalues"), QStringLiteral("Maybe-QStringList"),
        QByteArray(1, char(maybes + 1)) + stream([](QDataStream &out) { out << true << QStringList{"a", "b"}; }));
    // Counts and enum values from the wire that showed faults.
    put(QStringLiteral("portalvalues"), QStringLiteral("regression-maybe-list-count"),
        QByteArray(1, char(maybes + 1)) + stream([](QDataStream &out) { out << true << quint32(0x7fffffff); }));
    // The name must be in the list: indexOf gives -1 for a missing one, which would turn into the
    // steering byte 0xff.
    put(QStringLiteral("portalvalues"), QStringLiteral("regression-int-list-count"),
        QByteArray(1, char(names.indexOf(QStringLiteral("QList<int>"))))
            + stream([](QDataStream &out) { out << quint32(0x7fffffff); }));
    put(QStringLiteral("portalvalues"), QStringLiteral("regression-shutdown-step"),
        QByteArray(1, char(names.indexOf(QStringLiteral("ShutdownStep::Enum"))))
            + stream([](QDataStream &out) { out << qint64(0x7fffffff); }));
}

// A 64-bit little-endian program with an interpreter, one loaded segment
// and a dynamic section naming two libraries and a run path; and the same
// as 32-bit big-endian.
template <typename Ehdr, typename Phdr, typename Dyn>
QByteArray program(bool bigEndian, int elfClass)
{
    // The length is given because the table starts with a NUL; without it the array would be
    // empty. DT_STRSZ below repeats the number and must change with it.
    const QByteArray strings = QByteArray("\0libc.so.6\0libm.so.6\0$ORIGIN/../lib:/opt/x\0/lib/ld.so\0", 51);
    const int phoff = sizeof(Ehdr);
    // File layout: header, three program headers, six dynamic entries, strings. For 64 bits that
    // is 64 + 3 * 56 = 232 for the dynamic section and 232 + 6 * 16 = 328 for the strings; for 32
    // bits it is 148 and 196.
    const int dynoff = phoff + 3 * int(sizeof(Phdr));
    const int dyncount = 6;
    const int stroff = dynoff + dyncount * int(sizeof(Dyn));
    QByteArray image(stroff + strings.size(), '\0');
    // Reverses the bytes of a value when big-endian output is wanted and otherwise leaves it in
    // host order, which presumes a little-endian host. It works on the width it is given, so
    // callers cast to the field's own type first: a 16-bit 3 becomes 00 03, while an int would be
    // reversed over four bytes.
    auto swap = [bigEndian](auto value) {
        if (!bigEndian)
            return value;
        decltype(value) result;
        auto *in = reinterpret_cast<unsigned char *>(&value);
        auto *out = reinterpret_cast<unsigned char *>(&result);
        for (size_t i = 0; i < sizeof value; ++i)
            out[i] = in[sizeof value - 1 - i];
        return result;
    };
    // Zeroed, so fields not set below, such as the section header count, read as absent. The
    // e_ident entries are single bytes and need no swap.
    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = bigEndian ? ELFDATA2MSB : ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = swap(decltype(header.e_type)(ET_EXEC));
    header.e_machine = swap(decltype(header.e_machine)(bigEndian ? EM_PPC : EM_X86_64));
    header.e_phoff = swap(decltype(header.e_phoff)(phoff));
    header.e_phentsize = swap(decltype(header.e_phentsize)(sizeof(Phdr)));
    header.e_phnum = swap(decltype(header.e_phnum)(3));
    // Copied rather than written through a cast pointer, since the byte array promises no
    // alignment for these structures.
    std::memcpy(image.data(), &header, sizeof header);
    Phdr ph[3]{};
    ph[0].p_type = swap(decltype(ph[0].p_type)(PT_INTERP));
    ph[0].p_offset = swap(decltype(ph[0].p_offset)(stroff + 42));
    ph[0].p_filesz = swap(decltype(ph[0].p_filesz)(9));
    ph[1].p_type = swap(decltype(ph[1].p_type)(PT_LOAD));
    // p_offset stays 0, so the whole file is mapped from this address and an address minus
    // 0x400000 is a file offset.
    ph[1].p_vaddr = swap(decltype(ph[1].p_vaddr)(0x400000));
    ph[1].p_filesz = swap(decltype(ph[1].p_filesz)(image.size()));
    ph[2].p_type = swap(decltype(ph[2].p_type)(PT_DYNAMIC));
    ph[2].p_offset = swap(decltype(ph[2].p_offset)(dynoff));
    ph[2].p_filesz = swap(decltype(ph[2].p_filesz)(dyncount * sizeof(Dyn)));
    std::memcpy(image.data() + phoff, ph, sizeof ph);
    // The names are offsets into `strings`: 1 is libc.so.6, 11 is libm.so.6 and 21 the run path.
    // DT_STRTAB is an address, not an offset: 0x400000 + 328 = 0x400148 in the 64-bit file.
    // DT_NULL ends the section and must stay last.
    const qint64 entries[dyncount][2] = {{DT_NEEDED, 1},  {DT_NEEDED, 11},  {DT_RUNPATH, 21},
                                         {DT_STRTAB, 0x400000 + stroff}, {DT_STRSZ, 51}, {DT_NULL, 0}};
    for (int i = 0; i < dyncount; ++i) {
        Dyn entry{};
        entry.d_tag = swap(decltype(entry.d_tag)(entries[i][0]));
        entry.d_un.d_val = swap(decltype(entry.d_un.d_val)(entries[i][1]));
        std::memcpy(image.data() + dynoff + i * sizeof(Dyn), &entry, sizeof entry);
    }
    std::memcpy(image.data() + stroff, strings.constData(), size_t(strings.size()));
    return image;
}

// The structure types and the class byte must agree, as program() does not derive one from the
// other.
void writePrograms()
{
    put(QStringLiteral("elf"), QStringLiteral("dynamic-64-le"),
        program<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(false, ELFCLASS64));
    put(QStringLiteral("elf"), QStringLiteral("dynamic-32-be"),
        program<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(true, ELFCLASS32));
    // Has no ELF magic, for the path where a file is not a program.
    put(QStringLiteral("elf"), QStringLiteral("script"), QByteArray("#!/bin/sh\nexec true\n"));
}

// Steering bytes are made with QByteArray(1, c), because a "\0" literal would convert to an empty
// array and the byte would be lost.
void writeLogins()
{
    const QByteArray challenge(64, 'a');
    const QByteArray digest(40, '0');
    const QByteArray frame = XmlFraming::frame(QStringLiteral("<hello/>"));
    // Steering byte: reader (low 2 bits), mode "off" (bits 2-3 zero).
    put(QStringLiteral("login"), QStringLiteral("stream-challenge"),
        QByteArray(1, '\0') + challenge + " client kyr\n" + digest + "\n" + frame);
    // 4 is binary 0100: still reader 0, but with mode bits 01.
    put(QStringLiteral("login"), QStringLiteral("stream-challenge-cram"),
        QByteArray(1, '\4') + challenge + " client kyr\n" + digest + "\n");
    put(QStringLiteral("login"), QStringLiteral("socket-challenge"), QByteArray(1, '\1') + challenge + "\n" + digest + "\n");
    put(QStringLiteral("login"), QStringLiteral("client-answer"),
        QByteArray(1, '\2') + digest + " " + challenge + " server\n" + frame);
    // 0x42 is binary 0100 0010: reader 2 and mode 0 as above, plus bit 6. No frame follows the
    // line.
    put(QStringLiteral("login"), QStringLiteral("client-answer-closed"),
        QByteArray(1, '\x42') + digest + " " + challenge + "\n");
}

// A session document's configuration element, as a default configuration
// writes it.
void writeSession()
{
    // The saveable target also makes the local portal before it builds a configuration.
    Portal::localPortal(true);
    const QString system = FuzzSupport::writeScratchFile(
        QStringLiteral("system.config"), "Config File\n\n[version]\nversion = 59\ntype = system\n");
    // Unlike the target's own user file, this one sets a value.
    const QString user = FuzzSupport::writeScratchFile(
        QStringLiteral("user.config"), "Config File\n\n[version]\nversion = 59\ntype = user\n\n[startup]\n"
                                       "default number of processes = 4\n");
    KyrConfig config(system, user);
    config.read();
    // No steering byte: the saveable target reads its whole input as UTF-8 text.
    put(QStringLiteral("saveable"), QStringLiteral("configuration"), config.saveToString().toUtf8());
}

} // namespace

// Order matters: the application and type registration come before the writers that use them, and
// s_root before the first put().
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    // Only argv[0] is copied and Qt gets its own argument array, so argv[1] is still intact below.
    FuzzSupport::initialise(&argc, &argv, FuzzSupport::GuiApplication);
    FuzzValues::registerAll();
    s_root = QString::fromLocal8Bit(argv[1]);
    writeMessages();
    writeValues();
    writePrograms();
    writeLogins();
    writeSession();
    return 0;
}
