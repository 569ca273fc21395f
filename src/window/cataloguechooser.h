#ifndef CATALOGUECHOOSER_H
#define CATALOGUECHOOSER_H

#include <QString>

class QWidget;

// The file dialogs of Open Database and New Database. Both start in the folder of the last
// catalogue chosen (the user's Documents the first time), remembered per user, and offer the
// catalogues' usual names first. New Database adds ".db" to a name without a suffix before
// the dialog asks whether to replace a file of that name.
class CatalogueChooser
{
public:
    explicit CatalogueChooser(QWidget *window) : window(window) { }

    // The chosen name, or empty when the user cancelled.
    QString toOpen() const;
    QString toCreate() const;

    // Where the dialogs start.
    static QString startFolder();

private:
    static void keepFolder(const QString &fileName);

    QWidget *window;
};

#endif // CATALOGUECHOOSER_H
