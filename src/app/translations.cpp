/*
 * Tries two folders in turn for one Qt translation file and installs the first that loads.
 */
#include "app/translations.h"

#include "app/application.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tickora::app {

bool installQtTranslations(QCoreApplication& application)
{
    // installTranslator() takes no ownership, so the application as parent keeps the translator
    // alive and frees it.
    auto* translator = new QTranslator(&application);
    for (const QString& folder : {baseDir() + QStringLiteral("/translations"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace tickora::app
