#include "app/translations.h"

#include "app/application.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tickora::app {

namespace {

QByteArray keyOf(const char* context, const char* source, const char* disambiguation)
{
    QByteArray key(context ? context : "");
    key += '\0';
    key += source ? source : "";
    key += '\0';
    key += disambiguation ? disambiguation : "";
    return key;
}

} // namespace

QList<QtText> missingQtTexts()
{
    // What QAbstractFileIconProvider::type() says of an entry that is not a
    // file with a known kind: the Type column of the chooser's detail view.
    return {
        {"QAbstractFileIconProvider", "Folder", "All other platforms", "フォルダ"},
        {"QAbstractFileIconProvider", "File Folder", "Match Windows Explorer", "ファイルフォルダ"},
        {"QAbstractFileIconProvider", "Drive", nullptr, "ドライブ"},
        {"QAbstractFileIconProvider", "Shortcut", "All other platforms", "ショートカット"},
        {"QAbstractFileIconProvider", "File", nullptr, "ファイル"},
        {"QAbstractFileIconProvider", "Unknown", nullptr, "不明"},
    };
}

QtJapanese::QtJapanese(const QList<QtText>& extra, QObject* parent) : QTranslator(parent)
{
    for (const QtText& text : extra)
        m_extra.insert(keyOf(text.context, text.source, text.disambiguation),
                       QString::fromUtf8(text.japanese));
}

bool QtJapanese::loadCatalogue(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (m_catalogue.load(QStringLiteral("qtbase_ja"), folder))
            return true;
    }
    return false;
}

QString QtJapanese::translate(const char* context, const char* sourceText,
                              const char* disambiguation, int n) const
{
    // Asked from any thread (the file chooser names file types in a thread
    // of its own); both lookups only read.
    QString text = m_catalogue.translate(context, sourceText, disambiguation, n);
    if (text.isEmpty())
        text = m_extra.value(keyOf(context, sourceText, disambiguation));
    return text;
}

bool QtJapanese::isEmpty() const
{
    return m_catalogue.isEmpty() && m_extra.isEmpty();
}

bool installQtTranslations(QCoreApplication& application)
{
    auto* translator = new QtJapanese(missingQtTexts(), &application);
    const bool found =
        translator->loadCatalogue({baseDir() + QStringLiteral("/translations"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    QCoreApplication::installTranslator(translator);
    return found;
}

} // namespace tickora::app
