// The application's menu bar: File (Connect another converter, Save, Load and Compare
// Settings, Publishing with its state, Open Log, Quit), Edit (the standard editing
// commands, carried out by the focused text control and enabled only when it can do
// them) and View (Trends, the list of converters). The window connects them.
#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace qm03app {

enum class EditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll };

class MainMenuBar : public QObject {
    Q_OBJECT
public:
    // Fills the window's menu bar; Quit closes the window.
    explicit MainMenuBar(QMainWindow& window);

    QAction* connectAnotherAction = nullptr;
    QAction* saveSettingsAction = nullptr;
    QAction* loadSettingsAction = nullptr;
    QAction* compareSettingsAction = nullptr;
    QAction* publishingAction = nullptr;
    // Disabled: shows how publishing goes.
    QAction* publishingStatusAction = nullptr;
    QAction* openLogAction = nullptr;
    QAction* quitAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* trendsAction = nullptr;
    // Ticked: the list shows while several converters are connected.
    QAction* converterListAction = nullptr;

    // Save Settings is offered only once the table shows what the converter holds.
    void offerSave(bool offered);

    // Enables each edit item when the focused control can carry it out.
    void refreshEditItems();

    // Whether the focused control `focus` can carry out `command`, and doing it.
    static bool canDo(QWidget* focus, EditCommand command);
    static void carryOut(QWidget* focus, EditCommand command);

private:
    QAction* addEditItem(QMenu* menu, const QString& text, EditCommand command);
};

}  // namespace qm03app
