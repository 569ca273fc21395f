#ifndef UNDERWINE_H
#define UNDERWINE_H

#include <QString>

// The version of wine that this Windows program runs under; empty on Windows itself and on
// every other system.
QString wineVersion();

#endif // UNDERWINE_H
