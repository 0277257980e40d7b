#pragma once

// The example profile of the test fixtures (tests/fixtures/profiles/
// example.orq): gathered as a live run is, with the gathering constructor,
// from recorded backend replies (the sample-block parts of 16 ranks, the
// play reply, the MPI call metrics, a Torsamp table and the metric errors),
// then completed with the files, prologue and command line the main window
// adds before saving.
//
// The document comes out the same in every run: call fixHashOrder() before
// any hash is filled, so that the hashes the writer walks (libraries,
// footprints) iterate in one order.

#include <QByteArray>
#include <QString>

#include <memory>

class ProfilerData;

namespace ExampleProfile {

// Seeds Qt's hashes with 0 for this process.
void fixHashOrder();

// The profile gathered from the replies below `fixturesDirectory`
// (tests/fixtures); null with the reason in `error` when a reply is missing
// or does not read. Needs the local portal installed.
std::unique_ptr<ProfilerData> gather(const QString &fixturesDirectory, QString *error);

// The uncompressed document of the example profile.
QByteArray document(const QString &fixturesDirectory, QString *error);

} // namespace ExampleProfile
