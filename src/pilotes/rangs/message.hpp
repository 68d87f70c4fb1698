// What travels between the ranks, as bytes: the settings of an order, a unit
// with its prefix, range, remainder and the remainder's factorisation, and
// the report of a unit. Every message starts with its kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "calcul/donnees.hpp"
#include "parcours/parcours.hpp"
#include "pilotes/autres_rangs.hpp"

namespace egyptiens {

enum class Genre : std::uint8_t {
  ordre,    // rank 0: the settings of the order whose units follow
  unite,    // rank 0: a unit to run
  arret,    // rank 0: drop every unit of the order, then acknowledge
  fin,      // rank 0: the program ends
  rapport,  // a rank: what a unit found
  acquit,   // a rank: the order's units are all dropped
  presence, // any rank, every second it has sent nothing else: still there
};

// A message that does not read as one: a fault, not an input.
struct MessageIllisible : std::runtime_error {
  MessageIllisible() : std::runtime_error("message illisible") {}
};

class EcritureMessage {
 public:
  explicit EcritureMessage(Genre g) { octet(static_cast<std::uint8_t>(g)); }
  void octet(std::uint8_t v) { octets_ += static_cast<char>(v); }
  void nombre(std::uint64_t v);
  void entier(const Entier& v);
  void texte(const std::string& t);
  const std::string& octets() const { return octets_; }

 private:
  std::string octets_;
};

class LectureMessage {
 public:
  LectureMessage(const char* debut, std::size_t taille) : p_(debut), fin_(debut + taille) {}
  std::uint8_t octet();
  std::uint64_t nombre();
  void entier(Entier& v);
  void texte(std::string& t);
  bool finie() const { return p_ == fin_; }
  std::size_t reste() const { return static_cast<std::size_t>(fin_ - p_); }

 private:
  const char* p_;
  const char* fin_;
};

// The settings of an order, and what a rank rebuilds from them: it keeps its
// own Donnees, which the units' search reads.
struct OrdreRecu {
  Donnees d;
  std::size_t n = 0;
  unsigned z = 1;
  Reglage reglage;
  bool petites_unites = false;
};
void ecrire_ordre(EcritureMessage& e, const Ordre& o);
OrdreRecu lire_ordre(LectureMessage& l);

void ecrire_depart(EcritureMessage& e, const Depart& u);
void lire_depart(LectureMessage& l, Depart& u);

void ecrire_rapport(EcritureMessage& e, const Rapport& r);
Rapport lire_rapport(LectureMessage& l);

}  // namespace egyptiens
