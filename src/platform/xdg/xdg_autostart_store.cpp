/*
 * Turns autostart on and off by writing, reading and removing one desktop entry file. On the way
 * out a path passes through execArgument, for command line quoting, and then escapeValue, for the
 * file's own escapes; on the way back readDesktopEntry undoes the second and splitExec the first,
 * so the two layers must keep that order. The store holds no on/off flag: isEnabled works the
 * answer out from the file at each call, so an edit made elsewhere counts.
 */
#include "platform/xdg/xdg_autostart_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <iterator>

namespace tickora::platform::xdg {

namespace {

bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#`()");
    return reserved.contains(c);
}

// The escapes of a string value: the letter after the backslash and the
// character it stands for. (\s, a space, is only written at the start.)
struct Escape {
    char letter;
    char plain;
};
// Both escapeValue and unescapeValue search this table, so a pair added here works in both
// directions.
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}};

// Booleans as desktops read them ("true"/"false", also "1"/"0").
bool isTrue(const QString& value)
{
    return value == QLatin1String("true") || value == QLatin1String("1");
}

// Not the opposite of isTrue: a missing key gives an empty string, which is neither, so an entry
// without Hidden or X-GNOME-Autostart-enabled is not turned off by them.
bool isFalse(const QString& value)
{
    return value == QLatin1String("false") || value == QLatin1String("0");
}

// A program named in an entry, as the desktop would find it: an absolute
// path to an executable file, or a bare name on $PATH; anything else is not
// found.
QString resolveProgram(const QString& program)
{
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? program : QString();
    }
    if (program.contains(QLatin1Char('/')))
        return QString();
    return QStandardPaths::findExecutable(program);
}

} // namespace

// With xdgConfigHome "cfg" and home /home/u this gives /home/u/.config/autostart; with /cfg/ it
// gives /cfg/autostart, as cleanPath takes out the doubled slash.
QString autostartDirectory(const QString& xdgConfigHome, const QString& home)
{
    const QString base =
        QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : home + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString systemAutostartDirectory()
{
    return autostartDirectory(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

// /opt/my app/x becomes "/opt/my app/x", /opt/a$b becomes "/opt/a\$b", and /opt/50% becomes
// /opt/50%% without quotes.
QString execArgument(const QString& argument)
{
    QString escaped;
    // Unquoted, an empty argument would leave no trace in the line; splitExec keeps "" as an
    // argument.
    bool quote = argument.isEmpty();
    for (const QChar c : argument) {
        if (c == QLatin1Char('%')) {
            escaped += QStringLiteral("%%");
            continue;
        }
        if (isReserved(c))
            quote = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    if (!quote)
        return escaped; // nothing was escaped: each escaped character is reserved
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Walks the text once, collecting into `current` until unquoted white space ends the argument. A
// closing quote does not end it: a"b c"d is the single argument ab cd.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool hasText = false; // more than field codes
    const auto finish = [&] {
        // An argument made of field codes alone is dropped: x %U gives just x, while --u=%U gives
        // x's like --u= because it has other text.
        if (inArgument && hasText)
            arguments << current;
        current.clear();
        inArgument = false;
        hasText = false;
    };
    // A % sequence at `i`: "%%" is a %, any other is a field code that
    // expands to nothing here. Returns the characters used.
    const auto percent = [&](qsizetype i) -> qsizetype {
        if (i + 1 < exec.size() && exec[i + 1] == QLatin1Char('%')) {
            current += QLatin1Char('%');
            hasText = true;
        }
        return i + 1 < exec.size() ? 2 : 1;
    };
    for (qsizetype i = 0; i < exec.size();) {
        const QChar c = exec[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            finish();
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const bool doubleQuoted = c == QLatin1Char('"');
            hasText = true;
            ++i;
            while (i < exec.size() && exec[i] != c) {
                const QChar q = exec[i];
                // In double quotes a backslash escapes only these four characters and is otherwise
                // kept, so "a\b" stays a\b. In single quotes neither the backslash nor % has a
                // meaning.
                if (doubleQuoted && q == QLatin1Char('\\') && i + 1 < exec.size() &&
                    QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                    current += exec[i + 1];
                    i += 2;
                } else if (doubleQuoted && q == QLatin1Char('%')) {
                    i += percent(i);
                } else {
                    current += q;
                    ++i;
                }
            }
            if (i >= exec.size())
                return std::nullopt; // the quote is never closed
            ++i;
            continue;
        }
        // Outside quotes a backslash makes the next character literal, even a space or a quote; as
        // the last character it is ordinary text.
        if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            current += exec[i + 1];
            hasText = true;
            i += 2;
            continue;
        }
        if (c == QLatin1Char('%')) {
            i += percent(i);
            continue;
        }
        current += c;
        hasText = true;
        ++i;
    }
    finish();
    return arguments;
}

// A $ in a path shows both layers: execArgument writes \$, and this makes it \\$ in the file.
QString escapeValue(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                          [c](const Escape& e) { return c == e.plain; });
        if (escape == std::end(kEscapes)) {
            escaped += c;
            continue;
        }
        escaped += QLatin1Char('\\');
        escaped += QLatin1Char(escape->letter);
    }
    // A leading space would be taken for the space around "=".
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

// Goes once from the left, each escape using up both its characters, so \\n is a backslash and an
// n, not a line break. A lone backslash at the end stays.
QString unescapeValue(const QString& value)
{
    QString plain;
    plain.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s')) {
            plain += QLatin1Char(' ');
            continue;
        }
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                          [next](const Escape& e) { return next == e.letter; });
        if (escape != std::end(kEscapes)) {
            plain += QLatin1Char(escape->plain);
        } else { // not an escape: kept as it stands
            plain += QLatin1Char('\\');
            plain += next;
        }
    }
    return plain;
}

