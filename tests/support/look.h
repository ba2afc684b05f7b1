#pragma once

#include <QImage>
#include <QString>

namespace tickora::test {

// Pixel tests: what a widget shows against a reference image a person has
// looked at. With TICKORA_WRITE_LOOK=<dir> the images are written there
// instead (to look at, and to copy over the references once they are
// right).
class Look {
public:
    // References live in `referenceDir`; a failing image is kept in
    // `failureDir` for a look.
    Look(QString referenceDir, QString failureDir);

    bool isWriting() const { return !m_writeDir.isEmpty(); }
    // Empty when `image` matches the reference `name` (or was written):
    // the same size, and no pixel further than a little anti-aliasing
    // apart except for one in 5,000. Otherwise what differs.
    QString compare(const QImage& image, const QString& name) const;

private:
    QString m_referenceDir;
    QString m_failureDir;
    QString m_writeDir;
};

} // namespace tickora::test
