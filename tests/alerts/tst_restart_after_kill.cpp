// An item announced right before the program is killed is not announced
// again by the next start: the seen set is on disk before the balloon shows.
#include "http_server.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::httpd::HttpServer;

class TestRestartAfterKill : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    HttpServer server;
    int irRequests = 0;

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
        server.setHandler([this](const HttpRequest& request, HttpResponder& r) {
            if (request.path != "/api/important-ir-notices") {
                r.respond(404, "{}");
                return;
            }
            // The first fetch takes the baseline, every later one lists B.
            r.respond(200,
                      ++irRequests == 1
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
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        const QByteArray line = first.readAllStandardOutput();
        QVERIFY2(line.startsWith("BALLOON b"), line.constData());

        const int before = irRequests;
        QProcess second;
        startChild(second);
        QTRY_VERIFY_WITH_TIMEOUT(irRequests >= before + 5, 20000); // several polls of [B, A]
        second.kill();
        second.waitForFinished();
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestRestartAfterKill)
#include "tst_restart_after_kill.moc"
