// A divisor is α·β with α | q_A² and β = q_B²/β' for some β' | q_B², where
// q = q_A·q_B. Multiplied through by β'/q_B, α·β ≡ −q becomes
// α·q_B ≡ −q_A·β' (mod p): no inverse modulo p, and every key a plain product
// reduced with one reciprocal of p.
#include "deux_termes/rencontre.hpp"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "deux_termes/modulo.hpp"

namespace egyptiens {

namespace {

// Up to this p, a bit per residue (128 KB at most) stands for the hash table.
constexpr u64 rencontre_directe = 1 << 20;

}  // namespace

// Half of the first group's divisors are looked up, all of the second's
// filed, so the first gets about twice as many. By decreasing count, each
// prime to the first group unless it already has twice the second's, or
// unless its power would take that group's part of q past a word.
u64 Rencontre::repartir(const Factorisation& f) {
  k_ = f.nombre;
  if (k_ > premiers_au_plus) return 0;
  // The count each prime brings, its exponent in q² plus one. Most primes of
  // q are there once, count 3, and come last as they are: only the others
  // are sorted.
  unsigned nombres[premiers_au_plus];
  std::size_t ordre[premiers_au_plus];
  std::size_t n = 0;
  for (std::size_t j = 0; j < k_; ++j) {
    if (!f.premiers[j].est_mot()) return 0;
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
  q_a_ = 1;
  q_b_ = 1;
  for (std::size_t i = 0; i < k_; ++i) {
    const std::size_t j = ordre[i];
    u64 puissance = 1;  // the prime's power in q
    bool deborde = false;
    for (unsigned e = 0; e < puissances_[j] / 2; ++e)
      deborde |= __builtin_mul_overflow(puissance, premiers_[j], &puissance);
    u64 q_a, q_b;
    const bool dans_a = !deborde && !__builtin_mul_overflow(q_a_, puissance, &q_a);
    const bool dans_b = !deborde && !__builtin_mul_overflow(q_b_, puissance, &q_b);
    bool premier_groupe = tau_a_ <= 2 * tau_b_;
    if (!(premier_groupe ? dans_a : dans_b)) premier_groupe = !premier_groupe;
    if (!(premier_groupe ? dans_a : dans_b)) return 0;
    (premier_groupe ? tau_a_ : tau_b_) *= nombres[j];
    (premier_groupe ? q_a_ : q_b_) = premier_groupe ? q_a : q_b;
    groupes_[j] = premier_groupe ? 0 : 1;
  }
  return (tau_a_ + 1) / 2 + tau_b_;
}

// The β' are filed by −q_A·β' mod p, each α looks up α·q_B mod p. The
// solutions are closed under u ↔ q²/u, which maps α to q_A²/α: only the α up
// to q_A are looked up, and each match (α, β') stands for α·q_B²/β' and for
// (q_A²/α)·β', whose product is q²; the window, within [1, q], takes the one
// up to q.
template <class W>
void Rencontre::trouver(u64 p, W bas, W haut, std::vector<W>& diviseurs) {
  p_ = p;
  // β' <= q_B², in a word unless q_B passes 2^32.
  if (q_b_ >> 32 == 0)
    chercher(betas_, bas, haut, diviseurs);
  else
    chercher(grands_betas_, bas, haut, diviseurs);
}

template void Rencontre::trouver(u64, u64, u64, std::vector<u64>&);
template void Rencontre::trouver(u64, u128, u128, std::vector<u128>&);

template <class W, class V>
void Rencontre::chercher(std::vector<V>& betas_v, W bas, W haut, std::vector<W>& diviseurs) {
  const Modulo mod(p_);
  const u64 q_a = q_a_, q_b = q_b_;
  const std::size_t k = k_;
  // A group's divisors, each with its key, `depart` times its residue mod
  // p: with `borne`, the α up to `plafond`, or else all the β'.
  auto lister = [&](auto borne, u64 plafond, u64 depart, auto* valeurs, u64* cles) {
    constexpr bool alphas = decltype(borne)::value;
    const u64 modulo = p_;  // a local: the stores below cannot touch it
    valeurs[0] = 1;
    cles[0] = depart;
    std::size_t n = 1;
    for (std::size_t j = 0; j < k; ++j) {
      if (groupes_[j] != (alphas ? 0 : 1)) continue;
      const u64 pr = premiers_[j];
      const u64 facteur = mod.reduire(pr);
      const u64 facteur_pre = mod.shoup(facteur);  // p < 2^62, as Shoup's product needs
      const unsigned puissance = puissances_[j];
      const std::size_t deja = n;
      if constexpr (!alphas) {
        // Power by power, each divisor from the one a power lower: long
        // loops whose steps do not wait on each other.
        std::size_t debut = 0;
        for (unsigned e = 0; e < puissance; ++e, debut += deja)
          for (std::size_t l = debut; l < debut + deja; ++l) {
            valeurs[l + deja] = valeurs[l] * pr;  // a divisor of q_B², which Valeur holds
            cles[l + deja] = n_mulmod_shoup(facteur, cles[l], facteur_pre, modulo);
          }
        n += puissance * deja;
      } else {
        // u·pr <= plafond exactly when u <= ⌊plafond/pr⌋: a word compared
        // at each step, no product in 128 bits.
        const u64 limite = plafond / pr;
        for (std::size_t l = 0; l < deja; ++l) {
          u64 u = valeurs[l];
          u64 r = cles[l];
          for (unsigned e = 0; e < puissance && u <= limite; ++e) {
            u *= pr;
            r = n_mulmod_shoup(facteur, r, facteur_pre, modulo);
            valeurs[n] = u;
            cles[n] = r;
            ++n;
          }
        }
      }
    }
    return n;
  };
  if (alphas_.size() < tau_a_) {
    alphas_.resize(tau_a_);
    cles_alpha_.resize(tau_a_);
  }
  if (betas_v.size() < tau_b_) {
    betas_v.resize(tau_b_);
    cles_beta_.resize(tau_b_);
  }
  const u64 q_a_mod_p = mod.reduire(q_a);
  // The α, up to q_A, in group 0; the β', all of them, in group 1.
  const std::size_t na = lister(std::true_type{}, q_a, mod.reduire(q_b), alphas_.data(), cles_alpha_.data());
  const std::size_t nb = lister(std::false_type{}, 0, q_a_mod_p == 0 ? 0 : p_ - q_a_mod_p, betas_v.data(),
                                cles_beta_.data());

  const V q_b2 = static_cast<V>(static_cast<u128>(q_b) * q_b);  // V holds every β', so q_B² too
  const u128 q_a2 = static_cast<u128>(q_a) * q_a;
  const u128 q = static_cast<u128>(q_a) * q_b;
  const u64* const alphas = alphas_.data();
  const u64* const cles_alpha = cles_alpha_.data();
  const V* const betas = betas_v.data();
  const u64* const cles_beta = cles_beta_.data();
  // The one of α·q_B²/β' and its partner q²/that, (q_A²/α)·β', up to q; a
  // product past 128 bits is past q. At α = q_A the partner is the match
  // with q_B²/β', found on its own.
  const auto apparier = [&](std::size_t l, std::size_t m) {
    const u64 alpha = alphas[l];
    const V beta_prime = betas[m];
    u128 u;
    if (__builtin_mul_overflow(static_cast<u128>(alpha), static_cast<u128>(q_b2 / beta_prime), &u) || u > q) {
      if (alpha == q_a) return;
      u = (q_a2 >> 64 == 0 ? static_cast<u64>(q_a2) / alpha : q_a2 / alpha) * beta_prime;
    }
    if (u >= bas && u <= haut) diviseurs.push_back(static_cast<W>(u));
  };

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
        if (cles_beta[m] == cle) apparier(l, m);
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
      if (cles_beta[m] == cle) apparier(l, static_cast<std::size_t>(m));
  }
}

}  // namespace egyptiens
