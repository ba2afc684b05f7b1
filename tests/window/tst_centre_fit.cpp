// Both centres through the real window on small screens (offscreen: S,
// 1024x600, and M, 1366x768, beside it), at 1x and again at Qt scale
// factors 1.5 and 2, where S leaves 683x400 and 512x300: each centre is its
// usual size where that fits, never larger than the available area of its
// window's screen, on that screen with its frame, its list scrolling and
// 閉じる in view.
#include "routed_server.h"
#include "settings.h"
#include "shell/centres/centre_controller.h"
#include "shell/centres/centre_dialog.h"
#include "window_fixture.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tickora;

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QByteArray notices(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += (i ? "," : "") + QByteArray("{\"id\": \"n") + QByteArray::number(i) +
                 "\", \"type\": \"update\", \"title\": \"お知らせ " + QByteArray::number(i) +
                 "\", \"body\": \"本文\"}";
    return "{\"items\": [" + items + "]}";
}

} // namespace

class TestCentreFit : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::RoutedServer m_server;

    // The centre is its usual size where that fits, what the screen leaves
    // where not; inside the available area with its frame; 閉じる whole in
    // its visible rect; the list scrolls to its last card.
    static void checkFit(shell::CentreDialog* dialog, const QRect& area, const QSize& usual)
    {
        QTRY_VERIFY(dialog->isListComplete() &&
                    !dialog->findChildren<QFrame*>("centreCard").isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Where the usual size with the frame does not fit, the frame takes
        // the area's whole extent (to within the system's rounding of it).
        const QRect frame = dialog->frameGeometry();
        const QSize extra = frame.size() - dialog->size();
        const auto fits = [&](int usualExtent, int extraExtent, int have, int areaExtent,
                              int frameExtent) {
            return usualExtent + extraExtent <= areaExtent
                       ? have == usualExtent
                       : have < usualExtent && frameExtent >= areaExtent - 2;
        };
        QVERIFY2(fits(usual.width(), extra.width(), dialog->width(), area.width(), frame.width()) &&
                     fits(usual.height(), extra.height(), dialog->height(), area.height(),
                          frame.height()),
                 qPrintable(describe(frame) + QStringLiteral(" on ") + describe(area)));
        QVERIFY2(area.contains(frame),
                 qPrintable(describe(frame) + QStringLiteral(" on ") + describe(area)));

        auto* close = dialog->findChild<QPushButton*>("centreClose");
        QVERIFY(close && close->isVisible());
        const QRect shown = dialog->visibleRegion().boundingRect();
        const QRect closeRect(close->mapTo(dialog, QPoint()), close->size());
        QVERIFY2(shown.contains(closeRect),
                 qPrintable(describe(closeRect) + QStringLiteral(" in ") + describe(shown)));
        QCOMPARE(close->visibleRegion().boundingRect(), close->rect());

        auto* scroll = dialog->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QVERIFY(shown.contains(QRect(scroll->mapTo(dialog, QPoint()), scroll->size())));
        QVERIFY(scroll->viewport()->height() > 0);
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const QFrame* last = dialog->findChildren<QFrame*>("centreCard").last();
        QVERIFY(scroll->viewport()->rect().contains(
            QRect(last->mapTo(scroll->viewport(), QPoint()), last->size())));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(m_dir));
        QVERIFY(screenNamed(QStringLiteral("S")));
        QVERIFY(screenNamed(QStringLiteral("M")));
        QVERIFY(m_server.listen());
        m_server.serve("/api/tickora/notices", 200, notices(20));
    }

    void init() { test::clearStoredSettings(); }

    void fitsItsWindowsScreen_data()
    {
        QTest::addColumn<bool>("news");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("atTheEdge"); // the window in the screen's top right corner
        for (bool news : {false, true}) {
            const char* centre = news ? "news" : "IR";
            QTest::addRow("%s on S", centre) << news << "S" << false;
            QTest::addRow("%s on S, window at the edge", centre) << news << "S" << true;
            QTest::addRow("%s on M, window at the edge", centre) << news << "M" << true;
        }
    }
    void fitsItsWindowsScreen()
    {
        QFETCH(bool, news);
        QFETCH(QString, screen);
        QFETCH(bool, atTheEdge);
        QScreen* on = screenNamed(screen);
        QVERIFY(on);
        const QRect area = on->availableGeometry();
        const QSize usual = news ? shell::kNewsCentre.size : shell::kIrCentre.size;

        auto w = test::makeWindow(test::windowOptions(m_dir.filePath("none.json"), true));
        if (!news) {
            QList<market::IrItem> items;
            for (int i = 0; i < 20; ++i) {
                market::IrItem item;
                item.id = QStringLiteral("ir%1").arg(i);
                item.title = QStringLiteral("決算%1").arg(i);
                items << item;
            }
            w->feeds()->applyIrItems({});
            w->feeds()->applyIrItems(items);
        }
        w->window()->move(atTheEdge ? QPoint(area.right() - 320, area.top())
                                    : area.topLeft() + QPoint(40, 40));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QCOMPARE(w->window()->screen(), on);

        bool inspected = false;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(w->centres(), &shell::CentreController::centreOpened, this,
                              [&, connection](QDialog* d) {
                                  QObject::disconnect(*connection);
                                  QTimer::singleShot(0, d, [&, d] {
                                      inspected = true;
                                      checkFit(static_cast<shell::CentreDialog*>(d), area, usual);
                                      d->reject();
                                  });
                              });
        if (news)
            w->centres()->openNewsCentre();
        else
            w->centres()->openIrCentre();
        QVERIFY(inspected);
    }
};

QTEST_MAIN(TestCentreFit)
#include "tst_centre_fit.moc"
