/*
 * Filters one Qt warning by putting a handler in front of the one that was installed before.
 */
#include "platform/qt/quiet_messages.h"

#include <QString>
#include <QtGlobal>

namespace qb {

namespace {

QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  previousHandler(type, context, message);
}

} // namespace

void installQuietMessages() {
  // A second call does nothing, so the filter never chains onto itself.
  if (previousHandler) return;
  previousHandler = qInstallMessageHandler(quietHandler);
}

} // namespace qb
