#pragma once

// What every fuzz target shares: the process set up once (offscreen
// platform, a temporary home and configuration folder, an application
// object, messages silenced), the input as text in its usual spellings,
// inputs cut into chunks, and a scratch folder for readers that take files.
//
// A target is one source file, fuzz_<name>.cpp, that defines
// LLVMFuzzerTestOneInput and calls FuzzSupport::initialise from
// LLVMFuzzerInitialize.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

enum Application { CoreApplication, GuiApplication };

// Once per process. Messages below fatal are dropped unless
// CORVETH_FUZZ_MESSAGES is set (a fatal message still ends the run).
void initialise(int *argc, char ***argv, Application kind = CoreApplication);

QByteArray bytes(const uint8_t *data, size_t size);
// The bytes read as UTF-8.
QString text(const uint8_t *data, size_t size);

// Takes bytes off the front of an input, for targets that steer with a few
// bytes before the body.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    // The next byte, 0 once the input is used up.
    uint8_t takeByte();
    // The next n bytes, fewer at the end.
    QByteArray take(size_t n);
    QByteArray rest();
    size_t remaining() const { return m_size; }

private:
    const uint8_t *m_data;
    size_t m_size;
};

// The bytes cut into pieces at sizes taken from `steering` (one byte a
// piece, 1..256 bytes); whatever remains after the steering bytes run out
// is the last piece.
QList<QByteArray> chunks(const QByteArray &bytes, const QByteArray &steering);

// A file of the scratch folder (removed at exit) holding the bytes; the
// same name is overwritten by the next call.
QString writeScratchFile(const QString &name, const QByteArray &bytes);
QString scratchPath(const QString &name);

// Runs the event loop until nothing is pending (at most `rounds` passes).
void drainEvents(int rounds = 8);

} // namespace FuzzSupport
