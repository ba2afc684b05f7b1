#include "tickora_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    tickora::TickoraWindow window;
    window.show();
    return app.exec();
}
