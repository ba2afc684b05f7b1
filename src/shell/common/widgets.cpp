/*
 * Makes the labels and buttons the dialogs are built from, and holds two labels that fit their
 * text to the width they get. One cuts a single line short; the other, FieldsLabel, spreads whole
 * fields and notes over as many lines as needed. In FieldsLabel, layOut() alone decides the line
 * breaks, and the height, the list of lines and the painting all come from it, so they agree for
 * the same width.
 */
#include "shell/common/widgets.h"

#include "shell/theme/style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace tickora::shell {

namespace {

// Cuts the text only while painting: text() keeps the full string, so a wider label shows more of
// it again.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Any width will do: the text is cut to what it gets.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        // Whether the text is cut is known only at the painted width, so the tooltip is settled
        // here and cleared once the text fits.
        setToolTip(shown == text() ? QString() : text());
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

} // namespace

QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set before the text, so markup in it is shown as typed and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QLabel* makeElidedLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(objectName);
    return label;
}

QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

void setAccessible(QWidget* widget, const QString& name, const QString& description)
{
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

namespace {

const QString kFieldSeparator = QStringLiteral(" ｜ ");

} // namespace

FieldsLabel::FieldsLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void FieldsLabel::setFields(const QStringList& fields, const QStringList& notes)
{
    // Unchanged content costs no new layout or repaint, which suits a caller that sets the fields
    // at every refresh.
    if (fields == m_fields && notes == m_notes)
        return;
    m_fields = fields;
    m_notes = notes;
    setText(fields.join(kFieldSeparator) + notes.join(QString()));
    // Asked for explicitly, because a different split can join to the same string: field "A" with
    // note "B" and field "AB" alone both give "AB", yet are laid out differently.
    updateGeometry();
    update();
}

QFont FieldsLabel::noteFont() const
{
    QFont note = font();
    note.setBold(false);
    return note;
}

int FieldsLabel::lineHeight() const
{
    // Polishing applies the style sheet's font; measured earlier, the text could be sized in
    // another one.
    ensurePolished();
    return std::max(QFontMetrics(font()).lineSpacing(), QFontMetrics(noteFont()).lineSpacing());
}

// Places the pieces from left to right and starts a new line when the next would pass `width`; an
// exact fit stays. With a separator of 10 and a width of 100, fields of 40 and 50 share a line (40
// + 10 + 50), and a third opens the next. A piece wider than `width` gets a line of its own and is
// not broken.
QList<QList<FieldsLabel::Piece>> FieldsLabel::layOut(qreal width) const
{
    ensurePolished();
    const QFontMetricsF fieldMetrics(font());
    const QFontMetricsF noteMetrics(noteFont());
    QList<QList<Piece>> lines;
    qreal x = 0;
    const auto place = [&](const QString& text, bool note) {
        const QFontMetricsF& metrics = note ? noteMetrics : fieldMetrics;
        // A field after another on the same line comes after the "｜".
        const bool afterField = !note && !lines.isEmpty() && !lines.last().last().note;
        const QString joined = afterField ? kFieldSeparator + text : text;
        if (lines.isEmpty() || x + metrics.horizontalAdvance(joined) > width) {
            // A new line begins with the piece itself, never with a "｜".
            lines.append({Piece{text, note, 0}});
            x = metrics.horizontalAdvance(text);
            return;
        }
        lines.last().append({joined, note, x});
        x += metrics.horizontalAdvance(joined);
    };
    for (const QString& field : m_fields)
        place(field, false);
    for (const QString& note : m_notes)
        place(note, true);
    return lines;
}

// `width` is the room for the text itself; heightForWidth() takes the whole widget's width and
// removes the margins first.
QStringList FieldsLabel::linesFor(int width) const
{
    QStringList out;
    for (const QList<Piece>& line : layOut(width)) {
        QString text;
        for (const Piece& piece : line)
            text += piece.text;
        out << text;
    }
    return out;
}

int FieldsLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(layOut(width - m.left() - m.right()).size()) * lineHeight() + m.top() + m.bottom();
}

QSize FieldsLabel::sizeHint() const
{
    // As narrow as the widest field: the width a layout gives decides the
    // lines (a wider hint would have a window take its height for a width
    // it does not have).
    const QSize least = minimumSizeHint();
    return {least.width(), heightForWidth(least.width())};
}

QSize FieldsLabel::minimumSizeHint() const
{
    // Room for the widest field or note; how many lines that takes goes
    // by the width (heightForWidth).
    ensurePolished();
    const QMargins m = contentsMargins();
    qreal widest = 0;
    for (const QString& field : m_fields)
        widest = std::max(widest, QFontMetricsF(font()).horizontalAdvance(field));
    for (const QString& note : m_notes)
        widest = std::max(widest, QFontMetricsF(noteFont()).horizontalAdvance(note));
    // Rounded up, so that the widest piece doesn't lack a fraction of a pixel.
    const int width = int(std::ceil(widest)) + m.left() + m.right();
    // One line's height even with nothing set, where heightForWidth() counts no lines and returns
    // the margins alone.
    return {width, lineHeight() + m.top() + m.bottom()};
}

void FieldsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const int height = lineHeight();
    const QList<QList<Piece>> lines = layOut(room.width());
    for (int i = 0; i < int(lines.size()); ++i) {
        for (const Piece& piece : lines[i]) {
            const QFont pieceFont = piece.note ? noteFont() : font();
            painter.setFont(pieceFont);
            const QFontMetricsF metrics(pieceFont);
            // Every line has the same height, the larger of the two fonts', so line `i` starts at
            // `i * height` as heightForWidth() assumes.
            const QRectF box(room.left() + piece.x, room.top() + i * height,
                             metrics.horizontalAdvance(piece.text), height);
            // Notes take their colour from the program's palette, fields from the widget's own,
            // hence the two qualified calls.
            painter.setPen(piece.note ? shell::palette().stale
                                      : this->palette().color(foregroundRole()));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, piece.text);
        }
    }
}

} // namespace tickora::shell
