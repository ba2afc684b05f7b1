/*
 * Locates the company master from the executable's own folder, so the working directory does not
 * matter.
 */
#include "app/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tickora::app {

QString baseDir()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString resolved = QFileInfo(dir).canonicalFilePath();
    // canonicalFilePath() is empty when the path does not exist.
    return resolved.isEmpty() ? QDir(dir).absolutePath() : resolved;
}

QString companiesPath()
{
    return baseDir() + QStringLiteral("/data/companies.json");
}

} // namespace tickora::app
