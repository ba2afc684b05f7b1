/*
 * Picks the three texts by the autostart kind: SessionLogon gets the login wording, and any other
 * kind falls through to the Windows startup wording.
 */
#include "shell/tray/autostart_texts.h"

namespace tickora::shell {

AutostartTexts autostartTexts(platform::AutostartKind kind)
{
    if (kind == platform::AutostartKind::SessionLogon)
        return {QStringLiteral("ログイン時に自動起動"),
                QStringLiteral("ログイン時の自動起動をONにしました。"),
                QStringLiteral("ログイン時の自動起動をOFFにしました。")};
    return {QStringLiteral("Windows起動時に自動起動"),
            QStringLiteral("Windows起動時の自動起動をONにしました。"),
            QStringLiteral("Windows起動時の自動起動をOFFにしました。")};
}

} // namespace tickora::shell
