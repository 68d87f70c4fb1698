// Factoring the remainder's denominator: trial division by the primes already
// known on the path, FLINT for the rest (n_factor for a word, fmpz_factor_trial
// and fmpz_factor beyond, within limits of size). A factorisation forced
// past those limits may take minutes inside FLINT, which cannot be asked to
// stop: it runs in a child process, which the caller kills when it gives up.
#include "deux_termes/factorisation.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "calcul/bilan.hpp"
#include "deux_termes/factorisation_isolee.hpp"

namespace egyptiens {

namespace {

// Cofactors up to this size go to fmpz_factor whatever they are. Beyond it,
// up to `bits_au_plus`, the small primes are divided out and the rest must be
// a prime or again that small; larger ones are left unfactored, unless the
// caller has no other way.
constexpr flint_bitcnt_t bits_factorisation_generale = 128;
constexpr flint_bitcnt_t bits_au_plus = 4096;

// FLINT's quadratic sieve keeps its relations in a scratch file of the
// current directory whose name does not tell two threads apart: threads that
// sieve at once write into one file and corrupt each other's memory. So the
// general factorisation runs on one thread at a time in the process. Where
// the current directory cannot be written, the sieve crashes on the file it
// cannot open: it then runs in a child, in a directory of its own.
std::mutex une_factorisation_generale;

// Whether a file can be made in the current directory, as the sieve will make
// one: an unnamed one where the file system allows it, so that nothing is
// left, else a named one removed at once. Permissions alone do not tell (a
// removed directory, a file system mounted read-only).
bool repertoire_courant_inscriptible() {
  int fd = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    char nom[] = "egyptiens-essai-XXXXXX";
    fd = mkstemp(nom);
    if (fd >= 0) unlink(nom);
  }
  if (fd < 0) return false;
  close(fd);
  return true;
}

struct SansFin final : Patience {
  bool patienter() override { return true; }
};

constexpr slong premiers_essayes = 256;

}  // namespace

fmpz* Factorisation::place(ulong e) {
  if (nombre == premiers.size()) {
    premiers.emplace_back();
    exposants.push_back(0);
  }
  exposants[nombre] = e;
  return premiers[nombre++].get();
}

void Factorisation::preparer(std::size_t j) const {
  if (multiples_.size() < nombre) multiples_.resize(nombre);
  for (; multiples_prets_ <= j; ++multiples_prets_) {
    const Entier& pj = premiers[multiples_prets_];
    multiples_[multiples_prets_] = pj.est_mot() ? Multiple(pj.mot()) : Multiple();
  }
}

void Factorisation::ajouter(const fmpz* p, ulong e) { fmpz_set(place(e), p); }

Factoriseur::Factoriseur(Patience* patience) : patience_(patience) {
  fmpz_factor_init(general_);
  n_factor_init(&mot_);
  flint_randinit(alea_);
}

Factoriseur::~Factoriseur() {
  flint_randclear(alea_);
  fmpz_factor_clear(general_);
}

void Factoriseur::ajouter_mot(ulong c, Factorisation& f) {
  n_factor_init(&mot_);
  n_factor(&mot_, c, 1);
  for (int j = 0; j < mot_.num; ++j) f.ajouter(mot_.p[j], mot_.exp[j]);
}

ulong Factoriseur::diviser_par(ulong reste, const Factorisation& connus, Factorisation& f) {
  f.vider();
  for (std::size_t j = 0; j < connus.nombre && reste > 1; ++j) {
    const Entier& pj = connus.premiers[j];
    if (!pj.est_mot() || pj.mot() > reste) continue;
    if (const ulong e = connus.multiple(j).retirer(reste); e > 0) f.ajouter(pj.mot(), e);
  }
  return reste;
}

