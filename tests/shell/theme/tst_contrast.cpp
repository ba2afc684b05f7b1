// Every text colour of both looks on each background it is drawn on, held
// to WCAG 2's contrast ratios: 4.5:1 for body text, 3:1 for large figures
// and muted captions. A colour changed in one look cannot quietly make a
// text unreadable. Disabled controls and marks that are not text (the star,
// a row's alert dot) are not held to it, as WCAG does not hold them.
#include "shell/theme/style.h"

#include <QTest>
#include <cmath>

using namespace tickora::shell;

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A named colour of the look, or one of the painted colours ("palette.rise").
QColor colourOf(Theme theme, const QString& name)
{
    const Palette& p = palette(theme);
    const QHash<QString, QColor> painted{
        {"palette.rise", p.rise},   {"palette.fall", p.fall}, {"palette.flat", p.flat},
        {"palette.muted", p.muted}, {"palette.ink", p.ink},   {"palette.stale", p.stale},
    };
    if (painted.contains(name))
        return painted.value(name);
    return QColor(themeColour(theme, name));
}

constexpr double kBody = 4.5;
constexpr double kLarge = 3.0; // large figures and muted captions

struct Pair {
    const char* text;
    const char* background;
    double minimum;
    const char* where;
};

// Each text colour with the backgrounds it is drawn on.
const Pair kPairs[] = {
    {"ink", "surface", kBody, "body text"},
    {"strong", "surface", kBody, "company name, headings"},
    {"label", "surface", kBody, "search caption, field labels"},
    {"subtle", "surface", kBody, "card bodies"},
    {"subtle", "panel2", kBody, "watchlist title"},
    {"subtle2", "surface", kBody, "market state"},
    {"muted", "surface", kLarge, "captions, update time"},
    {"muted", "panel", kLarge, "the price box's caption"},
    {"muted", "backdrop", kLarge, "centre subtitle"},
    {"stale", "surface", kLarge, "the refresh failure line"},
    {"link", "surface", kBody, "links"},
    {"error", "surface", kBody, "failures"},
    {"error", "backdrop", kBody, "a centre's failure note"},
    {"metaHigh", "surface", kBody, "card meta, high"},
    {"metaNormal", "surface", kBody, "card meta, normal; a price level that waits"},
    {"metaLow", "surface", kBody, "card meta, low"},
    {"strong", "panel", kLarge, "the price"},
    {"ink", "panel2", kBody, "vote texts"},
    {"ink", "selected", kBody, "a chosen suggestion"},
    {"ink", "hover", kBody, "a suggestion under the pointer"},
    {"ink", "hover2", kBody, "secondary buttons"},
    {"subtle", "hover2", kBody, "a dialog's secondary button"},
    {"onAccent", "header", kBody, "the header, the edge tab"},
    {"onAccent", "primary", kBody, "search and confirm buttons"},
    {"onAccent", "buy", kBody, "the buy button"},
    {"onAccent", "sell", kBody, "the sell button"},
    {"cardButtonText", "cardButton", kBody, "the company card button"},
    {"palette.ink", "panel2", kBody, "a watchlist row"},
    {"palette.muted", "panel2", kLarge, "a watchlist row's code"},
    {"palette.stale", "panel2", kLarge, "a row out of date"},
    {"palette.rise", "panel2", kBody, "a row's rise"},
    {"palette.fall", "panel2", kBody, "a row's fall"},
    {"palette.flat", "panel2", kBody, "a row without change"},
    {"palette.rise", "surface", kBody, "the quote's rise"},
    {"palette.fall", "surface", kBody, "the quote's fall"},
    {"palette.flat", "surface", kBody, "the quote without change"},
};

} // namespace

class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void readable_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        QTest::addColumn<double>("minimum");
        for (const Theme theme : {Theme::Light, Theme::Dark})
            for (const Pair& pair : kPairs)
                QTest::addRow("%s: %s (%s on %s)", theme == Theme::Dark ? "dark" : "light",
                              pair.where, pair.text, pair.background)
                    << theme << pair.text << pair.background << pair.minimum;
    }
    void readable()
    {
        QFETCH(Theme, theme);
        QFETCH(QString, text);
        QFETCH(QString, background);
        QFETCH(double, minimum);
        const QColor fore = colourOf(theme, text);
        const QColor back = colourOf(theme, background);
        QVERIFY2(fore.isValid() && back.isValid(), "a colour the look does not name");
        const double ratio = contrast(fore, back);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3:1, at least %4:1")
                                                  .arg(fore.name(), back.name())
                                                  .arg(ratio, 0, 'f', 2)
                                                  .arg(minimum)));
    }

    // The ratio itself, against values WCAG's own examples give.
    void ratioOfKnownPairs()
    {
        QCOMPARE(qRound(contrast(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(contrast(Qt::white, Qt::white) * 100), 100);
        QCOMPARE(qRound(contrast(QColor("#767676"), Qt::white) * 100), 454);
    }
};

QTEST_APPLESS_MAIN(TestContrast)
#include "tst_contrast.moc"
