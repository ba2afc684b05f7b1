// Qt's own texts in Japanese: what the network layer says when a request
// fails, and the search field's context menu.
#include "app/translations.h"
#include "market/service_client.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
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

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots, and a failure here skips them all.
    void initTestCase() { QVERIFY(tickora::app::installQtTranslations(*qApp)); }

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
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
