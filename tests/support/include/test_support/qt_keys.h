#pragma once
// Keys as the keyboard gives them: to the window that has the keyboard, which hands them to its
// focus widget (or takes them itself). The test never chooses the widget: what a key does is
// what it does for the operator who presses it with no click or Tab first.
#include <QApplication>
#include <QTest>
#include <QWindow>

namespace qt_keys {

// The window that has the keyboard now, or null.
inline QWindow* KeyboardWindow() { return QGuiApplication::focusWindow(); }

// Waits (a little) for the window of w to have the keyboard, as a window just shown gets it.
inline bool WaitForKeyboard(QWidget* w) {
    QWidget* window = w->window();
    for (int i = 0; i < 100; ++i) {
        if (window->windowHandle() != nullptr && KeyboardWindow() == window->windowHandle()) return true;
        QTest::qWait(10);
    }
    return false;
}

// One press and release of key (with its text) on the window that has the keyboard; false when
// no window has it.
inline bool Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow* window = KeyboardWindow();
    if (window == nullptr) return false;
    QTest::keyClick(window, key, modifiers);
    return true;
}

// The widget the next key goes to: the keyboard window's focus widget (hidden or not).
inline QWidget* KeyTarget() {
    QWindow* window = KeyboardWindow();
    if (window == nullptr) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return top->focusWidget() != nullptr ? top->focusWidget() : top;
    return nullptr;
}

} // namespace qt_keys
