#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTranslator>

class QCoreApplication;

namespace tickora::app {

// One of Qt's texts as Qt asks for it (its class, its English text and the
// note telling apart two uses of one text, or null), with its Japanese.
struct QtText {
    const char* context;
    const char* source;
    const char* disambiguation;
    const char* japanese;
};

// The texts Qt's Japanese catalogue leaves in English where the program
// shows them: Qt 6 moved the type names of the file chooser's detail view
// ("Folder", "Drive" …) from QFileDialog to QAbstractFileIconProvider, and
// the catalogue still has them only under the old class. Worded as the
// catalogue words them there.
QList<QtText> missingQtTexts();

// Qt's Japanese catalogue (qtbase_ja) and, after it, texts it lacks: a
// text the catalogue translates always reads as the catalogue has it, so a
// later catalogue that fills a gap wins over ours.
class QtJapanese : public QTranslator {
public:
    explicit QtJapanese(const QList<QtText>& extra = missingQtTexts(), QObject* parent = nullptr);

    // Loads qtbase_ja from the first of `folders` that has it; false when
    // none does (the extra texts still answer).
    bool loadCatalogue(const QStringList& folders);

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override;

private:
    QTranslator m_catalogue;
    QHash<QByteArray, QString> m_extra;
};

// Installs Qt's own Japanese texts (qtbase_ja: network errors, the context
// menu of text fields, dialog buttons, the file chooser) with the few it
// lacks, so that everything the program shows reads Japanese whatever the
// system's language. The catalogue is looked for in a "translations"
// folder beside the executable (where the Windows package puts it), then
// where Qt keeps its translations (on Debian the package
// qt6-translations-l10n). Returns false when it was not found; the program
// then shows Qt's English texts but for the few of missingQtTexts().
bool installQtTranslations(QCoreApplication& application);

} // namespace tickora::app
