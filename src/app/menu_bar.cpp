/*
 * Builds the File, Edit and View menus on the window's menu bar and routes every Edit command to
 * whichever control holds keyboard focus. Edit items are re-enabled from the focused control when
 * the Edit menu is about to open and whenever focus moves, through canDo, which recognises
 * single-line, plain-text and rich-text editors and answers false for anything else. carryOut asks
 * canDo again before acting, so a command is never carried out on a control that cannot do it at
 * that moment.
 */
#include "app/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qm03app {

namespace {

// Any clipboard content without text counts as empty here, so Paste is offered only for text.
bool clipboardHasText() { return !QApplication::clipboard()->text().isEmpty(); }

// QPlainTextEdit and QTextEdit share these operations without sharing a base class.
template <typename TextArea>
bool textAreaCanDo(const TextArea& text, EditCommand command) {
    // Copy and SelectAll ignore read-only, so text in a read-only area can still be copied; every
    // changing command needs an editable area.
    const bool editable = !text.isReadOnly();
    const bool selection = text.textCursor().hasSelection();
    switch (command) {
        case EditCommand::Undo: return editable && text.document()->isUndoAvailable();
        case EditCommand::Cut: return editable && selection;
        case EditCommand::Copy: return selection;
        case EditCommand::Paste: return editable && clipboardHasText();
        case EditCommand::Delete: return editable && selection;
        case EditCommand::SelectAll: return !text.document()->isEmpty();
    }
    // Reached only for a value outside the enumeration, which is then treated as not possible.
    return false;
}

// Does no checks of its own; callers go through carryOut, which has already asked canDo.
template <typename TextArea>
void textAreaCarryOut(TextArea& text, EditCommand command) {
    switch (command) {
        case EditCommand::Undo: text.undo(); break;
        case EditCommand::Cut: text.cut(); break;
        case EditCommand::Copy: text.copy(); break;
        case EditCommand::Paste: text.paste(); break;
        // Neither class has a delete call, so the selection is removed through a cursor, which
        // edits the shared document even though textCursor returns a copy.
        case EditCommand::Delete: text.textCursor().removeSelectedText(); break;
        case EditCommand::SelectAll: text.selectAll(); break;
    }
}

// Same rules as textAreaCanDo, answered with the line edit's own undo and selection queries.
bool lineCanDo(const QLineEdit& line, EditCommand command) {
    const bool editable = !line.isReadOnly();
    switch (command) {
        case EditCommand::Undo: return editable && line.isUndoAvailable();
        case EditCommand::Cut: return editable && line.hasSelectedText();
        case EditCommand::Copy: return line.hasSelectedText();
        case EditCommand::Paste: return editable && clipboardHasText();
        case EditCommand::Delete: return editable && line.hasSelectedText();
        case EditCommand::SelectAll: return !line.text().isEmpty();
    }
    return false;
}

void lineCarryOut(QLineEdit& line, EditCommand command) {
    switch (command) {
        case EditCommand::Undo: line.undo(); break;
        case EditCommand::Cut: line.cut(); break;
        case EditCommand::Copy: line.copy(); break;
        case EditCommand::Paste: line.paste(); break;
        // del() would also delete the character after the cursor when nothing is selected, but
        // canDo only allows Delete with a selection.
        case EditCommand::Delete: line.del(); break;
        case EditCommand::SelectAll: line.selectAll(); break;
    }
}

}  // namespace

