// SystemTheme on the freedesktop systems, over a real D-Bus: a private
// session bus (dbus-daemon with a configuration of its own, so nothing is
// ever started on demand) and a desktop portal that the test plays on a
// connection of its own, as the real portal would, under its well-known
// name.
#include "platform/system_theme.h"
#include "settings.h"
#include "shell/theme/style.h"
#include "shell/window/tickora_window.h"
#include "window_fixture.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using tickora::platform::SystemTheme;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// Generous: the machine may be busy; nothing here is expected to take long.
constexpr int kWait = 30000;

// The portal's Settings interface as portals before ReadOne offer it: Read
// only, the value wrapped in one more variant. Knows color-scheme only, and
// answers anything else as the real portal does.
class OldPortal : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    QVariant colorScheme; // the setting's value; none: the portal lacks it
    int reads = 0;        // read calls answered

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(lookUp(nameSpace, key))));
    }

protected:
    QVariant lookUp(const QString& nameSpace, const QString& key)
    {
        ++reads;
        if (nameSpace != kAppearance || key != kColorScheme || !colorScheme.isValid()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return colorScheme;
    }
};

// The current interface, with ReadOne; can hold its answers back.
class Portal : public OldPortal {
    Q_OBJECT
public:
    bool holdAnswers = false;
    QDBusMessage heldCall;

public slots:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key)
    {
        if (holdAnswers) {
            ++reads;
            setDelayedReply(true);
            heldCall = message();
            return {};
        }
        return QDBusVariant(lookUp(nameSpace, key));
    }
};

// One SettingChanged signal, from the portal or from another client of the
// bus.
struct Change {
    QString nameSpace;
    QString key;
    QVariant value;
    bool fromStranger = false;
};

Change ours(const QVariant& value)
{
    return {kAppearance, kColorScheme, value};
}

QDBusMessage settingChanged(const Change& change)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kSettings, QStringLiteral("SettingChanged"));
    signal << change.nameSpace << change.key << QVariant::fromValue(QDBusVariant(change.value));
    return signal;
}

