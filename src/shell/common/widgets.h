#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace tickora::shell {

// A label that shows its text as plain text, never as markup: labels show
// service replies, master names and stored values.
QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent);
// The same for a one-line text that may be longer than its room: it is cut
// with "…" as painted, and the whole text is its tooltip then. text() stays
// the whole text, as the accessibility bus reads it.
QLabel* makeElidedLabel(const QString& text, const QString& objectName, QWidget* parent);
QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent);
// What a screen reader says for a control and what it adds on request.
void setAccessible(QWidget* widget, const QString& name, const QString& description);

// A line of fields ("評価額 1,234,500円", "評価損益 …", "本日 …") shown
// " ｜ " apart, each one whole: a field that does not fit on the line
// begins the next, without its "｜". After the fields come notes in the
// rows' out-of-date grey, each one whole as well. The height is that of
// the lines at the width given. text() is all of it on one line, plain, as
// a screen reader says it.
class FieldsLabel : public QLabel {
public:
    explicit FieldsLabel(QWidget* parent = nullptr);

    void setFields(const QStringList& fields, const QStringList& notes = {});
    const QStringList& fields() const { return m_fields; }
    const QStringList& notes() const { return m_notes; }
    // The lines as they are painted at a width of the contents, and at the
    // label's own.
    QStringList linesFor(int width) const;
    QStringList lines() const { return linesFor(contentsRect().width()); }
    int lineHeight() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Piece {
        QString text; // with the " ｜ " before a field that is not first
        bool note = false;
        qreal x = 0;
    };
    QList<QList<Piece>> layOut(qreal width) const;
    QFont noteFont() const;

    QStringList m_fields;
    QStringList m_notes;
};

} // namespace tickora::shell
