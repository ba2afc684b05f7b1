#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace tickora::test {

// Random company labels and queries built from pieces the name rules treat
// specially (half-width kana, hiragana that folds onto katakana, 株式会社,
// ホールディングス, グループ and ぐるーぷ, g/h/d, an ideographic space, an
// emoji), so that ties, prefixes and simplifications collide. The same seed
// gives the same texts.
class CollidingText {
public:
    explicit CollidingText(quint32 seed) : m_random(seed) {}

    // One to `maxPieces` pieces, each picked at random.
    QString text(int maxPieces);
    QRandomGenerator& random() { return m_random; }

private:
    QRandomGenerator m_random;
};

} // namespace tickora::test
