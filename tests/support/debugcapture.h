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

    const QStringList &lines() const;
};

// The lines of the capture that lives now.
extern QStringList debugLines;

#endif // DEBUGCAPTURE_H
