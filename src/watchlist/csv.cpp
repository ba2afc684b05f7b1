/*
 * Splits separated text into records and builds such text back. CsvReader::next() walks one cursor
 * through the text and hands out a record per call, and readCsv() drains it into a list. The
 * writing half quotes fields and joins them into records, while csvTextField() and csvText() put
 * on and take off an apostrophe before texts that a spreadsheet could run as a formula.
 */
#include "watchlist/csv.h"

namespace tickora::watchlist {

std::optional<CsvRecord> CsvReader::next()
{
    const qsizetype n = m_text.size();
    // An open quote ends the reader for good: later calls return nothing as well, and the line
    // stays in m_openQuoteLine.
    if (m_openQuoteLine != 0 || m_at >= n)
        return std::nullopt;
    CsvRecord record;
    record.line = m_line;
    for (;;) {
        QString field;
        if (m_text[m_at] == u'"') {
            ++m_at;
            bool closed = false;
            while (!closed) {
                const qsizetype quote = m_text.indexOf(u'"', m_at);
                const QStringView chunk = m_text.sliced(m_at, (quote < 0 ? n : quote) - m_at);
                m_line += int(chunk.count(u'\n'));
                field += chunk;
                if (quote < 0) {
                    m_openQuoteLine = record.line;
                    m_at = n;
                    return std::nullopt;
                }
                // Of two quotes in a row the first does not close the field: one quote is added
                // and the cursor moves 2 on. A quote that is the last character of the text
                // closes.
                closed = quote + 1 >= n || m_text[quote + 1] != u'"';
                if (!closed)
                    field += u'"';
                m_at = quote + (closed ? 1 : 2);
            }
        }
        // The plain text up to the next separator: the whole of an unquoted
        // field, or what follows a closing quote.
        qsizetype stop = m_at;
        while (stop < n && m_text[stop] != m_separator && m_text[stop] != u'\n')
            ++stop;
        // The CR must lie in this plain part (stop > m_at), so stop - 1 cannot fall before the
        // text and the length below cannot go negative.
        const bool crlf =
            stop < n && m_text[stop] == u'\n' && stop > m_at && m_text[stop - 1] == u'\r';
        field += m_text.sliced(m_at, stop - m_at - (crlf ? 1 : 0));
        record.fields.append(field);
        if (stop >= n) {
            m_at = n;
            return record;
        }
        // After an LF that ends the text the cursor equals n, so the next call returns nothing
        // rather than an empty record.
        m_at = stop + 1;
        if (m_text[stop] == u'\n') {
            ++m_line;
            return record;
        }
        if (m_at >= n) {
            // A separator at the very end leaves one more, empty, field.
            record.fields.append(QString());
            return record;
        }
    }
}

CsvRead readCsv(QStringView text)
{
    CsvRead read;
    CsvReader reader(text);
    while (std::optional<CsvRecord> record = reader.next())
        read.records.append(std::move(*record));
    read.openQuoteLine = reader.openQuoteLine();
    return read;
}

QString csvField(const QString& field)
{
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') ||
                        field.contains(u'\n');
    if (!quoted)
        return field;
    QString doubled = field;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString csvRecord(const QStringList& fields)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        out += csvField(fields[i]);
    }
    return out + QStringLiteral("\r\n");
}

namespace {

// What a spreadsheet would take for the start of a formula, and the
// apostrophe that guards it.
bool needsGuard(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' ||
           c == u'\'';
}

} // namespace

QString csvTextField(const QString& text)
{
    if (!needsGuard(text))
        return csvField(text);
    // Quoted even without a comma, unlike csvField(): =1+1 is written as "'=1+1".
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("\"'") + doubled + u'"';
}

QString csvText(const QString& field)
{
    if (field.startsWith(u'\'') && needsGuard(QStringView(field).sliced(1)))
        return field.sliced(1);
    return field;
}

} // namespace tickora::watchlist