// Parented to the window, so the actions and connections live as long as the window does.
MainMenuBar::MainMenuBar(QMainWindow& window) : QObject(&window) {
    QMenuBar* bar = window.menuBar();

    QMenu* fileMenu = bar->addMenu(tr("&File"));
    connectAnotherAction = fileMenu->addAction(tr("Connect a&nother converter…"));
    connectAnotherAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    fileMenu->addSeparator();
    // Left without text here because offerSave(false) on the next line sets both its text and its
    // disabled state.
    saveSettingsAction = fileMenu->addAction(QString());
    offerSave(false);
    loadSettingsAction = fileMenu->addAction(tr("&Load Settings…"));
    compareSettingsAction = fileMenu->addAction(tr("Co&mpare with File…"));
    fileMenu->addSeparator();
    publishingAction = fileMenu->addAction(tr("&Publishing…"));
    // Disabled so it cannot be chosen; it only carries the publishing status line as its text.
    publishingStatusAction = fileMenu->addAction(tr("not publishing"));
    publishingStatusAction->setEnabled(false);
    fileMenu->addSeparator();
    openLogAction = fileMenu->addAction(tr("Open &Log…"));
    openLogAction->setShortcut(QKeySequence::Open);
    fileMenu->addSeparator();
    quitAction = fileMenu->addAction(tr("&Quit"));
    quitAction->setShortcut(QKeySequence::Quit);
    // The quit role lets platforms with an application menu move this item there.
    quitAction->setMenuRole(QAction::QuitRole);
    // Quit goes through the window's ordinary close, so whatever the window does on closing
    // applies to Quit as well.
    connect(quitAction, &QAction::triggered, &window, &QWidget::close);

    QMenu* editMenu = bar->addMenu(tr("&Edit"));
    undoAction = addEditItem(editMenu, tr("&Undo"), EditCommand::Undo);
    undoAction->setShortcut(QKeySequence::Undo);
    editMenu->addSeparator();
    cutAction = addEditItem(editMenu, tr("Cu&t"), EditCommand::Cut);
    cutAction->setShortcut(QKeySequence::Cut);
    copyAction = addEditItem(editMenu, tr("&Copy"), EditCommand::Copy);
    copyAction->setShortcut(QKeySequence::Copy);
    pasteAction = addEditItem(editMenu, tr("&Paste"), EditCommand::Paste);
    pasteAction->setShortcut(QKeySequence::Paste);
    deleteAction = addEditItem(editMenu, tr("&Delete"), EditCommand::Delete);
    editMenu->addSeparator();
    selectAllAction = addEditItem(editMenu, tr("Select &All"), EditCommand::SelectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);

    QMenu* viewMenu = bar->addMenu(tr("&View"));
    trendsAction = viewMenu->addAction(tr("&Trends…"));
    trendsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    converterListAction = viewMenu->addAction(tr("Converter &List"));
    converterListAction->setCheckable(true);
    converterListAction->setChecked(true);

    // Opening the menu catches selection and clipboard changes that happen without any focus
    // change.
    connect(editMenu, &QMenu::aboutToShow, this, &MainMenuBar::refreshEditItems);
    connect(qApp, &QApplication::focusChanged, this, &MainMenuBar::refreshEditItems);
    // Sets the starting state; with no text control focused, every Edit item starts disabled.
    refreshEditItems();
}

void MainMenuBar::offerSave(bool offered) {
    saveSettingsAction->setEnabled(offered);
    // While disabled, the label says when Save becomes available.
    saveSettingsAction->setText(offered ? tr("&Save Settings…") : tr("&Save Settings (after a settings read)"));
}

QAction* MainMenuBar::addEditItem(QMenu* menu, const QString& text, EditCommand command) {
    QAction* action = menu->addAction(text);
    // The lambda captures only the command and looks up the focused widget when triggered, so the
    // item acts on whatever has focus at that moment.
    connect(action, &QAction::triggered, this, [command] { carryOut(QApplication::focusWidget(), command); });
    return action;
}

void MainMenuBar::refreshEditItems() {
    QWidget* focus = QApplication::focusWidget();
    const std::pair<QAction*, EditCommand> items[] = {
        {undoAction, EditCommand::Undo},   {cutAction, EditCommand::Cut},      {copyAction, EditCommand::Copy},
        {pasteAction, EditCommand::Paste}, {deleteAction, EditCommand::Delete}, {selectAllAction, EditCommand::SelectAll},
    };
    // Each of the six items is enabled or disabled on its own from the same focused widget.
    for (const auto& [action, command] : items) action->setEnabled(canDo(focus, command));
}

bool MainMenuBar::canDo(QWidget* focus, EditCommand command) {
    // A null focus fails every cast, so with nothing focused every command answers false.
    if (auto* line = qobject_cast<QLineEdit*>(focus)) return lineCanDo(*line, command);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return textAreaCanDo(*plain, command);
    if (auto* rich = qobject_cast<QTextEdit*>(focus)) return textAreaCanDo(*rich, command);
    return false;
}

void MainMenuBar::carryOut(QWidget* focus, EditCommand command) {
    // Checked again because selection, clipboard or undo history can change after the last refresh
    // without a focus change.
    if (!canDo(focus, command)) return;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        lineCarryOut(*line, command);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        textAreaCarryOut(*plain, command);
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
        textAreaCarryOut(*rich, command);
    }
}

}  // namespace qm03app
