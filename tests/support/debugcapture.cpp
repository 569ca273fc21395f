/*
 * Swaps in a process-wide Qt message handler that gathers debug messages in one shared list and
 * hands other types to the handler it replaced.
 */
#include "debugcapture.h"

QStringList debugLines;

namespace {

QtMessageHandler previousHandler = nullptr;

void captureDebug(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
    else
        previousHandler(type, context, message);
}

} // namespace

DebugCapture::DebugCapture()
{
    debugLines.clear();
    previousHandler = qInstallMessageHandler(captureDebug);
}

// The collected lines stay readable after the capture ends.
DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(previousHandler);
}
