#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

// The control of a dialog built from its template, found by its template id (its objectName).
// A missing control ends the suite: every check after it would be meaningless.
template <typename T>
T *Control(QWidget *dialog, int id)
{
    T *control = dialog->findChild<T *>(QString::number(id));
    if (!control)
        qFatal("control %d missing", id);
    return control;
}

// Shows a dialog and waits until it is the active window, so that focus and keys reach it.
inline void ShowActive(QWidget *dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
}
