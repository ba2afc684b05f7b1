#pragma once

#include <QString>

class QWidget;

namespace tickora::shell {

// Where a file chooser opens: the user's documents folder, or the home
// folder when there is none (a chooser given a folder that does not exist
// opens in the folder the program was started from).
QString startFolder();

// Asks for a file to write, opening on `suggested` (a path whose name is
// filled in), or for an existing file to read, opening in `folder`; the
// chosen path, or empty when the user stopped. On Windows it is the
// system's own dialog. Where Qt draws the chooser itself, its detail view
// gives sizes, dates and file kinds in Japanese whatever the system's
// language.
QString chooseFileToWrite(QWidget* parent, const QString& title, const QString& suggested,
                          const QString& filter);
QString chooseFileToRead(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter);

} // namespace tickora::shell