std::optional<QHash<QString, QString>> readDesktopEntry(const QByteArray& text)
{
    // Stateless makes a character cut off at the end of the text an error too, instead of holding
    // it back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return std::nullopt;
    QHash<QString, QString> keys;
    bool found = false;
    bool inEntry = false;
    for (QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Any other group header ends the entry, so the keys of an action group, such as its own
        // Exec, do not replace those of the main group.
        if (trimmed.startsWith(QLatin1Char('['))) {
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            found = found || inEntry;
            continue;
        }
        // Splits at the first =, so a value may contain more of them. The value is trimmed before
        // it is unescaped, which lets a leading \s survive as a space.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals < 0)
            continue;
        // A repeated key: the last one counts, as desktops read it.
        keys.insert(line.left(equals).trimmed().toString(),
                    unescapeValue(line.mid(equals + 1).trimmed().toString()));
    }
    if (!found)
        return std::nullopt;
    return keys;
}

QString autostartExecLine(const QString& executable)
{
    return execArgument(executable) + QStringLiteral(" --autostart");
}

QByteArray autostartEntry(const QString& execLine)
{
    // Both values go into one arg call, which fills the markers in a single pass. With one call
    // after the other, a %2 in the path would be taken for the icon's marker.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=ORVI Tickora\n"
                                        "Name[ja]=ORVI Tickora 株価ウィジェット\n"
                                        "Comment=Starts the ORVI Tickora widget at logon\n"
                                        "Comment[ja]=ログイン時にORVI Tickoraを起動します\n"
                                        "Exec=%1\n"
                                        "Icon=%2\n"
                                        "Terminal=false\n"
                                        "StartupNotify=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeValue(execLine), kAppId);
    return text.toUtf8();
}

XdgAutostartStore::XdgAutostartStore(const QString& directory, const QString& executable)
    : m_directory(directory),
      m_filePath(directory + QLatin1Char('/') + kAppId + QStringLiteral(".desktop")),
      m_executable(executable)
{
}

bool XdgAutostartStore::startsThisExecutable(const QString& program) const
{
    const QString resolved = resolveProgram(program);
    if (resolved.isEmpty())
        return false;
    if (resolved == m_executable)
        return true;
    // Links are followed on both sides, so a link in /usr/bin that points to this executable
    // counts as it. A file that is gone has an empty canonical path, and two of those must not
    // match.
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(m_executable).canonicalFilePath();
}

bool XdgAutostartStore::isEnabled()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<QHash<QString, QString>> entry = readDesktopEntry(file.readAll());
    if (!entry || entry->value(QStringLiteral("Type")) != QLatin1String("Application"))
        return false;
    if (isTrue(entry->value(QStringLiteral("Hidden"))) ||
        isFalse(entry->value(QStringLiteral("X-GNOME-Autostart-enabled"))))
        return false;
    const QString tryExec = entry->value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && resolveProgram(tryExec).isEmpty())
        return false;
    // The value is already unescaped, so splitExec only takes off the command line quoting. A
    // missing Exec gives an empty list, which reads as off.
    const std::optional<QStringList> arguments = splitExec(entry->value(QStringLiteral("Exec")));
    return arguments && !arguments->isEmpty() && startsThisExecutable(arguments->first());
}

bool XdgAutostartStore::setEnabled(bool enabled, const QString& command, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!enabled) {
        QFile file(m_filePath);
        // A file that was never there counts as success, so turning autostart off twice is no
        // error. The file is removed whatever it contains.
        if (!file.exists() || file.remove())
            return true;
        return fail(m_filePath + QStringLiteral(": ") + file.errorString());
    }
    // mkpath returns only true or false, so the reason is taken from errno. It is cleared first,
    // or a code left by an earlier call could be reported.
    errno = 0;
    if (!QDir().mkpath(m_directory)) {
        const int code = errno;
        return fail(m_directory + QStringLiteral(": ") +
                    (code ? qt_error_string(code) : QStringLiteral("cannot create the folder")));
    }
    // The text goes to a temporary file that commit puts in place of the entry, so a failure
    // leaves the old entry whole.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(m_filePath + QStringLiteral(": ") + file.errorString());
    // The result is not looked at here, since QSaveFile remembers a failed write and commit then
    // returns false.
    file.write(autostartEntry(command));
    if (!file.commit())
        return fail(m_filePath + QStringLiteral(": ") + file.errorString());
    return true;
}

} // namespace tickora::platform::xdg
