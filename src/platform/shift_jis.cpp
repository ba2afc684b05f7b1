#include "platform/shift_jis.h"

#include <QtGlobal>
#ifdef Q_OS_WIN
#include "platform/win/code_page_932.h"
#else
#include <QStringDecoder>
#endif

namespace tickora::platform {

namespace {

#ifdef Q_OS_WIN
std::optional<QString> decodeWithCodePage932(const QByteArray& bytes)
{
    const std::optional<std::wstring> text =
        win::decodeCodePage932(bytes.constData(), std::size_t(bytes.size()));
    if (!text)
        return std::nullopt;
    return QString::fromStdWString(*text);
}
#else
std::optional<QString> decodeWithQt(const QByteArray& bytes)
{
    // Stateless: a lead byte cut off at the end is an error, not a
    // character the decoder waits for.
    QStringDecoder decoder("Shift_JIS", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.isValid() || decoder.hasError())
        return std::nullopt;
    return text;
}
#endif

} // namespace

watchlist::ShiftJisDecoder shiftJisDecoder()
{
#ifdef Q_OS_WIN
    return &decodeWithCodePage932;
#else
    return QStringDecoder("Shift_JIS").isValid() ? &decodeWithQt : nullptr;
#endif
}

} // namespace tickora::platform
