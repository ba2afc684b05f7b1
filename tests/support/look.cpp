/*
 * Picks the theme and scale of a run from the environment and compares widget images with the
 * reference pictures for that look. The constructor settles the folders once, and compare() then
 * either writes the image or measures it against its reference. Tests that show windows need
 * storeLookTheme() first, so that what they draw matches the folder chosen.
 */
#include "look.h"

#include "core/app_constants.h"
#include "shell/theme/style.h"

#include <QDir>
#include <QSettings>
#include <algorithm>
#include <cstdlib>

namespace tickora::test {

namespace {

// The largest difference of the four channels, not their sum, so a small shift in all of them
// stays small.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

QString lookTheme()
{
    return qEnvironmentVariable("TICKORA_LOOK_THEME") == QLatin1String("dark")
               ? QStringLiteral("dark")
               : QStringLiteral("light");
}

QString lookScale()
{
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    return scale.isEmpty() ? QStringLiteral("1") : scale;
}

bool isPlainScale()
{
    // Compared as text: a scale factor given as "1.0" does not count as plain and gets its own
    // folder.
    return lookScale() == QLatin1String("1");
}

QString lookFolder()
{
    if (lookTheme() == QLatin1String("light") && isPlainScale())
        return QString();
    return QStringLiteral("%1-%2x").arg(lookTheme(), lookScale());
}

void storeLookTheme()
{
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    settings.setValue(QStringLiteral("view/theme"), lookTheme());
    settings.sync();
    // And for the widgets a test makes on their own.
    shell::applyTheme(lookTheme() == QLatin1String("dark") ? shell::Theme::Dark
                                                           : shell::Theme::Light);
}

namespace {

// An empty directory must stay empty. Joined with "dark-1x" it would become a relative path, and
// isWriting() would turn true without being asked for.
QString inVariant(const QString& dir)
{
    const QString folder = lookFolder();
    return dir.isEmpty() || folder.isEmpty() ? dir : QDir(dir).filePath(folder);
}

} // namespace

Look::Look(QString referenceDir, QString failureDir)
    : m_referenceDir(inVariant(referenceDir)), m_failureDir(std::move(failureDir)),
      m_writeDir(inVariant(qEnvironmentVariable("TICKORA_WRITE_LOOK")))
{
    // QImage::save() does not create missing folders.
    if (!m_writeDir.isEmpty())
        QDir().mkpath(m_writeDir);
}

QString Look::compare(const QImage& shown, const QString& name) const
{
    // Both images get the same 32-bit format, which lets the loop read scan lines as QRgb.
    const QImage image = shown.convertToFormat(QImage::Format_ARGB32);
    const QString file = name + QStringLiteral(".png");
    if (isWriting())
        return image.save(QDir(m_writeDir).filePath(file)) ? QString()
                                                           : QStringLiteral("cannot write ") + file;
    const QImage reference =
        QImage(QDir(m_referenceDir).filePath(file)).convertToFormat(QImage::Format_ARGB32);
    if (reference.isNull())
        return QStringLiteral("no reference image ") + file;
    // Must precede the pixel loop, which indexes the reference by the image's own width and
    // height.
    if (image.size() != reference.size()) {
        image.save(QDir(m_failureDir).filePath(file));
        return QStringLiteral("%1: %2x%3, the reference %4x%5; image in %6")
            .arg(name)
            .arg(image.width())
            .arg(image.height())
            .arg(reference.width())
            .arg(reference.height())
            .arg(m_failureDir);
    }
    int far = 0;
    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* refRow = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int distance = channelDistance(row[x], refRow[x]);
            worst = std::max(worst, distance);
            if (distance > 24)
                ++far;
        }
    }
    // Integer division: 320x400 allows 25 differing pixels, and an image under 5,000 pixels allows
    // none.
    if (far <= image.width() * image.height() / 5000)
        return QString();
    image.save(QDir(m_failureDir).filePath(file));
    return QStringLiteral("%1: %2 pixels differ (worst by %3); image in %4")
        .arg(name)
        .arg(far)
        .arg(worst)
        .arg(m_failureDir);
}

} // namespace tickora::test
