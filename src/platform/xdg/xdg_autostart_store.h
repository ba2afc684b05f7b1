#pragma once

#include "platform/autostart_store.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace tickora::platform::xdg {

// Autostart on freedesktop desktops: a desktop entry named after the
// application in the user's autostart directory, which the desktop reads at
// logon and starts.

// The application's id: the name of its desktop entries and of its icon.
inline const QString kAppId = QStringLiteral("orvi-tickora");

// The user's autostart directory: "autostart" under $XDG_CONFIG_HOME when
// that is an absolute path, else under $HOME/.config (a relative or empty
// $XDG_CONFIG_HOME is ignored, as the base directory convention says).
QString autostartDirectory(const QString& xdgConfigHome, const QString& home);
// The same for this process's environment.
QString systemAutostartDirectory();

// One argument of an Exec line: as it is when it has no reserved
// character, else in double quotes with ", `, $ and \ escaped; a % is
// always doubled, since a single one starts a field code.
QString execArgument(const QString& argument);
// The arguments of an Exec value (already unescaped as a string), read the
// way desktops read them: double and single quotes, backslash escapes,
// "%%" as "%" and field codes such as %U left out. Nothing when a quote is
// left open.
std::optional<QStringList> splitExec(const QString& exec);

// A string value with \, line breaks and tabs escaped, and the reverse
// (\s, \n, \t, \r, \\; any other backslash stays as it is).
QString escapeValue(const QString& value);
QString unescapeValue(const QString& value);

// The keys of the [Desktop Entry] group, values unescaped; blank lines and
// comments skipped, spaces around "=" ignored, the first of a repeated key
// kept. Nothing when the text has no such group or is not UTF-8.
std::optional<QHash<QString, QString>> readDesktopEntry(const QByteArray& text);

// The entry written for `execLine` (an Exec value, arguments quoted).
QByteArray autostartEntry(const QString& execLine);

// The Exec value that starts `executable` at logon: the path as one
// argument, then --autostart.
QString autostartExecLine(const QString& executable);

class XdgAutostartStore : public AutostartStore {
public:
    // Keeps `<directory>/<kAppId>.desktop` for `executable` (an absolute
    // path, as QCoreApplication::applicationFilePath gives it).
    XdgAutostartStore(const QString& directory, const QString& executable);

    QString filePath() const { return m_filePath; }

    // On when the desktop would start this executable from the entry: a
    // readable entry of type Application, not hidden, not disabled by
    // X-GNOME-Autostart-enabled=false, whose TryExec (if any) exists and
    // whose Exec names this executable (by path, or by name on $PATH). A
    // file that is someone else's, or unreadable, reads as off.
    bool isEnabled() override;
    // On: writes the entry with `command` as its Exec value (replacing any
    // file of that name); off: removes it. The directory is created when
    // missing.
    bool setEnabled(bool enabled, const QString& command, QString* error) override;

private:
    bool startsThisExecutable(const QString& program) const;

    QString m_directory;
    QString m_filePath;
    QString m_executable;
};

} // namespace tickora::platform::xdg
