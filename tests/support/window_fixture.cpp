/*
 * Prepares a test run and drives the program's window as a user would. startWindowTests() has to
 * come before makeWindow(), so that the program reads and stores its settings in the test's
 * folder.
 */
#include "window_fixture.h"

#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace tickora::test {

bool startWindowTests(const QTemporaryDir& dir)
{
    if (!dir.isValid())
        return false;
    useSettingsIn(dir.filePath(QStringLiteral("settings")));
    // Closing the last window in one test must not end the event loop for the next.
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

app::Options windowOptions(const QString& companiesPath, bool withTray)
{
    app::Options options;
    options.companiesPath = companiesPath;
    options.startPolling = false;
    // Captured by value, since the function outlives this call.
    options.systemTrayAvailable = [withTray] { return withTray; };
    return options;
}

std::unique_ptr<app::Application> makeWindow(const app::Options& options)
{
    return std::make_unique<app::Application>(options);
}

QString writeMaster(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void placeOnScreen(app::Application& program, const QString& screenName)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        // On a 1920 wide area at the origin this gives 1919 - 320 - 18 = 1581. An unknown screen
        // name moves nothing.
        if (screen->name() == screenName)
            program.window()->move(screen->availableGeometry().right() - 320 - 18,
                                   screen->availableGeometry().top() + 18);
    }
}

void search(app::Application& program, const QString& text)
{
    program.window()->panel()->searchInput()->setText(text);
    QTest::keyClick(program.window()->panel()->searchInput(), Qt::Key_Return);
}

} // namespace tickora::test
