#include "services/updater/launcher_script.h"

#include <QStringList>

namespace tamiro {

QString launcherScriptText(const LauncherScriptInput &in)
{
    static const QStringList kLines = {
        QStringLiteral("' tamiro Windows auto-update launcher (hidden). ASCII only - do not add "
                       "non-ASCII."),
        QStringLiteral("Dim sh, fso, f, q, rc"),
        QStringLiteral("q = Chr(34)"),
        QStringLiteral("Set sh = CreateObject(\"WScript.Shell\")"),
        QStringLiteral("Set fso = CreateObject(\"Scripting.FileSystemObject\")"),
        QStringLiteral("On Error Resume Next"),
        QStringLiteral("Set f = fso.CreateTextFile(\"{LOG}\", True)"),
        QStringLiteral("f.WriteLine Now & \" updater start (old pid={PID})\""),
        QStringLiteral("f.Close"),
        QStringLiteral("On Error Goto 0"),
        QStringLiteral("' wait for the old process to fully exit (we already called exit(0))"),
        QStringLiteral("WScript.Sleep 3000"),
        QStringLiteral("' run installer silently (2nd arg 0 = hidden window, 3rd arg True = wait)"),
        QStringLiteral("rc = sh.Run(q & \"{SETUP}\" & q & \" /SILENT /NOCANCEL /CLOSEAPPLICATIONS "
                       "/RESTARTAPPLICATIONS /NORESTART\", 0, True)"),
        QStringLiteral("On Error Resume Next"),
        QStringLiteral("Set f = fso.OpenTextFile(\"{LOG}\", 8, True)"),
        QStringLiteral("f.WriteLine Now & \" installer exit=\" & rc"),
        QStringLiteral("f.WriteLine Now & \" launching {EXE}\""),
        QStringLiteral("f.Close"),
        QStringLiteral("On Error Goto 0"),
        QStringLiteral(
            "' [Run] uses skipifsilent, so launch the new exe ourselves (normal window)"),
        QStringLiteral("sh.Run q & \"{EXE}\" & q, 1, False"),
        QStringLiteral("' cleanup"),
        QStringLiteral("On Error Resume Next"),
        QStringLiteral("fso.DeleteFile \"{SETUP}\""),
    };
    QString text;
    for (const QString &line : kLines) {
        // One pass per line so that a path holding "{PID}" or the like is left as it is.
        QString out;
        qsizetype at = 0;
        while (at < line.size()) {
            const qsizetype open = line.indexOf(QLatin1Char('{'), at);
            const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('}'), open);
            if (close < 0) {
                out += line.mid(at);
                break;
            }
            const QStringView name = QStringView(line).mid(open + 1, close - open - 1);
            out += line.mid(at, open - at);
            if (name == u"LOG")
                out += in.logPath;
            else if (name == u"PID")
                out += QString::number(in.pid);
            else if (name == u"SETUP")
                out += in.installerPath;
            else if (name == u"EXE")
                out += in.executablePath;
            else
                out += line.mid(open, close - open + 1);
            at = close + 1;
        }
        text += out + QLatin1Char('\n');
    }
    return text;
}

QByteArray launcherScriptFileBytes(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

} // namespace tamiro
