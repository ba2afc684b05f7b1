/*
 * Draws a piece count and then that many pieces from one seeded generator. Draws made through
 * random() advance the same sequence, so their order matters too.
 */
#include "colliding_text.h"

namespace tickora::test {

QString CollidingText::text(int maxPieces)
{
    // Reordering or adding pieces changes the text that a given seed yields.
    static const QStringList pieces = {
        QStringLiteral("ア"),       QStringLiteral("イ"),       QStringLiteral("ｱ"),
        QStringLiteral("あ"),       QStringLiteral("ぐるーぷ"), QStringLiteral("ゔ"),
        QStringLiteral("ヴ"),       QStringLiteral("株式会社"), QStringLiteral("ホールディングス"),
        QStringLiteral("グループ"), QStringLiteral("g"),        QStringLiteral("h"),
        QStringLiteral("d"),        QStringLiteral("G"),        QStringLiteral("5"),
        QStringLiteral("　"),       QStringLiteral("😀")};
    QString t;
    // bounded() excludes its limit, hence the 1 added; maxPieces must be positive.
    const int count = 1 + int(m_random.bounded(maxPieces));
    for (int i = 0; i < count; ++i)
        t += pieces[int(m_random.bounded(pieces.size()))];
    return t;
}

} // namespace tickora::test
