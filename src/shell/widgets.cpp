/*
 * Creates labels and buttons with their object names and sets what assistive tools read for a
 * widget. The parent passed in owns the new widget. ElidedLabel shortens its text while painting
 * and leaves the stored text alone.
 */
#include "shell/widgets.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace tickora::shell {

namespace {

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Any width will do: the text is cut to what it gets.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Replaces QLabel's own painting. The cut is worked out anew at each paint, so it and the
        // tooltip follow a change of width or text; elidedText returns the text unchanged when it
        // fits.
        QPainter painter(this);
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        setToolTip(shown == text() ? QString() : text());
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

} // namespace

QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set before the text, since the default format would let Qt take text that looks like markup
    // as rich text.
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

} // namespace tickora::shell