void Factoriseur::factoriser_par(const Entier& v, const Factorisation& connus, std::uint64_t x, const Crible& crible,
                                 Factorisation& f, const std::uint8_t* dans_g) {
  abandonnee_ = false;
  // x's primes: the sieve's, then those of what they leave of x.
  ulong premiers_x[premiers_x_au_plus], exposants_x[premiers_x_au_plus];
  unsigned nombre;
  const std::uint32_t* premiers = crible.premiers(x, nombre);
  const std::uint8_t* exposants = crible.exposants(x);
  for (unsigned j = 0; j < nombre; ++j) {
    premiers_x[j] = premiers[j];
    exposants_x[j] = exposants[j];
  }
  nombre = eclater(crible.reste(x), crible.borne(), premiers_x, exposants_x, nombre);
  // v = q·x/g with g made of primes of both: a known prime that does not
  // divide x keeps its exponent in q, one that does is divided out of v,
  // and a prime of x alone keeps its exponent in x.
  const fmpz vv = *v.get();
  f.vider();
  for (std::size_t j = 0; j < connus.nombre; ++j) {
    const Entier& pj = connus.premiers[j];
    if (!pj.est_mot()) {
      // Past 2^62 it does not divide x, and a word v has no such prime.
      if (COEFF_IS_MPZ(vv)) f.ajouter(pj.get(), connus.exposants[j]);
      continue;
    }
    unsigned i = 0;
    while (i < nombre && premiers_x[i] != pj.mot()) ++i;
    if (i == nombre) {
      f.ajouter(pj.mot(), connus.exposants[j]);
      continue;
    }
    const ulong dans_x = exposants_x[i];
    exposants_x[i] = 0;  // done here
    ulong e;
    if (dans_g != nullptr) {
      e = connus.exposants[j] + dans_x - dans_g[j];
    } else if (COEFF_IS_MPZ(vv)) {
      e = static_cast<ulong>(fmpz_remove(reste_.get(), v.get(), pj.get()));
    } else {
      ulong reste = static_cast<ulong>(vv);
      e = connus.multiple(j).retirer(reste);
    }
    if (e > 0) f.ajouter(pj.mot(), e);
  }
  for (unsigned i = 0; i < nombre; ++i)
    if (exposants_x[i] > 0) f.ajouter(premiers_x[i], exposants_x[i]);
}

// Appends the primes of r, which has none below `borne`, to the n of
// premiers: r below borne² is 1 or a prime; beyond, a prime or split by
// Pollard–Brent, which takes a fifth of n_factor's time on such numbers (its
// trial division finds nothing there), n_factor when it fails.
unsigned Factoriseur::eclater(ulong r, ulong borne, ulong* premiers, ulong* exposants, unsigned n) {
  const auto ajouter = [&](ulong p, ulong e) {
    unsigned i = 0;
    while (i < n && premiers[i] != p) ++i;
    if (i == n) {
      premiers[n] = p;
      exposants[n++] = 0;
    }
    exposants[i] += e;
  };
  if (r == 1) return n;
  if (r < borne * borne || n_is_prime(r)) {
    ajouter(r, 1);
    return n;
  }
  ulong d = 0;
  if (n_factor_pollard_brent(&d, alea_, r, 4, 4096) && d > 1 && d < r) {
    n = eclater(d, borne, premiers, exposants, n);
    return eclater(r / d, borne, premiers, exposants, n);
  }
  n_factor_init(&mot_);
  n_factor(&mot_, r, 1);
  for (int j = 0; j < mot_.num; ++j) ajouter(mot_.p[j], static_cast<ulong>(mot_.exp[j]));
  return n;
}

bool Factoriseur::factoriser_par(const Entier& v, const Factorisation& connus, Factorisation& f, bool a_tout_prix) {
  abandonnee_ = false;
  const fmpz* vv = v.get();
  if (!COEFF_IS_MPZ(*vv)) {
    const ulong reste = diviser_par(static_cast<ulong>(*vv), connus, f);
    if (reste > 1) ajouter_mot(reste, f);
    return true;
  }
  f.vider();
  reste_ = v;
  for (std::size_t j = 0; j < connus.nombre && reste_ != 1; ++j) {
    const fmpz* pj = connus.premiers[j].get();
    if (fmpz_cmp(pj, reste_.get()) > 0) continue;
    const slong e = fmpz_remove(reste_.get(), reste_.get(), pj);
    if (e > 0) f.ajouter(pj, static_cast<ulong>(e));
  }
  return factoriser_cofacteur(f, a_tout_prix);
}

