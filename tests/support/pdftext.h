#ifndef PDFTEXT_H
#define PDFTEXT_H

#include <QRectF>
#include <QString>
#include <QStringList>

// The text of each page of a PDF file as pdftotext (poppler-utils) reads it back, in reading
// order; only what lies inside crop (in points from the page's top left) when one is given.
// Empty, with a warning, when pdftotext fails.
QStringList pdfPages(const QString &path, const QRectF &crop = QRectF());

// pdftotext can be run here (not under wine, where only Windows programs start).
bool havePdfToText();

// The number of pages the file's own page objects say it has, read without pdftotext; -1 for a
// file that is not a whole PDF (no header or no end).
int pdfPageObjects(const QString &path);

#endif // PDFTEXT_H
