#pragma once
// The running copy of the program for this user and program folder, found
// over a local socket named for both.

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "platform/services.h"

class QLocalServer;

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

  // The socket of a program folder: private to the user, one per folder.
  static QString socketName(const std::string& programFolder);

private:
  void listen();

  QString name_;
  Activated activated_;
  std::unique_ptr<QLocalServer> server_;
};

} // namespace qb
