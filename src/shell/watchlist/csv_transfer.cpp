/*
 * Moves the watchlist, its price levels and its holdings to a CSV file and back. Export gathers
 * one row per listed code and commits the file in one step. Import has two stages: planFrom reads
 * the file into a plan without changing the stores, and apply carries the plan out in the chosen
 * mode. In between, the dialog shows what either mode would bring. Its texts and apply both go
 * through outcomeOf, so what is shown and what is done come from the same computation.
 */
#include "shell/watchlist/csv_transfer.h"

#include "company/company_catalog.h"
#include "platform/shift_jis.h"
#include "shell/watchlist/file_chooser.h"
#include "shell/watchlist/import_dialog.h"
#include "watchlist/holdings.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>

namespace tickora::shell {

CsvTransfer::CsvTransfer(watchlist::Watchlist& list, watchlist::PriceAlerts& levels,
                         watchlist::Holdings& holdings, company::CompanyCatalog& companies,
                         LastPrice lastPrice, QWidget& window, QSettings& settings, QObject* parent)
    : QObject(parent), m_list(list), m_levels(levels), m_holdings(holdings), m_companies(companies),
      m_lastPrice(std::move(lastPrice)), m_window(window), m_settings(settings)
{
}

QString CsvTransfer::chooserFolder() const
{
    // Read leniently: anything but the path of a folder that is still there
    // (a folder since removed, a file, a value of another kind) is passed
    // over.
    const QVariant stored = m_settings.value(kFolderKey);
    if (stored.typeId() == QMetaType::QString) {
        const QFileInfo folder(stored.toString());
        // A relative path would be resolved against the working directory, so it is not accepted.
        if (!stored.toString().isEmpty() && folder.isAbsolute() && folder.isDir())
            return folder.absoluteFilePath();
    }
    return startFolder();
}

void CsvTransfer::rememberFolderOf(const QString& path)
{
    // Keeps the folder without the file name: /data/lists/a.csv is stored as /data/lists.
    m_settings.setValue(kFolderKey, QFileInfo(path).absolutePath());
    m_settings.sync();
}

void CsvTransfer::exportWithDialog()
{
    const QString path =
        chooseFileToWrite(&m_window, QStringLiteral("CSVに書き出す"),
                          QDir(chooserFolder()).filePath(QStringLiteral("tickora-watchlist.csv")),
                          QStringLiteral("CSVファイル (*.csv)"));
    if (path.isEmpty())
        return;
    // Remembered before the write, so the folder is kept even when the export then fails.
    rememberFolderOf(path);
    exportTo(path);
}

bool CsvTransfer::exportTo(const QString& path)
{
    QList<watchlist::ExportRow> rows;
    for (const QString& code : m_list.codes()) {
        // A code without levels has no value here, and both levels of its row stay empty.
        const auto levels = m_levels.levelsOf(code);
        rows << watchlist::ExportRow{code, m_companies.nameOf(code), m_holdings.of(code),
                                     levels ? levels->upper : std::nullopt,
                                     levels ? levels->lower : std::nullopt};
    }
    QSaveFile file(path);
    const QByteArray bytes = watchlist::exportCsv(rows);
    // The bytes go to a temporary file that takes the place of `path` at commit(). If opening, a
    // short write or the commit fails, the target is not replaced, so an earlier export survives.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        emit statusMessage(QStringLiteral("CSVに書き出せませんでした: ") + file.errorString());
        return false;
    }
    emit statusMessage(QStringLiteral("%1社をCSVに書き出しました: %2")
                           .arg(rows.size())
                           .arg(QDir::toNativeSeparators(path)));
    return true;
}

watchlist::ImportPlan CsvTransfer::planFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened also comes back as a plan, with the reason as its refusal,
        // so callers have one kind of failure to handle.
        watchlist::ImportPlan refused;
        refused.refusal = QStringLiteral("ファイルを開けませんでした: ") + file.errorString();
        return refused;
    }
    // One byte more than the import takes is enough to refuse a larger file.
    return watchlist::planImport(file.read(watchlist::kMaxImportBytes + 1), m_companies.master(),
                                 platform::shiftJisDecoder());
}

