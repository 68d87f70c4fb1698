// The prefix checked term by term as the search would have met its terms,
// then the rest handed over: P/Q less the fixed terms, the terms left, the
// last term's range as the rest's bounds on its first term.
#include "demande/prefixe.hpp"

#include "arithmetique/rationnel.hpp"
#include "demande/demande.hpp"

namespace egyptiens {

namespace {

// Zero is refused here because in a Prefixe a 0 in `bas` or `haut` means no end on that side:
// "0..5" fails instead of reading as "..5".
bool terme(std::string_view t, Entier& v) { return lire_naturel(t, v) && v >= 1; }

// `i` counts from 1, so callers with an index into the values pass it plus one.
std::string x(std::size_t i, const Entier& v) { return "x" + std::to_string(i) + " = " + v.decimal(); }

std::string fraction(const Rationnel& r) {
  std::string s = r.numerateur().decimal();
  if (r.denominateur() != 1) s += "/" + r.denominateur().decimal();
  return s;
}

// With parite 0 both tests fail, so callers need no check of their own before nudging a bound by
// one.
bool hors_parite(const Demande& d, const Entier& v) {
  return (d.parite == 1 && v.est_pair()) || (d.parite == 2 && !v.est_pair());
}

}  // namespace

// Each piece before a comma must be a plain value; the piece after the last comma alone may be a
// range. "3,7,10..20" gives fixes {3, 7}, bas 10, haut 20. On false, `p` may be partly filled.
bool lire_prefixe(std::string_view t, Prefixe& p) {
  p = Prefixe();
  for (;;) {
    const std::size_t virgule = t.find(',');
    const std::string_view morceau = t.substr(0, virgule);
    if (virgule != std::string_view::npos) {
      if (!terme(morceau, p.fixes.emplace_back())) return false;
      t.remove_prefix(virgule + 1);
      continue;
    }
    const std::size_t points = morceau.find("..");
    if (points == std::string_view::npos) {
      if (!terme(morceau, p.bas)) return false;
      // Equal ends stand for a single value, so "7" and "7..7" read the same.
      p.haut = p.bas;
      return true;
    }
    const std::string_view de = morceau.substr(0, points), a = morceau.substr(points + 2);
    // An empty side leaves its bound at 0, but ".." alone is refused. Order is not checked: "9..3"
    // passes here and sous_le_prefixe finds it empty.
    return (!de.empty() || !a.empty()) && (de.empty() || terme(de, p.bas)) && (a.empty() || terme(a, p.haut));
  }
}

std::string ecrire_prefixe(const Prefixe& p) {
  std::string s;
  for (const Entier& v : p.fixes) {
    v.ecrire(s);
    s += ',';
  }
  if (p.bas != 0 && p.bas == p.haut) {
    p.bas.ecrire(s);
    return s;
  }
  if (p.bas != 0) p.bas.ecrire(s);
  s += "..";
  if (p.haut != 0) p.haut.ecrire(s);
  return s;
}

// d.prefixe must hold a value, as it is dereferenced unchecked. Cheap refusals come first, then
// the last term's range, then the cases settled without a search. `reste` is to be used only when
// `connu` comes back empty.
Reste sous_le_prefixe(const Demande& d, Demande& reste) {
  const Prefixe& p = *d.prefixe;
  const std::size_t k = p.termes();
  Reste r;
  r.fixes = p.fixes.size();
  const auto impossible = [&](std::string pourquoi) {
    r.connu = Bilan{};
    r.connu->explication = std::move(pourquoi);
    return r;
  };
  // The constraints as the search holds them: the minimum of the parity,
  // the smallest gap between neighbours.
  const bool type2 = d.type == 2;
  // Distinct neighbours of one parity differ by at least 2, by 1 when parity is free; Type 1
  // allows equal ones.
  const unsigned T = type2 ? (d.parite != 0 ? 2 : 1) : 0;
  Entier minimum = d.minimum < 1 ? Entier(1) : d.minimum;
  if (hors_parite(d, minimum)) minimum += 1;
  Entier ordre;
  fmpz_set_ui(ordre.get(), k);
  if (d.n != 0 && ordre > d.n)
    return impossible("le préfixe a " + std::to_string(k) + " termes, plus que l'ordre " + d.n.decimal());

  // The terms given as values, the last one too when it is one, checked as
  // the search would have met them; a range is narrowed below instead.
  std::vector<const Entier*> valeurs;
  // Pointers into the prefix, which stays unchanged while they are used.
  for (const Entier& v : p.fixes) valeurs.push_back(&v);
  if (p.bas != 0 && p.bas == p.haut) valeurs.push_back(&p.bas);
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    const Entier& v = *valeurs[i];
    if (hors_parite(d, v))
      return impossible(x(i + 1, v) + (v.est_pair() ? " est pair (dénominateurs impairs)" : " est impair (dénominateurs pairs)"));
    if (i == 0 && v < minimum) return impossible(x(1, v) + " est sous le minimum " + minimum.decimal());
    // Parity was checked just above, so under a gap of 2 a value that fails is still no larger
    // than its neighbour and the message holds: after 5, odd, 5 fails and 7 passes.
    if (i > 0 && v < *valeurs[i - 1] + Entier(T))
      return impossible(x(i + 1, v) + (type2 ? " ne dépasse pas " : " est plus petit que ") + x(i, *valeurs[i - 1]) +
                        (type2 ? " (Type 2 : x1 < x2 < ...)" : " (Type 1 : x1 <= x2 <= ...)"));
    if (d.maximum != 0 && v > d.maximum) return impossible(x(i + 1, v) + " dépasse le maximum " + d.maximum.decimal());
  }
  Rationnel R(d.P, d.Q);
  for (const Entier& v : p.fixes) {
    R.retirer_inverse(v);
    v.ecrire(r.devant);
    r.devant += "  |  ";
  }
  // Something positive must remain, since xk is still to come.
  if (R.numerateur() < 0) return impossible("les termes fixés du préfixe dépassent P/Q");
  if (R.numerateur() == 0)
    return impossible("les termes fixés du préfixe font déjà P/Q, sans place pour x" + std::to_string(k));
  // When more terms may follow, a last value is tested too. Reaching P/Q exactly is an error only
  // for a given order; when the smallest is sought, it is an expansion of k terms, taken further
  // down.
  if (p.bas != 0 && p.bas == p.haut && (d.n == 0 || ordre < d.n)) {
    Rationnel apres = R;
    apres.retirer_inverse(p.bas);
    if (apres.numerateur() < 0) return impossible("le préfixe dépasse P/Q");
    if (apres.numerateur() == 0 && d.n != 0)
      return impossible("le préfixe fait déjà P/Q, sans place pour x" + std::to_string(k + 1));
  }

