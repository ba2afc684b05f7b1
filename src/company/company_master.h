#pragma once

#include "company/company.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tickora::company {

// The local list of listed companies, read once and never changed.
class CompanyMaster {
public:
    // The outcome of resolve(): the chosen record, or the message to show.
    struct Resolution {
        const Company* company = nullptr;
        QString message;
    };

    // Loads the master from a file. On failure returns nothing and puts a
    // description into *error: the file cannot be read, is not UTF-8, is
    // not JSON, or holds an array element that is not an object. A JSON
    // value that is not an array gives an empty master.
    static std::optional<CompanyMaster> load(const QString& path, QString* error = nullptr);
    static std::optional<CompanyMaster> fromJson(const QByteArray& bytes, QString* error = nullptr);

    // Turns the search field's text into one record, or one of three
    // messages. A code is looked up by code, also when it carries a
    // market's mark (7203.T, 東証7203; codeWithoutMarket()); any other text
    // by name. A text that holds hiragana and matches no label as written
    // is matched with hiragana read as katakana, in it and in the labels
    // (foldKana()): そにー finds ソニー.
    Resolution resolve(const QString& raw) const;

    // Up to `limit` records for what has been typed so far, best first, each
    // once. The text is read as resolve() reads it (NFKC, trimmed), and
    // ranked:
    //  1. the record a code-shaped text names, bare or with a market's
    //     mark (7203.T);
    //  2. for one to three digits (full-width ones too, after NFKC), the
    //     records whose codes start with them, in code order: "720" gives
    //     7201, 7202, 7203 ..., and "130" gives 1301 ... 1309, then 130A;
    //  3. every record by its best label, the way resolve() ranks (exact,
    //     then prefix, then contains; within a tier the longer label, then
    //     the earlier one);
    //  4. to fill what is left, records with a label one typo away; two
    //     at most when anything came before them, so that real matches
    //     are not crowded by names that merely look alike.
    // A text that holds hiragana is read as resolve() reads it: the labels
    // it matches as written rank first, then those it matches with
    // hiragana read as katakana in both, and its typos are counted so too;
    // そにー suggests what ソニー does.
    // A typo is one code point added, dropped or changed, counted on the
    // normalised text and labels (normalize(); NFKC makes ダ and half-width
    // ﾀﾞ one code point, so either for タ is one change); the simplified text
    // is compared with the simplified labels the same way. A label counts
    // when it, or one of its beginnings, is one typo from the text: トヨダ
    // finds トヨタ自動車, whose first three characters are トヨタ. A whole label
    // one typo away comes before a beginning; then the longer label, then the
    // earlier one. Each form of the text needs two code points at least: one
    // typo away from a single character is every label, since dropping it
    // leaves the empty text that every label begins with. A code or the
    // start of one has no typos: it is not spelt, and what lies one typo
    // away is other codes.
    // Only records that a search for their own code finds are suggested,
    // since choosing one searches its code. The first is what resolve()
    // finds, unless that record is left out or the text starts a code;
    // resolve() takes no typo, so a misspelt name is found only by choosing
    // it here. White space alone suggests nothing.
    std::vector<const Company*> suggest(const QString& raw, int limit = 8) const;

    const std::vector<Company>& rows() const { return m_rows; }
    const Company* byCode(const QString& key) const;

    CompanyMaster(const CompanyMaster& other);
    CompanyMaster& operator=(const CompanyMaster& other);
    CompanyMaster(CompanyMaster&&) noexcept;
    CompanyMaster& operator=(CompanyMaster&&) noexcept;
    ~CompanyMaster();

private:
    struct LabelIndex;
    struct CodeIndex;
    // The labels an index holds: every one as written, only those that
    // hold hiragana (as written), or every one with hiragana read as
    // katakana (foldKana()).
    enum class LabelForm { AsWritten, WithHiragana, Folded };

    CompanyMaster();
    const LabelIndex& labels(LabelForm form) const;
    // The labels a text is matched against as written: for a text that
    // holds hiragana, only the labels that hold some.
    const LabelIndex& labelsAsWritten(bool hiragana) const;
    const CodeIndex& codeIndex() const;

    std::vector<Company> m_rows;
    QHash<QString, int> m_byCode;
    // Normalised labels, built on the first name query or suggestion that
    // needs them (those with hiragana and the folded ones on the first text
    // that holds hiragana), and the codes in order, built on the first text
    // that starts a code;
    // results stay those of a plain scan that normalises every label for
    // every query.
    mutable std::array<std::unique_ptr<LabelIndex>, 3> m_labels; // by LabelForm
    mutable std::unique_ptr<CodeIndex> m_codes;
};

} // namespace tickora::company
