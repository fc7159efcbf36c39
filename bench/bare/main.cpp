// The yardstick for start-up time and memory: the least a Qt Widgets program can show, one
// window with a label and two buttons, built with the same compiler, flags and Qt.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt Widgets"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A label, and two buttons below it."), &window));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    auto *quit = new QPushButton(QStringLiteral("Quit"), &window);
    QObject::connect(quit, &QPushButton::clicked, &app, &QApplication::quit);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    window.show();
    return QApplication::exec();
}
