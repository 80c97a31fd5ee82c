// How the terminal front end waits: it sleeps on the terminal's input until a byte
// comes or the machine's next moment, and a look at the screen that writes nothing
// does not hold back the next change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/frontends/terminal.h"
#include "platform/machine.h"
#include "support/primitives.h"

namespace {

int64_t host_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Terminal {
  int master = -1, slave = -1;
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Terminal() {
    ::close(slave);
    ::close(master);
  }
  std::string drain() {
    std::string s;
    char b[4096];
    ssize_t n;
    while ((n = ::read(master, b, sizeof b)) > 0) s.append(b, size_t(n));
    return s;
  }
};

}  // namespace

TEST(TerminalWaits, ALookThatWritesNothingDoesNotHoldBackTheNextChange) {
  Terminal t;
  ASSERT_GE(t.slave, 0);
  Machine m;
  MachineScope s(m);
  TerminalFrontEnd front(t.slave, t.slave);
  ASSERT_TRUE(front.start());
  m.set_front_end(&front);
  set_text_mode();
  cprintf("first");
  front.present(m);
  EXPECT_NE(t.drain().find("first"), std::string::npos);
  usleep(15000);  // more than 1/70 s: the next present may write
  front.present(m);  // nothing changed: nothing written
  EXPECT_EQ(t.drain(), "");
  gotoxy(1, 2);
  cprintf("second");
  front.present(m);  // shown at once, not 1/70 s after the look that wrote nothing
  EXPECT_NE(t.drain().find("second"), std::string::npos);
  gotoxy(1, 3);
  cprintf("third");
  front.present(m);  // right after a present that wrote: waits for the next frame
  EXPECT_EQ(t.drain().find("third"), std::string::npos);
  front.frame(m);  // the machine's frames stand still here: 1/70 s still holds it
  EXPECT_EQ(t.drain().find("third"), std::string::npos);
  usleep(15000);
  front.present(m);
  EXPECT_NE(t.drain().find("third"), std::string::npos);
  m.set_front_end(nullptr);
  front.finish(m, 0, "");
}

TEST(TerminalWaits, SleepLastsUntilAByteComesOrItsTimeIsUp) {
  Terminal t;
  ASSERT_GE(t.slave, 0);
  TerminalFrontEnd front(t.slave, t.slave);
  ASSERT_TRUE(front.start());
  // Nothing typed: the whole time in one sleep.
  int64_t start = host_ns();
  front.sleep(200'000'000);
  int64_t slept = host_ns() - start;
  EXPECT_GE(slept, 199'000'000);
  // A key typed while it sleeps ends the sleep.
  std::thread typist([&] {
    usleep(30000);
    ASSERT_EQ(::write(t.master, "x", 1), 1);
  });
  start = host_ns();
  front.sleep(2'000'000'000);
  slept = host_ns() - start;
  typist.join();
  EXPECT_GE(slept, 25'000'000);
  EXPECT_LT(slept, 1'000'000'000);
  Machine m;
  front.finish(m, 0, "");
}
