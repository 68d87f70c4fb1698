// The output of a calculation once it outgrows what the checkpoint file
// carries itself: kept beside it in FICHIER.sortie, appended to as the
// calculation writes (copie_sortie.hpp) and forced to the disk before each
// replacement of the checkpoint, which records how many of its first bytes
// are the output and their fingerprint. Bytes past that length come from
// after the last write of the checkpoint: a resume cuts them off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace egyptiens {

std::string chemin_de_la_sortie(const std::string& chemin_reprise);

// Hands the first `longueur` bytes of the file at `chemin`, in order and in
// pieces, to `morceau`. False when the file is missing, shorter or
// unreadable, with what is wrong in `pourquoi` ("manque", "a changé", ...: a
// verb for the file as subject).
bool lire_la_sortie(const std::string& chemin, std::uint64_t longueur,
                    const std::function<void(std::string_view)>& morceau, std::string& pourquoi);

// Whether the file's first `longueur` bytes have the fingerprint
// `empreinte`; what is wrong in `pourquoi`.
bool verifier_la_sortie(const std::string& chemin, std::uint64_t longueur, std::uint64_t empreinte,
                        std::string& pourquoi);

// The file opened to go on writing after its first `longueur` bytes, the
// rest cut off; −1 with the reason in `erreur`.
int rouvrir_la_sortie(const std::string& chemin, std::uint64_t longueur, std::string& erreur);

}  // namespace egyptiens
