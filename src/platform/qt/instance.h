#pragma once
// The running copy of the program for this user and program folder, found
// over a Unix socket named for both. The socket lives where only the user
// can make one, and the process at its other end must run as the user: a
// socket of anyone else is never trusted, and never keeps the bar from
// starting.
//
// Which copy runs is settled by a lock on a file beside the socket, held for
// the life of the copy: of two copies started at the same instant exactly
// one gets it, and only the holder ever removes or makes the socket file.
// In the abstract namespace the name itself is the lock.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/services.h"

class QSocketNotifier;

namespace qb {

class QtInstance final : public Instance {
public:
  // What a later copy asks of the running one.
  enum class Request { Activate, Toggle };
  // Runs in the first copy when a later one asks, with the title it named.
  using Asked = std::function<void(const std::string& title)>;

  // `activated`: a later copy asks to show, raise and activate the window;
  // `toggled`: it asks to show it, or to put it away when it is in front
  // (without a handler, as `activated`).
  QtInstance(const std::string& programFolder, Asked activated, Asked toggled = {});
  ~QtInstance() override;
  QtInstance(const QtInstance&) = delete;
  QtInstance& operator=(const QtInstance&) = delete;

  // What activate() asks of the running copy: Activate unless told.
  void setRequest(Request request) { request_ = request; }

  // True when another copy runs; otherwise this copy starts answering.
  bool previousInstance() override;
  // Sends the running copy this copy's request for its window `title`;
  // false when no copy of this user took it.
  bool activate(const std::string& title) override;

  // The socket of a program folder: its file in the user's runtime folder,
  // else in a folder of the user's own under the temporary folder (made
  // private, its owner checked); its bare name in the abstract namespace
  // when neither can be trusted.
  static QString socketName(const std::string& programFolder);
  // The name alone: one per user and program folder.
  static QString socketFileName(const std::string& programFolder);

private:
  struct Client;
  enum class Place { Taken, HeldElsewhere, Unavailable };

  // Takes the running copy's place: the lock, then the socket.
  Place takePlace();
  void accept();
  void readFrom(int descriptor);
  void dropClient(int descriptor);

  QString name_;
  bool abstract_ = false; // a bare name, in the abstract namespace
  Asked activated_;
  Asked toggled_;
  Request request_ = Request::Activate;
  int lock_ = -1;     // the held lock file, while this copy is the running one
  int listener_ = -1; // the answering socket
  std::unique_ptr<QSocketNotifier> listening_;
  std::map<int, std::unique_ptr<Client>> clients_;
};

} // namespace qb
