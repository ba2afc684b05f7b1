/*
 * Declares a QWidget subclass with only a constructor of its own.
 */
#pragma once

#include <QWidget>

namespace tickora {

class TickoraWindow : public QWidget {
    Q_OBJECT
public:
    explicit TickoraWindow(QWidget* parent = nullptr);
};

} // namespace tickora
