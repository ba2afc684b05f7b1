#pragma once

#include "shell/theme/style.h"

#include <QObject>

class QSettings;

namespace tickora::shell {

// The look of every window: the user's choice (kept as view/theme) and what
// the desktop prefers (its last word kept as view/desktop_theme, so that a
// start on a dark desktop shows its first frame dark already). Constructed
// before the first widget, it applies the look at once, so each sheet is
// set once; every change after that restyles every open window.
class ThemeController : public QObject {
    Q_OBJECT
public:
    // `settings` is not owned and must outlive the controller.
    explicit ThemeController(QSettings& settings, QObject* parent = nullptr);

    ThemeChoice choice() const { return m_choice; }
    // What the desktop preferred when last heard of.
    bool desktopPrefersDark() const { return m_desktopPrefersDark; }

    // The user's pick: applied and stored.
    void choose(tickora::shell::ThemeChoice choice);
    // The desktop's answer; it counts only while the choice is to follow it.
    void desktopChanged(bool prefersDark);

signals:
    void choiceChanged(tickora::shell::ThemeChoice choice);

private:
    QSettings& m_settings;
    ThemeChoice m_choice = ThemeChoice::System;
    bool m_desktopPrefersDark = false;
};

} // namespace tickora::shell
