#ifndef OPENPROGRESS_H
#define OPENPROGRESS_H

#include "openobserver.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The window's side of opening one file: once the open has read for about a second, a
// progress dialog says what it reads, with Cancel; a cancelled open ends in a box that says
// the file was not opened.
class OpenProgress : public OpenObserver
{
public:
    // Past this, the dialog comes up.
    static constexpr int quietMs = 1000;

    // fileName: the name the user knows the file by.
    OpenProgress(QWidget *window, const QString &fileName);
    ~OpenProgress() override;

    OpenProgress(const OpenProgress &) = delete;
    OpenProgress &operator=(const OpenProgress &) = delete;

    bool stillWanted(const Progress &progress) override;
    bool cancelled() const { return cancelledByUser; }
    // The open has ended: the dialog goes before any box or the table comes up.
    void close();
    // Closes the dialog and says that the file was not opened.
    void showNotOpened();

private:
    void showDialog();

    QWidget *window;
    QString fileName;
    QElapsedTimer started;
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelledByUser = false;
};

#endif // OPENPROGRESS_H
