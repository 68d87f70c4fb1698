/*
 * Reads back, checks and reopens the output kept beside a checkpoint, of which only a prefix of
 * given length counts. Checking is a read whose pieces feed a running fingerprint, so a file of
 * any size passes through one 1 MiB buffer. Reopening checks neither length nor content, and
 * ftruncate would pad a shorter file with zeros, so verification has to come first.
 */
#include "reprise/sortie_a_cote.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "machine/erreur_systeme.hpp"
#include "reprise/empreinte.hpp"

namespace egyptiens {

namespace {

std::string plus_courte(std::uint64_t longueur) {
  return "est plus courte que les " + std::to_string(longueur) + " octets attendus";
}

}  // namespace

std::string chemin_de_la_sortie(const std::string& chemin_reprise) { return chemin_reprise + ".sortie"; }

bool lire_la_sortie(const std::string& chemin, std::uint64_t longueur,
                    const std::function<void(std::string_view)>& morceau, std::string& pourquoi) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the S_ISREG test
  // then rejects it.
  const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    pourquoi = errno == ENOENT ? "manque" : "est illisible (" + erreur_systeme(errno) + ")";
    return false;
  }
  struct stat s {};
  bool ok = fstat(fd, &s) == 0;
  if (!ok) {
    pourquoi = "est illisible (" + erreur_systeme(errno) + ")";
  } else if (!S_ISREG(s.st_mode)) {
    pourquoi = "n'est pas un fichier ordinaire";
    ok = false;
  } else if (static_cast<std::uint64_t>(s.st_size) < longueur) {
    pourquoi = plus_courte(longueur);
    ok = false;
  }
  std::vector<char> tampon(std::size_t{1} << 20);
  // The file may shrink after fstat, so end of file before longueur still counts as too short.
  // Pieces already handed to morceau are not taken back on failure. For 1,500,000 bytes, full
  // reads take 1,048,576 then 451,424.
  for (std::uint64_t lu = 0; ok && lu < longueur;) {
    const std::size_t voulu = static_cast<std::size_t>(std::min<std::uint64_t>(tampon.size(), longueur - lu));
    const ssize_t n = read(fd, tampon.data(), voulu);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      pourquoi = n == 0 ? plus_courte(longueur) : "est illisible (" + erreur_systeme(errno) + ")";
      ok = false;
    } else {
      morceau(std::string_view(tampon.data(), static_cast<std::size_t>(n)));
      lu += static_cast<std::uint64_t>(n);
    }
  }
  close(fd);
  return ok;
}

bool verifier_la_sortie(const std::string& chemin, std::uint64_t longueur, std::uint64_t attendue,
                        std::string& pourquoi) {
  std::uint64_t h = empreinte_vide;
  if (!lire_la_sortie(chemin, longueur, [&h](std::string_view s) { h = empreinte(s, h); }, pourquoi)) return false;
  if (h == attendue) return true;
  pourquoi = "a changé";
  return false;
}

int rouvrir_la_sortie(const std::string& chemin, std::uint64_t longueur, std::string& erreur) {
  const int fd = open(chemin.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd >= 0 && ftruncate(fd, static_cast<off_t>(longueur)) == 0 && lseek(fd, 0, SEEK_END) >= 0) return fd;
  // Read errno before close, which may overwrite it.
  erreur = erreur_systeme(errno);
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace egyptiens
