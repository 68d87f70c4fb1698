// Fuzzes the reading of the checkpoint file (--reprise) with arbitrary bytes
// as the file, and with the same bytes closed by the checksum they would
// need, so that the reader of the content is reached past the checksum.
//
// Checked for each: reading ends with a verdict, without a crash or a
// sanitizer report; a file read as good, written again, reads back as good
// and writes again to the same text (what the reader keeps, the writer
// writes, and nothing else).
#include <cstdint>
#include <string>
#include <string_view>

#include "reprise/format.hpp"
#include "verifier.hpp"

namespace egyptiens {

namespace {

void verifier_le_texte(std::string_view texte) {
  EtatReprise e;
  std::string pourquoi;
  if (lire_reprise(texte, e, pourquoi) != LectureReprise::bonne) return;
  const std::string premier = ecrire_reprise(e);
  EtatReprise relu;
  VERIFIER(lire_reprise(premier, relu, pourquoi) == LectureReprise::bonne);
  VERIFIER(ecrire_reprise(relu) == premier);
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  verifier_le_texte(texte);
  verifier_le_texte(sceller(std::string(texte)));
  return 0;
}
