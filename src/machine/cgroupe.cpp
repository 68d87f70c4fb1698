// Reading /proc/self/cgroup and /proc/self/mountinfo. In a container with its
// own cgroup namespace the group shows as "/" and the mount is its directory,
// so the path is taken relative to the root that the mount shows.
#include "machine/cgroupe.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

namespace egyptiens {

namespace {

// The fields of a line split at `separateur`.
std::vector<std::string_view> champs(std::string_view ligne, char separateur) {
  std::vector<std::string_view> r;
  // Only the last field, which no separator follows, ends the loop. "a,,b" gives three fields, the
  // middle one empty, and an empty line gives one empty field. The views point into the caller's
  // text, which must outlive them.
  for (std::size_t debut = 0;;) {
    const std::size_t fin = ligne.find(separateur, debut);
    r.push_back(ligne.substr(debut, fin == std::string_view::npos ? fin : fin - debut));
    if (fin == std::string_view::npos) return r;
    debut = fin + 1;
  }
}

// Whole names are compared, so "cpu" does not match an entry "cpuacct" or "cpuset".
bool nomme(std::string_view liste, std::string_view controleur) {
  for (const std::string_view c : champs(liste, ','))
    if (c == controleur) return true;
  return false;
}

// A file that cannot be opened gives an empty string, in which the parsers below find no group and
// no mount.
std::string lire_tout(const char* chemin) {
  std::ifstream f(chemin);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

std::optional<std::string> chemin_du_groupe(std::string_view proc_cgroup, std::string_view controleur) {
  for (const std::string_view ligne : champs(proc_cgroup, '\n')) {
    // Only the first two colons split the line, as the path may hold more: "4:cpu,cpuacct:/a:b"
    // gives the id 4, the list "cpu,cpuacct" and the path "/a:b". When the first colon is not
    // found, b takes npos as well and the line is skipped.
    const std::size_t a = ligne.find(':'), b = a == std::string_view::npos ? a : ligne.find(':', a + 1);
    if (b == std::string_view::npos) continue;
    const std::string_view id = ligne.substr(0, a), liste = ligne.substr(a + 1, b - a - 1);
    const bool v2 = id == "0" && liste.empty();
    if (controleur.empty() ? v2 : !v2 && nomme(liste, controleur)) return std::string(ligne.substr(b + 1));
  }
  return std::nullopt;
}

std::optional<Montage> montage_du_controleur(std::string_view mountinfo, std::string_view controleur) {
  for (const std::string_view ligne : champs(mountinfo, '\n')) {
    const auto c = champs(ligne, ' ');
    // id parent dev root point options [optional fields...] - type source super-options
    std::size_t tiret = 6;
    while (tiret < c.size() && c[tiret] != "-") ++tiret;
    // A line without the "-" field leaves tiret at the end or past it and is dropped here, as is
    // the empty piece after the final newline. Passing this test also guarantees that fields 3 and
    // 4, read below, exist.
    if (tiret + 3 >= c.size()) continue;
    const std::string_view type = c[tiret + 1], options = c[tiret + 3];
    // Every v1 hierarchy has the type "cgroup", so only the super-options tell which controllers
    // it carries.
    const bool convient = controleur.empty() ? type == "cgroup2" : type == "cgroup" && nomme(options, controleur);
    if (convient) return Montage{std::string(c[4]), std::string(c[3])};
  }
  return std::nullopt;
}

std::vector<std::string> repertoires_du_groupe(std::string_view controleur) {
  std::vector<std::string> r;
  // The text read is a temporary that dies with this statement; the result outlives it because
  // Montage holds strings of its own, not views.
  const auto montage = montage_du_controleur(lire_tout("/proc/self/mountinfo"), controleur);
  const auto chemin = chemin_du_groupe(lire_tout("/proc/self/cgroup"), controleur);
  if (!montage || !chemin) return r;
  std::string relatif = *chemin;
  if (montage->racine != "/") {
    // With the root "/docker/x", the path "/docker/x/app" becomes "/app", to be appended to the
    // mount point.
    if (relatif.starts_with(montage->racine)) relatif.erase(0, montage->racine.size());
    else relatif.clear();  // the group lies outside what is mounted: only the mount's own limits show
  }
  // For "/a/b" this lists point/a/b, point/a, then the mount point itself. The empty path is
  // pushed before the return, so the mount point is always included.
  for (;;) {
    while (!relatif.empty() && relatif.back() == '/') relatif.pop_back();
    r.push_back(montage->point + relatif);
    if (relatif.empty()) return r;
    const std::size_t parent = relatif.rfind('/');
    relatif.resize(parent == std::string::npos ? 0 : parent);
  }
}

std::optional<std::string> lire_ligne(const std::string& chemin) {
  std::ifstream f(chemin);
  std::string ligne;
  // An empty file gives nothing, like an unreadable one, whereas an empty first line ended by a
  // newline gives an empty string.
  if (!std::getline(f, ligne)) return std::nullopt;
  return ligne;
}

std::optional<long long> valeur_de(std::string_view texte) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  long long v = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
  // from_chars stops at the first character that is not part of the number, so the end must be
  // reached for "12 kB" to be refused. A number too large for long long is an error as well and
  // gives nothing.
  if (texte.empty() || erreur != std::errc() || fin != texte.data() + texte.size()) return std::nullopt;
  return v;
}

}  // namespace egyptiens
