// Fuzzes the reading of the ranks' messages with arbitrary bytes as one
// message, read as rank 0 and the other ranks read theirs: the settings of
// an order, a unit, a report.
//
// Checked for each: reading ends with a message or MessageIllisible, without
// a crash or a sanitizer report; a message read, written again, reads back
// and writes again to the same bytes (what the reader keeps, the writer
// writes, and nothing else).
#include <cstdint>
#include <optional>
#include <string>

#include "pilotes/rangs/message.hpp"
#include "verifier.hpp"

namespace egyptiens {

namespace {

// The message read and written again; nothing when it does not read.
std::optional<std::string> reecrire(const std::string& octets) {
  LectureMessage l(octets.data(), octets.size());
  try {
    const auto genre = static_cast<Genre>(l.octet());
    EcritureMessage e(genre);
    switch (genre) {
      case Genre::ordre: {
        const OrdreRecu o = lire_ordre(l);
        ecrire_ordre(e, Ordre{.d = o.d, .n = o.n, .z = o.z, .reglage = o.reglage, .petites_unites = o.petites_unites});
        break;
      }
      case Genre::unite: {
        e.nombre(l.nombre());
        e.octet(l.octet() != 0);
        Depart u;
        lire_depart(l, u);
        ecrire_depart(e, u);
        break;
      }
      case Genre::rapport: {
        e.nombre(l.nombre());
        const Rapport r = lire_rapport(l);
        if (!l.finie()) return std::nullopt;
        ecrire_rapport(e, r);
        break;
      }
      default:
        return std::nullopt;
    }
    return e.octets();
  } catch (const MessageIllisible&) {
    return std::nullopt;
  }
}

}  // namespace

}  // namespace egyptiens

using namespace egyptiens;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::optional<std::string> premier = reecrire(std::string(reinterpret_cast<const char*>(donnees), taille));
  if (!premier) return 0;
  const std::optional<std::string> second = reecrire(*premier);
  VERIFIER(second && *second == *premier);
  return 0;
}
