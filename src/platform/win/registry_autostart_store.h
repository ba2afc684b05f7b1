#pragma once

#include "platform/autostart_store.h"

namespace tickora::platform::win {

// AutostartStore over the current user's Run key (Windows only).
class RegistryAutostartStore final : public AutostartStore {
public:
    bool isEnabled() override;
    bool setEnabled(bool enabled, const QString& command, QString* error) override;
};

} // namespace tickora::platform::win
