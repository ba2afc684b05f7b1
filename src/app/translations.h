#pragma once

class QCoreApplication;

namespace tickora::app {

// Installs Qt's own Japanese texts (qtbase_ja: network errors, the context
// menu of text fields, dialog buttons), so that everything the program
// shows reads Japanese whatever the system's language. They are looked for
// in a "translations" folder beside the executable (where the Windows
// package puts them), then where Qt keeps its translations (on Debian the
// package qt6-translations-l10n). Returns false when none were found; the
// program then shows Qt's English texts.
bool installQtTranslations(QCoreApplication& application);

} // namespace tickora::app
