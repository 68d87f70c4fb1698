// A divisor is α·β with α | q_A² and β = q_B²/β' for some β' | q_B², where
// q = q_A·q_B. Multiplied through by β'/q_B, α·β ≡ −q becomes
// α·q_B ≡ −q_A·β' (mod p): no inverse modulo p, and every key a plain product
// reduced with one reciprocal of p.
#include "deux_termes/rencontre.hpp"

#include <flint/ulong_extras.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace egyptiens {

namespace {

// Up to this p, a bit per residue (128 KB at most) stands for the hash table.
constexpr u64 rencontre_directe = 1 << 20;

// Arithmetic modulo a fixed n without dividing: its reciprocal, found once,
// serves every reduction (FLINT's preinverted division), and Shoup's
// quotient every product by a fixed factor.
struct Modulo {
  u64 n, normalise, reciproque;
  unsigned decalage;

  explicit Modulo(u64 m)
      : n(m),
        normalise(m << __builtin_clzll(m)),
        reciproque(n_preinvert_limb(m)),
        decalage(static_cast<unsigned>(__builtin_clzll(m))) {}
  u64 reduire(u64 a) const {
    if (a < n) return a;
    const u64 haut = decalage == 0 ? 0 : a >> (64 - decalage);
    mp_limb_t quotient, reste;
    udiv_qrnnd_preinv(quotient, reste, haut, a << decalage, normalise, reciproque);
    (void)quotient;
    return reste >> decalage;
  }
  // floor(w·2^64/n) for w < n, the quotient n_mulmod_shoup wants.
  u64 shoup(u64 w) const {
    mp_limb_t quotient, reste;
    udiv_qrnnd_preinv(quotient, reste, w << decalage, 0, normalise, reciproque);
    (void)reste;
    return quotient;
  }
};

// A group's divisors, each with its key, `depart` times its residue mod n;
// with `borne`, only those up to `plafond`. u·pr <= plafond exactly when
// u <= ⌊plafond/pr⌋: one word compared per step, no product in 128 bits.
template <bool borne, class Valeur>
[[gnu::always_inline]] inline std::size_t lister(const Modulo& mod, const u64* premiers, const unsigned* puissances,
                                                 const int* groupes, std::size_t k, int g, Valeur plafond,
                                                 u64 depart, Valeur* valeurs, u64* cles) {
  const u64 modulo = mod.n;  // a local: the stores below cannot touch it
  valeurs[0] = 1;
  cles[0] = depart;
  std::size_t n = 1;
  for (std::size_t j = 0; j < k; ++j) {
    if (groupes[j] != g) continue;
    const u64 pr = premiers[j];
    const u64 facteur = mod.reduire(pr);
    const u64 facteur_pre = mod.shoup(facteur);  // p < 2^62, as Shoup's product needs
    const Valeur limite = borne ? plafond / pr : 0;
    const unsigned puissance = puissances[j];
    const std::size_t deja = n;
    if constexpr (!borne) {
      // Power by power, each step from the one a power lower: long loops
      // whose steps do not wait on each other.
      std::size_t debut = 0;  // the divisors a power lower
      for (unsigned e = 0; e < puissance; ++e, debut += deja)
        for (std::size_t l = debut; l < debut + deja; ++l) {
          valeurs[l + deja] = valeurs[l] * pr;  // a divisor of q_B², which Valeur holds
          cles[l + deja] = n_mulmod_shoup(facteur, cles[l], facteur_pre, modulo);
        }
      n += puissance * deja;
      continue;
    }
    for (std::size_t l = 0; l < deja; ++l) {
      Valeur u = valeurs[l];
      u64 r = cles[l];
      for (unsigned e = 0; e < puissance; ++e) {
        if (u > limite) break;
        u *= pr;
        r = n_mulmod_shoup(facteur, r, facteur_pre, modulo);
        valeurs[n] = u;
        cles[n] = r;
        ++n;
      }
    }
  }
  return n;
}

// A match (α, β') stands for α·q_B²/β' and (q_A²/α)·β'; the one up to q goes
// to `diviseurs` when it is in [bas, haut]. α·q_B²/β' <= q exactly when
// α·q_B <= q_A·β'. At α = q_A the other one is the match with q_B²/β', found
// on its own.
template <class V>
struct Apparier {
  u64 q_a, q_b;
  V q_b2;
  u128 q_a2;
  u64 bas, haut;
  std::vector<u64>& diviseurs;

