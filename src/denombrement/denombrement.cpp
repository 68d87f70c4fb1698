// The dynamic programme: one step per denominator, in the order of the plan.
// A step takes the sorted table of partial sums to the next one by merging
// the sums that leave the denominator out with those that take it (once, or
// under Type 1 any number of times), both already sorted, so no step hashes
// or sorts but at a drop of the lcm under Type 1.
#include "denombrement/denombrement.hpp"

#include <flint/ulong_extras.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "denombrement/plan.hpp"
#include "denombrement/table.hpp"

namespace egyptiens {

namespace {

// States written between two looks at the limits and the watch.
constexpr std::size_t regard_tous_les = std::size_t{1} << 14;

// What one step does, in the key type C of its tables.
template <class C>
struct Pas {
  bool utilisable = false;  // s <= the largest key: the denominator can be taken
  C s{};                    // L/d: what taking it once removes from a key
  std::uint64_t f = 1;      // the drop of L: keys kept are its multiples, divided by it
  C borne{};                // the largest key kept, once divided
  // Type 2, inside a stretch before a drop: the residues modulo `module`
  // from which the denominators before the drop can still bring a key to a
  // multiple of it (a bit each); none when every residue can.
  std::uint64_t module = 0;
  const std::vector<std::uint64_t>* atteints = nullptr;
  std::size_t t_bas = 0, t_haut = 0;  // the numbers of terms kept
};

// One polynomial brought to a key: its coefficients from t = bas, shifted by
// `decalage` terms (the copies of the denominator taken), `octets` bytes each.
struct Apport {
  const std::uint8_t* c;
  std::uint32_t bas, longueur, decalage;
  unsigned octets;
};

static_assert(std::endian::native == std::endian::little, "a coefficient's bytes are its words' first bytes");

// c += a, c of `mots` words and a of `octets` bytes, the sum known to fit.
inline void ajouter_a(std::uint64_t* c, unsigned mots, const std::uint8_t* a, unsigned octets) {
  if (octets <= 8) {
    std::uint64_t v;
    std::memcpy(&v, a, 8);  // the block holds 8 bytes past its last coefficient
    if (octets < 8) v &= (std::uint64_t{1} << (8 * octets)) - 1;
    if (mots == 1) {
      c[0] += v;
      return;
    }
    u128 somme = static_cast<u128>(c[0]) + v;
    c[0] = static_cast<std::uint64_t>(somme);
    somme >>= 64;
    for (unsigned j = 1; somme != 0 && j < mots; ++j) {
      somme += c[j];
      c[j] = static_cast<std::uint64_t>(somme);
      somme >>= 64;
    }
    return;
  }
  const unsigned pleins = octets / 8, reste = octets % 8;
  u128 somme = 0;
  for (unsigned j = 0; j < mots; ++j) {
    std::uint64_t v = 0;
    if (j < pleins || (j == pleins && reste != 0)) {
      std::memcpy(&v, a + 8 * j, 8);
      if (j == pleins) v &= (std::uint64_t{1} << (8 * reste)) - 1;
    }
    somme += static_cast<u128>(c[j]) + v;
    c[j] = static_cast<std::uint64_t>(somme);
    somme >>= 64;
  }
}

inline unsigned bits_de(const std::uint64_t* c, unsigned l) {
  for (unsigned j = l; j-- > 0;)
    if (c[j] != 0) return 64 * j + 64 - static_cast<unsigned>(__builtin_clzll(c[j]));
  return 0;
}

struct Fin {
  FinDenombrement raison;
};

class Denombreur {
 public:
  Denombreur(const LimitesDenombrement& limites, SuiviDenombrement* suivi) : limites_(limites), suivi_(suivi) {}

  FinDenombrement executer(const Donnees& d, const Plan& plan, FenetreOrdres fenetre, std::vector<Entier>& par_ordre);

