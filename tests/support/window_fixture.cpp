#include "window_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace tickora::test {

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

void search(shell::TickoraWindow& window, const QString& text)
{
    window.panel()->searchInput()->setText(text);
    QTest::keyClick(window.panel()->searchInput(), Qt::Key_Return);
}

} // namespace tickora::test
