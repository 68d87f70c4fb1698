// Entier and Rationnel around the points where fmpz changes representation.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "arithmetique/allocation.hpp"
#include "arithmetique/entier.hpp"
#include "arithmetique/rationnel.hpp"

namespace egyptiens {

namespace {

struct CasDecimal {
  const char* chiffres;
};

class Decimal : public ::testing::TestWithParam<CasDecimal> {};

// Reading digits and writing them back gives the same text, inline or not.
TEST_P(Decimal, AllerRetour) {
  const std::string s = GetParam().chiffres;
  EXPECT_EQ(Entier::depuis_chiffres(s).decimal(), s);
  // Zero gets its own case since its negation must print "0", not "-0"; "1" must give "-1".
  EXPECT_EQ((-Entier::depuis_chiffres(s)).decimal(), s == "0" ? "0" : "-" + s);
}

INSTANTIATE_TEST_SUITE_P(Bornes, Decimal,
                         ::testing::Values(CasDecimal{"0"}, CasDecimal{"1"}, CasDecimal{"4294967296"},
                                           CasDecimal{"4611686018427387903"},   // 2^62 - 1, last inline
                                           CasDecimal{"4611686018427387904"},   // 2^62
                                           CasDecimal{"18446744073709551616"},  // 2^64
                                           CasDecimal{"123456789012345678901234567890123456789012345678901234567890"}));

TEST(Rationnel, ToujoursReduitAvecDenominateurPositif) {
  // Common factor 2 goes and the sign moves up: 4/-6 becomes -2/3.
  Rationnel r(Entier(4), Entier(-6));
  EXPECT_EQ(r.numerateur(), -2);
  EXPECT_EQ(r.denominateur(), 3);
  // 2^65 over 2^64: both operands are too large to be inline, yet the quotient must come back as
  // the small values 2 and 1.
  Rationnel grand(Entier::depuis_chiffres("36893488147419103232"), Entier::depuis_chiffres("18446744073709551616"));
  EXPECT_EQ(grand.numerateur(), 2);
  EXPECT_EQ(grand.denominateur(), 1);
}

TEST(Rationnel, InversesAjoutesEtRetires) {
  Rationnel r(Entier(1), Entier(2));
  r.retirer_inverse(Entier(3));  // 1/6
  EXPECT_EQ(r, Rationnel(Entier(1), Entier(6)));
  // 1/6 - 1/6 must leave zero in its one reduced form, 0/1, whatever denominator came before.
  r.retirer_inverse(Entier(6));
  EXPECT_EQ(r.numerateur(), 0);
  EXPECT_EQ(r.denominateur(), 1);
  const Entier deux64 = Entier::depuis_chiffres("18446744073709551616");
  // 1/2^64 twice is 2/2^64, which reduces to 1/2^63; that denominator is 9223372036854775808,
  // still past the inline range.
  r.ajouter_inverse(deux64);
  r.ajouter_inverse(deux64);
  EXPECT_EQ(r.numerateur(), 1);
  EXPECT_EQ(r.denominateur().decimal(), "9223372036854775808");
  EXPECT_LT(Rationnel(Entier(1), Entier(3)), Rationnel(Entier(1), Entier(2)));
}

TEST(Entier, TailleDeTableau) {
  EXPECT_EQ(Entier(12).en_taille(), std::optional<std::size_t>(12));
  // Neither a negative value nor 2^64, one more than a 64-bit size can hold, may be turned into a
  // size by wrapping.
  EXPECT_EQ(Entier(-1).en_taille(), std::nullopt);
  EXPECT_EQ(Entier::depuis_chiffres("18446744073709551616").en_taille(), std::nullopt);
}

// An allocation FLINT or GMP cannot make, in a child under a ulimit: the
// child ends with the status given and the reason on standard error, and
// writes nothing on standard output (FLINT's own handler printed its reason
// there, among the data, then aborted).
struct Allocation {
  const char* nom;
  void (*allouer)();
};

// GoogleTest finds this by argument-dependent lookup and shows the case by name instead of dumping
// the struct's bytes.
void PrintTo(const Allocation& a, std::ostream* os) { *os << a.nom; }

class AllocationImpossible : public ::testing::TestWithParam<Allocation> {};

TEST_P(AllocationImpossible, FinitAvecSonStatut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators end the process themselves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizers' allocators end the process themselves";
#endif
#endif
  // Files rather than pipes: the child can't block on a full one, and the parent reads them at
  // leisure after the end.
  std::FILE* sortie = std::tmpfile();
  std::FILE* erreurs = std::tmpfile();
  ASSERT_TRUE(sortie && erreurs);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fileno(sortie), 1);
    dup2(fileno(erreurs), 2);
    // 1 GiB of address space, set after the fork so that the test process keeps its own limit.
    // Both table entries ask for 2 GiB, so neither request can fit.
    const rlimit limite{std::size_t{1} << 30, std::size_t{1} << 30};
    setrlimit(RLIMIT_AS, &limite);
    finir_sur_allocation_impossible(3);
    GetParam().allouer();
    // Reached only if the allocation returned; status 0 then fails the check for 3. _exit also
    // skips the exit handlers and stdio buffers copied from the parent.
    _exit(0);
  }
  int etat = 0;
  ASSERT_EQ(waitpid(pid, &etat, 0), pid);
  // The child wrote through the same file offset, left at the end of its text, hence the rewind.
  // The file is closed here, so each one can be read only once.
  const auto lire = [](std::FILE* f) {
    std::string texte;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) texte += static_cast<char>(c);
    std::fclose(f);
    return texte;
  };
  // WIFEXITED comes first because an abort ends the child by a signal, where WEXITSTATUS means
  // nothing.
  EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 3) << etat;
  EXPECT_EQ(lire(sortie), "");
  EXPECT_EQ(lire(erreurs), "egyptiens : mémoire insuffisante : le calcul s'est arrêté avant sa fin\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AllocationImpossible,
    ::testing::Values(Allocation{"flint", [] { static_cast<void>(flint_malloc(std::size_t{2} << 30)); }},
                      Allocation{"gmp",
                                 [] {
                                   // Shifting 1 left by 2^34 bits needs 2^34 / 8 bytes, that is 2
                                   // GiB of limbs, so GMP must ask for more than the limit.
                                   Entier x(1);
                                   fmpz_mul_2exp(x.get(), x.get(), ulong{1} << 34);
                                 }}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

}  // namespace egyptiens
