// Buffered writes to descriptor 1; a failed write ends the process.
#include "terminal/sortie_standard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/erreur_systeme.hpp"
#include "machine/horloge.hpp"
#include "terminal/ligne_etat.hpp"

namespace egyptiens {

namespace {

}  // namespace

// A reader that has gone (EPIPE) needs no word; any other failure does.
void SortieStandard::echec(int erreur) const {
  if (erreur != EPIPE) {
    const std::string ligne = "egyptiens : écriture impossible sur " +
                              (nom_.empty() ? std::string("la sortie standard") : nom_) + " : " +
                              erreur_systeme(erreur) + "\n";
    // Goes straight to descriptor 2, and its result is ignored because the process ends next
    // either way.
    [[maybe_unused]] const ssize_t n = ::write(2, ligne.data(), ligne.size());
  }
  if (SortieStandard::quitter) SortieStandard::quitter(1);
  // No destructors run here; with a normal exit, the static buffer's would call vider again on the
  // same unwritten bytes.
  std::_Exit(1);
}

bool SortieStandard::rediriger(const std::string& chemin, std::string& erreur) {
  // Bytes already buffered belong to the old descriptor 1 and must leave before it is replaced.
  vider();
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0 || (fd != 1 && ::dup2(fd, 1) < 0)) {
    // errno is read before close, which may change it.
    erreur = erreur_systeme(errno);
    if (fd > 1) ::close(fd);
    return false;
  }
  if (fd != 1) ::close(fd);
  // Computed again because it decides whether a late write flushes or only checks the reader.
  terminal_ = isatty(1) == 1;
  nom_ = chemin;
  return true;
}

SortieStandard::SortieStandard()
    : terminal_(isatty(1) == 1), dernier_ms_(horloge_ms()), derniere_ecriture_ms_(dernier_ms_) {
  setp(tampon_, tampon_ + taille);
}

SortieStandard::~SortieStandard() { vider(); }

void SortieStandard::vider() {
  const char* debut = pbase();
  const char* fin = pptr();
  const bool donnees = debut < fin;
  if (donnees && ligne_) ligne_->effacer();
  while (debut < fin) {
    const ssize_t ecrit = ::write(1, debut, static_cast<std::size_t>(fin - debut));
    if (ecrit < 0 && errno == EINTR) continue;
    // A write may take only part of the bytes, and the loop resumes after them; a result of 0 is
    // treated as EIO so that it cannot spin.
    if (ecrit <= 0) echec(ecrit < 0 ? errno : EIO);
    debut += ecrit;
  }
  setp(tampon_, tampon_ + taille);
  // Restarted even when the buffer was empty, so the 100 ms run from the last attempt.
  dernier_ms_ = horloge_ms();
  if (donnees) {
    derniere_ecriture_ms_ = dernier_ms_;
    ++ecritures_;
    // setp moved only the pointers, so the last byte is still in tampon_; donnees ensures there is
    // one.
    en_debut_de_ligne_ = fin[-1] == '\n';
  }
}

// A pipe whose reading end is closed reports POLLERR to its writer; the write
// then fails as any other would (SIGPIPE, or EPIPE when it is ignored).
bool SortieStandard::lecteur_parti() {
  pollfd f{1, POLLOUT, 0};
  // The zero timeout makes this a look, not a wait.
  return poll(&f, 1, 0) == 1 && (f.revents & POLLERR);
}

void SortieStandard::verifier_lecteur() {
  if (lecteur_parti()) vider();
  dernier_ms_ = horloge_ms();
}

void SortieStandard::guetter_lecteur() {
  if (terminal_ || horloge_ms() - dernier_ms_ < delai_ms) return;
  if (lecteur_parti()) {
    vider();
    echec(EPIPE);  // nothing was waiting, so nothing failed to say it
  }
  dernier_ms_ = horloge_ms();
}

SortieStandard::int_type SortieStandard::overflow(int_type c) {
  vider();
  // With eof there is no character to store, and the call is a flush alone.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize SortieStandard::xsputn(const char* s, std::streamsize n) {
  std::streamsize reste = n;
  while (reste > 0) {
    // From an empty buffer of 65536, a write of 70000 bytes fills it, flushes on the next pass and
    // leaves 4464 waiting.
    if (pptr() == epptr()) vider();
    const std::streamsize place = epptr() - pptr();
    const std::streamsize part = reste < place ? reste : place;
    std::memcpy(pptr(), s, static_cast<std::size_t>(part));
    pbump(static_cast<int>(part));
    s += part;
    reste -= part;
  }
  if (horloge_ms() - dernier_ms_ >= delai_ms) {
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

}  // namespace egyptiens
