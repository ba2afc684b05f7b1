/*
 * Asks for one file path through a modal dialog, to write or to read. Both public choosers go
 * through choose() and return an empty string when the user cancels.
 */
#include "shell/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace tickora::shell {

namespace {

QString choose(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
               const QString& place, const QString& filter)
{
    // exec() runs its own event loop, in which the parent may be destroyed and the dialog with it.
    // The QPointer turns null then, so the check below sees it and the delete does nothing.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, place, filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                        : QFileDialog::ExistingFile);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog;
    return chosen;
}

} // namespace

QString startFolder()
{
    // Falls back to the home folder when the documents path is empty or not an existing folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString chooseFileToWrite(QWidget* parent, const QString& title, const QString& suggested,
                          const QString& filter)
{
    return choose(parent, QFileDialog::AcceptSave, title, suggested, filter);
}

QString chooseFileToRead(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter)
{
    return choose(parent, QFileDialog::AcceptOpen, title, folder, filter);
}

} // namespace tickora::shell
