/*
 * Adapts the Run key functions to the store interface, converting the command to wide text and the
 * UTF-8 reason back; `error` is written only on failure.
 */
#include "platform/win/registry_autostart_store.h"

#include "platform/win/run_key.h"

#include <string>

namespace tickora::platform::win {

bool RegistryAutostartStore::isEnabled()
{
    return runValueEnabled();
}

bool RegistryAutostartStore::setEnabled(bool enabled, const QString& command, QString* error)
{
    std::string reason;
    const bool ok =
        enabled ? setRunValue(command.toStdWString(), &reason) : deleteRunValue(&reason);
    if (!ok && error)
        *error = QString::fromStdString(reason);
    return ok;
}

} // namespace tickora::platform::win
