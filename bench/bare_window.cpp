// The yardstick page_cpu.sh sets the program beside: the least a Qt Widgets window with
// tabs, a label and a text box costs to start and to keep resident.
//   bare_window [WIDTHxHEIGHT]
// A size makes its backing store, which grows with the window, as large as the program's.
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
    const QStringList size = QApplication::arguments().value(1).split(u'x');
    if (size.size() == 2) window.resize(size.at(0).toInt(), size.at(1).toInt());
    window.show();
    return QApplication::exec();
}
