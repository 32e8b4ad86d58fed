#pragma once

#include <QByteArray>
#include <QString>

namespace tamiro {

// The paths and process id the launcher script works with.
struct LauncherScriptInput {
    QString logPath;
    qint64 pid = 0;
    QString installerPath;
    QString executablePath;
};

// The hidden launcher that takes over once the client has exited: it waits for the old
// process, runs the installer silently, logs, starts the new version and deletes the
// installer. The paths are inserted as they are.
QString launcherScriptText(const LauncherScriptInput &input);

// The script file's bytes: UTF-16LE with a byte-order mark. The script host reads such a file
// as Unicode, so paths under a Japanese account name reach it intact; in the ANSI code page
// they would name other files and the update would never run.
QByteArray launcherScriptFileBytes(const QString &text);

} // namespace tamiro