void CsvTransfer::importWithDialog()
{
    const QString path =
        chooseFileToRead(&m_window, QStringLiteral("CSVから読み込む"), chooserFolder(),
                         QStringLiteral("CSVファイル (*.csv *.txt)"));
    if (path.isEmpty())
        return;
    rememberFolderOf(path);
    const watchlist::ImportPlan plan = planFrom(path);
    const bool importable = plan.refusal.isEmpty() && !plan.entries.isEmpty();
    // The dialog is a child of the window and exec() runs an event loop, so it can be destroyed
    // with the window meanwhile. The QPointer then turns null, which the check after exec()
    // catches and which delete accepts.
    QPointer<ImportDialog> dialog = new ImportDialog(
        QFileInfo(path).fileName(), watchlist::planSummary(plan), importable, &m_window);
    // The outcome texts for the two modes are worked out only for a plan that can be applied;
    // otherwise the dialog has just the summary.
    if (importable)
        dialog->setChoices(textOf(plan, Mode::Replace), textOf(plan, Mode::Add));
    if (dialog->exec() == QDialog::Accepted && dialog)
        apply(plan, dialog->replaces() ? Mode::Replace : Mode::Add);
    delete dialog;
}

watchlist::ImportOutcome CsvTransfer::outcomeOf(const watchlist::ImportPlan& plan, Mode mode) const
{
    return watchlist::importOutcome(plan, mode, m_list.codes());
}

QString CsvTransfer::textOf(const watchlist::ImportPlan& plan, Mode mode) const
{
    return watchlist::outcomeText(plan, outcomeOf(plan, mode), m_levels.all(), m_holdings.all());
}

void CsvTransfer::apply(const watchlist::ImportPlan& plan, Mode mode)
{
    // Checked here too because apply() is public: in Replace mode, a plan with nothing to import
    // could otherwise go on to remove stored levels and holdings.
    if (!plan.refusal.isEmpty() || plan.entries.isEmpty())
        return;
    // Worked out before anything is changed, since it depends on the codes now in the list.
    const watchlist::ImportOutcome outcome = outcomeOf(plan, mode);
    const QStringList& codes = outcome.codes;
    const QList<watchlist::ImportEntry>& taken = outcome.taken;
    // Replace first clears what belongs to companies outside the new list: with levels stored for
    // A and B and a new list of B and C, those of A go. Add leaves them alone.
    if (mode == Mode::Replace) {
        for (const QString& code : m_levels.all().keys())
            if (!codes.contains(code))
                m_levels.remove(code);
        for (const QString& code : m_holdings.all().keys())
            if (!codes.contains(code))
                m_holdings.remove(code);
    }
    m_list.setCodes(codes);
    // Levels and holding are settled separately. An entry with a holding but no levels sets the
    // holding and, in Replace mode, loses its stored levels. An entry with just one level still
    // passes both to set(), the absent one included.
    for (const watchlist::ImportEntry& entry : taken) {
        // Added to the list, a company keeps what the file does not say.
        if (entry.upper || entry.lower)
            m_levels.set(entry.code, entry.upper, entry.lower, m_lastPrice(entry.code));
        else if (mode == Mode::Replace)
            m_levels.remove(entry.code);
        if (entry.holding)
            m_holdings.set(entry.code, *entry.holding);
        else if (mode == Mode::Replace)
            m_holdings.remove(entry.code);
    }
    // Counts the entries taken from the file, not the length of the resulting list; those that
    // found no room get a sentence of their own.
    QString text = QStringLiteral("CSVから%1社を読み込みました。").arg(taken.size());
    if (!outcome.left.isEmpty())
        text += QStringLiteral("%1社はウォッチリストに入りきらず読み込みませんでした。")
                    .arg(outcome.left.size());
    emit statusMessage(text);
}

} // namespace tickora::shell
