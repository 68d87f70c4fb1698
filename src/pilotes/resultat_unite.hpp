// What one unit of the parallel search finds as it runs, wherever it runs:
// its lines written one after the other or, when it counts, how many with the
// first and the last; and whether that is its share, after which it is cut so
// that the join gets it soon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "affichage/solution.hpp"
#include "arithmetique/entier.hpp"
#include "parcours/parcours.hpp"

namespace egyptiens {

// Tests' tiny units: every pass is cut for the first units of a search.
constexpr std::size_t coupes_petites = 500;

class ResultatUnite {
 public:
  ResultatUnite(std::size_t n, bool compter) : n_(n), compter_(compter) {
    if (compter) dernier_.resize(n + 1);
  }

  void recevoir(const std::vector<Entier>& x, bool prefixe_neuf) {
    ++compte;
    if (compter_) {
      if (compte == 1) ecrire_denominateurs(premier, n_, x);
      copier_developpement(x, prefixe_neuf || compte == 1, dernier_);
    } else {
      const std::size_t avant = texte.size();
      ecrire_denominateurs(texte, n_, x);
      texte += '\n';
      ecrits += texte.size() - avant;
    }
  }

  // How many expansions in a row it takes as one count: all of them when it
  // counts, none otherwise.
  std::uint64_t en_bloc() const { return compter_ ? ~std::uint64_t{0} : 0; }
  // `nombre` expansions from x to x with a_fin, b_fin as its last two terms.
  void recevoir_compte(std::uint64_t nombre, const std::vector<Entier>& x, bool prefixe_neuf, const Entier& a_fin,
                       const Entier& b_fin) {
    if (compte == 0) ecrire_denominateurs(premier, n_, x);
    copier_dernier(x, prefixe_neuf || compte == 0, a_fin, b_fin, dernier_);
    compte += nombre;
  }

  // Tests' tiny units write a line or count a few expansions at most. A
  // counting unit's share may be set lower, as the step of interval mode asks.
  bool part_faite(bool petites, std::uint64_t comptes = 0) const {
    if (compter_) return compte >= (comptes != 0 ? comptes : plafond_des_comptes(petites));
    return ecrits >= (petites ? octets_petits : octets_par_unite);
  }
  static std::uint64_t plafond_des_comptes(bool petites) { return petites ? comptes_petits : comptes_par_unite; }

  // The last expansion counted, as its line shows it; nothing when none was
  // or the unit wrote its lines.
  void ecrire_dernier(std::string& tampon) const {
    if (compter_ && compte > 0) ecrire_denominateurs(tampon, n_, dernier_);
  }

  std::uint64_t compte = 0;
  std::size_t ecrits = 0;  // bytes of lines written, published or not
  std::string texte, premier;

 private:
  static constexpr std::size_t octets_par_unite = std::size_t{1} << 17;
  static constexpr std::uint64_t comptes_par_unite = std::uint64_t{1} << 16;
  static constexpr std::size_t octets_petits = 64;
  static constexpr std::uint64_t comptes_petits = 4;

  const std::size_t n_;
  const bool compter_;
  std::vector<Entier> dernier_;
};

// A sink that keeps what its unit finds in a ResultatUnite; the driver that derives
// from it decides when the unit stops or is cut.
class DestinataireUnite : public Destinataire {
 public:
  DestinataireUnite(std::size_t n, bool compter) : resultat(n, compter) {}
  bool recevoir(const std::vector<Entier>& x, bool prefixe_neuf) override {
    resultat.recevoir(x, prefixe_neuf);
    return true;
  }
  std::uint64_t en_bloc() override { return resultat.en_bloc(); }
  bool recevoir_compte(std::uint64_t nombre, const std::vector<Entier>& x, bool prefixe_neuf, const Entier& a_fin,
                       const Entier& b_fin) override {
    resultat.recevoir_compte(nombre, x, prefixe_neuf, a_fin, b_fin);
    return true;
  }

  ResultatUnite resultat;

 protected:
  ~DestinataireUnite() = default;
};

}  // namespace egyptiens
