#ifndef SETTINGSFOLDER_H
#define SETTINGSFOLDER_H

#include <QString>
#include <QTemporaryDir>

// Where the program's user settings go while a test runs: a new empty folder of the test's
// own (or a given path, such as one that cannot be made), never the user's. The one before
// comes back when this one goes. Every test process starts with one, and each WindowDriver
// brings a fresh one of its own, so that no window starts from another's columns or place;
// a test that holds one (Kind::Held) makes its windows share it, as starts one after
// another do.
class SettingsFolder
{
public:
    enum class Kind { Held, ForOneWindow };

    explicit SettingsFolder(Kind kind = Kind::Held);
    explicit SettingsFolder(const QString &path);
    ~SettingsFolder();

    // Whether a test holds one now.
    static bool held();
    SettingsFolder(const SettingsFolder &) = delete;
    SettingsFolder &operator=(const SettingsFolder &) = delete;

    QString path() const { return used; }
    // The program's settings file in it.
    QString file() const;

private:
    void use(const QString &path);

    Kind kind;
    QTemporaryDir folder;
    QString used;
    QString before;
};

#endif // SETTINGSFOLDER_H
