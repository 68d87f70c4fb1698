// Buffered writes to descriptor 1; a failed write ends the process.
#include "dialogue/sortie_standard.hpp"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

SortieStandard::SortieStandard() : terminal_(isatty(1) == 1), dernier_ms_(maintenant_ms()) {
  setp(tampon_, tampon_ + taille);
}

// The coarse clock costs a few nanoseconds, and its resolution (some
// milliseconds) is plenty for the flush delay.
long long SortieStandard::maintenant_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

SortieStandard::~SortieStandard() { vider(); }

void SortieStandard::vider() {
  const char* debut = pbase();
  const char* fin = pptr();
  while (debut < fin) {
    const ssize_t ecrit = ::write(1, debut, static_cast<std::size_t>(fin - debut));
    if (ecrit < 0 && errno == EINTR) continue;
    if (ecrit <= 0) std::_Exit(1);
    debut += ecrit;
  }
  setp(tampon_, tampon_ + taille);
  dernier_ms_ = maintenant_ms();
}

// A pipe whose reading end is closed reports POLLERR to its writer; the write
// then fails as any other would (SIGPIPE, or EPIPE when it is ignored).
void SortieStandard::verifier_lecteur() {
  pollfd f{1, POLLOUT, 0};
  if (poll(&f, 1, 0) == 1 && (f.revents & POLLERR)) vider();
  dernier_ms_ = maintenant_ms();
}

SortieStandard::int_type SortieStandard::overflow(int_type c) {
  vider();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize SortieStandard::xsputn(const char* s, std::streamsize n) {
  std::streamsize reste = n;
  while (reste > 0) {
    if (pptr() == epptr()) vider();
    const std::streamsize place = epptr() - pptr();
    const std::streamsize part = reste < place ? reste : place;
    std::memcpy(pptr(), s, static_cast<std::size_t>(part));
    pbump(static_cast<int>(part));
    s += part;
    reste -= part;
  }
  if (maintenant_ms() - dernier_ms_ >= delai_ms) {
    if (terminal_)
      vider();
    else
      verifier_lecteur();
  }
  return n;
}

int SortieStandard::sync() {
  vider();
  return 0;
}
