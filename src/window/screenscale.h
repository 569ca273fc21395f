#ifndef SCREENSCALE_H
#define SCREENSCALE_H

#include <QByteArray>
#include <QList>

// The factor by which the interface grows on a screen of this logical DPI: the DPI's ratio to
// the 96 that the forms are drawn for, to the nearest quarter and never below 1. Screens
// within a few percent of 96 DPI (Xvfb's and many Linux screens' 100) keep their pixel sizes;
// Windows' 125 %, 150 % and 200 % settings (120, 144, 192 DPI) give 1.25, 1.5 and 2.
qreal screenScale(qreal logicalDpi);

// The factors of screens of these logical DPIs, in their order and in the form of Qt's
// QT_SCREEN_SCALE_FACTORS ("1;1.5"); empty when every factor is 1.
QByteArray screenScaleFactors(const QList<qreal> &logicalDpis);

// True when the environment sets Qt's high-DPI scaling itself (turns it on or off, gives the
// screens' factors or the rounding): the user's word then stands as Qt reads it. A global
// QT_SCALE_FACTOR and QT_FONT_DPI are not among these: they combine with the factors here.
bool scalingSetByEnvironment();

// Called in main before the application object exists: turns on Qt's high-DPI scaling with
// each screen's factor from screenScale. The screens' DPIs come from a short-lived
// application object of their own, since Qt knows them only once one exists.
void setUpScreenScaling(int argc, char *argv[]);
// Called in main right after the application object is made: what setUpScreenScaling left in
// the environment for it goes again.
void finishScreenScaling();

#endif // SCREENSCALE_H
