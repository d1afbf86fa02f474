#pragma once

#include <QDialog>

// The About box: the program's name, version and what it is. Modal; OK, Escape and the close box
// close it.
class CAboutDlg : public QDialog
{
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};