  // The last term's range, narrowed by the constraints.
  Entier bas = p.bas < 1 ? Entier(1) : p.bas, haut = p.haut;
  // Only x1 needs the minimum: later terms inherit it through the order of the terms.
  if (k == 1 && bas < minimum) bas = minimum;
  if (k > 1 && bas < p.fixes.back() + Entier(T)) bas = p.fixes.back() + Entier(T);
  // Parity is adjusted after the bounds are moved, as moving them can change it. Type 2, odd,
  // after a fixed 5 with maximum 20: bas goes 1, 7 and haut 20, 19.
  if (hors_parite(d, bas)) bas += 1;
  if (d.maximum != 0 && (haut == 0 || haut > d.maximum)) haut = d.maximum;
  if (haut != 0 && hors_parite(d, haut)) haut -= 1;
  const std::string dernier = "x" + std::to_string(k);
  if (haut != 0 && bas > haut)
    return impossible(dernier + " : aucune valeur permise de " + bas.decimal() + " à " + haut.decimal());

  // The last term alone: the rest is its unit fraction, or nothing is.
  const auto seul = [&]() -> std::optional<std::string> {
    const std::string reste_de = "il reste " + fraction(R) + " pour " + dernier;
    // An empty result means xk fits, text says why not. The test on the numerator needs R in
    // lowest terms.
    if (R.numerateur() != 1) return reste_de + ", qui n'est pas une fraction unitaire";
    const Entier& y = R.denominateur();
    if (hors_parite(d, y)) return reste_de + (y.est_pair() ? ", pair (dénominateurs impairs)" : ", impair (dénominateurs pairs)");
    if (y < bas || (haut != 0 && y > haut))
      return reste_de + ", hors de " + bas.decimal() + ".." + (haut != 0 ? haut.decimal() : "");
    return std::nullopt;
  };
  const auto un_seul = [&] {
    // Valid only once seul() has found no objection, since R's denominator is written as xk.
    r.connu = Bilan{1, k, Raison::aucune, {}};
    r.ligne = r.devant;
    R.denominateur().ecrire(r.ligne);
    r.ligne += "  |  ";
    return r;
  };
  Entier fixes;
  fmpz_set_ui(fixes.get(), r.fixes);
  // The prefix fills the whole order, so xk is forced and no search is needed.
  if (d.n != 0 && ordre == d.n) {
    if (const auto pourquoi = seul()) return impossible(*pourquoi);
    return un_seul();
  }

