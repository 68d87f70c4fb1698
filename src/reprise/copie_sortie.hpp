// The bytes a calculation writes, kept as they go to standard output, so
// that a resumed run writes them again before it goes on: in memory while
// they are few (the checkpoint carries them), beyond that appended to the
// file beside the checkpoint (sortie_a_cote.hpp), their count and
// fingerprint kept as they pass. Past `plafond` bytes in all they only pass.
#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "reprise/etat.hpp"

namespace egyptiens {

class CopieSortie final : public std::streambuf {
 public:
  // `deja`: what the calculation wrote before this run, as the checkpoint
  // records it (its output fields); bytes beside the file are then on `fd`,
  // open after them, which the copy closes. A copy given up because the
  // file beside the checkpoint cannot be written is said on `erreurs`, after
  // `prefixe`.
  CopieSortie(std::ostream& sortie, std::string chemin_a_cote, const EtatReprise& deja, int fd,
              std::ostream& erreurs, std::string prefixe, std::uint64_t plafond);
  ~CopieSortie() override;
  CopieSortie(const CopieSortie&) = delete;
  CopieSortie& operator=(const CopieSortie&) = delete;

  // From now on the bytes only pass.
  void cesser();
  // Whether every byte written so far is in the copy.
  bool complete() const { return garder_; }
  // Every byte of the copy on the disk, forced there: what a write of the
  // checkpoint must come after. False with the reason in `erreur` when they
  // are not, or when the copy is no longer whole.
  bool forcer(std::string& erreur);
  // What the checkpoint records of the copy, once it is forced.
  void decrire(EtatReprise& e) const;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return avant_->pubsync(); }

 private:
  void garder(std::string_view s);
  // Writes what waits to the file beside the checkpoint, as far as it goes.
  void vider();
  // Gives the copy up, saying why.
  void renoncer();

  std::ostream& sortie_;
  std::streambuf* const avant_;
  const std::string chemin_a_cote_;
  std::ostream& erreurs_;
  const std::string prefixe_;
  const std::uint64_t plafond_;
  bool garder_ = true;
  std::uint64_t longueur_ = 0, empreinte_;
  std::string en_ligne_;  // the whole copy while it is small
  bool a_cote_ = false;   // or in the file beside the checkpoint, then
  int fd_ = -1;           // open on it (−1 before its first write)
  std::string tampon_;    // and what waits to be written there
  std::string erreur_;    // why it cannot be, while it cannot
};

}  // namespace egyptiens
