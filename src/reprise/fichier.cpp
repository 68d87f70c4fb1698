#include "reprise/fichier.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/erreur_systeme.hpp"

namespace egyptiens {

namespace {

std::string repertoire(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  if (barre == std::string::npos) return ".";
  return barre == 0 ? "/" : chemin.substr(0, barre);
}

bool tout_ecrire(int fd, const std::string& texte) {
  for (std::size_t fait = 0; fait < texte.size();) {
    const ssize_t n = write(fd, texte.data() + fait, texte.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    fait += static_cast<std::size_t>(n);
  }
  return true;
}

// The whole text into a new file, forced to the disk, and the file closed;
// false with the reason in `erreur`.
bool ecrire_et_forcer(int fd, const std::string& texte, std::string& erreur) {
  const bool ecrit = tout_ecrire(fd, texte) && fsync(fd) == 0;
  const int errno_ecriture = errno;
  if (close(fd) == 0 && ecrit) return true;
  erreur = erreur_systeme(ecrit ? errno : errno_ecriture);
  return false;
}

// A new name in the directory reaches the disk with the directory.
void forcer_le_repertoire(const std::string& chemin) {
  const int dir = open(repertoire(chemin).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

}  // namespace

bool lire_en_entier(const std::string& chemin, std::size_t plus_grand, std::string& texte, bool& absent,
                    std::string& erreur) {
  absent = false;
  const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    absent = errno == ENOENT;
    erreur = erreur_systeme(errno);
    return false;
  }
  struct stat s {};
  bool ok = fstat(fd, &s) == 0;
  if (!ok) {
    erreur = erreur_systeme(errno);
  } else if (!S_ISREG(s.st_mode)) {
    erreur = "ce n'est pas un fichier ordinaire";
    ok = false;
  } else if (static_cast<unsigned long long>(s.st_size) > plus_grand) {
    erreur = "fichier trop grand";
    ok = false;
  }
  texte.clear();
  char morceau[1 << 16];
  while (ok) {
    const ssize_t n = read(fd, morceau, sizeof morceau);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      erreur = erreur_systeme(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (texte.size() + static_cast<std::size_t>(n) > plus_grand) {
      erreur = "fichier trop grand";  // it grew since fstat
      ok = false;
    } else {
      texte.append(morceau, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return ok;
}

bool remplacer(const std::string& chemin, const std::string& texte, std::string& erreur) {
  std::string modele = chemin + ".XXXXXX";
  std::vector<char> nom(modele.begin(), modele.end());
  nom.push_back('\0');
  const int fd = mkostemp(nom.data(), O_CLOEXEC);  // O_EXCL: never someone else's file
  if (fd < 0) {
    erreur = erreur_systeme(errno);
    return false;
  }
  bool ok = ecrire_et_forcer(fd, texte, erreur);
  if (ok && rename(nom.data(), chemin.c_str()) != 0) {
    erreur = erreur_systeme(errno);
    ok = false;
  }
  if (!ok) {
    unlink(nom.data());
    return false;
  }
  forcer_le_repertoire(chemin);
  return true;
}

bool copier_a_cote(const std::string& chemin, const std::string& suffixe, const std::string& texte, std::string& nom,
                   std::string& erreur) {
  constexpr int essais = 1000;
  for (int j = 1; j <= essais; ++j) {
    nom = chemin + suffixe + (j == 1 ? "" : "." + std::to_string(j));
    const int fd = open(nom.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      erreur = erreur_systeme(errno);
      return false;
    }
    if (!ecrire_et_forcer(fd, texte, erreur)) {
      unlink(nom.c_str());
      return false;
    }
    forcer_le_repertoire(chemin);
    return true;
  }
  erreur = "les noms " + chemin + suffixe + " à " + nom + " sont tous pris";
  return false;
}

}  // namespace egyptiens
