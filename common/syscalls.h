#pragma once

// Portable system calls: free functions named sc_ plus the POSIX name, and a
// few small process and file helpers. Failures are reported the POSIX way:
// -1 with errno, unless a function says otherwise.

#include <QString>
#include <QStringList>

#include <sys/types.h>

class QDateTime;
struct hostent;
struct passwd;

int sc_access(const char *path, int mode);
int sc_chmod(const QString &path, mode_t mode);
int sc_close(int fd);
// Runs the program with the single argument `arg` (argv[0] as the program sees it).
int sc_execl(const char *path, const char *arg);
int sc_execv(const char *path, char *const argv[]);
int sc_execvp(const char *file, char *const argv[]);
// A null name gives a null result without a lookup.
struct hostent *sc_gethostbyname(const char *name);
int sc_gethostname(char *buffer, size_t size);
int sc_isatty(int fd);
// NAME=VALUE sets the variable (the text is copied); a text without "="
// removes the variable of that name.
int sc_putenv(const char *text);
int sc_unlink(const char *path);
ssize_t sc_write(int fd, const void *data, size_t length);
int sc_open(const char *path, int flags, mode_t mode = 0666);
// mkdir, then chmod with the mode (so the umask does not narrow it).
int sc_mkdir(const QString &path, mode_t mode);

pid_t sc_fork();
uid_t sc_getuid();
struct passwd *sc_getpwuid(uid_t uid);
int sc_mkfifo(const char *path, mode_t mode);
pid_t sc_waitpid(pid_t pid, int *status, int options);
pid_t sc_getppid();

// Sends the signal to one process: a negative pid is taken as its absolute
// value (never a process group), and pid 0 is refused with ESRCH. 0 when
// the signal was delivered, else -1 with errno.
int sc_kill(int pid, int signal);
// With overwrite false a variable that exists with a non-empty value is
// left alone (result 0); an empty variable counts as absent.
int sc_setenv(const char *name, const char *value, int overwrite);
// -1 for a null or empty name or one holding "="; otherwise removes the
// variable and returns 0.
int sc_unsetenv(const char *name);
// Replaces newPath with oldPath, also across file systems, and flushes the
// result to disk. 0 on success, else the errno value of the failure.
int sc_rename(const QString &oldPath, const QString &newPath);

// Sets the modification time in whole seconds and keeps the access time.
bool setModificationTime(const QString &path, const QDateTime &time);
int sc_sleep(unsigned int seconds);
int sleepMicroseconds(qint64 microseconds);
// Writes all `length` bytes, waiting while the descriptor is full. The
// count written, or -1 after printing the C library message.
ssize_t writeFully(int fd, const void *data, size_t length);

// Runs the command line (split into program and arguments, no shell), waits
// for it and returns its standard output as lines (trimmed at both ends;
// empty lines kept). An empty list when the program cannot be started.
QStringList runCommandOutput(const QString &commandLine, bool mergeErrorOutput = false,
                             bool quiet = false, const QString &standardInputFile = QString());
bool isScriptFile(const QString &path);
// The "#!" line of a script split into arguments; empty when not a script.
QStringList scriptInterpreter(const QString &path);
// True when the descriptor is open.
bool isValidHandle(int handle, int ignored = 0);
void platformStartup(int argc, char **argv);
