// The CPU count: the affinity mask says which CPUs the scheduler may use, and
// a container's quota (CFS bandwidth) how much of them it may take; walking
// up the control groups, the smallest quota binds.
#include "machine/processeurs.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "machine/cgroupe.hpp"

namespace egyptiens {

namespace {

unsigned processeurs_permis() {
  // The kernel's mask may be larger than cpu_set_t: grow the set until it fits.
  for (int taille = 1024; taille <= (1 << 20); taille *= 2) {
    cpu_set_t* ensemble = CPU_ALLOC(taille);
    if (ensemble == nullptr) break;
    const std::size_t octets = CPU_ALLOC_SIZE(taille);
    const int r = sched_getaffinity(0, octets, ensemble);
    const int erreur = errno;
    const int compte = r == 0 ? CPU_COUNT_S(octets, ensemble) : 0;
    CPU_FREE(ensemble);
    if (r == 0) return static_cast<unsigned>(std::max(compte, 1));
    if (erreur != EINVAL) break;
  }
  return 1;
}

}  // namespace

std::optional<unsigned> processeurs_du_quota(std::string_view quota, std::string_view periode) {
  const auto q = valeur_de(quota), p = valeur_de(periode);
  if (!q || !p || *q <= 0 || *p <= 0) return std::nullopt;
  const long long n = *q / *p + (*q % *p != 0);
  return static_cast<unsigned>(std::min<long long>(n, std::numeric_limits<unsigned>::max()));
}

std::optional<unsigned> processeurs_du_quota(std::string_view cpu_max) {
  const std::size_t blanc = cpu_max.find(' ');
  if (blanc == std::string_view::npos) return std::nullopt;
  return processeurs_du_quota(cpu_max.substr(0, blanc), cpu_max.substr(blanc + 1));  // "max" reads as none
}

unsigned processeurs_disponibles() {
  unsigned n = processeurs_permis();
  auto abaisser = [&n](std::optional<unsigned> quota) {
    if (quota) n = std::min(n, std::max(*quota, 1u));
  };
  for (const std::string& dir : repertoires_du_groupe(""))
    if (const auto ligne = lire_ligne(dir + "/cpu.max")) abaisser(processeurs_du_quota(*ligne));
  for (const std::string& dir : repertoires_du_groupe("cpu")) {
    const auto quota = lire_ligne(dir + "/cpu.cfs_quota_us"), periode = lire_ligne(dir + "/cpu.cfs_period_us");
    if (quota && periode) abaisser(processeurs_du_quota(*quota, *periode));
  }
  return n;
}

}  // namespace egyptiens
