#pragma once

#include <QImage>
#include <QString>

namespace tickora::test {

// Pixel tests: what a widget shows against a reference image a person has
// looked at. With TICKORA_WRITE_LOOK=<dir> the images are written there
// instead (to look at, and to copy over the references once they are
// right).
// A run checks one look: the theme named by TICKORA_LOOK_THEME ("light",
// the default, or "dark") at the scale factor the run started with
// (QT_SCALE_FACTOR). Its references live in a folder of their own,
// "<theme>-<scale>x", except the light look at 1x, whose are the folder
// itself.
QString lookTheme();
QString lookScale();
QString lookFolder(); // empty for the light look at 1x
// Every picture is checked at 1x; at other scales only those that say so.
bool isPlainScale();
// Stores the run's theme as the user's choice, so every window comes up in
// it, and makes it the current one; after the stored settings are cleared.
void storeLookTheme();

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
