#ifndef DEBUGCAPTURE_H
#define DEBUGCAPTURE_H

#include <QStringList>

// Collects the qDebug lines written while it lives; other messages pass on as before.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;
};

// The lines that the capture living now has collected.
extern QStringList debugLines;

#endif // DEBUGCAPTURE_H
