// Autostart on the freedesktop systems: the entry in the user's autostart
// directory, written and read back through real files in a temporary
// configuration folder, and the tray's switch on top of it.
#include "balloons.h"
#include "platform/autostart_store.h"
#include "platform/xdg/xdg_autostart_store.h"
#include "settings.h"
#include "shell/tray/tray_controller.h"
#include "voiced_tray.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tickora::platform::xdg;
using tickora::shell::TrayController;

namespace {

// A file that is missing or cannot be opened gives the same empty array as an empty file, so a
// comparison with non-empty text also proves that the file is there.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. It makes no folders, so callers create the parent first; a short
// write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An executable file at `path` (its contents do not matter).
bool makeExecutable(const QString& path)
{
    // The steps run in this order and stop at the first failure: the folder must exist before the
    // file, and the file before its permissions can be set.
    return QDir().mkpath(QFileInfo(path).path()) && writeFile(path, "#!/bin/sh\n") &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// All cases share one temporary folder and one entry file name, so they rely on init() to start
// without an entry. Files put directly in that folder, such as `blocked`, stay until the object is
// destroyed.
class TestXdgAutostartStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The tray cases look here for what the system's own store wrote, so this has to stay the
    // autostart folder inside the configuration folder that initTestCase() hands to
    // useSettingsIn().
    QString autostartDir() const { return dir.filePath(QStringLiteral("config/autostart")); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        tickora::test::useSettingsIn(dir.filePath(QStringLiteral("config")));
    }

    // Qt Test calls this before each data row too. Without it the entry left by one row or case
    // would be read by the next, and the tray's switch would not start unchecked.
    void init()
    {
        QDir(autostartDir()).removeRecursively();
        QDir(dir.filePath(QStringLiteral("apps"))).removeRecursively();
    }

    void directory_data()
    {
        QTest::addColumn<QString>("xdgConfigHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << "/home/u/cfg"
                             << "/home/u/cfg/autostart";
        QTest::newRow("trailing slash") << "/home/u/cfg/"
                                        << "/home/u/cfg/autostart";
        // An empty string stands for the unset variable; the result then falls back to .config
        // under the home folder given in directory().
        QTest::newRow("unset") << ""
                               << "/home/u/.config/autostart";
        // The XDG rules accept absolute paths only, so "cfg" is treated as if nothing were set and
        // is not resolved against the working directory.
        QTest::newRow("relative is ignored") << "cfg"
                                             << "/home/u/.config/autostart";
        QTest::newRow("spaces") << "/home/u/my config"
                                << "/home/u/my config/autostart";
    }
    void directory()
    {
        QFETCH(QString, xdgConfigHome);
        // QTEST compares with the row's `expected` column. The home folder is passed in, so the
        // result does not depend on who runs the test.
        QTEST(autostartDirectory(xdgConfigHome, QStringLiteral("/home/u")), "expected");
    }

    // String values: what is escaped on writing, and what reading makes of
    // every escape, including ones we never write.
    void valueEscapes_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<bool>("written"); // escapeValue gives `escaped` too
        // C++ doubles each backslash once more: the plain text is a\b, three characters, and the
        // escaped text is a\\b, four.
        QTest::newRow("backslash") << "a\\b"
                                   << "a\\\\b" << true;
        QTest::newRow("line break") << "a\nb"
                                    << "a\\nb" << true;
        QTest::newRow("tab and return") << "a\tb\rc"
                                        << "a\\tb\\rc" << true;
        // Only the space at the start is escaped, since a reader drops blanks after the equals
        // sign; the one between a and b stays as it is.
        QTest::newRow("leading space") << " a b"
                                       << "\\sa b" << true;
        // Reading turns \s into a space anywhere, but writing leaves an inner space alone, so this
        // row holds in one direction only.
        QTest::newRow("space inside") << "a b"
                                      << "a\\sb" << false;
        // An unknown escape keeps its backslash when read. Writing the same text would double that
        // backslash, as in the first row, hence false.
        QTest::newRow("not an escape") << "a\\qb"
                                       << "a\\qb" << false;
        QTest::newRow("backslash at the end") << "a\\"
                                              << "a\\" << false;
        QTest::newRow("Japanese") << "株価"
                                  << "株価" << true;
    }
    void valueEscapes()
    {
        QFETCH(QString, plain);
        QFETCH(QString, escaped);
        QFETCH(bool, written);
        // Reading is checked for each row, writing only where the escaped form is the one
        // escapeValue() itself produces.
        QCOMPARE(unescapeValue(escaped), plain);
        if (written)
            QCOMPARE(escapeValue(plain), escaped);
    }

    // How an executable's path is written on the Exec line, and that a
    // desktop reads the same path back from the file.
    void execLine_data()
    {
        QTest::addColumn<QString>("path");
        // Two layers apply in turn: the quoting of an Exec argument, then the escaping of a string
        // value. Text quoted by the first has its backslashes doubled by the second.
        QTest::addColumn<QString>("execValue"); // as it stands in the file
        QTest::newRow("plain") << "/usr/lib/orvi-tickora/orvi-tickora"
                               << "/usr/lib/orvi-tickora/orvi-tickora --autostart";
        QTest::newRow("spaces") << "/home/u/My Apps/ORVI Tickora/orvi-tickora"
                                << "\"/home/u/My Apps/ORVI Tickora/orvi-tickora\" --autostart";
        // The quoting turns " into \" and the value escaping turns that into \\", which is what
        // the file holds. The apostrophe needs no escape inside double quotes.
        QTest::newRow("quotes") << "/opt/it's \"q\"/x"
                                << "\"/opt/it's \\\\\"q\\\\\"/x\" --autostart";
        // One backslash in the path becomes two by quoting and four by value escaping; the literal
        // here shows eight because C++ halves them.
        QTest::newRow("backslash") << "/opt/a\\b/x"
                                   << "\"/opt/a\\\\\\\\b/x\" --autostart";
        QTest::newRow("dollar and backtick") << "/opt/$HOME/`id`/x"
                                             << "\"/opt/\\\\$HOME/\\\\`id\\\\`/x\" --autostart";
        // A single % would begin a field code, so it is doubled. It does not call for quotes,
        // unlike a space.
        QTest::newRow("percent") << "/opt/100%/x"
                                 << "/opt/100%%/x --autostart";
        QTest::newRow("non-ASCII") << "/home/山田/株価 ツール/orvi-tickora"
                                   << "\"/home/山田/株価 ツール/orvi-tickora\" --autostart";
        // The break is written as \n by the value escaping; a raw one would end the Exec line in
        // the middle of the path.
        QTest::newRow("line break") << "/opt/a\nb/x"
                                    << "\"/opt/a\\nb/x\" --autostart";
    }
    void execLine()
    {
        QFETCH(QString, path);
        QFETCH(QString, execValue);
        XdgAutostartStore store(autostartDir(), path);
        QString error;
        // init() has removed the autostart folder, so this also shows that the store creates it
        // when needed.
        QVERIFY(store.setEnabled(true, autostartExecLine(path), &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString text = QString::fromUtf8(readAll(store.filePath()));
        // The line breaks on both sides make this match the whole Exec line, so extra text after
        // --autostart would fail.
        QVERIFY2(text.contains(QStringLiteral("\nExec=") + execValue + QLatin1Char('\n')),
                 qPrintable(text));
        const auto entry = readDesktopEntry(readAll(store.filePath()));
        QVERIFY(entry);
        // Reading the entry and splitting its command must together undo both layers and the
        // doubled %, giving back exactly two arguments.
        QCOMPARE(splitExec(entry->value(QStringLiteral("Exec"))),
                 QStringList({path, QStringLiteral("--autostart")}));

        // The same kind of path to a real executable reads as on.
        const QString real = dir.filePath(QStringLiteral("apps")) + path;
        // Each path in the table begins with a slash, so it can be appended: /opt/100%/x becomes
        // apps/opt/100%/x in the temporary folder, with the awkward characters kept.
        QVERIFY(makeExecutable(real));
        XdgAutostartStore realStore(autostartDir(), real);
        QVERIFY(!realStore.isEnabled()); // the entry names the other path
        // Both stores use the same entry file, so this replaces the entry written for the table's
        // path.
        QVERIFY(realStore.setEnabled(true, autostartExecLine(real), &error));
        QVERIFY(realStore.isEnabled());
    }

    void theEntryWeWrite()
    {
        XdgAutostartStore store(autostartDir(), QStringLiteral("/usr/bin/x"));
        // A caller that does not want the error text may pass null.
        QVERIFY(store.setEnabled(true, autostartExecLine(QStringLiteral("/usr/bin/x")), nullptr));
        QCOMPARE(store.filePath(), autostartDir() + QStringLiteral("/orvi-tickora.desktop"));
        const auto entry = readDesktopEntry(readAll(store.filePath()));
        QVERIFY(entry);
        QCOMPARE(entry->value("Type"), QStringLiteral("Application"));
        QCOMPARE(entry->value("Name"), QStringLiteral("ORVI Tickora"));
        QCOMPARE(entry->value("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
        QCOMPARE(entry->value("Icon"), QStringLiteral("orvi-tickora"));
    }

    // Hand-written entries read as a desktop would read them: on only when
    // the desktop would start this executable from it.
    void readsAsTheDesktopWould_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        // The marks @EXE@ and @PATH@ are filled in by readsAsTheDesktopWould(), because the
        // temporary folder's path is known only at run time.
        const QByteArray exe = "Exec=@EXE@ --autostart\n";
        const QByteArray head = "[Desktop Entry]\nType=Application\n";
        QTest::newRow("ours") << head + exe << true;
        // This entry has no --autostart, so that argument is not needed for the entry to count as
        // on.
        QTest::newRow("CRLF, comments, spaces around =")
            << QByteArray("# mine\r\n[Desktop Entry]\r\nType = Application\r\nExec = "
                          "@EXE@\r\n")
            << true;
        QTest::newRow("hidden") << head + exe + "Hidden=true\n" << false;
        QTest::newRow("hidden as 1") << head + exe + "Hidden=1\n" << false;
        QTest::newRow("not hidden") << head + exe + "Hidden=false\n" << true;
        QTest::newRow("GNOME switch off") << head + exe + "X-GNOME-Autostart-enabled=false\n"
                                          << false;
        QTest::newRow("another program") << head + "Exec=/usr/bin/xterm --autostart\n" << false;
        QTest::newRow("a name not on PATH") << head + "Exec=orvi-tickora-nowhere --autostart\n"
                                            << false;
        // When a key is repeated in the group the later value wins: xterm is replaced by this
        // executable, so the result is on.
        QTest::newRow("the last Exec counts") << head + "Exec=/usr/bin/xterm\n" + exe << true;
        QTest::newRow("field codes and %%") << head + "Exec=@EXE@ %U\n" << true;
        // A TryExec that cannot be found switches the entry off even though its Exec line is good.
        QTest::newRow("TryExec missing") << head + "TryExec=/nowhere/orvi-tickora\n" + exe << false;
        QTest::newRow("TryExec present") << head + "TryExec=@PATH@\n" + exe << true;
        QTest::newRow("no type") << QByteArray("[Desktop Entry]\n") + exe << false;
        QTest::newRow("a link, not an application")
            << QByteArray("[Desktop Entry]\nType=Link\n") + exe << false;
        // The Exec line belongs to the group above it, which leaves the main group with a type but
        // no command.
        QTest::newRow("Exec in another group")
            << QByteArray("[Desktop Action x]\n") + exe + "[Desktop Entry]\nType=Application\n"
            << false;
        QTest::newRow("no group") << exe << false;
        // The path has a space, so @EXE@ brings its own pair of quotes. With the one written here
        // that makes three, and the last is never closed.
        QTest::newRow("open quote") << head + "Exec=\"@EXE@ --autostart\n" << false;
        // The bytes ff and fe cannot occur in UTF-8. They spoil the whole entry, although Name
        // plays no part in starting the program.
        QTest::newRow("not UTF-8") << head + exe + "Name=\xff\xfe\n" << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void readsAsTheDesktopWould()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        // The space in the folder name makes execArgument() quote the path, so the rows cover a
        // quoted command as well.
        const QString exe = dir.filePath(QStringLiteral("apps/my tickora/orvi-tickora"));
        QVERIFY(makeExecutable(exe));
        // Exec takes the path as a quoted argument, while TryExec takes it bare.
        text.replace("@EXE@", execArgument(exe).toUtf8()).replace("@PATH@", exe.toUtf8());
        QVERIFY(QDir().mkpath(autostartDir()));
        XdgAutostartStore store(autostartDir(), exe);
        QVERIFY(writeFile(store.filePath(), text));
        QCOMPARE(store.isEnabled(), enabled);
        QCOMPARE(readAll(store.filePath()), text); // reading never writes
    }

    void aBareNameOnThePathIsThisExecutable()
    {
        const QString exe = dir.filePath(QStringLiteral("apps/bin/orvi-tickora-test-name"));
        QVERIFY(makeExecutable(exe));
        const QByteArray path = qgetenv("PATH");
        // Put in front, the test's folder is searched before the others on PATH.
        qputenv("PATH", QFileInfo(exe).path().toUtf8() + ':' + path);
        QVERIFY(QDir().mkpath(autostartDir()));
        XdgAutostartStore store(autostartDir(), exe);
        QVERIFY(writeFile(store.filePath(),
                          "[Desktop Entry]\nType=Application\nExec=orvi-tickora-test-name\n"));
        // The answer is kept and checked only after PATH is restored: a failing QVERIFY leaves the
        // function at once and would pass the changed PATH on to later cases.
        const bool enabled = store.isEnabled();
        qputenv("PATH", path);
        QVERIFY(enabled);
    }

    void missingOrUnreadableReadsAsOff()
    {
        XdgAutostartStore store(autostartDir(), QStringLiteral("/usr/bin/x"));
        QVERIFY(!store.isEnabled()); // no folder, no file
        // A folder where the file should be cannot be read, whoever runs.
        QVERIFY(QDir().mkpath(store.filePath()));
        QVERIFY(!store.isEnabled());
    }

    void offRemovesTheEntry()
    {
        XdgAutostartStore store(autostartDir(), QStringLiteral("/usr/bin/x"));
        QVERIFY(store.setEnabled(true, autostartExecLine(QStringLiteral("/usr/bin/x")), nullptr));
        QVERIFY(QFile::exists(store.filePath()));
        // Switching off needs no command, so the Exec text is empty.
        QVERIFY(store.setEnabled(false, QString(), nullptr));
        QVERIFY(!QFile::exists(store.filePath()));
        QVERIFY(store.setEnabled(false, QString(), nullptr)); // already off
    }

    void aFolderThatCannotBeWrittenFails()
    {
        // The configuration folder is a file: nothing can be made under it,
        // whoever runs the test.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        QVERIFY(writeFile(blocked, "x"));
        XdgAutostartStore store(blocked + QStringLiteral("/autostart"), QStringLiteral("/x"));
        QString error;
        QVERIFY(!store.setEnabled(true, QStringLiteral("/x --autostart"), &error));
        // The message has to open with the path concerned, which the tray then shows to the user.
        QVERIFY2(error.startsWith(blocked), qPrintable(error));
        QVERIFY(!store.isEnabled());
    }

    void aReadOnlyFolderFails()
    {
        if (QFileInfo(QStringLiteral("/root")).isWritable())
            QSKIP("running as root: permissions do not stop a write");
        QVERIFY(QDir().mkpath(autostartDir()));
        // The folder can still be listed and entered, but no file can be created in it. Here the
        // folder exists and the write itself fails, unlike in the case before.
        QVERIFY(QFile::setPermissions(autostartDir(), QFile::ReadOwner | QFile::ExeOwner));
        XdgAutostartStore store(autostartDir(), QStringLiteral("/x"));
        QString error;
        const bool written = store.setEnabled(true, QStringLiteral("/x --autostart"), &error);
        // Write permission comes back before the checks, since a failed check returns at once and
        // would leave the folder read-only.
        QFile::setPermissions(autostartDir(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
    }

    // The tray's switch with the system's own store, which keeps its entry
    // under $XDG_CONFIG_HOME.
    void theTraySwitchWritesAndRemovesTheEntry()
    {
        const QString path = autostartDir() + QStringLiteral("/orvi-tickora.desktop");
        {
            // The store is declared before the tray that holds a plain pointer to it, so it is
            // destroyed after the tray. The block ends both before the second start is played.
            const auto store = tickora::platform::makeSystemAutostartStore();
            tickora::test::VoicedTray voiced([] { return true; }, store.get());
            TrayController& tray = voiced.tray;
            QCOMPARE(tray.autostartAction()->text(), QStringLiteral("ログイン時に自動起動"));
            QVERIFY(!tray.autostartAction()->isChecked());
            QSignalSpy balloons(&voiced.notifier, &tickora::shell::Notifier::balloonShown);
            tray.autostartAction()->trigger();
            QVERIFY(QFile::exists(path));
            QCOMPARE(tickora::test::balloonAt(balloons, 0).text,
                     QStringLiteral("ログイン時の自動起動をONにしました。"));
        }
        // A new store and a new controller share nothing with the first pair except the file, so
        // the checked state below can only come from disk.
        const auto store = tickora::platform::makeSystemAutostartStore();
        TrayController again([] { return true; }, store.get());
        QVERIFY(again.autostartAction()->isChecked()); // read back at the next start
        again.autostartAction()->trigger();
        QVERIFY(!QFile::exists(path));
    }

    void theTrayNeverOverwritesAnotherEntryByItself()
    {
        const QString path = autostartDir() + QStringLiteral("/orvi-tickora.desktop");
        const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/xterm\n";
        QVERIFY(QDir().mkpath(autostartDir()));
        QVERIFY(writeFile(path, foreign));
        const auto system = tickora::platform::makeSystemAutostartStore();
        TrayController tray([] { return true; }, system.get());
        // The entry starts xterm, not this executable, so the switch shows off although a file
        // exists.
        QVERIFY(!tray.autostartAction()->isChecked());
        QCOMPARE(readAll(path), foreign);
        tray.autostartAction()->trigger(); // the user's click replaces it
        // This store is built for the running test program, so it reads as on only if the click
        // wrote an entry naming that program.
        XdgAutostartStore store(autostartDir(), QCoreApplication::applicationFilePath());
        QVERIFY(store.isEnabled());
    }

    void theTraySaysWhenItCannotWrite()
    {
        const QString blocked = dir.filePath(QStringLiteral("config-file"));
        QVERIFY(writeFile(blocked, "x"));
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // The variable names a file only while the store and tray are made. It is restored before
        // the click, so the failure below shows that the store keeps the folder it was created
        // with.
        qputenv("XDG_CONFIG_HOME", blocked.toUtf8());
        const auto store = tickora::platform::makeSystemAutostartStore();
        tickora::test::VoicedTray voiced([] { return true; }, store.get());
        TrayController& tray = voiced.tray;
        qputenv("XDG_CONFIG_HOME", saved);
        // Created after the tray, the spy counts only balloons that follow the click; exactly one
        // is expected, so no message of success may come with the warning.
        QSignalSpy balloons(&voiced.notifier, &tickora::shell::Notifier::balloonShown);
        tray.autostartAction()->trigger();
        QVERIFY(tray.autostartAction()->isChecked()); // the user's choice stays
        QCOMPARE(balloons.size(), 1);
        const auto balloon = tickora::test::balloonAt(balloons, 0);
        // The balloon has a fixed first line, then the store's own error text, which begins with
        // the blocked path.
        QVERIFY2(balloon.text.startsWith(QStringLiteral("自動起動設定を変更できませんでした。\n") +
                                         blocked),
                 qPrintable(balloon.text));
        QCOMPARE(balloon.icon, QSystemTrayIcon::Warning);
    }
};

// The tray cases use actions and icons, which need a GUI application object, so the guiless main
// would not do here.
QTEST_MAIN(TestXdgAutostartStore)
#include "tst_xdg_autostart_store.moc"
