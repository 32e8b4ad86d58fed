// The launcher script the self-update leaves behind: its text with the paths put in as they
// are, and the file's bytes, which must carry a Japanese account's paths intact.

#include "services/updater/launcher_script.h"
#include "test_main.h"

#include <QStringDecoder>

using namespace tamiro;

namespace {

// The whole script expected for the paths and process id used below. It needs the VBS delimiter
// because the text itself contains a closing bracket followed by a quote, after the pid, which
// would end a plain raw string. The script puts q, a double quote, around the program paths, since
// one like C:\Program Files has a space in it. Log writes run under On Error Resume Next, so a log
// that can't be opened doesn't stop the installation.
const char kAsciiScript[] =
    R"VBS(' tamiro Windows auto-update launcher (hidden). ASCII only - do not add non-ASCII.
Dim sh, fso, f, q, rc
q = Chr(34)
Set sh = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
On Error Resume Next
Set f = fso.CreateTextFile("C:\Users\sato\AppData\Local\Temp\tamiro-update.log", True)
f.WriteLine Now & " updater start (old pid=4242)"
f.Close
On Error Goto 0
' wait for the old process to fully exit (we already called exit(0))
WScript.Sleep 3000
' run installer silently (2nd arg 0 = hidden window, 3rd arg True = wait)
rc = sh.Run(q & "C:\Users\sato\AppData\Local\Temp\tamiro-update-setup.exe" & q & " /SILENT /NOCANCEL /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS /NORESTART", 0, True)
On Error Resume Next
Set f = fso.OpenTextFile("C:\Users\sato\AppData\Local\Temp\tamiro-update.log", 8, True)
f.WriteLine Now & " installer exit=" & rc
f.WriteLine Now & " launching C:\Program Files\Tamiro\tamiro.exe"
f.Close
On Error Goto 0
' [Run] uses skipifsilent, so launch the new exe ourselves (normal window)
sh.Run q & "C:\Program Files\Tamiro\tamiro.exe" & q, 1, False
' cleanup
On Error Resume Next
fso.DeleteFile "C:\Users\sato\AppData\Local\Temp\tamiro-update-setup.exe"
)VBS";

// The log and the installer both lie in the temp folder, so one argument sets two paths. The
// process id is fixed at 4242 to match the script above.
LauncherScriptInput inputFor(const QString &temp, const QString &exe)
{
    LauncherScriptInput input;
    input.logPath = temp + QStringLiteral("\\tamiro-update.log");
    input.pid = 4242;
    input.installerPath = temp + QStringLiteral("\\tamiro-update-setup.exe");
    input.executablePath = exe;
    return input;
}

} // namespace

class TestLauncherScript : public QObject {
    Q_OBJECT

private slots:
    void asciiPathsGiveTheScriptByteForByte()
    {
        const QString text =
            launcherScriptText(inputFor(QStringLiteral("C:\\Users\\sato\\AppData\\Local\\Temp"),
                                        QStringLiteral("C:\\Program Files\\Tamiro\\tamiro.exe")));
        // Compared as bytes over the whole text, so a change in wording, spacing or line ends in
        // the script has to be made in kAsciiScript too.
        QCOMPARE(text.toUtf8(), QByteArray(kAsciiScript));
        // One newline for each of the 25 lines, the last one included.
        QCOMPARE(text.count(QLatin1Char('\n')), 25);
    }

    // The file is UTF-16LE after a byte-order mark, so the script host reads paths under a
    // Japanese account name as they are.
    void fileBytesCarryNonAsciiPaths_data()
    {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("exe");
        QTest::newRow("ascii") << "C:\\Users\\sato\\AppData\\Local\\Temp"
                               << "C:\\Program Files\\Tamiro\\tamiro.exe";
        QTest::newRow("田中 and a space")
            << "C:\\Users\\田中 太郎\\AppData\\Local\\Temp"
            << "C:\\Users\\田中 太郎\\AppData\\Local\\Programs\\タミロ\\tamiro.exe";
    }
    void fileBytesCarryNonAsciiPaths()
    {
        QFETCH(QString, temp);
        QFETCH(QString, exe);
        const QString text = launcherScriptText(inputFor(temp, exe));
        const QByteArray bytes = launcherScriptFileBytes(text);

        // FF FE is the byte-order mark for little-endian UTF-16.
        QCOMPARE(bytes.left(2), QByteArray("\xFF\xFE", 2));
        // QString's size counts UTF-16 units, so two bytes for each holds for Japanese characters
        // too, plus two for the mark.
        QCOMPARE(bytes.size(), 2 + text.size() * 2);
        // "Dim" as UTF-16LE code units right after the first line.
        const qsizetype secondLine = 2 + (text.indexOf(QLatin1Char('\n')) + 1) * 2;
        // The length is given because the bytes contain zeros; without it the QByteArray would end
        // after the "D".
        QCOMPARE(bytes.mid(secondLine, 6), QByteArray("D\0i\0m\0", 6));

        QStringDecoder decode(QStringDecoder::Utf16LE);
        // The mark is cut off first. Storing the result in a QString makes the decoding happen
        // here; the decoder returns a lazy value, and hasError would have nothing to report before
        // it is converted.
        const QString decoded = decode(bytes.mid(2));
        QVERIFY(!decode.hasError());
        QCOMPARE(decoded, text);
        // These two look for the paths inside the statements that use them, with their closing
        // quotes, so a path cut short would be noticed.
        QVERIFY(decoded.contains(QStringLiteral("fso.DeleteFile \"") + temp +
                                 QStringLiteral("\\tamiro-update-setup.exe\"")));
        QVERIFY(decoded.contains(QStringLiteral("sh.Run q & \"") + exe +
                                 QStringLiteral("\" & q, 1, False")));
    }

    // A path is put in once, as it is: placeholders inside it stay literal.
    void pathsAreNotExpandedAgain()
    {
        // Both paths contain text that looks like a placeholder. If the values were filled in one
        // after another over the whole script, the {PID} in the folder name would turn into 4242.
        const QString text =
            launcherScriptText(inputFor(QStringLiteral("C:\\T\\{PID}"), QStringLiteral("{EXE}")));
        QVERIFY(
            text.contains(QStringLiteral("CreateTextFile(\"C:\\T\\{PID}\\tamiro-update.log\"")));
        QVERIFY(text.contains(QStringLiteral(" launching {EXE}\"")));
        // The script's own place for the process id is still filled in, so literal braces in a
        // path don't switch the replacement off.
        QVERIFY(text.contains(QStringLiteral("(old pid=4242)")));
    }
};

TAMIRO_TEST_MAIN_CORE(TestLauncherScript)
#include "test_launcher_script.moc"
