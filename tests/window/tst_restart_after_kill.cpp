// An item announced right before the program is killed is not announced
// again by the next start: the seen set is on disk before the balloon shows.
#include "routed_server.h"
#include "settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::test::RoutedServer;

namespace {

const QByteArray kIrPath = "/api/important-ir-notices";

} // namespace

class TestRestartAfterKill : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RoutedServer server;

    void startChild(QProcess& child, const QStringList& arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("HOME", dir.path());
        env.insert("TICKORA_SERVICE_ORIGIN", server.baseUrl().toString());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(TICKORA_RUNTIME_DIR "/feed_child"), arguments);
        QVERIFY(child.waitForStarted());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
#ifdef Q_OS_WIN
        // The children's settings are the user's registry key there, not a
        // folder of the test's own: what an earlier run saw is cleared.
        tickora::test::clearStoredSettings();
#endif
        server.route(kIrPath, [this](const HttpRequest&, HttpResponder& r) {
            // The first fetch takes the baseline, every later one lists B.
            r.respond(200,
                      server.requestCount(kIrPath) == 1
                          ? R"({"items": [{"id": "A", "title": "a"}]})"
                          : R"({"items": [{"id": "B", "title": "b"}, {"id": "A", "title": "a"}]})");
        });
        QVERIFY(server.listen());
    }

    void anAnnouncedItemSurvivesAKill()
    {
        QProcess first;
        startChild(first, {"--die-on-balloon"}); // SIGKILL at the balloon itself
        QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning,
                                  20000); // the server must keep answering
#ifdef Q_OS_WIN
        // TerminateProcess ends it with the code it is given, as a normal
        // exit to QProcess; nothing of the program runs after it.
        QCOMPARE(first.exitCode(), 9);
#else
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
#endif
        const QByteArray line = first.readAllStandardOutput();
        QVERIFY2(line.startsWith("BALLOON b"), line.constData());

        const int before = server.requestCount(kIrPath);
        QProcess second;
        startChild(second);
        // Several polls of [B, A].
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount(kIrPath) >= before + 5, 20000);
        second.kill();
        second.waitForFinished();
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestRestartAfterKill)
#include "tst_restart_after_kill.moc"
