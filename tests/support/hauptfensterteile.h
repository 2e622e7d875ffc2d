/*
 * Finds the workbench's controls at run time by object name and expected type. Each inline
 * accessor below names one control and its class, so a renamed control, or one of another type,
 * ends the run with its name instead of yielding null. Every call searches again; nothing is
 * cached.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

// The workbench's controls, found as a script finds them: by the names the
// program's documentation gives them (their object names). A missing one
// stops the run with its name.
template<class T>
T *hauptfensterTeil(const QWidget &fenster, const char *name)
{
    // findChild searches all descendants; a child with the right name but another class is treated
    // as missing.
    T *teil = fenster.findChild<T *>(QLatin1String(name));
    if (!teil)
        qFatal("The workbench has no %s", name);
    return teil;
}

inline QTableView *DBGridGewaesser(const QWidget &f) { return hauptfensterTeil<QTableView>(f, "DBGridGewaesser"); }
inline QTableView *DBGridUebersicht(const QWidget &f) { return hauptfensterTeil<QTableView>(f, "DBGridUebersicht"); }
inline QTableView *DBGridAbschnitte(const QWidget &f) { return hauptfensterTeil<QTableView>(f, "DBGridAbschnitte"); }
inline QComboBox *DBlookupCbBoxUSEDHISTKEYS(const QWidget &f)
{
    return hauptfensterTeil<QComboBox>(f, "DBlookupCbBoxUSEDHISTKEYS");
}
inline QLabel *GewNrAbschnLabel(const QWidget &f) { return hauptfensterTeil<QLabel>(f, "GewNrAbschnLabel"); }
inline QTabWidget *PageControl1(const QWidget &f) { return hauptfensterTeil<QTabWidget>(f, "PageControl1"); }
inline QTabWidget *PageControl2(const QWidget &f) { return hauptfensterTeil<QTabWidget>(f, "PageControl2"); }
inline QStatusBar *StatusBar1(const QWidget &f) { return hauptfensterTeil<QStatusBar>(f, "StatusBar1"); }
inline QPushButton *btnBerechnen(const QWidget &f) { return hauptfensterTeil<QPushButton>(f, "btnBerechnen"); }
inline QPushButton *btnSpeichern(const QWidget &f) { return hauptfensterTeil<QPushButton>(f, "btnSpeichern"); }
