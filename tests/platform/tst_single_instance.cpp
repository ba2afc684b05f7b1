// One widget per user, with real processes sharing one settings folder:
// instance_child runs the program's own start offscreen and reports what it
// is and what its window does. On Linux the settings folder is the test's
// own (XDG_CONFIG_HOME); on Windows the settings are the user's registry key
// and the lock is in the user's local application data, which each case
// clears first.
#include "core/app_constants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// How soon a second start ends; a sanitized build starts far slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kEndsWithinMs = 10000;
#else
constexpr int kEndsWithinMs = 1000;
#endif

// One start of the program in the test's settings folder.
class Start {
public:
    Start(const QString& settingsDir, const QStringList& arguments,
          const QStringList& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // An origin nobody listens at: the program asks nothing of it here.
        env.insert(QStringLiteral("TICKORA_SERVICE_ORIGIN"), QStringLiteral("http://127.0.0.1:9"));
        for (const QString& pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TICKORA_RUNTIME_DIR "/instance_child"), arguments);
    }
    ~Start()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the child has said `line` (a whole line of its output).
    bool says(const QByteArray& line, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!lines().contains(line)) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return lines().contains(line);
        }
        return true;
    }
    QList<QByteArray> lines()
    {
        m_output += m_process.readAllStandardOutput();
        QList<QByteArray> lines = m_output.split('\n');
#ifdef Q_OS_WIN
        // Standard output is text there: each line ends with CR LF.
        for (QByteArray& line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
#endif
        return lines;
    }
    // Waits for the end; its exit code, or -1 when it did not end in time.
    int ends(int timeoutMs)
    {
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        lines();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    void killHard()
    {
        m_process.kill(); // SIGKILL on Unix: nothing is cleaned up
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString settingsDir() const { return m_dir->path(); }
    // What the program has stored: the settings file, or on Windows every
    // value of its registry key.
    QByteArray storedSettings() const
    {
#ifdef Q_OS_WIN
        QSettings settings(tickora::kSettingsOrganization, tickora::kSettingsApplication);
        QByteArray values;
        for (const QString& key : settings.allKeys())
            values += key.toUtf8() + '=' + settings.value(key).toString().toUtf8() + '\n';
        return values;
#else
        QFile file(m_dir->filePath(QStringLiteral("ORIVEX/ORVI Tickora for Windows.conf")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
#endif
    }
    // Where the first start keeps its lock.
    QString lockFile() const
    {
#ifdef Q_OS_WIN
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .filePath(QStringLiteral("orvi-tickora.lock"));
#else
        return m_dir->filePath(QStringLiteral("ORIVEX/orvi-tickora.lock"));
#endif
    }

private slots:
    void initTestCase()
    {
        // The program's names, for the local application data above.
        QCoreApplication::setOrganizationName(tickora::kSettingsOrganization);
        QCoreApplication::setApplicationName(tickora::kSettingsApplication);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
#ifdef Q_OS_WIN
        QSettings(tickora::kSettingsOrganization, tickora::kSettingsApplication).clear();
        QFile::remove(lockFile());
#endif
    }

    // A second start hands over and ends at once; the first brings its
    // hidden window forward, and keeps what it wrote.
    void aSecondStartBringsTheFirstForward()
    {
        Start first(settingsDir(), {}, {"TICKORA_CHILD_HIDE=1", "TICKORA_CHILD_ADD=7203"});
        QVERIFY(first.says("FIRST"));
        QVERIFY(first.says("VISIBLE 0"));
        const QByteArray written = storedSettings();
        QVERIFY2(written.contains("7203"), written.constData());

        QElapsedTimer clock;
        clock.start();
        Start second(settingsDir(), {});
        QCOMPARE(second.ends(5000), 0);
        QVERIFY2(clock.elapsed() < kEndsWithinMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!second.lines().contains("FIRST"));
        QVERIFY(first.says("VISIBLE 1"));
        QCOMPARE(storedSettings(), written); // the second wrote nothing
    }

    // The start at logon finds the widget running: nothing changes on
    // screen.
    void aSecondStartAtLogonChangesNothing()
    {
        Start first(settingsDir(), {}, {"TICKORA_CHILD_HIDE=1"});
        QVERIFY(first.says("VISIBLE 0"));
        Start second(settingsDir(), {"--autostart"});
        QCOMPARE(second.ends(5000), 0);
        QTest::qWait(300);
        QVERIFY(!first.lines().contains("VISIBLE 1"));
        // A plain start afterwards still brings it forward.
        Start third(settingsDir(), {});
        QCOMPARE(third.ends(5000), 0);
        QVERIFY(first.says("VISIBLE 1"));
    }

    // A first start that died without cleaning up leaves its lock and its
    // socket behind: the next start takes both over.
    void aLockLeftByADeadStartIsTakenOver()
    {
        auto first = std::make_unique<Start>(settingsDir(), QStringList());
        QVERIFY(first->says("FIRST"));
        first->killHard();
        QVERIFY2(QFile::exists(lockFile()), qPrintable(lockFile()));
        Start next(settingsDir(), {});
        QVERIFY(next.says("FIRST"));
        // And it is the one instance now.
        Start another(settingsDir(), {});
        QCOMPARE(another.ends(5000), 0);
        QVERIFY(!another.lines().contains("FIRST"));
    }

    // Two settings folders are two users' worth of widgets: neither hands
    // over to the other.
    void anotherSettingsFolderIsAnotherWidget()
    {
#ifdef Q_OS_WIN
        QSKIP("On Windows another settings folder is another user's registry and local "
              "application data, which one Wine prefix does not have.");
#endif
        QTemporaryDir other;
        Start first(settingsDir(), {});
        QVERIFY(first.says("FIRST"));
        Start second(other.path(), {});
        QVERIFY(second.says("FIRST"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
