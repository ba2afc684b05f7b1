#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace tickora::watchlist {

// Comma-separated values as RFC 4180 has them, read and written here
// rather than by a library: the portfolio's export and import need no
// more than this, and a reader of our own can say which line a record
// starts on, which the import's messages need.
//
// How a text is read:
// - fields are separated by "," (or the separator given); a record ends at CRLF or at LF alone;
// - a CR not followed by LF is an ordinary character of its field: RFC
//   4180 ends records only with CRLF, the files that ended lines with CR
//   alone (old Macintosh ones) are long gone, and the writer quotes every
//   CR, so whatever it writes reads back the same. The importer trims such
//   a CR away with the other white space.
// - a field whose first character is a double quote is quoted: it runs to
//   the next quote that is not doubled and may hold commas, CR, LF and ""
//   for one quote, all kept as they are. What follows the closing quote
//   up to the next separator is kept as plain text (`"ab"c` is abc, as
//   spreadsheets read it), and a quote anywhere in an unquoted field is an
//   ordinary character: a reader that refused these would refuse files
//   that spreadsheets open without a word.
// - a quote still open at the end of the text is the one error: nothing
//   after the line its record began on can be trusted.
// - the line break after the last record may be there or not; an empty
//   line is a record of one empty field (what to make of it is the
//   caller's business).
// Lines are counted from 1 at every LF, those inside quoted fields too, so
// a record's line is the one a text editor shows.

// One record and the line it begins on.
struct CsvRecord {
    QStringList fields; // at least one
    int line = 0;

    bool operator==(const CsvRecord& o) const { return fields == o.fields && line == o.line; }
};

// Reads a text one record at a time, so a caller that wants only the first
// records of a long text never holds the rest.
class CsvReader {
public:
    // `text` is not copied and must outlive the reader. `separator` is ","
    // or, for files saved as tab-separated text, a tab.
    explicit CsvReader(QStringView text, QChar separator = u',')
        : m_text(text), m_separator(separator)
    {
    }

    // The next record; nothing at the end of the text, and from the record
    // whose quote is left open on.
    std::optional<CsvRecord> next();
    // The line the record with a quote left open begins on; 0 while none.
    int openQuoteLine() const { return m_openQuoteLine; }

private:
    QStringView m_text;
    QChar m_separator;
    qsizetype m_at = 0;
    int m_line = 1;
    int m_openQuoteLine = 0;
};

// Every record of a text at once, for texts known to be short.
struct CsvRead {
    QList<CsvRecord> records; // those before a quote left open
    int openQuoteLine = 0;
};
CsvRead readCsv(QStringView text);

// One field as a record holds it: quoted only when it holds a comma, a
// quote, CR or LF, with its quotes doubled; as it is otherwise.
QString csvField(const QString& field);
// One record: its fields joined by "," and ended with CRLF, which every
// spreadsheet reads as a line end. No fields at all are written as one
// empty field.
QString csvRecord(const QStringList& fields);

// A text cell that a spreadsheet opens as text. Spreadsheets such as Excel
// and LibreOffice may run a cell that begins with "=", "+", "-", "@", a tab
// or CR as a formula, so a name such as "=HYPERLINK(…)" could open a link
// or a program. Such a text is written
// with an apostrophe before it, inside quotes, which both show as the text;
// so is a text that begins with an apostrophe itself, so that reading back
// is never in doubt. Anything else is csvField()'s.
QString csvTextField(const QString& text);
// A text cell read back: one apostrophe dropped where csvTextField() put
// it, before one of those characters or another apostrophe; anything else,
// "'abc" too, as it is. csvText() of what csvTextField(t) reads as is t,
// for every text t.
QString csvText(const QString& field);

} // namespace tickora::watchlist
