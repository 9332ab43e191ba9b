// Qt's diagnostics held back from the user (see qt_messages.h).
#include "qt_messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace alvor::host {

namespace {

void handleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    static const bool passThrough = qgetenv("ALVOR_QT_MESSAGES") == "1";
    if (!passThrough && type != QtFatalMsg) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

void installQtMessageHandler() { qInstallMessageHandler(handleQtMessage); }

}  // namespace alvor::host
