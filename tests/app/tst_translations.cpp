// Qt's own texts in Japanese: what the network layer says when a request
// fails, the search field's context menu, and the kinds of entries the
// file chooser names, which Qt's catalogue lacks.
#include "app/translations.h"
#include "market/service_client.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

bool hasJapanese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x3040 && c.unicode() <= 0x30ff) ||
               (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff);
    });
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(tickora::app::installQtTranslations(*qApp));
    }

    void aRefusedConnectionReadsJapanese()
    {
        // A port that was just free: nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        qputenv("TICKORA_SERVICE_ORIGIN", "http://127.0.0.1:" + QByteArray::number(port));
        tickora::market::ServiceClient client;
        QString failure;
        bool done = false;
        client.fetchQuote(QStringLiteral("7203.T"), &client,
                          [&](const tickora::market::QuoteResult& quote) {
                              failure = quote.failure;
                              done = true;
                          });
        QTRY_VERIFY(done);
        QVERIFY2(hasJapanese(failure), qPrintable(failure));
        QVERIFY(!failure.contains(QStringLiteral("refused"), Qt::CaseInsensitive));
    }

    void theFieldsMenuReadsJapanese()
    {
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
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