QList<bool> emitted(const QSignalSpy& spy)
{
    QList<bool> out;
    for (const QList<QVariant>& arguments : spy)
        out << arguments.at(0).toBool();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestSystemTheme : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;

    // A new connection of this process to the private bus.
    QDBusConnection open(const QString& role)
    {
        const QString name = role + QString::number(m_connections.size());
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

    // Puts `portal` on the bus under the portal's name, on a connection of
    // its own.
    QDBusConnection publish(QObject* portal)
    {
        QDBusConnection bus = open(QStringLiteral("portal"));
        if (!bus.registerObject(kPath, kSettings, portal, QDBusConnection::ExportAllSlots) ||
            !bus.registerService(kService))
            qFatal("cannot put the portal on the bus");
        return bus;
    }

    // D-Bus keeps the messages of one sender to one receiver in order, and
    // QtDBus hands them to this thread in that order: once `peer` has
    // answered a ping from `bus`, everything `peer` sent `bus` before (a
    // reply, a signal) has been handled here. When nobody owns `peer`, the
    // bus itself answers, after the calls `bus` made before.
    void settle(const QDBusConnection& bus, const QString& peer)
    {
        QDBusPendingCallWatcher ping(bus.asyncCall(QDBusMessage::createMethodCall(
            peer, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"))));
        QSignalSpy answered(&ping, &QDBusPendingCallWatcher::finished);
        QVERIFY(answered.wait(kWait));
    }

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_dir.isValid());

        // A session bus that only this test uses, with no service files.
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC"
                           " \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:path=%1</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n")
                .arg(m_dir.filePath(QStringLiteral("bus")))
                .toUtf8());
        file.close();

#ifdef Q_OS_LINUX
        // The bus goes when the test goes, even when it crashes.
        m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config,
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY2(m_daemon.waitForStarted(kWait), qPrintable(m_daemon.errorString()));
        while (!m_daemon.canReadLine())
            QVERIFY2(m_daemon.waitForReadyRead(kWait), m_daemon.readAllStandardError());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());

        // Before anything in this process reaches for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    void init()
    {
        // Whatever happens, it happens silently (the whole program's window
        // has its platform's say).
        if (QLatin1String(QTest::currentTestFunction()) !=
            QLatin1String("theProgramFollowsThePortal"))
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void cleanup()
    {
        for (const QString& name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_connections.clear();
    }

    void cleanupTestCase()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(kWait))
            m_daemon.kill();
    }

    // The first answer: dark only for 1, read with ReadOne or, from an older
    // portal, with Read; light when the portal is missing, lacks the
    // setting or holds something that is not a number.
    void readsThePortal_data()
    {
        QTest::addColumn<QString>("portalKind"); // "current", "old" or "none"
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");

        QTest::newRow("prefers dark") << "current" << QVariant(1u) << true;
        QTest::newRow("no preference") << "current" << QVariant(0u) << false;
        QTest::newRow("prefers light") << "current" << QVariant(2u) << false;
        QTest::newRow("a value not yet defined") << "current" << QVariant(3u) << false;
        QTest::newRow("text instead of a number")
            << "current" << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("setting missing") << "current" << QVariant() << false;
        QTest::newRow("older portal, prefers dark") << "old" << QVariant(1u) << true;
        QTest::newRow("older portal, prefers light") << "old" << QVariant(2u) << false;
        QTest::newRow("no portal") << "none" << QVariant() << false;
    }

    void readsThePortal()
    {
        QFETCH(QString, portalKind);
        QFETCH(QVariant, value);
        QFETCH(bool, dark);

        std::unique_ptr<OldPortal> portal;
        if (portalKind == QLatin1String("current"))
            portal = std::make_unique<Portal>();
        else if (portalKind == QLatin1String("old"))
            portal = std::make_unique<OldPortal>();
        if (portal) {
            portal->colorScheme = value;
            publish(portal.get());
        }

        const QDBusConnection bus = open(QStringLiteral("theme"));
        SystemTheme theme(bus.name());
        QSignalSpy changed(&theme, &SystemTheme::prefersDarkChanged);
        theme.start();
        theme.start(); // asks once all the same

        if (portal)
            QTRY_COMPARE_WITH_TIMEOUT(portal->reads, 1, kWait);
        settle(bus, kService);
        if (portal)
            QCOMPARE(portal->reads, 1);
        QCOMPARE(theme.prefersDark(), dark);
        QCOMPARE(emitted(changed), dark ? QList<bool>{true} : QList<bool>{});
    }

    // Changes of our setting from the portal, and only those, move the
    // answer; each new answer is told once.
    void followsChanges_data()
    {
        QTest::addColumn<uint>("initial");
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<QList<bool>>("told");

        using Told = QList<bool>;
        QTest::newRow("to dark") << 0u << QList<Change>{ours(1u)} << Told{true};
        QTest::newRow("to light") << 1u << QList<Change>{ours(0u)} << Told{false};
        QTest::newRow("dark, light, dark")
            << 0u << QList<Change>{ours(1u), ours(2u), ours(1u)} << Told{true, false, true};
        QTest::newRow("dark again") << 1u << QList<Change>{ours(1u), ours(1u)} << Told{};
        QTest::newRow("light values in a row")
            << 0u << QList<Change>{ours(0u), ours(2u), ours(0u)} << Told{};
        QTest::newRow("to text") << 1u << QList<Change>{ours(QStringLiteral("1"))} << Told{false};
        QTest::newRow("another key of the namespace")
            << 0u << QList<Change>{{kAppearance, QStringLiteral("contrast"), 1u}} << Told{};
        QTest::newRow("the same key in another namespace")
            << 0u
            << QList<Change>{{QStringLiteral("org.gnome.desktop.interface"), kColorScheme, 1u}}
            << Told{};
        QTest::newRow("another client than the portal")
            << 0u << QList<Change>{{kAppearance, kColorScheme, 1u, true}} << Told{};
    }

    void followsChanges()
    {
        QFETCH(uint, initial);
        QFETCH(QList<Change>, changes);
        QFETCH(QList<bool>, told);

        Portal portal;
        portal.colorScheme = initial;
        const QDBusConnection portalBus = publish(&portal);
        const QDBusConnection stranger = open(QStringLiteral("stranger"));

        const QDBusConnection bus = open(QStringLiteral("theme"));
        SystemTheme theme(bus.name());
        theme.start();
        QTRY_COMPARE_WITH_TIMEOUT(portal.reads, 1, kWait);
        settle(bus, kService);
        QCOMPARE(theme.prefersDark(), initial == 1);

        QSignalSpy changed(&theme, &SystemTheme::prefersDarkChanged);
        for (const Change& change : changes)
            QVERIFY((change.fromStranger ? stranger : portalBus).send(settingChanged(change)));
        settle(bus, kService);
        settle(bus, stranger.baseService());

        QCOMPARE(emitted(changed), told);
        QCOMPARE(theme.prefersDark(), told.isEmpty() ? initial == 1 : told.last());
        QCOMPARE(portal.reads, 1);
    }

    // A change that comes while the first answer is still on its way is
    // newer than that answer, which is then left unused.
    void changeBeforeTheFirstAnswer()
    {
        Portal portal;
        portal.holdAnswers = true;
        const QDBusConnection portalBus = publish(&portal);

        const QDBusConnection bus = open(QStringLiteral("theme"));
        SystemTheme theme(bus.name());
        QSignalSpy changed(&theme, &SystemTheme::prefersDarkChanged);
        theme.start();
        QTRY_COMPARE_WITH_TIMEOUT(portal.reads, 1, kWait);

        QVERIFY(portalBus.send(settingChanged(ours(2u))));
        QVERIFY(portalBus.send(portal.heldCall.createReply(QVariant::fromValue(QDBusVariant(1u)))));
        settle(bus, kService);

        QVERIFY(!theme.prefersDark());
        QCOMPARE(emitted(changed), QList<bool>{});
    }

    // Built without a connection name, it asks on the session bus (here the
    // private one) and is silent until started.
    void asksTheSessionBus()
    {
        Portal portal;
        portal.colorScheme = 1u;
        publish(&portal);

        SystemTheme theme;
        QSignalSpy changed(&theme, &SystemTheme::prefersDarkChanged);
        settle(QDBusConnection::sessionBus(), kService);
        QCOMPARE(portal.reads, 0);
        QVERIFY(!theme.prefersDark());

        theme.start();
        QVERIFY(changed.wait(kWait));
        QVERIFY(theme.prefersDark());
        QCOMPARE(emitted(changed), QList<bool>{true});
    }

    // No bus to reach: light, and nothing said about it.
    void withoutABus()
    {
        const QString name = QStringLiteral("nowhere");
        m_connections << name;
        const QDBusConnection nowhere = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")), name);
        QVERIFY(!nowhere.isConnected());

        SystemTheme theme(name);
        QSignalSpy changed(&theme, &SystemTheme::prefersDarkChanged);
        theme.start();
        QCoreApplication::processEvents();
        QVERIFY(!theme.prefersDark());
        QCOMPARE(changed.count(), 0);
    }

    // The whole program on the session bus: the portal's signal restyles
    // the open window at once, in both directions, when the look follows
    // the desktop.
    void theProgramFollowsThePortal()
    {
        QTemporaryDir settings;
        QVERIFY(settings.isValid());
        tickora::test::useSettingsIn(settings.path());
        tickora::test::clearStoredSettings();
        tickora::shell::applyTheme(tickora::shell::Theme::Light);
        Portal portal;
        portal.colorScheme = QVariant::fromValue(uint(0));
        QDBusConnection portalBus = publish(&portal);

        auto w = tickora::test::makeWindow(
            tickora::test::windowOptions(m_dir.filePath(QStringLiteral("none.json"))));
        QSignalSpy firstFrame(w->window(), &tickora::shell::TickoraWindow::firstFrameShown);
        w->show();
        QVERIFY(!firstFrame.isEmpty() || firstFrame.wait(kWait));
        QTRY_COMPARE_WITH_TIMEOUT(portal.reads, 1, kWait); // asked after the first frame
        settle(QDBusConnection::sessionBus(), kService);
        QCOMPARE(tickora::shell::currentTheme(), tickora::shell::Theme::Light);

        for (const auto& [scheme, theme] :
             {std::pair{1u, tickora::shell::Theme::Dark}, {0u, tickora::shell::Theme::Light}}) {
            QVERIFY(portalBus.send(settingChanged(ours(QVariant::fromValue(scheme)))));
            QTRY_COMPARE_WITH_TIMEOUT(tickora::shell::currentTheme(), theme, kWait);
            QCOMPARE(w->window()->styleSheet(), tickora::shell::mainWindowStyleSheet(theme));
        }
        w.reset();
        tickora::shell::applyTheme(tickora::shell::Theme::Light);
    }
};

QTEST_MAIN(TestSystemTheme)
#include "tst_system_theme.moc"