bool Factoriseur::factoriser(const Entier& v, Factorisation& f, bool a_tout_prix) {
  static const Factorisation aucun;
  return factoriser_par(v, aucun, f, a_tout_prix);
}

bool Factoriseur::factoriser_cofacteur(Factorisation& f, bool a_tout_prix) {
  if (reste_ == 1) return true;
  const flint_bitcnt_t bits = fmpz_bits(reste_.get());
  if (bits <= 64) {
    ajouter_mot(fmpz_get_ui(reste_.get()), f);
    return true;
  }
  if (bits <= bits_factorisation_generale) {
    if (!en_general_a_tout_prix(false, a_tout_prix)) return false;
    for (slong j = 0; j < general_->num; ++j) f.ajouter(general_->p + j, general_->exp[j]);
    return true;
  }
  if (bits > bits_au_plus && !a_tout_prix) return false;
  // Small primes by trial division; what is left must be small enough for
  // the general method, or a prime.
  const std::size_t debut = f.nombre;
  general_->num = 0;
  const int complet = fmpz_factor_trial(general_, reste_.get(), premiers_essayes);
  const slong nb = general_->num;
  for (slong j = 0; j + 1 < nb; ++j) f.ajouter(general_->p + j, general_->exp[j]);
  const fmpz* dernier = general_->p + (nb - 1);
  const ulong e = general_->exp[nb - 1];
  if (complet || (fmpz_is_probabprime(dernier) && fmpz_is_prime(dernier) == 1)) {
    f.ajouter(dernier, e);
    return true;
  }
  if (fmpz_bits(dernier) <= bits_factorisation_generale || a_tout_prix) {
    fmpz_set(reste_.get(), dernier);
    // Long, it runs in a child that the patience can give up.
    if (!en_general_a_tout_prix(patience_ && fmpz_bits(dernier) > bits_factorisation_generale, a_tout_prix)) {
      f.garder(debut);
      return false;
    }
    for (slong j = 0; j < general_->num; ++j) f.ajouter(general_->p + j, general_->exp[j] * e);
    return true;
  }
  f.garder(debut);
  return false;
}

// general_ := the factorisation of reste_ by FLINT: here, one thread at a time,
// unless `isoler` or the current directory cannot take the sieve's file;
// else in a child, given up by the patience if there is one. With no child
// to be had, here after all, where the directory allows it; false otherwise,
// or when the child was given up (abandonnee_).
bool Factoriseur::factoriser_en_general(bool isoler) {
  general_->num = 0;
  if (!isoler) {
    const std::lock_guard seul(une_factorisation_generale);
    // A prime does not reach the sieve.
    if (fmpz_is_probabprime(reste_.get()) || repertoire_courant_inscriptible()) {
      fmpz_factor(general_, reste_.get());
      return true;
    }
  }
  SansFin sans_fin;
  switch (factoriser_isolement(general_, reste_.get(), patience_ ? *patience_ : sans_fin, sans_repertoire_)) {
    case Isolement::factorisee:
      return true;
    case Isolement::abandonnee:
      abandonnee_ = true;
      return false;
    case Isolement::impossible:
      general_->num = 0;
      return isoler && factoriser_en_general(false);
    case Isolement::sans_repertoire:
      general_->num = 0;
      return false;
  }
  return false;
}

// A factorisation the search cannot do without, that no directory allows:
// the search would try its range instead, for ever.
bool Factoriseur::en_general_a_tout_prix(bool isoler, bool a_tout_prix) {
  sans_repertoire_.clear();
  if (factoriser_en_general(isoler)) return true;
  if (a_tout_prix && !abandonnee_ && !sans_repertoire_.empty())
    throw Incalculable{Limite::systeme, "aucun dossier de travail pour factoriser un dénominateur (" +
                                            sans_repertoire_ + ")"};
  return false;
}

}  // namespace egyptiens
