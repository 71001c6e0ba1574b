// The Qt side of the message-table translation: a menu's items and a window's direct children
// read and rewritten through DictavoMenu / DictavoWindow, and TranslateMenu / TranslateDialog.
#include "ui/DictavoQt.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include "ui/qt_text.h"

namespace ui {

// ---------------------------------------------------------------- menus

QtDictavoMenu::QtDictavoMenu(QWidget* menu) : m_menu(menu) {}

// A null m_menu reads as a menu with no items, so every count and lookup below quietly finds
// nothing instead of dereferencing it.
QList<QAction*> QtDictavoMenu::Actions() const { return m_menu ? m_menu->actions() : QList<QAction*>(); }

// Separators are counted, so positions here line up one to one with the indices of Actions().
int QtDictavoMenu::ItemCount() const { return static_cast<int>(Actions().size()); }

// Out-of-range positions and separators both give an empty string, the same as an item whose text
// is empty.
std::string QtDictavoMenu::ItemText(int pos) const {
    const auto actions = Actions();
    if (pos < 0 || pos >= actions.size()) return {};
    QAction* a = actions[pos];
    if (a->isSeparator()) return {};
    return FromQt(a->text());
}

// Wrappers are cached per QMenu, so asking twice for the same pop-up returns the same pointer.
// They are owned by this wrapper and live as long as it does. Items without a pop-up give nullptr.
DictavoMenu* QtDictavoMenu::SubMenu(int pos) {
    const auto actions = Actions();
    if (pos < 0 || pos >= actions.size() || !actions[pos]->menu()) return nullptr;
    QMenu* sub = actions[pos]->menu();
    for (auto& m : m_subMenus)
        if (m->m_menu == sub) return m.get();
    m_subMenus.push_back(std::make_unique<QtDictavoMenu>(sub));
    return m_subMenus.back().get();
}

// Only the action at that position changes. A null text is written as an empty one, and an
// out-of-range position does nothing.
void QtDictavoMenu::ReplaceItem(int pos, const char* text) {
    const auto actions = Actions();
    if (pos < 0 || pos >= actions.size()) return;
    QAction* a = actions[pos];
    // A plain text item keeping its command (or pop-up): enabled, unchecked, no image.
    a->setText(ToQt(text ? text : ""));
    a->setEnabled(true);
    // Unchecked before it stops being checkable, so no check mark is left on an item that can no
    // longer be toggled.
    a->setChecked(false);
    a->setCheckable(false);
    a->setIcon(QIcon());
}

// ---------------------------------------------------------------- windows

QtDictavoWindow::QtDictavoWindow(QWidget* widget) : m_widget(widget) {}

// The main window's own menu widget is tried first, then a menu bar that is a direct child. The
// first bar found is wrapped once and that wrapper is reused on later calls.
DictavoMenu* QtDictavoWindow::MenuBar() {
    if (!m_widget) return nullptr;
    QMenuBar* bar = nullptr;
    if (auto* mw = qobject_cast<QMainWindow*>(m_widget.data()))
        bar = qobject_cast<QMenuBar*>(mw->menuWidget());
    if (!bar) bar = m_widget->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) return nullptr;
    if (!m_menuBar) m_menuBar = std::make_unique<QtDictavoMenu>(bar);
    return m_menuBar.get();
}

// Only direct children are listed, and children that are windows of their own are skipped. The
// list is rebuilt on every call, so indices from ChildCount hold only while the child set stays
// the same.
QList<QWidget*> QtDictavoWindow::Children() const {
    QList<QWidget*> out;
    if (!m_widget) return out;
    for (QWidget* w : m_widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) out << w;
    return out;
}

int QtDictavoWindow::ChildCount() const { return static_cast<int>(Children().size()); }

// As in SubMenu, each child widget gets one cached wrapper owned by this window wrapper.
DictavoWindow* QtDictavoWindow::Child(int index) {
    const auto children = Children();
    if (index < 0 || index >= children.size()) return nullptr;
    QWidget* w = children[index];
    for (auto& c : m_children)
        if (c->m_widget == w) return c.get();
    m_children.push_back(std::make_unique<QtDictavoWindow>(w));
    return m_children.back().get();
}

// Qt widgets are mapped to the class names the table matches on. Check boxes and radio buttons are
// QAbstractButton too, so they give "Button", as group boxes do. Anything unmapped gives its Qt
// class name, such as "QSpinBox".
std::string QtDictavoWindow::ClassName() const {
    const QWidget* w = m_widget.data();
    if (!w) return {};
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w)) return "Button";
    if (qobject_cast<const QLabel*>(w)) return "Static";
    if (qobject_cast<const QLineEdit*>(w)) return "Edit";
    if (qobject_cast<const QComboBox*>(w)) return "ComboBox";
    if (qobject_cast<const QListWidget*>(w)) return "ListBox";
    if (qobject_cast<const QTreeWidget*>(w)) return "SysListView32";
    return w->metaObject()->className();
}

// The property read for each widget type is the same one SetText writes, in the same order of
// checks, so a read text can be written back to the same place.
std::string QtDictavoWindow::Text() const {
    const QWidget* w = m_widget.data();
    if (!w) return {};
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return FromQt(b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return FromQt(g->title());
    if (auto* l = qobject_cast<const QLabel*>(w)) return FromQt(l->text());
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return FromQt(e->text());
    return FromQt(w->windowTitle());
}

void QtDictavoWindow::SetText(const char* text) {
    QWidget* w = m_widget.data();
    if (!w) return;
    const QString t = ToQt(text ? text : "");
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
    else w->setWindowTitle(t);
}

// The window wrapper and all wrappers it caches live only until this call returns.
void TranslateMenu(Dictavo& table, QWidget* window) {
    QtDictavoWindow w(window);
    table.CompileMenuStrings(&w);
}

void TranslateDialog(Dictavo& table, QWidget* dialog) {
    QtDictavoWindow w(dialog);
    table.CompileDialogStrings(&w);
}

} // namespace ui
