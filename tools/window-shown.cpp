// window-shown: starts a program on the X display and prints how long it took
// until its window named NAME was shown and painted, and the program's resident
// memory a while later; then ends the program. The same measure for any
// program, so that the bar can be compared with its peers.
//
//   window-shown NAME SETTLE_MS PROGRAM [ARGUMENT...]
//
// Prints "mapped MS" (milliseconds from the start to the map of a top-level
// window whose name contains NAME), "shown MS" (to the first damage of such a
// window once mapped) and "resident MB" (VmRSS of the program SETTLE_MS after
// that). Exits 1 when the window does not come within 30 s.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::string property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  auto* reply = xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, 1024), nullptr);
  if (!reply) return {};
  std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return value;
}

// The window's title as the window manager reads it.
std::string windowName(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netName, xcb_atom_t utf8) {
  std::string name = property(x, window, netName, utf8);
  if (name.empty()) name = property(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
  return name;
}

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return result;
}

double residentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: window-shown NAME SETTLE_MS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const std::string wanted = argv[1];
  const int settleMs = std::atoi(argv[2]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "window-shown: no X display\n");
    return 2;
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
  if (!damage || !damage->present) {
    std::fprintf(stderr, "window-shown: the X server has no DAMAGE extension\n");
    return 2;
  }
  std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t netName = atom(x, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(x, "UTF8_STRING");
  xcb_flush(x);

  const double start = nowMs();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
    std::fprintf(stderr, "window-shown: cannot start %s\n", argv[3]);
    return 2;
  }

  // Each new top-level window is watched for damage from its creation on, so
  // that no paint comes before the watch.
  std::map<xcb_window_t, bool> mapped;
  double shown = -1;
  double firstMap = -1;
  const int fd = xcb_get_file_descriptor(x);
  while (shown < 0 && nowMs() - start < 30000) {
    xcb_generic_event_t* event = xcb_poll_for_event(x);
    if (!event) {
      if (xcb_connection_has_error(x)) break;
      fd_set read;
      FD_ZERO(&read);
      FD_SET(fd, &read);
      timeval wait{0, 100000};
      select(fd + 1, &read, nullptr, nullptr, &wait);
      continue;
    }
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
      if (created->parent == root) {
        mapped[created->window] = false;
        xcb_damage_create(x, xcb_generate_id(x), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        // Its own map, also once a window manager has put it in a frame.
        const std::uint32_t own = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x, created->window, XCB_CW_EVENT_MASK, &own);
        xcb_flush(x);
      }
    } else if (type == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      const double at = nowMs();
      if (mapped.count(map->window)) {
        mapped[map->window] = true;
        if (firstMap < 0 && windowName(x, map->window, netName, utf8).find(wanted) != std::string::npos)
          firstMap = at - start;
      }
    } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
      const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
      const double at = nowMs();
      const auto it = mapped.find(damaged->drawable);
      if (it != mapped.end() && it->second) {
        const std::string name = windowName(x, damaged->drawable, netName, utf8);
        if (std::getenv("WINDOW_SHOWN_DEBUG")) std::fprintf(stderr, "damage on \"%s\"\n", name.c_str());
        if (name.find(wanted) != std::string::npos) shown = at - start;
      }
    }
    std::free(event);
  }

  int status = 0;
  if (shown >= 0) {
    // A window named only after its map counts as mapped when first shown.
    std::printf("mapped %.1f\n", firstMap >= 0 ? firstMap : shown);
    std::printf("shown %.1f\n", shown);
    const double until = nowMs() + settleMs;
    while (nowMs() < until && waitpid(pid, &status, WNOHANG) == 0) usleep(10000);
    std::printf("resident %.1f\n", residentMb(pid));
  } else {
    std::fprintf(stderr, "window-shown: no window named \"%s\" was shown\n", wanted.c_str());
  }
  std::fflush(stdout);
  kill(pid, SIGTERM);
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  xcb_disconnect(x);
  return shown >= 0 ? 0 : 1;
}
