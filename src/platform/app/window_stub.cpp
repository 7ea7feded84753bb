#include <cstdio>

#include "platform/app/runner.h"

// Until the window layer lands, only headless runs are possible.
int RunWindowed(const GameOptions&) {
  std::fprintf(stderr, "[error] this build has no window yet; run with --headless\n");
  return 3;
}
