// The answer reader: one table of accepted and refused lines.
#include <gtest/gtest.h>

#include <sstream>

#include "console/lire_entier.hpp"

namespace egyptiens {

namespace {

struct Cas {
  std::string ligne;
  std::string valeur;  // empty: unreadable
};

class Lecture : public ::testing::TestWithParam<Cas> {};

TEST_P(Lecture, Valeur) {
  const auto v = lire_nombre(GetParam().ligne);
  if (GetParam().valeur.empty()) {
    EXPECT_FALSE(v.has_value()) << v->decimal();
  } else {
    ASSERT_TRUE(v.has_value()) << "line of " << GetParam().ligne.size() << " bytes";
    EXPECT_EQ(v->decimal(), GetParam().valeur);
  }
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, Lecture,
    ::testing::Values(
        Cas{"12", "12"}, Cas{"  12\t", "12"}, Cas{"+7", "7"}, Cas{"-7", "-7"}, Cas{"007", "7"},
        Cas{"1_2", "12"}, Cas{"1_2_3", "123"}, Cas{"-0", "0"}, Cas{"12\r", "12"},
        Cas{"\x1c\x1d 5\x1e\x1f", "5"}, Cas{"\v\f9", "9"},
        Cas{"\u00a012\u3000", "12"},             // no-break space, ideographic space
        Cas{"\u2028-3\u0085", "-3"},             // line separator, next line
        Cas{"\u0664\u0662", "42"},               // Arabic-Indic digits
        Cas{"\u0967_\u0966", "10"},              // Devanagari digits with an underscore
        Cas{"\U0001D7D9\U0001D7DA", "12"},       // mathematical double-struck digits
        Cas{std::string(100, '9'), std::string(100, '9')},
        Cas{"", ""}, Cas{"   ", ""}, Cas{"+", ""}, Cas{"-", ""},
        Cas{"+-1", ""}, Cas{"--1", ""}, Cas{"+ 7", ""}, Cas{"-_7", ""},
        Cas{"1__2", ""}, Cas{"_12", ""}, Cas{"12_", ""}, Cas{"1 _2", ""},
        Cas{"1.5", ""}, Cas{"1e3", ""}, Cas{"0x10", ""}, Cas{"1 2", ""},
        Cas{"abc", ""}, Cas{"12a", ""}, Cas{"1\0"s "2", ""},
        Cas{"\u00b2", ""},                  // superscript two is no decimal digit
        Cas{"\u2167", ""},                  // Roman numeral eight
        Cas{"\xff", ""}, Cas{"1\xc3", ""},  // invalid and truncated UTF-8
        Cas{"\xc0\xb1", ""},                // overlong encoding of '1'
        Cas{"\xed\xa0\x80" "1", ""},         // encoded surrogate
        Cas{"\xef\xbc\x91", "1"}));              // fullwidth digit one

TEST(LireEntier, RedemandeJusquAUneReponseConforme) {
  std::istringstream entree("x\n5\n2\n");
  std::ostringstream sortie;
  Console c{entree, sortie};
  const Entier v = lire_entier(c, "Q ? ", [](const Entier& e) { return e < 3; });
  EXPECT_EQ(v, 2);
  EXPECT_EQ(sortie.str(), "Q ? Q ? Q ? ");
}

TEST(LireEntier, FinDeLEntree) {
  std::istringstream entree("x\n");
  std::ostringstream sortie;
  Console c{entree, sortie};
  EXPECT_THROW(lire_entier(c, "Q ? "), FinEntree);
}

}  // namespace

}  // namespace egyptiens
