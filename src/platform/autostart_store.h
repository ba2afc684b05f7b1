#pragma once

#include <QString>
#include <memory>

namespace tickora::platform {

// Where the autostart switch is kept. The window touches the system only
// through this interface, so it can run against a stand-in.
class AutostartStore {
public:
    virtual ~AutostartStore() = default;

    // Whether autostart is on. Any failure reads as off and is not reported.
    virtual bool isEnabled() = 0;

    // Turns autostart on with `command` as the start command, or off
    // (`command` is then unused). Returns false on failure and, when `error`
    // is given, puts the system's description of the failure there.
    virtual bool setEnabled(bool enabled, const QString& command, QString* error) = 0;
};

// The store of this system: the current user's Run key on Windows, an
// entry in the user's autostart directory on Linux and the other
// freedesktop systems. On any other system there is none and the result is
// null; autostart then reads as off and nothing is written anywhere.
std::unique_ptr<AutostartStore> makeSystemAutostartStore();

// The command that starts the program at logon from the Run key: the
// executable's path in the system's native form, quoted, followed by
// " --autostart".
QString startupCommand(const QString& nativeExecutablePath);

// The start command of the running executable in the form this system's
// store keeps: startupCommand() on Windows, an Exec value elsewhere.
QString ownStartupCommand();

// How this system starts programs by themselves: Windows with the system
// (the Run key), the freedesktop desktops with the user's session.
enum class AutostartKind { RunKey, SessionLogon };
// The kind of this system.
AutostartKind systemAutostartKind();

} // namespace tickora::platform
