#pragma once
// The running copy of the program for this user and program folder, found
// over a local socket named for both. The socket lives where only the user
// can make one, and the process at its other end must run as the user: a
// socket of anyone else is never trusted, and never keeps the bar from
// starting.

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "platform/services.h"

class QLocalServer;
class QLocalSocket;

namespace qb {

class QtInstance final : public Instance {
public:
  // `activated` runs in the first copy when a later one asks it to come to
  // the front, with the title it asked for.
  using Activated = std::function<void(const std::string& title)>;
  QtInstance(const std::string& programFolder, Activated activated);
  ~QtInstance() override;
  QtInstance(const QtInstance&) = delete;
  QtInstance& operator=(const QtInstance&) = delete;

  // True when a running copy answers; otherwise this copy starts answering.
  bool previousInstance() override;
  // Asks the running copy to show, raise and activate its window `title`.
  bool activate(const std::string& title) override;

  // The socket of a program folder: its file in the user's runtime folder,
  // else in a folder of the user's own under the temporary folder (made
  // private, its owner checked); its bare name in the abstract namespace
  // when neither can be trusted.
  static QString socketName(const std::string& programFolder);
  // The name alone: one per user and program folder.
  static QString socketFileName(const std::string& programFolder);

private:
  void listen();
  // A socket connected to the running copy of this user, or not connected.
  void connectToRunning(QLocalSocket& socket) const;

  QString name_;
  bool abstract_ = false; // a bare name, in the abstract namespace
  Activated activated_;
  std::unique_ptr<QLocalServer> server_;
};

} // namespace qb
