// Buffered writes to descriptor 1; a failed write ends the process.
#include "dialogue/sortie_standard.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

SortieStandard::SortieStandard() { setp(tampon_, tampon_ + taille); }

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
  return n;
}

int SortieStandard::sync() {
  vider();
  return 0;
}
