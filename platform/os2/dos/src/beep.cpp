// DosBeep: the terminal's bell where there is one, and the call lasts as long as the tone.
#include <bsedos.h>
#include <bseerr.h>

#include <unistd.h>

#include <chrono>
#include <thread>

APIRET APIENTRY DosBeep(ULONG frequency, ULONG duration) {
  if (frequency < 0x25 || frequency > 0x7fff) return ERROR_INVALID_FREQUENCY;
  // A terminal has one tone: it rings once, whatever the frequency.
  if (::isatty(STDERR_FILENO)) {
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, "\a", 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(duration));
  return NO_ERROR;
}
