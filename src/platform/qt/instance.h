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
//
// A later copy never waits on the running one for long (a copy that does
// not answer, or a listener that takes no connections, cannot hold it up),
// and stops waiting as soon as it is asked to end. Where no private folder
// can be had the check cannot be trusted: the copy starts without it.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/posix/user_socket.h"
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
  // Asked while this copy waits on the running one: once it holds, the
  // program was asked to end (SIGTERM, SIGINT), and the waiting stops.
  void setStopQuery(StopQuery stopped) { stopped_ = std::move(stopped); }

  // True when another copy runs, or when this copy was asked to end while
  // it waited to learn that: either way it ends without starting. Otherwise
  // this copy starts answering.
  bool previousInstance() override;
  // Sends the running copy this copy's request for its window `title`;
  // false when no copy of this user took it in time.
  bool activate(const std::string& title) override;

  // The socket of a program folder: its file in the user's runtime folder,
  // else in a folder of the user's own under the temporary folder (made
  // private, its owner checked); empty when neither can be trusted.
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

  bool stopped() const { return stopped_ && stopped_(); }

  QString name_; // empty: no check, this copy runs alone
  Asked activated_;
  Asked toggled_;
  Request request_ = Request::Activate;
  StopQuery stopped_;
  int lock_ = -1;     // the held lock file, while this copy is the running one
  int listener_ = -1; // the answering socket
  std::unique_ptr<QSocketNotifier> listening_;
  std::map<int, std::unique_ptr<Client>> clients_;
};

} // namespace qb
