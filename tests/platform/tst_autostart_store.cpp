/*
 * Checks that the autostart command is the executable's path in double quotes followed by
 * --autostart, first over fixed Windows-style paths and then for the running test binary itself.
 * The last test checks on which builds a system store exists at all. TICKORA_XDG_AUTOSTART picks
 * the branch in both platform-dependent tests.
 */
#include "platform/autostart_store.h"
#ifdef TICKORA_XDG_AUTOSTART
#include "platform/xdg/xdg_autostart_store.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using tickora::platform::makeSystemAutostartStore;
using tickora::platform::ownStartupCommand;
using tickora::platform::startupCommand;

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
#ifdef TICKORA_XDG_AUTOSTART
        // Splits the command back into arguments instead of comparing text, so the quoting may
        // differ as long as exactly two items come out.
        QCOMPARE(tickora::platform::xdg::splitExec(ownStartupCommand()),
                 QStringList({QCoreApplication::applicationFilePath(), "--autostart"}));
#else
        // applicationFilePath() uses forward slashes; on Windows they must become backslashes
        // before the texts can match.
        const QString native = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        QCOMPARE(ownStartupCommand(), startupCommand(native));
#endif
        QVERIFY(QFileInfo(QCoreApplication::applicationFilePath()).isExecutable());
    }

    void systemStore()
    {
        const auto store = makeSystemAutostartStore();
#if defined(Q_OS_WIN) || defined(TICKORA_XDG_AUTOSTART)
        QVERIFY(store);
#else
        // Elsewhere the factory returns null, so callers have to test the pointer.
        QVERIFY(!store);
#endif
    }
};

QTEST_GUILESS_MAIN(TestAutostartStore)
#include "tst_autostart_store.moc"
