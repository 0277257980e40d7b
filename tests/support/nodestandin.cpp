/*
 * Builds a shell script that plays the SSH client from files in a state folder, and sets up the
 * folders and PATH through which it is found. The C++ side and the script share only that folder:
 * a test writes behave/ and answers/ before a listing, and reads words/, far/ and pids/ after it.
 * A host that hangs replaces its shell by exec, so the recorded pid is that of the sleeping
 * process itself. The release file of a "wait" run is not removed, so a later run on the same
 * folder does not hold.
 */
#include "nodestandin.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

namespace TestSupport {

namespace {

// After "--" come the host and the remote command; the command's words are
// what the far shell reads, joined.
const char sshStandIn[] = R"SH(#!/bin/sh
state='@STATE@'
words=$(printf '%s\n' "$@")
while [ $# -gt 0 ]; do if [ "$1" = "--" ]; then shift; break; fi; shift; done
host=$1
shift
printf '%s\n' "$words" > "$state/words/$host"
sh -c "printf '%s\n' $*" > "$state/far/$host"
echo $$ > "$state/pids/$host"
behaviour=$(cat "$state/behave/$host" 2>/dev/null)
case "$behaviour" in
hang) exec sleep 60 ;;
fail) echo "ssh: connect to host $host port 22: Connection refused" >&2; exit 255 ;;
missing) echo "sh: 1: $(head -n 1 "$state/far/$host"): not found" >&2; exit 127 ;;
wait)
    # Hold on until 64 listings run at once, then let everyone go. Each one
    # records how many run as it arrives; the one that makes 64 opens the
    # gate. Giving up (after some 1200 looks) is only a safety net for a
    # scan that never gets there.
    touch "$state/running/$host"
    n=$(ls "$state/running" | wc -l)
    echo "$n" >> "$state/counts"
    if [ "$n" -ge 64 ]; then touch "$state/release"; fi
    i=0
    while [ ! -e "$state/release" ] && [ $i -lt 1200 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    rm -f "$state/running/$host"
    ;;
esac
if [ -f "$state/answers/$host" ]; then cat "$state/answers/$host"; else cat "$state/answers/default"; fi
)SH";

} // namespace

QByteArray sshStandInScript(const QString &state)
{
    // The path lands between single quotes in the script, so it may hold spaces but no single
    // quote: /tmp/a b becomes state='/tmp/a b'.
    return QByteArray(sshStandIn).replace("@STATE@", state.toLocal8Bit());
}

bool installSshStandIn(const QString &bin, const QString &state)
{
    // The script redirects into these folders without creating them; answers/default is left for
    // the caller to write.
    for (const char *sub : {"words", "far", "pids", "running", "answers", "behave"}) {
        if (!QDir().mkpath(state + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    }
    const QString ssh = bin + QStringLiteral("/ssh");
    if (!QDir().mkpath(bin) || !writeFile(ssh, sshStandInScript(state))
        || !QFile::setPermissions(ssh, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // PATH changes last, so a failure above leaves it as it was; processes started later inherit
    // it.
    qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
    return true;
}

bool copyStagedRemoteExec(const QString &directory)
{
    const QString remoteExec = stageDirectory() + QStringLiteral("/libexec/remote-exec");
    const QString copy = directory + QStringLiteral("/remote-exec");
    // QFile::copy does not overwrite, so a second call for the same directory returns false.
    return QFile::exists(remoteExec) && QDir().mkpath(directory) && QFile::copy(remoteExec, copy)
        && QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

} // namespace TestSupport
