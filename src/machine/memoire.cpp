// The memory the process may still take is the least of what the system has
// available, what its control group leaves and what its rlimits leave: past
// any of them an allocation fails or the process is killed.
#include "machine/memoire.hpp"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <string>

#include "machine/cgroupe.hpp"

namespace egyptiens {

namespace {

constexpr std::size_t sans_limite = std::numeric_limits<std::size_t>::max();

// A value in kB of a "Cle: valeur kB" file such as /proc/meminfo, whose other
// lines may hold text.
std::optional<std::size_t> valeur_kio(const char* fichier, std::string_view cle) {
  std::ifstream f(fichier);
  for (std::string ligne; std::getline(f, ligne);) {
    if (!ligne.starts_with(cle)) continue;
    std::size_t debut = cle.size();
    while (debut < ligne.size() && (ligne[debut] == ' ' || ligne[debut] == '\t')) ++debut;
    std::size_t kio = 0;
    const auto [fin, erreur] = std::from_chars(ligne.data() + debut, ligne.data() + ligne.size(), kio);
    if (erreur != std::errc() || fin == ligne.data() + debut) return std::nullopt;
    return kio * 1024;
  }
  return std::nullopt;
}

std::size_t memoire_du_systeme() {
  if (const auto v = valeur_kio("/proc/meminfo", "MemAvailable:")) return *v;
  const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) : 0;
}

std::optional<std::size_t> entier_du_fichier(const std::string& chemin) {
  const auto ligne = lire_ligne(chemin);
  const auto v = ligne ? valeur_de(*ligne) : std::nullopt;
  if (!v || *v < 0) return std::nullopt;
  return static_cast<std::size_t>(*v);
}

// A counter of memory.stat ("cle valeur" lines), 0 when absent.
std::size_t statistique(const std::string& chemin, std::string_view cle) {
  std::ifstream f(chemin);
  std::string c;
  std::size_t v = 0;
  while (f >> c >> v)
    if (c == cle) return v;
  return 0;
}

// What a group leaves: its limit less what it uses, the page cache it could
// drop (inactive files) not counted as used.
std::size_t reste_du_groupe(std::size_t limite, std::size_t utilise, std::size_t cache) {
  const std::size_t occupe = utilise - std::min(utilise, cache);
  return limite - std::min(limite, occupe);
}

std::size_t memoire_du_groupe() {
  std::size_t r = sans_limite;
  for (const std::string& dir : repertoires_du_groupe("")) {
    const auto limite = entier_du_fichier(dir + "/memory.max");  // "max": none
    if (!limite) continue;
    const std::size_t utilise = entier_du_fichier(dir + "/memory.current").value_or(0);
    r = std::min(r, reste_du_groupe(*limite, utilise, statistique(dir + "/memory.stat", "inactive_file")));
  }
  for (const std::string& dir : repertoires_du_groupe("memory")) {
    // No limit reads as a huge number, which the minimum leaves aside.
    const auto limite = entier_du_fichier(dir + "/memory.limit_in_bytes");
    if (!limite) continue;
    const std::size_t utilise = entier_du_fichier(dir + "/memory.usage_in_bytes").value_or(0);
    r = std::min(r, reste_du_groupe(*limite, utilise, statistique(dir + "/memory.stat", "total_inactive_file")));
  }
  return r;
}

// What an rlimit leaves, given what the process already has of what it counts.
std::size_t reste_de_la_limite(int ressource, std::string_view cle) {
  rlimit l{};
  if (getrlimit(ressource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) return sans_limite;
  const std::size_t deja = valeur_kio("/proc/self/status", cle).value_or(0);
  return l.rlim_cur > deja ? static_cast<std::size_t>(l.rlim_cur - deja) : 0;
}

}  // namespace

std::size_t memoire_disponible() {
  return std::min({memoire_du_systeme(), memoire_du_groupe(), reste_de_la_limite(RLIMIT_AS, "VmSize:"),
                   reste_de_la_limite(RLIMIT_DATA, "VmData:")});
}

unsigned fils_qui_tiennent(unsigned fils) {
  const std::size_t place = reste_de_la_limite(RLIMIT_AS, "VmSize:") / 2 / espace_d_un_fil;
  return static_cast<unsigned>(std::clamp<std::size_t>(place, 1, std::max(fils, 1u)));
}

void regler_malloc() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 64 << 10);
}

}  // namespace egyptiens
