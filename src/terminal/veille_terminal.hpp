// The watch of the program's searches: while one runs, Ctrl-C stops the
// calculation instead of the program (standard input at a terminal), SIGTERM
// and SIGHUP stop it before the program ends with their status, at a whole
// line, and a search that has written nothing for a second shows how far it
// has got on a status line (standard error at a terminal).
#pragma once

#include "console/veille.hpp"
#include "reprise/reprise.hpp"
#include "terminal/ligne_etat.hpp"
#include "terminal/sortie_standard.hpp"

namespace egyptiens {

class VeilleTerminal final : public Veille {
 public:
  // `ligne` is null when standard error is no terminal; Ctrl-C is caught only
  // when `interruptible` and not ignored from the start (as `nohup` does).
  // With `reprise`, Ctrl-C stops a search once its checkpoint file is
  // written.
  VeilleTerminal(SortieStandard& sortie, LigneEtat* ligne, bool interruptible, Reprise* reprise = nullptr);

  void debut_recherche() override;
  void fin_recherche() override;
  void avant_question() override;
  void apres_question() override;
  bool interrompue() override;
  int fin_du_programme() override;
  void avancement(const Avancement& a) override;

 private:
  static constexpr long long silence_ms = 1000;  // before the status line shows
  static constexpr long long rafraichir_ms = 250;

  SortieStandard& sortie_;
  LigneEtat* const ligne_;
  void intercepter_tout();
  void retablir_tout();

  const bool interruptible_;
  Reprise* const reprise_;
  unsigned fins_gardees_ = 0;  // which of SIGTERM and SIGHUP this search catches
  bool arret_vu_ = false;
  long long debut_ms_ = 0;  // start of the search
  long long calme_ms_ = 0;  // since when nothing has been written, questions aside
  long long trace_ms_ = 0;  // last draw of the status line
  // Writes of standard output when the echo of the user's last answer left
  // the cursor at the start of a line.
  unsigned long long ecritures_a_la_ligne_ = 0;
};

}  // namespace egyptiens
