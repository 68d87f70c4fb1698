// The checkpoint file on disk: read whole within a bound, and replaced
// atomically, so that a crash at any moment leaves the old file or the new
// one, never half of either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace egyptiens {

// Reads the regular file at `chemin` into `texte`. False with errno's text in
// `erreur` when it cannot, or when it is larger than `plus_grand`; `absent`
// tells a missing file apart.
bool lire_en_entier(const std::string& chemin, std::size_t plus_grand, std::string& texte, bool& absent,
                    std::string& erreur);

// Writes `texte` to a new file beside `chemin` (created exclusively), flushes
// it to the disk, renames it over `chemin` and flushes the directory. False
// with the reason in `erreur`; the old file is then untouched.
bool remplacer(const std::string& chemin, const std::string& texte, std::string& erreur);

// Writes `texte`, flushed to the disk, to the first of `chemin` + `suffixe`,
// then + ".2", ".3", ... that does not exist (never another file), whose
// name goes to `nom`; with `sortie_a_cote` bytes of output beside `chemin`,
// those bytes beside `nom` too, under a name just as free. False with the
// reason in `erreur`.
bool copier_a_cote(const std::string& chemin, const std::string& suffixe, const std::string& texte,
                   std::uint64_t sortie_a_cote, std::string& nom, std::string& erreur);

// Removes the file at `chemin`, the removal forced to the disk; false when
// the file is still there.
bool retirer(const std::string& chemin);

}  // namespace egyptiens
