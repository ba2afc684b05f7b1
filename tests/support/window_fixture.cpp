#include "window_fixture.h"

#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace tickora::test {

bool startWindowTests(const QTemporaryDir& dir)
{
    if (!dir.isValid())
        return false;
    useSettingsIn(dir.filePath(QStringLiteral("settings")));
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

shell::WindowOptions windowOptions(const QString& companiesPath, bool withTray)
{
    shell::WindowOptions options;
    options.companiesPath = companiesPath;
    options.startPolling = false;
    options.systemTrayAvailable = [withTray] { return withTray; };
    return options;
}

std::unique_ptr<shell::TickoraWindow> makeWindow(const shell::WindowOptions& options)
{
    return std::make_unique<shell::TickoraWindow>(options);
}

QString writeMaster(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void search(shell::TickoraWindow& window, const QString& text)
{
    window.panel()->searchInput()->setText(text);
    QTest::keyClick(window.panel()->searchInput(), Qt::Key_Return);
}

} // namespace tickora::test
