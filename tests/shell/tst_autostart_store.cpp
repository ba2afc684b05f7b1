/*
 * Checks the command that starts the program automatically: the quoted path, then a fixed flag.
 * The paths are plain text to the function under test, so Windows paths can be tried on any
 * platform, and the running program's own command must be that same function applied to its own
 * path.
 */
#include "shell/autostart_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using tickora::shell::makeSystemAutostartStore;
using tickora::shell::ownStartupCommand;
using tickora::shell::startupCommand;

class TestAutostartStore : public QObject {
    Q_OBJECT
private slots:
    void command_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("C:\\Apps\\widget.exe")
                               << QStringLiteral("\"C:\\Apps\\widget.exe\" --autostart");
        QTest::newRow("spaces")
            << QStringLiteral("C:\\Program Files\\ORVI Tickora\\orvi-tickora.exe")
            << QStringLiteral("\"C:\\Program Files\\ORVI Tickora\\orvi-tickora.exe\" --autostart");
        QTest::newRow("Japanese folder") << QStringLiteral("D:\\株価\\widget.exe")
                                         << QStringLiteral("\"D:\\株価\\widget.exe\" --autostart");
        // Backslashes are doubled in the source only; the share's two leading ones must pass
        // between the quotes unchanged.
        QTest::newRow("network share")
            << QStringLiteral("\\\\server\\share\\w.exe")
            << QStringLiteral("\"\\\\server\\share\\w.exe\" --autostart");
    }
    void command()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(startupCommand(path), expected);
    }

    void ownCommandNamesThisExecutable()
    {
        // Qt reports the path with forward slashes, so it is converted before the comparison.
        const QString native = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        QCOMPARE(ownStartupCommand(), startupCommand(native));
        QVERIFY(QFileInfo(QCoreApplication::applicationFilePath()).isExecutable());
    }

    void systemStore()
    {
        // Null is the expected answer outside Windows, so callers must cope with having no store.
        const auto store = makeSystemAutostartStore();
#ifdef Q_OS_WIN
        QVERIFY(store);
#else
        QVERIFY(!store);
#endif
    }
};

QTEST_GUILESS_MAIN(TestAutostartStore)
#include "tst_autostart_store.moc"
