#include "reprise/copie_sortie.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "machine/erreur_systeme.hpp"
#include "reprise/empreinte.hpp"

namespace egyptiens {

namespace {

// The copy the checkpoint carries itself, rewritten whole at every write.
constexpr std::size_t en_ligne_au_plus = std::size_t{1} << 20;
// What waits in memory before it goes to the file beside the checkpoint;
// and how much may wait there while its writes fail (a full disk), before
// the copy is given up.
constexpr std::size_t morceau = std::size_t{1} << 20;
constexpr std::size_t en_attente_au_plus = std::size_t{64} << 20;

}  // namespace

CopieSortie::CopieSortie(std::ostream& sortie, std::string chemin_a_cote, const EtatReprise& deja, int fd,
                         std::ostream& erreurs, std::string prefixe, std::uint64_t plafond)
    : sortie_(sortie),
      avant_(sortie.rdbuf()),
      chemin_a_cote_(std::move(chemin_a_cote)),
      erreurs_(erreurs),
      prefixe_(std::move(prefixe)),
      plafond_(plafond),
      empreinte_(empreinte_vide) {
  if (deja.sortie_a_cote != 0) {
    a_cote_ = true;
    fd_ = fd;
    longueur_ = deja.sortie_a_cote;
    empreinte_ = deja.empreinte_sortie;
  } else {
    en_ligne_ = deja.sortie;
    longueur_ = en_ligne_.size();
    empreinte_ = empreinte(en_ligne_);
  }
  sortie.rdbuf(this);
}

CopieSortie::~CopieSortie() {
  sortie_.rdbuf(avant_);
  if (fd_ >= 0) close(fd_);
}

void CopieSortie::cesser() {
  garder_ = false;
  std::string().swap(en_ligne_);
  std::string().swap(tampon_);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

CopieSortie::int_type CopieSortie::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char octet = traits_type::to_char_type(c);
  if (garder_) garder(std::string_view(&octet, 1));
  return avant_->sputc(octet);
}

std::streamsize CopieSortie::xsputn(const char* s, std::streamsize n) {
  if (garder_) garder(std::string_view(s, static_cast<std::size_t>(n)));
  return avant_->sputn(s, n);
}

void CopieSortie::garder(std::string_view s) {
  longueur_ += s.size();
  if (longueur_ > plafond_) return cesser();
  empreinte_ = empreinte(s, empreinte_);
  if (!a_cote_) {
    if (en_ligne_.size() + s.size() <= en_ligne_au_plus) {
      en_ligne_.append(s);
      return;
    }
    // Too large to be rewritten at every write of the checkpoint: from now
    // on beside it.
    a_cote_ = true;
    tampon_ = std::move(en_ligne_);
    en_ligne_.clear();
  }
  tampon_.append(s);
  if (tampon_.size() >= morceau) vider();
}

void CopieSortie::vider() {
  if (fd_ < 0) {
    // The first bytes beside the checkpoint: whatever the file held is no
    // one's, since the checkpoint on the disk carries its copy itself.
    fd_ = open(chemin_a_cote_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0644);
    if (fd_ < 0) erreur_ = erreur_systeme(errno);
  }
  std::size_t fait = 0;
  while (fd_ >= 0 && fait < tampon_.size()) {
    const ssize_t n = write(fd_, tampon_.data() + fait, tampon_.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      erreur_ = erreur_systeme(n < 0 ? errno : ENOSPC);
      break;
    }
    fait += static_cast<std::size_t>(n);
  }
  tampon_.erase(0, fait);
  if (tampon_.empty())
    erreur_.clear();
  else if (tampon_.size() > en_attente_au_plus)
    renoncer();
}

void CopieSortie::renoncer() {
  erreurs_ << prefixe_ << "la sortie n'a pu être gardée dans " << chemin_a_cote_ << " (" << erreur_
           << ") ; le fichier n'est plus tenu à jour, le calcul continue\n";
  erreurs_.flush();
  cesser();
}

bool CopieSortie::forcer(std::string& erreur) {
  if (a_cote_ && garder_) {
    vider();
    // After a failed fsync the system may have dropped the pages it could
    // not write and call the next one a success: the copy is no longer sure.
    if (tampon_.empty() && fsync(fd_) != 0) {
      erreur_ = erreur_systeme(errno);
      renoncer();
    }
  }
  erreur = erreur_;
  return garder_ && erreur_.empty();
}

void CopieSortie::decrire(EtatReprise& e) const {
  e.sortie = en_ligne_;
  e.sortie_a_cote = a_cote_ ? longueur_ : 0;
  e.empreinte_sortie = a_cote_ ? empreinte_ : 0;
}

}  // namespace egyptiens
