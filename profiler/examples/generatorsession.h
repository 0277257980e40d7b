#pragma once

// What the programs that write example profiles set up before gathering
// one: hashes seeded with 0, so that the documents come out the same in
// every run (the writer walks hashes of libraries and footprints), an
// offscreen application, the local portal the profile writes through, and
// the writer's warnings on standard error under the program's name.

#include <QApplication>

#include <memory>

class GeneratorSession
{
public:
    GeneratorSession(int &argc, char **argv, const char *programName);
    ~GeneratorSession();

    // Seeds Qt's hashes with 0 for this process; done by the constructor,
    // and by tests that gather an example profile in their own process.
    static void fixHashOrder();

    // Writes "<program>: <text>" to standard error.
    void report(const QString &text) const;

private:
    Q_DISABLE_COPY(GeneratorSession)

    const char *m_programName;
    std::unique_ptr<QApplication> m_application;
};
