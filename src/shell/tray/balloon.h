#pragma once

#include <QMetaType>
#include <QString>
#include <QSystemTrayIcon>

namespace tickora::shell {

// One tray balloon: what every feature that announces something shows.
struct Balloon {
    QString title;
    QString text;
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information;
    int durationMs = 0;
};

} // namespace tickora::shell

Q_DECLARE_METATYPE(tickora::shell::Balloon)
