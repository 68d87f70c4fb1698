// Each term 1/d lies between ⌊B^w/d⌋/B^w and ⌈B^w/d⌉/B^w, so the sums of
// those quotients enclose the largest sum within n/B^w: word divisions, one
// addition per term. The exact sum, by binary splitting, is left for the
// comparisons the bracket cannot settle, the exact case among them.
#include "ordres/somme_maximale.hpp"

#include <algorithm>

namespace egyptiens {

namespace {

__extension__ typedef unsigned __int128 u128;

// Sum of 1/(m + jT) for a <= j < b, as num/den with den the product of the terms.
void scinder(Entier& num, Entier& den, const Entier& m, unsigned T, std::size_t a, std::size_t b) {
  if (b - a == 1) {
    num = 1;
    fmpz_set_ui(den.get(), T);
    fmpz_mul_ui(den.get(), den.get(), a);
    den += m;
    return;
  }
  const std::size_t c = a + (b - a) / 2;
  Entier num2, den2;
  scinder(num, den, m, T, a, c);
  scinder(num2, den2, m, T, c, b);
  // num/den + num2/den2 = (num*den2 + num2*den) / (den*den2)
  num *= den2;
  num2 *= den;
  num += num2;
  den *= den2;
}

// The terms added one by one before the rest of a large order is bounded.
constexpr std::size_t premiers_termes = std::size_t{1} << 16;

// 2·atanh(u/v), 0 <= u/v <= 1/3, in units of 2^-p: bas <= value·2^p <= haut.
// The series 2·(y + y^3/3 + y^5/5 + ...), each power and term rounded down
// for bas and up for haut; once a power is at most one unit, the terms left
// (each at most a ninth of the one before) sum to less than two.
void deux_atanh(const Entier& u, const Entier& v, flint_bitcnt_t p, Entier& bas, Entier& haut) {
  Entier y_bas, y_haut, y2_bas, y2_haut, t;
  fmpz_mul_2exp(t.get(), u.get(), p);
  fmpz_fdiv_q(y_bas.get(), t.get(), v.get());
  fmpz_cdiv_q(y_haut.get(), t.get(), v.get());
  fmpz_mul(t.get(), y_bas.get(), y_bas.get());
  fmpz_fdiv_q_2exp(y2_bas.get(), t.get(), p);
  fmpz_mul(t.get(), y_haut.get(), y_haut.get());
  fmpz_cdiv_q_2exp(y2_haut.get(), t.get(), p);
  bas = 0;
  haut = 0;
  for (ulong impair = 1;; impair += 2) {
    fmpz_fdiv_q_ui(t.get(), y_bas.get(), impair);
    bas += t;
    fmpz_cdiv_q_ui(t.get(), y_haut.get(), impair);
    haut += t;
    if (y_haut <= 1) break;
    fmpz_mul(t.get(), y_bas.get(), y2_bas.get());
    fmpz_fdiv_q_2exp(y_bas.get(), t.get(), p);
    fmpz_mul(t.get(), y_haut.get(), y2_haut.get());
    fmpz_cdiv_q_2exp(y_haut.get(), t.get(), p);
  }
  haut += 2;
  fmpz_mul_2exp(bas.get(), bas.get(), 1);
  fmpz_mul_2exp(haut.get(), haut.get(), 1);
}

// ln(X/Y), X >= Y > 0, in units of 2^-p: e·ln 2 + ln(a), X/Y = 2^e·a with
// 1 <= a < 2, and ln(a) = 2·atanh((a − 1)/(a + 1)), ln 2 = 2·atanh(1/3).
void logarithme(const Entier& X, const Entier& Y, flint_bitcnt_t p, Entier& bas, Entier& haut) {
  ulong e = fmpz_bits(X.get()) - fmpz_bits(Y.get());
  Entier Z;
  fmpz_mul_2exp(Z.get(), Y.get(), e);
  if (X < Z) {
    --e;
    fmpz_fdiv_q_2exp(Z.get(), Z.get(), 1);
  }
  deux_atanh(X - Z, X + Z, p, bas, haut);
  if (e == 0) return;
  Entier l2_bas, l2_haut;
  deux_atanh(Entier(1), Entier(3), p, l2_bas, l2_haut);
  fmpz_addmul_ui(bas.get(), l2_bas.get(), e);
  fmpz_addmul_ui(haut.get(), l2_haut.get(), e);
}

}  // namespace

SommeMaximale::SommeMaximale(const Entier& m, unsigned T, const Entier& Q, const Entier& termes_au_plus)
    : m_(m), T_(T), d_(m) {
  // The bracket is at most n/B^w wide, the sum at least n/(m + nT): with B^w
  // some 2^32 times m + nT it settles every target but those within 2^-32 of
  // the sum relatively, and Q's size, counted up to 128 bits, settles most of
  // those. Q's full size would make every term cost a division of Q's length
  // for the rare target that close, which the exact sum settles anyway.
  const flint_bitcnt_t bits = std::max<flint_bitcnt_t>(fmpz_bits(m.get()), fmpz_bits(termes_au_plus.get()) + 2) +
                              1 + std::min<flint_bitcnt_t>(fmpz_bits(Q.get()), 128) + 32;
  w_ = (bits + FLINT_BITS - 1) / FLINT_BITS;
  bas_.assign(w_ + 2, 0);
  haut_.assign(w_ + 2, 0);
  unite_.assign(w_ + 1, 0);
  unite_[w_] = 1;
  quotient_.assign(w_ + 1, 0);
}

void SommeMaximale::ajouter_terme() {
  const fmpz d = *d_.get();
  mp_limb_t petit = static_cast<mp_limb_t>(d);
  const mp_limb_t* limbes = &petit;
  mp_size_t taille_d = 1;
  if (COEFF_IS_MPZ(d)) {
    const __mpz_struct* z = COEFF_TO_PTR(d);
    limbes = z->_mp_d;
    taille_d = z->_mp_size;
  }
  const mp_size_t w = static_cast<mp_size_t>(w_), taille = w + 2;
  mp_size_t taille_q = 0;
  bool inexact = true;
  if (taille_d == 1) {
    // Long division of B^w by one limb; GMP's would first invert the limb,
    // which for a new divisor at every term costs more than the division.
    const mp_limb_t diviseur = limbes[0];
    mp_limb_t reste = diviseur == 1 ? 0 : 1;
    quotient_[w] = diviseur == 1 ? 1 : 0;
    for (mp_size_t k = w; k-- > 0;) {
      const u128 n = static_cast<u128>(reste) << FLINT_BITS;
      quotient_[k] = static_cast<mp_limb_t>(n / diviseur);
      reste = static_cast<mp_limb_t>(n - static_cast<u128>(quotient_[k]) * diviseur);
    }
    inexact = reste != 0;
    taille_q = w + 1;
  } else if (taille_d <= w + 1) {
    reste_.resize(static_cast<std::size_t>(taille_d));
    mpn_tdiv_qr(quotient_.data(), reste_.data(), 0, unite_.data(), w + 1, limbes, taille_d);
    inexact = !mpn_zero_p(reste_.data(), taille_d);
    taille_q = w + 2 - taille_d;
  }  // else d > B^w: the quotient is 0, the term lies between 0 and 1/B^w
  if (taille_q > 0) {
    mpn_add(bas_.data(), bas_.data(), taille, quotient_.data(), taille_q);
    mpn_add(haut_.data(), haut_.data(), taille, quotient_.data(), taille_q);
  }
  if (inexact) mpn_add_1(haut_.data(), haut_.data(), taille, 1);
  fmpz_add_ui(d_.get(), d_.get(), T_);
  ++termes_;
}

void SommeMaximale::etendre(std::size_t n) {
  if (n < termes_) {
    std::fill(bas_.begin(), bas_.end(), 0);
    std::fill(haut_.begin(), haut_.end(), 0);
    d_ = m_;
    termes_ = 0;
  }
  while (termes_ < n) ajouter_terme();
}

std::strong_ordering SommeMaximale::comparer(const Entier& P, const Entier& Q, std::size_t n) {
  if (T_ == 0) {  // n equal terms: n/m
    fmpz_mul_ui(t_.get(), Q.get(), n);
    return P * m_ <=> t_;
  }
  etendre(n);
  const slong taille = static_cast<slong>(w_ + 2);
  fmpz_mul_2exp(gauche_.get(), P.get(), w_ * FLINT_BITS);
  fmpz_set_ui_array(t_.get(), bas_.data(), taille);
  fmpz_mul(droite_.get(), Q.get(), t_.get());
  if (gauche_ < droite_) return std::strong_ordering::less;
  fmpz_set_ui_array(t_.get(), haut_.data(), taille);
  fmpz_mul(droite_.get(), Q.get(), t_.get());
  if (gauche_ > droite_) return std::strong_ordering::greater;

  Entier Pm, Qm;
  scinder(Pm, Qm, m_, T_, 0, n);
  return P * Qm <=> Q * Pm;
}

std::size_t SommeMaximale::premier_ordre_atteignant(const Entier& P, const Entier& Q, std::size_t debut,
                                                   std::size_t fin) {
  if (debut >= fin) return debut;
  if (T_ == 0) {  // n/m >= P/Q from n = ⌈P·m/Q⌉ on
    Entier premier = P * m_;
    fmpz_cdiv_q(premier.get(), premier.get(), Q.get());
    const auto n = premier.en_taille();
    return n ? std::clamp(*n, debut, fin) : fin;
  }
  // The sum of n terms is certainly below P/Q while its upper bound, a whole
  // number of B^-w, is below ⌈P·B^w/Q⌉.
  fmpz_mul_2exp(t_.get(), P.get(), w_ * FLINT_BITS);
  fmpz_cdiv_q(t_.get(), t_.get(), Q.get());
  if (fmpz_size(t_.get()) > static_cast<mp_size_t>(w_ + 2)) return fin;  // beyond any upper bound
  std::vector<mp_limb_t> seuil(w_ + 2);
  fmpz_get_ui_array(seuil.data(), static_cast<slong>(seuil.size()), t_.get());
  etendre(debut);
  while (termes_ < fin && mpn_cmp(haut_.data(), seuil.data(), static_cast<mp_size_t>(seuil.size())) < 0)
    ajouter_terme();
  return termes_;
}

std::optional<std::strong_ordering> SommeMaximale::encadrer(const Entier& P, const Entier& Q, const Entier& n) {
  if (T_ == 0) {  // n/m, exactly
    fmpz_mul(t_.get(), Q.get(), n.get());
    return P * m_ <=> t_;
  }
  if (n <= static_cast<slong>(std::max(termes_, premiers_termes))) return comparer(P, Q, *n.en_taille());
  // The first K terms as comparer adds them, within n/B^w, then the others:
  // 1/(m + jT) is convex in j, so by the trapezoids and by the midpoints
  //   ∫[K, n−1] + (f(K) + f(n−1))/2  <=  Σ[K <= j < n] f(j)  <=  ∫[K−½, n−½],
  // with ∫[a, b] f = ln((m + bT)/(m + aT))/T.
  etendre(std::max(termes_, premiers_termes));
  const flint_bitcnt_t p = (w_ + 1) * FLINT_BITS;
  Entier K, T, m2, bas, haut, l_bas, l_haut, a, b, t;
  fmpz_set_ui(K.get(), termes_);
  fmpz_set_ui(T.get(), T_);
  // The sums of the first terms, from units of B^-w to units of 2^-p.
  fmpz_set_ui_array(t.get(), bas_.data(), static_cast<slong>(w_ + 2));
  fmpz_mul_2exp(bas.get(), t.get(), FLINT_BITS);
  fmpz_set_ui_array(t.get(), haut_.data(), static_cast<slong>(w_ + 2));
  fmpz_mul_2exp(haut.get(), t.get(), FLINT_BITS);
  // Above: ln((2m + (2n − 1)T)/(2m + (2K − 1)T))/T, rounded up.
  fmpz_mul_2exp(m2.get(), m_.get(), 1);
  a = m2 + T * (n + n - 1);
  b = m2 + T * (K + K - 1);
  logarithme(a, b, p, l_bas, l_haut);
  fmpz_cdiv_q_ui(t.get(), l_haut.get(), T_);
  haut += t;
  // Below: ln((m + (n − 1)T)/(m + KT))/T, and the half terms, rounded down.
  a = m_ + T * (n - 1);
  b = m_ + T * K;
  logarithme(a, b, p, l_bas, l_haut);
  fmpz_fdiv_q_ui(t.get(), l_bas.get(), T_);
  bas += t;
  Entier un, demis, q;
  fmpz_one_2exp(un.get(), p);
  fmpz_fdiv_q(q.get(), un.get(), a.get());
  demis = q;
  fmpz_fdiv_q(q.get(), un.get(), b.get());
  demis += q;
  fmpz_fdiv_q_2exp(demis.get(), demis.get(), 1);
  bas += demis;

  fmpz_mul_2exp(t.get(), P.get(), p);
  if (t < Q * bas) return std::strong_ordering::less;
  if (t > Q * haut) return std::strong_ordering::greater;
  return std::nullopt;
}

}  // namespace egyptiens
