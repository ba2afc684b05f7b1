#pragma once

#include "company/company_master.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tickora::company {

// The company master as the program uses it: read from its file on first
// use (right after the first frame, or earlier when a search, a suggestion
// or a watchlist row asks), then kept for the life of the process. Every
// unit asks it for names, symbols and resolutions.
class CompanyCatalog : public QObject {
    Q_OBJECT
public:
    // What a search says when there is no master to search.
    static inline const QString kUnreadableText =
        QStringLiteral("企業マスターを読み込めませんでした。");
    static inline const QString kCannotSearchText =
        QStringLiteral("企業マスターを読み込めないため検索できません。");

    explicit CompanyCatalog(QString path, QObject* parent = nullptr);

    // The master, read now if it has not been; null when it could not be
    // read (said once through loadFailed()). Never replaced once read: the
    // units keep pointers into it.
    const CompanyMaster* master();
    bool isLoaded() const { return m_read; }

    // The master's name of a code; empty when the code is not listed.
    QString nameOf(const QString& code);
    // The symbol a code's quote is asked for: the master's record's when
    // the code is listed, else the code's own (quoteSymbol).
    QString symbolOf(const QString& code);
    // The search field's text as one company, or the message to show.
    CompanyMaster::Resolution resolve(const QString& text);

signals:
    // The master could not be read; emitted once, at the first use.
    void loadFailed();

private:
    QString m_path;
    std::optional<CompanyMaster> m_master;
    bool m_read = false;
};

} // namespace tickora::company