 private:
  template <class C>
  void distincts(Table<C>& pa, Table<C>& fi, const Pas<C>& e);
  template <class C>
  void repetes(Table<C>& pa, Table<C>& fi, const Pas<C>& e);
  template <class C, class Cle, class Prendre>
  void chainer(Table<C>& fi, const Pas<C>& e, Cle cle, Prendre prendre);
  // Gives back the parents' blocks before `bloc`, read by every stream.
  template <class C>
  void liberer(Table<C>& pa, std::size_t bloc) {
    pa.coefficients.liberer_avant(bloc);
    octets_parents_ = pa.octets();
  }
  template <class C>
  void garder(Table<C>& fi, const C& x, const Apport* a, std::size_t na, const Pas<C>& e);
  template <class C>
  void ecrire(Table<C>& fi, C cle, const Apport* a, std::size_t na, const Pas<C>& e);
  void regarder(std::size_t etats, std::size_t octets_fils);

  template <class C>
  void etape(Table<C>& courante, const Pas<C>& e, bool distincts);

  const LimitesDenombrement& limites_;
  SuiviDenombrement* suivi_;
  Progres progres_;
  std::size_t octets_parents_ = 0;
  std::size_t ecrits_ = 0;
  std::vector<std::uint64_t> brouillon_;  // the polynomial being written, on whole words
};

void Denombreur::regarder(std::size_t etats, std::size_t octets_fils) {
  progres_.etats = etats;
  progres_.octets = octets_parents_ + octets_fils;
  if (progres_.octets > limites_.octets) throw Fin{FinDenombrement::memoire};
  if (progres_.travail > limites_.travail) throw Fin{FinDenombrement::travail};
  if (suivi_ && !suivi_->continuer(progres_)) throw Fin{FinDenombrement::arrete};
}

template <class C>
void Denombreur::ecrire(Table<C>& fi, C cle, const Apport* a, std::size_t na, const Pas<C>& e) {
  std::size_t bas = ~std::size_t{0}, haut = 0;
  for (std::size_t k = 0; k < na; ++k) {
    bas = std::min<std::size_t>(bas, a[k].bas + a[k].decalage);
    haut = std::max<std::size_t>(haut, a[k].bas + a[k].decalage + a[k].longueur - 1);
  }
  bas = std::max(bas, e.t_bas);
  haut = std::min(haut, e.t_haut);
  if (bas > haut) return;
  const std::size_t longueur = haut - bas + 1;
  // Summed on whole words, then kept on the bytes the largest needs.
  const unsigned m = fi.mots;
  brouillon_.assign(longueur * m, 0);
  for (std::size_t k = 0; k < na; ++k) {
    const std::size_t debut = a[k].bas + a[k].decalage;
    const std::size_t de = std::max(debut, bas), jusqua = std::min(debut + a[k].longueur - 1, haut);
    for (std::size_t t = de; t <= jusqua; ++t)
      ajouter_a(&brouillon_[(t - bas) * m], m, a[k].c + (t - debut) * a[k].octets, a[k].octets);
  }
  unsigned bits = 1;
  if (m == 1) {
    std::uint64_t tous = 0;
    for (std::size_t t = 0; t < longueur; ++t) tous |= brouillon_[t];
    bits = std::max(bits, bits_de(&tous, 1));
  } else {
    for (std::size_t t = 0; t < longueur; ++t) bits = std::max(bits, bits_de(&brouillon_[t * m], m));
  }
  fi.bits = std::max(fi.bits, bits);
  const unsigned octets = (bits + 7) / 8;
  std::uint8_t* c = fi.coefficients.ajouter(longueur * octets);
  // Whole words: the bytes past `octets` are 0, and what they cover is
  // written after, or is the block's margin.
  const unsigned ecrits = (octets + 7) / 8;
  for (std::size_t t = 0; t < longueur; ++t)
    for (unsigned j = 0; j < ecrits; ++j) std::memcpy(c + t * octets + 8 * j, &brouillon_[t * m + j], 8);
  fi.cles.push_back(std::move(cle));
  fi.bas.push_back(static_cast<std::uint32_t>(bas));
  fi.longueurs.push_back(static_cast<std::uint32_t>(longueur));
  fi.largeurs.push_back(static_cast<std::uint16_t>(octets));
  progres_.travail += static_cast<double>(longueur * m);
  if (++ecrits_ % regard_tous_les == 0) regarder(fi.taille(), fi.octets());
}

template <class C>
void Denombreur::garder(Table<C>& fi, const C& x, const Apport* a, std::size_t na, const Pas<C>& e) {
  if (e.module != 0) {
    const std::uint64_t r = reste(x, e.module);
    if (((*e.atteints)[r >> 6] >> (r & 63) & 1) == 0) return;
  }
  if (e.f == 1) {
    if (x > e.borne) return;
    ecrire(fi, x, a, na, e);
    return;
  }
  if (reste(x, e.f) != 0) return;
  C y = quotient(x, e.f);
  if (y > e.borne) return;
  ecrire(fi, std::move(y), a, na, e);
}

// Type 2: the sums without d, and those with it once, both sorted.
template <class C>
void Denombreur::distincts(Table<C>& pa, Table<C>& fi, const Pas<C>& e) {
  const std::size_t n = pa.taille();
  std::size_t nb = 0;
  if (e.utilisable)
    nb = static_cast<std::size_t>(
        std::partition_point(pa.cles.begin(), pa.cles.end(), [&](const C& k) { return k >= e.s; }) - pa.cles.begin());
  fi.cles.reserve(n + nb);
  fi.bas.reserve(n + nb);
  fi.longueurs.reserve(n + nb);
  fi.largeurs.reserve(n + nb);
  Coefficients::Lecteur la(pa.coefficients), lb(pa.coefficients);
  Apport a[2];
  C xb{};
  for (std::size_t ia = 0, ib = 0; ia < n || ib < nb;) {
    if (ib < nb) xb = moins(pa.cles[ib], e.s);
    const int ordre = ia == n ? -1 : ib == nb ? 1 : pa.cles[ia] > xb ? 1 : pa.cles[ia] < xb ? -1 : 0;
    std::size_t na = 0;
    const C* x = &xb;
    if (ordre >= 0) {
      a[na++] = {la.suivant(pa.longueurs[ia] * pa.largeurs[ia]), pa.bas[ia], pa.longueurs[ia], 0, pa.largeurs[ia]};
      x = &pa.cles[ia++];
    }
    if (ordre <= 0)
      a[na++] = {lb.suivant(pa.longueurs[ib] * pa.largeurs[ib]), pa.bas[ib], pa.longueurs[ib], 1, pa.largeurs[ib]};
    if (ordre <= 0) ++ib;
    progres_.travail += static_cast<double>(na);
    garder(fi, *x, a, na, e);
    if ((ia & 1023) == 0) liberer(pa, std::min(la.bloc(), lb.bloc()));
  }
}

// Type 1: G(x) = F(x) + t·G(x + s), the table G written from the largest key
// down and read back s above. At a drop of L by f only the multiples of f
// are kept: each sum of F reaches one of them first, by the c0 < f copies of
// d that make it a multiple, and those chain f copies at a time.
template <class C>
void Denombreur::repetes(Table<C>& pa, Table<C>& fi, const Pas<C>& e) {
  if (e.f == 1) {
    // F in its own order, its blocks given back as they are read.
    const std::size_t n = pa.taille();
    std::size_t i = 0;
    Coefficients::Lecteur l(pa.coefficients);
    chainer(
        fi, e, [&] { return i < n ? &pa.cles[i] : nullptr; },
        [&](std::vector<Apport>& a) {
          a.push_back({l.suivant(pa.longueurs[i] * pa.largeurs[i]), pa.bas[i], pa.longueurs[i], 0, pa.largeurs[i]});
          ++i;
          if ((i & 1023) == 0) liberer(pa, l.bloc());
        });
    return;
  }
  struct Entree {
    C y;
    Apport a;
  };
  std::vector<Entree> entrees;
  {
    Coefficients::Lecteur l(pa.coefficients);
    const std::uint64_t inverse = e.utilisable ? n_invmod(reste(e.s, e.f), e.f) : 0;
    for (std::size_t i = 0; i < pa.taille(); ++i) {
      const Apport a{l.suivant(pa.longueurs[i] * pa.largeurs[i]), pa.bas[i], pa.longueurs[i], 0, pa.largeurs[i]};
      const std::uint64_t r = reste(pa.cles[i], e.f);
      if (r == 0) {
        entrees.push_back({quotient(pa.cles[i], e.f), a});
        continue;
      }
      if (!e.utilisable) continue;
      const std::uint64_t c0 = static_cast<std::uint64_t>(static_cast<u128>(r) * inverse % e.f);
      if (quotient_mot(pa.cles[i], e.s) < c0) continue;
      Entree v{quotient(moins(pa.cles[i], fois_mot(e.s, c0)), e.f), a};
      v.a.decalage = static_cast<std::uint32_t>(c0);
      entrees.push_back(std::move(v));
    }
    std::stable_sort(entrees.begin(), entrees.end(), [](const Entree& u, const Entree& v) { return u.y > v.y; });
  }
  std::size_t i = 0;
  chainer(
      fi, e, [&] { return i < entrees.size() ? &entrees[i].y : nullptr; },
      [&](std::vector<Apport>& a) {
        const C& y = entrees[i].y;
        for (; i < entrees.size() && entrees[i].y == y; ++i) a.push_back(entrees[i].a);
      });
}

// The merge of Type 1: the next key of F (`cle`, null once F is done; `prendre`
// takes every polynomial of F at it) against G s above.
template <class C, class Cle, class Prendre>
void Denombreur::chainer(Table<C>& fi, const Pas<C>& e, Cle cle, Prendre prendre) {
  const std::uint32_t saut = static_cast<std::uint32_t>(e.f);
  Coefficients::Lecteur lf(fi.coefficients);
  std::vector<Apport> a;
  C xb{};
  std::size_t ib = 0;
  for (;;) {
    const bool vb = e.utilisable && ib < fi.taille() && fi.cles[ib] >= e.s;
    if (vb) xb = moins(fi.cles[ib], e.s);
    const C* xa = cle();
    if (!xa && !vb) break;
    const int ordre = !xa ? -1 : !vb ? 1 : *xa > xb ? 1 : *xa < xb ? -1 : 0;
    a.clear();
    C x = ordre >= 0 ? *xa : xb;
    if (ordre >= 0) prendre(a);
    if (ordre <= 0) {
      a.push_back(
          {lf.suivant(fi.longueurs[ib] * fi.largeurs[ib]), fi.bas[ib], fi.longueurs[ib], saut, fi.largeurs[ib]});
      ++ib;
    }
    progres_.travail += static_cast<double>(a.size());
    ecrire(fi, std::move(x), a.data(), a.size(), e);
  }
}

template <class C>
void Denombreur::etape(Table<C>& courante, const Pas<C>& e, bool distincts_) {
  Table<C> suivante;
  octets_parents_ = courante.octets();
  // A coefficient is the sum of at most two of the parents' under Type 2;
  // under Type 1, of one per copy of d a chain can take, each from up to f
  // parents at a drop.
  unsigned bits = courante.bits + 1;
  if (!distincts_) {
    const std::uint64_t copies = e.utilisable ? quotient_mot(courante.cles.front(), e.s) : 0;
    // copies is all ones when the quotient passes a word: 65 bits then.
    bits = courante.bits + (copies == ~std::uint64_t{0} ? 65u : static_cast<unsigned>(std::bit_width(copies + 1))) +
           static_cast<unsigned>(std::bit_width(e.f));
  }
  suivante.mots = std::max(1u, (bits + 63) / 64);
  if (distincts_)
    distincts(courante, suivante, e);
  else
    repetes(courante, suivante, e);
  courante = std::move(suivante);
  octets_parents_ = courante.octets();
}

template <class A, class B>
void convertir(Table<A>& de, Table<B>& vers) {
  vers.cles.reserve(de.taille());
  for (const A& k : de.cles) vers.cles.push_back(cle_de<B>(entier_de(k)));
  vers.bas = std::move(de.bas);
  vers.longueurs = std::move(de.longueurs);
  vers.coefficients = std::move(de.coefficients);
  vers.largeurs = std::move(de.largeurs);
  vers.mots = de.mots;
  vers.bits = de.bits;
  de = Table<A>();
}

// Type 2: for each step of the stretch from `debut` to the next drop of L,
// by `module`, the residues modulo it from which the denominators after the
// step and up to the drop can bring a key to a multiple of it; an empty set
// where every residue can.
struct Atteints {
  std::size_t debut = 0, fin = 0;  // the steps [debut, fin) covered; fin is the drop
  std::uint64_t module = 0;
  std::vector<std::vector<std::uint64_t>> par_etape;

