#ifndef RECENTFILES_H
#define RECENTFILES_H

#include <QObject>
#include <QStringList>

#include <functional>

class QMenu;
class QStatusBar;

// File > Open Recent: the last catalogues opened, newest first, remembered per user. A file
// that is no longer there is taken off the list, with a word in the status bar, instead of
// being opened.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr int kept = 8;

    // open is called with the name of the entry the user chose.
    RecentFiles(QMenu *menu, QStatusBar *status, std::function<void(const QString &)> open);

    // A catalogue just opened goes to the top.
    void add(const QString &fileName);
    QStringList files() const { return names; }

private:
    void choose(const QString &fileName);
    // Drops the names of files that are gone; says which in the status bar.
    void dropMissing();
    void save() const;
    void fillMenu();

    QMenu *menu;
    QStatusBar *status;
    std::function<void(const QString &)> open;
    // Kept here as well: a list that cannot be saved still serves this session.
    QStringList names;
};

#endif // RECENTFILES_H
