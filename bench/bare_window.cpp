// The yardstick page_cpu.sh sets the program beside: the least a Qt Widgets window with
// tabs, a label and a text box costs to start and to keep resident.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt yardstick"));
    auto* tabs = new QTabWidget;
    tabs->addTab(new QLabel(QStringLiteral("A label")), QStringLiteral("Label"));
    tabs->addTab(new QPlainTextEdit, QStringLiteral("Text"));
    window.setCentralWidget(tabs);
    window.show();
    return QApplication::exec();
}
