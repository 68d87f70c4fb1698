/*
 * Puts checkpoint files on the disk so that a crash leaves whole files behind, and reads them back
 * within a size limit. Writers share one path: a new file is opened under a name of its own,
 * `tout_ecrire` fills it, `ecrire_et_forcer` syncs and closes it, and the directory is synced
 * last. `remplacer` adds a rename between the last two steps, while `copier_a_cote` keeps the new
 * name and may copy the output file as well. Failures come back as false with a text in `erreur`,
 * and a half-made file is unlinked before returning.
 */
#include "reprise/fichier.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "machine/erreur_systeme.hpp"
#include "reprise/sortie_a_cote.hpp"

namespace egyptiens {

namespace {

std::string repertoire(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  if (barre == std::string::npos) return ".";
  return barre == 0 ? "/" : chemin.substr(0, barre);
}

// `write` may take only part of the text, so the loop goes on from `fait`. A result of 0 ends it
// as a failure, since retrying could loop forever.
bool tout_ecrire(int fd, std::string_view texte) {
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
bool ecrire_et_forcer(int fd, std::string_view texte, std::string& erreur) {
  const bool ecrit = tout_ecrire(fd, texte) && fsync(fd) == 0;
  const int errno_ecriture = errno;
  // `close` stands first so that the descriptor is released even after a failed write. It may
  // change errno, hence the copy taken above; when the write succeeded, the errno to report is
  // that of `close`.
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

// A new file, never one that exists (nor through a link).
int creer(const std::string& chemin) {
  return open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

// The first `longueur` bytes of the output beside a checkpoint into the new
// file `fd`, forced to the disk; `fd` is closed.
bool copier_la_sortie(const std::string& source, std::uint64_t longueur, int fd, std::string& erreur) {
  bool ecrit = true;
  int errno_ecriture = 0;
  std::string pourquoi;
  const bool lu = lire_la_sortie(
      source, longueur,
      [&](std::string_view morceau) {
        // After a failed write the remaining pieces are passed over, and errno is kept at once
        // because the reading that goes on may change it.
        if (ecrit && !tout_ecrire(fd, morceau)) {
          ecrit = false;
          errno_ecriture = errno;
        }
      },
      pourquoi);
  if (!lu || !ecrit) {
    close(fd);
    erreur = !lu ? "la sortie gardée dans " + source + " " + pourquoi : erreur_systeme(errno_ecriture);
    return false;
  }
  return ecrire_et_forcer(fd, {}, erreur);
}

}  // namespace

bool lire_en_entier(const std::string& chemin, std::size_t plus_grand, std::string& texte, bool& absent,
                    std::string& erreur) {
  absent = false;
  // O_NONBLOCK keeps the open from waiting on a named pipe with no writer; the S_ISREG test below
  // then turns it away.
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
  // The temporary name is in the same directory, thus on the same file system, which `rename`
  // needs to replace the file in one step.
  std::string modele = chemin + ".XXXXXX";
  std::vector<char> nom(modele.begin(), modele.end());
  nom.push_back('\0');
  const int fd = mkostemp(nom.data(), O_CLOEXEC);  // O_EXCL: never someone else's file
  if (fd < 0) {
    erreur = erreur_systeme(errno);
    return false;
  }
  // The bytes are synced before the rename: the other way round, a crash could leave the final
  // name on an incomplete file.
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

bool copier_a_cote(const std::string& chemin, const std::string& suffixe, const std::string& texte,
                   std::uint64_t sortie_a_cote, std::string& nom, std::string& erreur) {
  constexpr int essais = 1000;
  for (int j = 1; j <= essais; ++j) {
    nom = chemin + suffixe + (j == 1 ? "" : "." + std::to_string(j));
    const int fd = creer(nom);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      erreur = erreur_systeme(errno);
      return false;
    }
    if (!ecrire_et_forcer(fd, texte, erreur)) {
      unlink(nom.c_str());
      return false;
    }
    if (sortie_a_cote != 0) {
      // Its output beside it, beside the copy: both names free, or the next ones.
      const std::string cible = chemin_de_la_sortie(nom);
      const int fd_sortie = creer(cible);
      // `pris` is noted now because the unlink calls below may change errno.
      const bool pris = fd_sortie < 0 && errno == EEXIST;
      if (fd_sortie < 0) erreur = erreur_systeme(errno);
      if (fd_sortie < 0 || !copier_la_sortie(chemin_de_la_sortie(chemin), sortie_a_cote, fd_sortie, erreur)) {
        if (fd_sortie >= 0) unlink(cible.c_str());
        unlink(nom.c_str());
        // The text copy just made is dropped too, so that both files carry the same number: if the
        // output name for `.fini` is taken, the pair is tried again at `.fini.2`.
        if (pris) continue;
        return false;
      }
    }
    forcer_le_repertoire(chemin);
    return true;
  }
  erreur = "les noms " + chemin + suffixe + " à " + nom + " sont tous pris";
  return false;
}

bool retirer(const std::string& chemin) {
  // A file already gone counts as removed.
  if (unlink(chemin.c_str()) != 0 && errno != ENOENT) return false;
  forcer_le_repertoire(chemin);
  return true;
}

}  // namespace egyptiens
