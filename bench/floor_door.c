/* The floor of the transport measurements: the least a door can do for the measured call. It
 * writes each screen the real door wrote (captured by the benchmark) in one write, sets
 * TCP_NODELAY on a socket or raw mode on a terminal, and sleeps in one poll until a key, a
 * hang-up, SIGHUP or SIGTERM, or its deadline (the inactivity limit; the time limit is further
 * off). Enter at the first question shows the puzzle screen, "S" then Enter the score list;
 * every other key is echoed.
 *
 * floor_door socket|stdio FOLDER   (FOLDER holds first.bin, puzzle.bin and scores.bin; the
 *                                   socket is descriptor 3, stdio is descriptors 0 and 1) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

struct screen {
  char* bytes;
  size_t size;
};

static volatile sig_atomic_t stop = 0;

static void on_signal(int number) {
  (void)number;
  stop = 1;
}

static struct screen load(const char* folder, const char* name) {
  struct screen s = {NULL, 0};
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", folder, name);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return s;
  size_t room = 65536;
  s.bytes = malloc(room);
  ssize_t n;
  while (s.bytes != NULL && (n = read(fd, s.bytes + s.size, room - s.size)) > 0) {
    s.size += (size_t)n;
    if (s.size == room) s.bytes = realloc(s.bytes, room *= 2);
  }
  close(fd);
  return s;
}

static int write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0) return -1;
    bytes += n;
    size -= (size_t)n;
  }
  return 0;
}

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int on_socket = strcmp(argv[1], "socket") == 0;
  const int in = on_socket ? 3 : 0;
  const int out = on_socket ? 3 : 1;
  const struct screen first = load(argv[2], "first.bin");
  const struct screen puzzle = load(argv[2], "puzzle.bin");
  const struct screen scores = load(argv[2], "scores.bin");

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_signal;
  sigaction(SIGHUP, &action, NULL);
  sigaction(SIGTERM, &action, NULL);
  signal(SIGPIPE, SIG_IGN);
  /* Blocked except inside the poll, so none can come between the look at the flag and it. */
  sigset_t blocked, during;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGHUP);
  sigaddset(&blocked, SIGTERM);
  sigprocmask(SIG_BLOCK, &blocked, &during);

  struct termios saved;
  const int terminal = !on_socket && tcgetattr(in, &saved) == 0;
  if (on_socket) {
    int yes = 1;
    setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  } else if (terminal) {
    struct termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(in, TCSANOW, &raw);
  }

  if (write_all(out, first.bytes, first.size) != 0) return 0;
  int state = 0; /* 0 at the first question, 1 at the guess prompt, 2 "S" typed */
  double idle_since = now_seconds();
  while (!stop) {
    double left = idle_since + 300 - now_seconds();
    if (left <= 0) break;
    struct timespec timeout = {(time_t)left, (long)((left - (double)(time_t)left) * 1e9)};
    struct pollfd p = {in, POLLIN, 0};
    if (ppoll(&p, 1, &timeout, &during) <= 0) continue;
    char keys[256];
    ssize_t n = read(in, keys, sizeof keys);
    if (n <= 0) break;
    idle_since = now_seconds();
    for (ssize_t i = 0; i < n; ++i) {
      const char key = keys[i];
      int failed = 0;
      if (key == '\r' && state == 0) {
        failed = write_all(out, puzzle.bytes, puzzle.size);
        state = 1;
      } else if (key == '\r' && state == 2) {
        failed = write_all(out, scores.bytes, scores.size);
        state = 1;
      } else if (key != '\r' && key != '\n' && key != '\0') {
        if (state == 1 && (key == 'S' || key == 's')) state = 2;
        failed = write_all(out, &key, 1);
      }
      if (failed != 0) return 0;
    }
  }
  if (terminal) tcsetattr(in, TCSANOW, &saved);
  return 0;
}
