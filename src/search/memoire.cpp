// Memory the system can give: MemAvailable of /proc/meminfo (free memory plus
// what the kernel can reclaim), or the free physical pages where it is absent.
#include "search/memoire.hpp"

#include <unistd.h>

#include <fstream>
#include <limits>
#include <string>

#include "search/methode.hpp"

namespace {

std::size_t memoire_disponible() {
  std::ifstream meminfo("/proc/meminfo");
  std::string cle;
  std::size_t kio = 0;
  while (meminfo >> cle >> kio) {
    if (cle == "MemAvailable:") return kio * 1024;
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) : 0;
}

}  // namespace

bool tableaux_tiennent_en_memoire(std::size_t n) {
  const std::size_t par_niveau = octets_par_niveau();
  if (n > std::numeric_limits<std::size_t>::max() / par_niveau - 2) return false;
  return (n + 2) * par_niveau <= memoire_disponible();
}
