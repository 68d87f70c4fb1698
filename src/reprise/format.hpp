// The checkpoint file's text: readable with cat (its first lines say how far
// the calculation is), and closed by a checksum, so that a file cut short or
// changed by hand is told from a good one.
#pragma once

#include <string>
#include <string_view>

#include "reprise/etat.hpp"

namespace egyptiens {

// Version 2 adds the pre-check's reason, version 3 the output kept beside
// the file; files of versions 1 and 2 are still read.
constexpr int version_reprise = 3;

std::string ecrire_reprise(const EtatReprise& e);
// Closes the text of a file by its checksum line.
std::string sceller(std::string texte);

enum class LectureReprise { bonne, abimee, autre_version };

// Reads a whole file back into e; on failure, `pourquoi` says what is wrong.
// Every size read is bounded by what is left of the text.
LectureReprise lire_reprise(std::string_view texte, EtatReprise& e, std::string& pourquoi);

}  // namespace egyptiens