  const std::vector<std::uint64_t>* pour(std::size_t i) const {
    if (module == 0 || i < debut || i >= fin || par_etape[i - debut].empty()) return nullptr;
    return &par_etape[i - debut];
  }
};

// Beyond this a drop is left to its own step: the sets would weigh more than
// they save.
constexpr std::uint64_t plus_grand_module = std::uint64_t{1} << 20;

Atteints atteints(const Plan& plan, std::size_t debut, const Entier& L) {
  Atteints a;
  a.debut = debut;
  std::size_t fin = debut;
  while (fin < plan.d.size() && plan.chute[fin] == 1) ++fin;
  a.fin = fin;
  if (fin == plan.d.size() || fin == debut || plan.chute[fin] > plus_grand_module) return a;
  const std::uint64_t f = plan.chute[fin];
  a.module = f;
  const std::size_t mots = (f + 63) / 64;
  std::vector<std::uint64_t> r(mots, 0);
  r[0] = 1;  // after the drop's own step: 0 only
  a.par_etape.resize(fin - debut);
  for (std::size_t k = fin; k > debut; --k) {
    // What step k can add: (L/d_k) mod f, as (L mod d_k·f)/d_k.
    const std::uint64_t dk = plan.d[k];
    const std::uint64_t s = fmpz_fdiv_ui(L.get(), dk * f) / dk;
    std::vector<std::uint64_t> avec = r;
    for (std::uint64_t v = 0; v < f; ++v)
      if (r[v >> 6] >> (v & 63) & 1) {
        const std::uint64_t w = (v + s) % f;
        avec[w >> 6] |= std::uint64_t{1} << (w & 63);
      }
    r = std::move(avec);
    std::uint64_t pris = 0;
    for (std::uint64_t m : r) pris += static_cast<std::uint64_t>(__builtin_popcountll(m));
    if (pris < f) a.par_etape[k - 1 - debut] = r;
  }
  return a;
}

FinDenombrement Denombreur::executer(const Donnees& d, const Plan& plan, FenetreOrdres fenetre,
                                     std::vector<Entier>& par_ordre) {
  const bool distincts_ = d.T != 0;
  const std::size_t etapes = plan.d.size();
  progres_.etapes = etapes;
  Entier L = plan.lcm;
  Entier cle;
  fmpz_mul(cle.get(), d.P.get(), L.get());
  fmpz_divexact(cle.get(), cle.get(), d.Q.get());
  // Type 2: the sum of what is left, times L, which no key kept passes.
  Entier somme;
  if (distincts_) {
    Entier s;
    for (const std::uint64_t dk : plan.d) {
      fmpz_divexact_ui(s.get(), L.get(), dk);
      somme += s;
    }
    if (cle > somme) return FinDenombrement::fini;
  }
  Table<Entier> grandes;
  Table<u128> doubles;
  Table<std::uint64_t> mots;
  int sorte = sorte_de_cle(cle);
  // f on the table of the keys' present kind.
  auto sur_la_table = [&](auto&& f) {
    if (sorte == 2) return f(grandes);
    if (sorte == 1) return f(doubles);
    return f(mots);
  };
  sur_la_table([&](auto& t) {
    using C = typename std::decay_t<decltype(t.cles)>::value_type;
    t.cles.push_back(cle_de<C>(cle));
    t.bas.push_back(0);
    t.longueurs.push_back(1);
    t.largeurs.push_back(1);
    *t.coefficients.ajouter(1) = 1;
    t.bits = 1;
  });

  Atteints stretch;
  Entier s, Lp, borne;
  try {
    for (std::size_t i = 0; i < etapes; ++i) {
      const std::uint64_t dk = plan.d[i], f = plan.chute[i];
      progres_.etape = i;
      progres_.d = dk;
      fmpz_divexact_ui(s.get(), L.get(), dk);
      fmpz_divexact_ui(Lp.get(), L.get(), f);
      fmpz_mul(borne.get(), d.P.get(), Lp.get());
      fmpz_fdiv_q(borne.get(), borne.get(), d.Q.get());
      if (distincts_) {
        somme -= s;
        fmpz_divexact_ui(somme.get(), somme.get(), f);
        if (somme < borne) borne = somme;
        if (i == 0 || plan.chute[i - 1] != 1) stretch = atteints(plan, i, L);
      }
      const std::size_t restants = etapes - i - 1;
      auto pas = [&](auto& table) {
        using C = typename std::decay_t<decltype(table.cles)>::value_type;
        Pas<C> e;
        e.utilisable = table.taille() != 0 && entier_de(table.cles.front()) >= s;
        if (e.utilisable) e.s = cle_de<C>(s);
        e.f = f;
        e.borne = cle_de<C>(borne);
        if (const auto* r = distincts_ ? stretch.pour(i) : nullptr) {
          e.module = stretch.module;
          e.atteints = r;
        }
        e.t_bas = distincts_ && fenetre.bas > restants ? fenetre.bas - restants : 0;
        e.t_haut = fenetre.haut;
        etape(table, e, distincts_);
        return table.taille();
      };
      const std::size_t etats = sur_la_table(pas);
      if (etats == 0) return FinDenombrement::fini;
      const int nouvelle = sorte_de_cle(borne);
      if (nouvelle < sorte) {
        if (sorte == 2 && nouvelle == 1)
          convertir(grandes, doubles);
        else if (sorte == 2)
          convertir(grandes, mots);
        else
          convertir(doubles, mots);
        sorte = nouvelle;
      }
      L = Lp;
      regarder(etats, 0);
    }
  } catch (const Fin& fin) {
    return fin.raison;
  }
  // L is 1: the key of P/Q itself is 0, the smallest, last.
  sur_la_table([&](const auto& table) {
    const std::size_t n = table.taille();
    if (n == 0 || table.cles[n - 1] != 0) return;
    Coefficients::Lecteur l(table.coefficients);
    const std::uint8_t* c = nullptr;
    for (std::size_t i = 0; i < n; ++i) c = l.suivant(table.longueurs[i] * table.largeurs[i]);
    const std::size_t bas = table.bas[n - 1], longueur = table.longueurs[n - 1];
    par_ordre.assign(bas + longueur, Entier());
    // Under Type 1 the orders below the window are not pruned: left out here.
    const unsigned octets = table.largeurs[n - 1];
    std::vector<std::uint64_t> mots((octets + 7) / 8);
    for (std::size_t j = 0; j < longueur; ++j) {
      if (bas + j < fenetre.bas) continue;
      std::fill(mots.begin(), mots.end(), 0);
      std::memcpy(mots.data(), c + j * octets, octets);
      fmpz_set_ui_array(par_ordre[bas + j].get(), mots.data(), static_cast<slong>(mots.size()));
    }
    while (!par_ordre.empty() && par_ordre.back() == 0) par_ordre.pop_back();
  });
  return FinDenombrement::fini;
}

}  // namespace

namespace {

// The smallest denominator decided: none below Q/P, whose unit fraction
// alone would pass P/Q.
Entier premier_denominateur(const Donnees& d) {
  Entier bas;
  fmpz_cdiv_q(bas.get(), d.Q.get(), d.P.get());
  if (bas < d.m) bas = d.m;
  if (mauvaise_parite(d, bas)) bas += 1;
  return bas;
}

}  // namespace

std::uint64_t denominateurs_decides(const Donnees& d) {
  const Entier bas = premier_denominateur(d);
  if (bas > d.M) return 0;
  Entier n = d.M - bas;
  fmpz_fdiv_q_ui(n.get(), n.get(), d.Parite != 0 ? 2 : 1);
  n += 1;
  return n.est_mot() ? n.mot() : ~std::uint64_t{0};
}

FinDenombrement denombrer(const Donnees& d, FenetreOrdres fenetre, const LimitesDenombrement& limites,
                          SuiviDenombrement* suivi, std::vector<Entier>& par_ordre) {
  par_ordre.clear();
  const std::uint64_t n = denominateurs_decides(d);
  if (n == 0) return FinDenombrement::fini;
  if (n > plus_de_denominateurs || !d.M.est_mot()) return FinDenombrement::memoire;
  Plan plan = planifier(premier_denominateur(d).mot(), d.M.mot(), d.Parite != 0 ? 2 : 1);
  if (!fmpz_divisible(plan.lcm.get(), d.Q.get())) return FinDenombrement::fini;
  Denombreur denombreur(limites, suivi);
  const FinDenombrement fin = denombreur.executer(d, plan, fenetre, par_ordre);
  if (fin != FinDenombrement::fini) par_ordre.clear();
  return fin;
}

}  // namespace egyptiens
