/*
 * Maps an errno value to a French phrase through one switch, then falls back on the C library's
 * symbol for it, and last on the bare number, so any value yields some text.
 */
#include "machine/erreur_systeme.hpp"

#include <cerrno>
#include <cstring>

namespace egyptiens {

// Does not read errno itself: the caller passes the value, taken before another call can overwrite
// it.
std::string erreur_systeme(int numero) {
  switch (numero) {
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota de disque dépassé";
    case EFBIG: return "fichier trop grand pour le système";
    case EIO: return "erreur d'entrée-sortie du périphérique";
    case EACCES: return "permission refusée";
    case EPERM: return "opération non permise";
    case EROFS: return "système de fichiers en lecture seule";
    case ENOENT: return "fichier ou dossier absent";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case ENAMETOOLONG: return "nom trop long";
    case ELOOP: return "trop de liens symboliques";
    case EEXIST: return "le fichier existe déjà";
    case EMFILE: return "trop de fichiers ouverts par le processus";
    case ENFILE: return "trop de fichiers ouverts sur le système";
    case ENOMEM: return "mémoire insuffisante";
    case EPIPE: return "le lecteur est parti (tube fermé)";
    case EBADF: return "descripteur de fichier fermé ou invalide";
    case EINVAL: return "argument invalide";
    case EAGAIN: return "ressource temporairement indisponible";
    case ENXIO: return "périphérique absent";
    case ETXTBSY: return "fichier exécutable occupé";
    case ENOTCONN: return "pas de connexion";
    case ECONNRESET: return "connexion fermée par l'autre bout";
    case ETIMEDOUT: return "délai de connexion dépassé";
    case ESTALE: return "fichier réseau périmé";
    // On Linux EOPNOTSUPP has this same value, as EWOULDBLOCK has that of EAGAIN: a case added for
    // either would be a duplicate and not compile.
    case ENOTSUP: return "opération non prise en charge";
    default: break;
  }
  // A GNU extension that gives the symbol, not a sentence, and null for a number it does not know.
  const char* nom = strerrorname_np(numero);
  // Null must be tested before the concatenation: EBUSY gives "erreur système EBUSY", an unknown
  // 9999 "erreur système n° 9999".
  return nom ? std::string("erreur système ") + nom : "erreur système n° " + std::to_string(numero);
}

}  // namespace egyptiens
