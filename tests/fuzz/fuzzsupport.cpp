/*
 * Prepares the process for a fuzz run and gives the targets helpers for cutting up input and for
 * scratch files. The shared state sits in one Process object, which initialise() fills;
 * scratchPath() and writeScratchFile() use its folder and so need initialise() to have run. An
 * exit handler takes the application and the folder down again. The input helpers touch none of
 * that state and work on copies or on their own cursor.
 */
#include "fuzzsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Process
{
    // Qt keeps references to argc and argv as long as the application lives, so they are held
    // here; `program` owns the text argv[0] points to.
    int argc = 1;
    char *argv[2] = {nullptr, nullptr};
    QByteArray program;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<QCoreApplication> app;
};

Process &process()
{
    // Constructed before initialise() registers its exit handler, and therefore destroyed after
    // that handler has run.
    static Process p;
    return p;
}

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void FuzzSupport::initialise(int *argc, char ***argv, Application kind)
{
    Process &p = process();
    // Later calls do nothing, even with another kind.
    if (p.app)
        return;
    p.program = (argc && *argc > 0) ? QByteArray((*argv)[0]) : QByteArray("fuzz");
    p.argv[0] = p.program.data();
    // The environment must be set before the application object is built, as Qt reads the platform
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    p.scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corveth-fuzz-XXXXXX"));
    const QString home = p.scratch->filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(p.scratch->path()));
    if (qEnvironmentVariableIsEmpty("CORVETH_FUZZ_MESSAGES"))
        qInstallMessageHandler(quietHandler);
    if (kind == GuiApplication) {
        p.app = std::make_unique<QApplication>(p.argc, p.argv);
        // Qt's font cache is a global made on first use, and the application
        // object empties it when it goes. Made later, by an input that
        // measures a font, it would be destroyed before the handler below
        // runs, and the fonts it held would be left behind as leaks.
        QFontMetrics(QApplication::font()).height();
    } else {
        p.app = std::make_unique<QCoreApplication>(p.argc, p.argv);
    }
    // Both go at exit before the globals that Qt made while the application
    // object was built (those are destroyed after this handler runs).
    std::atexit([] {
        // The application goes first, while its home folder still exists.
        process().app.reset();
        process().scratch.reset();
    });
}

QByteArray FuzzSupport::bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

QString FuzzSupport::text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}

uint8_t FuzzSupport::Input::takeByte()
{
    if (m_size == 0)
        return 0;
    const uint8_t value = *m_data;
    ++m_data;
    --m_size;
    return value;
}

QByteArray FuzzSupport::Input::take(size_t n)
{
    // Clamped, so asking for 10 bytes with 4 left gives 4.
    const size_t count = n < m_size ? n : m_size;
    QByteArray result(reinterpret_cast<const char *>(m_data), int(count));
    m_data += count;
    m_size -= count;
    return result;
}

QByteArray FuzzSupport::Input::rest()
{
    return take(m_size);
}

// Ten bytes with steering bytes 2 and 0 give pieces of 3, 1 and 6.
QList<QByteArray> FuzzSupport::chunks(const QByteArray &bytes, const QByteArray &steering)
{
    QList<QByteArray> pieces;
    int at = 0;
    for (char step : steering) {
        if (at >= bytes.size())
            break;
        // Without the cast, 0xff could be -1 and give length 0 instead of 256. mid() cuts a length
        // that runs past the end.
        const int length = int(static_cast<unsigned char>(step)) + 1;
        pieces << bytes.mid(at, length);
        at += length;
    }
    if (at < bytes.size())
        pieces << bytes.mid(at);
    return pieces;
}

QString FuzzSupport::scratchPath(const QString &name)
{
    return process().scratch->filePath(name);
}

QString FuzzSupport::writeScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchPath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

void FuzzSupport::drainEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents() leaves deferred deletions pending when no event loop is running, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
