#include "shell/watchlist/file_chooser.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QTreeView>
#include <algorithm>
#include <utility>

namespace tickora::shell {

namespace {

// The columns of QFileSystemModel.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

// The chooser's files with their sizes, kinds and dates in Japanese: the
// file system model writes them in the system's language (and a file's
// kind in the language of the default locale), which on a system set to
// English or to C reads "4 bytes", "CSV document", "30 Dec 2026 16:04:00".
class JapaneseDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        switch (index.column()) {
        case kSizeColumn:
            if (files->fileInfo(source).isFile())
                return japanese.formattedDataSize(files->size(source));
            break;
        case kKindColumn:
            if (const QFileInfo info = files->fileInfo(source); info.isFile()) {
                // Named by the ending, as Windows names a kind it does not
                // know: "CSV ファイル".
                return info.suffix().isEmpty()
                           ? QStringLiteral("ファイル")
                           : info.suffix().toUpper() + QStringLiteral(" ファイル");
            }
            break; // folders and the rest: the Japanese catalogue names them
        case kDateColumn:
            return japanese.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt sizes the detail view's columns for English ("128.88 GB",
// "mp3Folder", "10/29/81 02:02PM"), which cuts the Japanese kinds and
// dates; they are widened to them, from the name column's room.
void fitColumns(QTreeView& view)
{
    QHeaderView* header = view.header();
    const QFontMetrics metrics(view.font());
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const std::pair<int, QString> widest[] = {
        {kSizeColumn, japanese.formattedDataSize(1023)},
        {kKindColumn, QStringLiteral("CSV ファイル")},
        {kDateColumn,
         japanese.toString(QDateTime(QDate(2026, 12, 30), QTime(20, 0)), QLocale::ShortFormat)},
    };
    int grown = 0;
    for (const auto& [column, text] : widest) {
        const int needed = metrics.horizontalAdvance(text + QLatin1Char('w'));
        if (header->sectionSize(column) < needed) {
            grown += needed - header->sectionSize(column);
            header->resizeSection(column, needed);
        }
    }
    const int nameFloor = 16 * metrics.horizontalAdvance(QLatin1Char('w'));
    if (grown > 0 && header->sectionSize(kNameColumn) > nameFloor)
        header->resizeSection(kNameColumn,
                              std::max(nameFloor, header->sectionSize(kNameColumn) - grown));
}

QString choose(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
               const QString& place, const QString& filter)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, place, filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                        : QFileDialog::ExistingFile);
    // Nothing here asks for Qt's own chooser (no DontUseNativeDialog): where
    // the platform has a chooser of its own, Qt shows that one. On Windows
    // that is the system's dialog, in the system's language, with its places
    // and recent folders; on Linux it is Qt's own unless a desktop theme
    // brings one. Only a chooser Qt draws itself has a model; the system's
    // ignores the Japanese details below.
    dialog->setProxyModel(new JapaneseDetails(dialog));
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) // Qt's name
        fitColumns(*view);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog;
    return chosen;
}

} // namespace

QString startFolder()
{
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
