// The limits a container sets through the process's control group: where the
// group's files are, for the memory limit and the CPU count. A limit set on a
// parent group binds too, so the readers walk up to the root of the hierarchy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace egyptiens {

// The group's path for `controleur` in the text of /proc/self/cgroup: the v1
// line "N:ctl,ctl:/path" that names it, or for an empty `controleur` the
// cgroup v2 line "0::/path".
std::optional<std::string> chemin_du_groupe(std::string_view proc_cgroup, std::string_view controleur);

// Where the hierarchy of `controleur` (empty: cgroup v2) is mounted, from the
// text of /proc/self/mountinfo: the mount point and the path of the hierarchy
// that it shows.
struct Montage {
  std::string point, racine;
};
std::optional<Montage> montage_du_controleur(std::string_view mountinfo, std::string_view controleur);

// The directories of the process's own group for `controleur` and of its
// parents up to the mount point, the group's own first; none when the
// hierarchy is not mounted.
std::vector<std::string> repertoires_du_groupe(std::string_view controleur);

// The first line of a file of the system, or nothing when it cannot be read.
std::optional<std::string> lire_ligne(const std::string& chemin);

// The whole number, possibly signed, that such a line holds, blanks around it
// allowed; nothing for any other text ("max" among them).
std::optional<long long> valeur_de(std::string_view texte);

}  // namespace egyptiens