  reste = d;
  // The rest is an ordinary calculation; keeping the prefix would apply it a second time.
  reste.prefixe.reset();
  reste.P = R.numerateur();
  reste.Q = R.denominateur();
  reste.minimum = bas;
  // The upper end binds xk alone, the rest's first term; the overall maximum, copied from d, still
  // binds the others.
  reste.maximum_x1 = haut;
  if (d.n != 0) {
    // xk belongs to the rest, so only the k−1 fixed terms are subtracted: order 5 under "2,3,7.."
    // leaves 3 terms.
    reste.n = d.n - fixes;
    return r;
  }
  // The smallest order: k itself when the last term completes P/Q, else the
  // rest's, from 2, shifted by the terms fixed.
  if ((d.ordre_min <= ordre) && (d.ordre_max == 0 || ordre <= d.ordre_max) && !seul()) return un_seul();
  // One remaining term was settled just above, so a lower limit of 2 or less adds nothing and
  // becomes 0, none. With two terms fixed, ordre_min 6 becomes 4, and 4 becomes 0.
  reste.ordre_min = d.ordre_min - fixes > 2 ? d.ordre_min - fixes : Entier(0);
  if (d.ordre_max != 0) {
    reste.ordre_max = d.ordre_max - fixes;
    // Only a single remaining term would fit under the limit, and that case has already failed:
    // ordre_max 3 with two fixed leaves 1.
    if (reste.ordre_max < 2) {
      r.connu = Bilan{0, 0, Raison::pas_de_possibilite, {}};
      return r;
    }
  }
  return r;
}

std::string expliquer_sous_le_prefixe(Raison r, const Demande& reste) {
  const Rationnel R(reste.P, reste.Q);
  switch (r) {
    case Raison::trop_grand:
      return "après le préfixe, le reste " + fraction(R) + " est trop grand pour les " + reste.n.decimal() +
             " termes qui restent, à partir de " + reste.minimum.decimal();
    case Raison::m_trop_petit:
      return "le maximum est trop petit pour les termes qui restent après le préfixe";
    // A sum of fractions with odd denominators has an odd common denominator, so a reduced rest
    // with an even one cannot be reached.
    case Raison::impossible:
      return "après le préfixe, le reste " + fraction(R) + " a un dénominateur pair : impossible en dénominateurs impairs";
    default:
      return std::string(expliquer(r));
  }
}

}  // namespace egyptiens
