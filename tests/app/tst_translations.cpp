// Qt's own texts in Japanese: what the network layer says when a request
// fails, the search field's context menu, and the file chooser of the CSV
// export and import, with the few texts Qt's catalogue lacks.
#include "app/translations.h"
#include "market/service_client.h"
#include "settings.h"
#include "shell/watchlist/file_chooser.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

namespace {

// One kana (U+3040 to U+30FF) or common kanji (U+4E00 to U+9FFF) is enough, so mixed text passes;
// empty text does not.
bool hasJapanese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x3040 && c.unicode() <= 0x30ff) ||
               (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff);
    });
}

// The row of `name` in a chooser's detail view, or an invalid index while
// the folder is still being read.
QModelIndex rowOf(const QTreeView& view, const QString& name)
{
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view.rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Qt's chooser keeps its state among the user's settings.
        tickora::test::useSettingsIn(m_dir.filePath(QStringLiteral("settings")));
        QVERIFY(tickora::app::installQtTranslations(*qApp));
    }

    void aRefusedConnectionReadsJapanese()
    {
        // A port that was just free: nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Read before close(), after which the server reports port 0.
        const quint16 port = probe.serverPort();
        probe.close();
        // Set before the client exists, so it holds whenever the client reads it.
        qputenv("TICKORA_SERVICE_ORIGIN", "http://127.0.0.1:" + QByteArray::number(port));
        tickora::market::ServiceClient client;
        QString failure;
        bool done = false;
        client.fetchQuote(QStringLiteral("7203.T"), &client,
                          [&](const tickora::market::QuoteResult& quote) {
                              failure = quote.failure;
                              done = true;
                          });
        // Runs the event loop until the reply has come or the wait times out.
        QTRY_VERIFY(done);
        QVERIFY2(hasJapanese(failure), qPrintable(failure));
        // Catches Qt's English reason inside an otherwise Japanese sentence.
        QVERIFY(!failure.contains(QStringLiteral("refused"), Qt::CaseInsensitive));
    }

    void theFieldsMenuReadsJapanese()
    {
        QLineEdit field;
        // The caller owns the menu it gets.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        // Without entries the loop below would pass having checked nothing.
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts)
            QVERIFY2(hasJapanese(text), qPrintable(texts.join(u'|')));
    }

    // What the file system model says an entry is, as the chooser's Type
    // column shows it: Qt's catalogue has these only under the class that
    // named them before Qt 6.
    void theKindsOfEntriesReadJapanese_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        const QString folder = m_dir.filePath(QStringLiteral("kinds"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QVERIFY(QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/gone")));
        QTest::newRow("folder") << folder + QStringLiteral("/sub") << QStringLiteral("フォルダ");
        QTest::newRow("root") << QDir::rootPath() << QStringLiteral("ドライブ");
        QTest::newRow("broken link")
            << folder + QStringLiteral("/gone") << QStringLiteral("ショートカット");
        QTest::newRow("device") << QStringLiteral("/dev/null") << QStringLiteral("不明");
    }
    void theKindsOfEntriesReadJapanese()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QCOMPARE(QFileIconProvider().type(QFileInfo(path)), kind);
        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(path)), kind);
    }

    // The chooser as the export and the import open it, in its detail
    // view: every label, button and column in Japanese, a folder's and a
    // file's details too, and Qt's own words where Qt has them.
    void theChooserReadsJapanese_data()
    {
        QTest::addColumn<bool>("writes");
        QTest::newRow("export") << true;
        QTest::newRow("import") << false;
    }
    void theChooserReadsJapanese()
    {
        QFETCH(bool, writes);
        const QString folder = m_dir.filePath(QStringLiteral("chooser"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QFile file(folder + QStringLiteral("/mine.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("a,b\n"), 4);
        file.close();
        const QDateTime modified = QFileInfo(file).lastModified();

        bool seen = false;
        std::function<void()> look = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, qApp, look);
                return;
            }
            struct Closer {
                QFileDialog* dialog;
                ~Closer() { dialog->reject(); }
            } closer{dialog};
            dialog->setViewMode(QFileDialog::Detail);
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(view);
            QTRY_VERIFY(rowOf(*view, QStringLiteral("sub")).isValid());
            QTRY_VERIFY(rowOf(*view, QStringLiteral("mine.csv")).isValid());
            const QModelIndex sub = rowOf(*view, QStringLiteral("sub"));
            const QModelIndex mine = rowOf(*view, QStringLiteral("mine.csv"));
            QTRY_COMPARE(sub.siblingAtColumn(2).data().toString(), QStringLiteral("フォルダ"));
            QTRY_COMPARE(mine.siblingAtColumn(1).data().toString(), QStringLiteral("4 バイト"));
            QCOMPARE(mine.siblingAtColumn(2).data().toString(), QStringLiteral("CSV ファイル"));
            const QString date =
                QLocale(QLocale::Japanese, QLocale::Japan).toString(modified, QLocale::ShortFormat);
            QCOMPARE(mine.siblingAtColumn(3).data().toString(), date);
            QVERIFY2(!date.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                     qPrintable(date));
            // Whole, not cut to "C…ル": the columns are as wide as the texts.
            const QFontMetrics metrics(view->font());
            for (int column = 1; column <= 3; ++column) {
                const QString text = mine.siblingAtColumn(column).data().toString();
                QVERIFY2(view->header()->sectionSize(column) > metrics.horizontalAdvance(text),
                         qPrintable(text));
            }
            // The column heads are the catalogue's.
            QStringList heads;
            for (int column = 0; column < view->header()->count(); ++column)
                heads << view->model()->headerData(column, Qt::Horizontal).toString();
            QCOMPARE(heads, QStringList({"名前", "サイズ", "タイプ", "更新日"}));

            QStringList texts;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->isVisible())
                    texts << (button->text().isEmpty() ? button->toolTip() : button->text());
            QVERIFY(texts.size() >= 10);
            for (const QString& text : texts)
                QVERIFY2(hasJapanese(text), qPrintable(texts.join(u'|')));
            seen = true;
        };
        QTimer::singleShot(0, qApp, look);
        const QString chosen =
            writes ? tickora::shell::chooseFileToWrite(nullptr, QStringLiteral("CSVに書き出す"),
                                                       folder + QStringLiteral("/out.csv"),
                                                       QStringLiteral("CSVファイル (*.csv)"))
                   : tickora::shell::chooseFileToRead(nullptr, QStringLiteral("CSVから読み込む"),
                                                      folder,
                                                      QStringLiteral("CSVファイル (*.csv *.txt)"));
        QVERIFY(seen);
        QVERIFY(chosen.isEmpty()); // stopped
    }

    // Our texts only fill the catalogue's gaps: where Qt's catalogue has a
    // text, it reads as the catalogue has it.
    void theCatalogueWinsOverOurTexts()
    {
        tickora::app::QtJapanese texts(
            {{"QFileSystemModel", "Date Modified", nullptr, "変更日時"},
             {"QAbstractFileIconProvider", "Folder", "All other platforms", "フォルダー"}});
        QVERIFY(texts.loadCatalogue({QLibraryInfo::path(QLibraryInfo::TranslationsPath)}));
        QCOMPARE(texts.translate("QFileSystemModel", "Date Modified", nullptr, -1),
                 QStringLiteral("更新日"));
        QCOMPARE(texts.translate("QAbstractFileIconProvider", "Folder", "All other platforms", -1),
                 QStringLiteral("フォルダー"));
        // Told apart by the note, as Qt tells them apart.
        QVERIFY(texts.translate("QAbstractFileIconProvider", "Folder", nullptr, -1).isEmpty());
        // The catalogue's own texts, as before.
        QCOMPARE(texts.translate("QFileDialog", "Look in:", nullptr, -1),
                 QStringLiteral("アドレス:"));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