  void operator()(u64 alpha, V beta_prime) const {
    u128 u;
    if (static_cast<u128>(alpha) * q_b <= static_cast<u128>(q_a) * beta_prime)
      u = alpha * static_cast<u128>(q_b2 / beta_prime);
    else if (alpha != q_a)
      u = (q_a2 >> 64 == 0 ? static_cast<u64>(q_a2) / alpha : q_a2 / alpha) * beta_prime;
    else
      return;
    if (u >= bas && u <= haut) diviseurs.push_back(static_cast<u64>(u));
  }
};

// The slot of a value in an open-addressing set of 2^bits slots.
inline std::size_t case_de(u64 v, unsigned bits) {
  return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

// Half of the first group's divisors are looked up, all of the second's
// filed, so the first gets about twice as many. By decreasing count, each
// prime to the first group unless it already has twice the second's.
u64 Rencontre::repartir(const Factorisation& f, u64 p, const Factorisation* commun, u64 q_c) {
  k_ = f.nombre;
  // The count each prime brings, its exponent in q² plus one. Most primes of
  // q are there once, count 3, and come last as they are: only the others
  // are sorted.
  unsigned nombres[premiers_mot_au_plus];
  std::size_t ordre[premiers_mot_au_plus];
  std::size_t n = 0;
  for (std::size_t j = 0; j < k_; ++j) {
    premiers_[j] = f.premiers[j].mot();
    puissances_[j] = static_cast<unsigned>(2 * f.exposants[j]);
    nombres[j] = puissances_[j] + 1;
    if (nombres[j] <= 3) continue;
    std::size_t l = n++;
    for (; l > 0 && nombres[ordre[l - 1]] < nombres[j]; --l) ordre[l] = ordre[l - 1];
    ordre[l] = j;
  }
  for (std::size_t j = 0; j < k_; ++j)
    if (nombres[j] <= 3) ordre[n++] = j;
  tau_a_ = 1;
  tau_b_ = 1;
  for (std::size_t i = 0; i < k_; ++i) {
    const std::size_t j = ordre[i];
    const bool premier_groupe = tau_a_ <= 2 * tau_b_;
    (premier_groupe ? tau_a_ : tau_b_) *= nombres[j];
    groupes_[j] = premier_groupe ? 0 : 1;
  }
  const u64 pas = (tau_a_ + 1) / 2 + tau_b_;
  masque_ = 0;
  if (commun == nullptr || p < 2) return pas;
  // q_B from the primes of q_c that q holds with their exponent in q_c. q's
  // factorisation, made from q_c's, lists them in q_c's order, as communs_
  // does: one walk matches them.
  if (q_c != q_c_) choisir_communs(*commun, q_c);
  unsigned masque = 0;
  u64 q_b = 1, tau_b = 1;
  std::size_t places[premiers_mot_au_plus];
  for (std::size_t i = 0, j = 0; i < nombre_communs_; ++i) {
    std::size_t l = j;
    while (l < k_ && premiers_[l] != communs_[i]) ++l;
    if (l == k_) continue;
    j = l + 1;
    if (puissances_[l] != 2 * exposants_communs_[i]) continue;
    masque |= 1u << i;
    places[i] = l;
    q_b *= puissances_communs_[i];
    tau_b *= puissances_[l] + 1;
  }
  if (masque == 0) return pas;
  // Each α looks up t, t + p, ... up to q_B².
  const u64 tau_a = tau_a_ * tau_b_ / tau_b;
  const u64 essais = q_b * q_b / p + 1;
  if (essais >= pas) return pas;
  const u64 pas_partage = (tau_a + 1) / 2 * essais;
  if (pas_partage >= pas) return pas;
  masque_ = masque;
  for (std::size_t j = 0; j < k_; ++j) groupes_[j] = 0;
  for (std::size_t i = 0; i < nombre_communs_; ++i)
    if ((masque >> i & 1) != 0) groupes_[places[i]] = 1;
  tau_a_ = tau_a;
  tau_b_ = tau_b;
  return pas_partage;
}

// The primes of q_c by decreasing count of divisors per bit of q_B², as
// many as q_B² <= q_c/2 lets in. The sets of the q_c before are dropped.
void Rencontre::choisir_communs(const Factorisation& commun, u64 q_c) {
  q_c_ = q_c;
  for (Partage& s : partages_) s.masque = 0;
  double par_bit[premiers_mot_au_plus];
  std::size_t ordre[premiers_mot_au_plus];
  const std::size_t k = commun.nombre;
  for (std::size_t j = 0; j < k; ++j) {
    const double e = static_cast<double>(commun.exposants[j]);
    par_bit[j] = std::log(2 * e + 1) / (2 * e * std::log(static_cast<double>(commun.premiers[j].mot())));
    std::size_t l = j;
    for (; l > 0 && par_bit[ordre[l - 1]] < par_bit[j]; --l) ordre[l] = ordre[l - 1];
    ordre[l] = j;
  }
  const u64 borne = q_c / 2;
  u64 q_b2 = 1;
  bool pris[premiers_mot_au_plus] = {};
  for (std::size_t i = 0; i < k; ++i) {
    const std::size_t j = ordre[i];
    const u64 pr = commun.premiers[j].mot();
    u64 v = q_b2;
    ulong f = 0;
    for (; f < 2 * commun.exposants[j] && v <= borne / pr; ++f) v *= pr;
    if (f < 2 * commun.exposants[j]) continue;
    q_b2 = v;
    pris[j] = true;
  }
  nombre_communs_ = 0;
  for (std::size_t j = 0; j < k; ++j) {
    if (!pris[j]) continue;
    communs_[nombre_communs_] = commun.premiers[j].mot();
    exposants_communs_[nombre_communs_] = commun.exposants[j];
    puissances_communs_[nombre_communs_] = 1;
    for (ulong e = 0; e < commun.exposants[j]; ++e) puissances_communs_[nombre_communs_] *= communs_[nombre_communs_];
    ++nombre_communs_;
  }
}

// The β' are filed by −q_A·β' mod p, each α looks up α·q_B mod p. The
// solutions are closed under u ↔ q²/u, which maps α to q_A²/α: only the α up
// to q_A are looked up, and each match (α, β') stands for α·q_B²/β' and for
// (q_A²/α)·β', whose product is q²; the window, within [1, q], takes the one
// up to q.
void Rencontre::trouver(u64 p, u64 q, u64 bas, u64 haut, std::vector<u64>& diviseurs) {
  p_ = p;
  u64 q_a = 1;
  for (std::size_t j = 0; j < k_; ++j)
    if (groupes_[j] == 0)
      for (unsigned e = 0; e < puissances_[j] / 2; ++e) q_a *= premiers_[j];
  const u64 q_b = q / q_a;
  // β' <= q_B², in a word unless q_B passes 2^32.
  if (masque_ != 0)
    chercher_partage(q_a, bas, haut, diviseurs);
  else if (q_b >> 32 == 0)
    chercher(q_a, q_b, betas_, bas, haut, diviseurs);
  else
    chercher(q_a, q_b, grands_betas_, bas, haut, diviseurs);
}

// The divisors of q_B² that the primes of `masque` make, into `valeurs`.
u64 Rencontre::diviseurs_de(std::size_t masque, std::vector<u64>& valeurs) const {
  valeurs.assign(1, 1);
  for (std::size_t i = 0; i < nombre_communs_; ++i) {
    if ((masque >> i & 1) == 0) continue;
    const std::size_t deja = valeurs.size();
    for (std::size_t l = 0; l < deja; ++l) {
      u64 v = valeurs[l];
      for (ulong e = 0; e < 2 * exposants_communs_[i]; ++e) valeurs.push_back(v *= communs_[i]);
    }
  }
  return valeurs.size();
}

// α·q_B ≡ −q_A·β' (mod p) is β' ≡ t = α·(−q_B/q_A) mod p, q_A being prime to
// p: each α lists its key t and looks up t, t + p, ... up to q_B² among the
// β', a set of values the problems of q_c share. The β' cost nothing here
// once the set is made.
void Rencontre::chercher_partage(u64 q_a, u64 bas, u64 haut, std::vector<u64>& diviseurs) {
  Partage* s = nullptr;
  for (Partage& t : partages_)
    if (t.masque == masque_) s = &t;
  if (s == nullptr) {
    s = &partages_[prochain_partage_];
    prochain_partage_ = (prochain_partage_ + 1) % partages_au_plus;
    s->masque = masque_;
    const u64 n = diviseurs_de(masque_, valeurs_partage_);
    s->q_b = 1;
    for (std::size_t i = 0; i < nombre_communs_; ++i)
      if ((masque_ >> i & 1) != 0) s->q_b *= puissances_communs_[i];
    // A quarter full at most: a look-up that misses mostly ends at its
    // first slot.
    s->bits = std::max(4u, static_cast<unsigned>(std::bit_width(4 * n - 1)));
    s->ensemble.assign(std::size_t{1} << s->bits, 0);
    const std::size_t masque_cases = s->ensemble.size() - 1;
    for (std::size_t m = 0; m < n; ++m) {
      std::size_t c = case_de(valeurs_partage_[m], s->bits);
      while (s->ensemble[c] != 0) c = (c + 1) & masque_cases;
      s->ensemble[c] = valeurs_partage_[m];
    }
  }
  const u64 q_b = s->q_b;
  const Modulo mod(p_);
  if (alphas_.size() < tau_a_) {
    alphas_.resize(tau_a_);
    cles_alpha_.resize(tau_a_);
  }
  const u64 inverse = n_invmod(mod.reduire(q_a), p_);
  const u64 quotient = n_mulmod2_preinv(mod.reduire(q_b), inverse, p_, mod.reciproque);
  const std::size_t na = lister<true>(mod, premiers_, puissances_, groupes_, k_, 0, q_a,
                                      quotient == 0 ? 0 : p_ - quotient, alphas_.data(), cles_alpha_.data());
  const u64 q_b2 = q_b * q_b;  // at most q_c/2
  const Apparier<u64> apparier{q_a, q_b, q_b2, static_cast<u128>(q_a) * q_a, bas, haut, diviseurs};
  const u64* const ensemble = s->ensemble.data();
  const unsigned bits = s->bits;
  const std::size_t masque_cases = s->ensemble.size() - 1;
  for (std::size_t l = 0; l < na; ++l) {
    const u64 t = cles_alpha_[l];
    for (u64 beta_prime = t == 0 ? p_ : t; beta_prime <= q_b2; beta_prime += p_) {
      for (std::size_t c = case_de(beta_prime, bits);; c = (c + 1) & masque_cases) {
        if (ensemble[c] == beta_prime) {
          apparier(alphas_[l], beta_prime);
          break;
        }
        if (ensemble[c] == 0) break;
      }
    }
  }
}

template <class V>
void Rencontre::chercher(u64 q_a, u64 q_b, std::vector<V>& betas_v, u64 bas, u64 haut,
                         std::vector<u64>& diviseurs) {
  const Modulo mod(p_);
  if (alphas_.size() < tau_a_) {
    alphas_.resize(tau_a_);
    cles_alpha_.resize(tau_a_);
  }
  if (betas_v.size() < tau_b_) {
    betas_v.resize(tau_b_);
    cles_beta_.resize(tau_b_);
  }
  const u64 q_a_mod_p = mod.reduire(q_a);
  const std::size_t na = lister<true>(mod, premiers_, puissances_, groupes_, k_, 0, q_a, mod.reduire(q_b),
                                      alphas_.data(), cles_alpha_.data());
  const std::size_t nb = lister<false>(mod, premiers_, puissances_, groupes_, k_, 1, V{0},
                                       q_a_mod_p == 0 ? 0 : p_ - q_a_mod_p, betas_v.data(), cles_beta_.data());

  const V q_b2 = static_cast<V>(static_cast<u128>(q_b) * q_b);  // V holds every β', so q_B² too
  const u128 q_a2 = static_cast<u128>(q_a) * q_a;
  const u64* const alphas = alphas_.data();
  const u64* const cles_alpha = cles_alpha_.data();
  const V* const betas = betas_v.data();
  const u64* const cles_beta = cles_beta_.data();
  const Apparier<V> apparier{q_a, q_b, q_b2, q_a2, bas, haut, diviseurs};
  if (p_ <= rencontre_directe) {
    // A bit per residue, cleared again at the end: a look-up that hits
    // has a match, found among the β' (two or so per problem).
    if (presents_.size() < (p_ >> 6) + 1) presents_.resize((p_ >> 6) + 1);
    u64* const presents = presents_.data();
    for (std::size_t m = 0; m < nb; ++m) presents[cles_beta[m] >> 6] |= u64{1} << (cles_beta[m] & 63);
    for (std::size_t l = 0; l < na; ++l) {
      const u64 cle = cles_alpha[l];
      if ((presents[cle >> 6] >> (cle & 63) & 1) == 0) continue;
      for (std::size_t m = 0; m < nb; ++m)
        if (cles_beta[m] == cle) apparier(alphas[l], betas[m]);
    }
    for (std::size_t m = 0; m < nb; ++m) presents[cles_beta[m] >> 6] = 0;
    return;
  }

  // Beyond, the β' are filed by key in chains from a table of about 2·nb
  // heads, and marked in a bit filter 32 times as wide: most look-ups miss,
  // and the filter tells so without the branch on the chain, hard to predict.
  const unsigned bits = std::max(1u, static_cast<unsigned>(std::bit_width(2 * nb - 1)));
  const unsigned decalage = 64 - (bits + 5);  // the filter's index from the top bits of the hash
  const auto hache = [decalage](u64 r) { return static_cast<std::size_t>((r * 0x9E3779B97F4A7C15ull) >> decalage); };
  table_.assign(std::size_t{1} << bits, -1);
  filtre_.assign(std::size_t{1} << (bits - 1), 0);
  suivant_.resize(nb);
  // Locals, so that the stores below do not make the compiler read the
  // members again.
  std::int32_t* const table = table_.data();
  std::int32_t* const suivant = suivant_.data();
  u64* const filtre = filtre_.data();
  for (std::size_t m = 0; m < nb; ++m) {
    const std::size_t f = hache(cles_beta[m]);
    filtre[f >> 6] |= u64{1} << (f & 63);
    suivant[m] = table[f >> 5];
    table[f >> 5] = static_cast<std::int32_t>(m);
  }
  for (std::size_t l = 0; l < na; ++l) {
    const u64 cle = cles_alpha[l];
    const std::size_t f = hache(cle);
    if ((filtre[f >> 6] >> (f & 63) & 1) == 0) continue;
    for (std::int32_t m = table[f >> 5]; m >= 0; m = suivant[m])
      if (cles_beta[m] == cle) apparier(alphas[l], betas[m]);
  }
}

}  // namespace egyptiens
