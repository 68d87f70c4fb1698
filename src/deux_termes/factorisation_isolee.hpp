// A factorisation that may take minutes inside FLINT, which cannot be asked to
// stop: run in a child process, it can be killed when given up, so that no
// core stays busy with work nobody waits for. Linux only (fork, prctl).
#pragma once

#include <flint/fmpz.h>
#include <flint/fmpz_factor.h>

#include <string>

namespace egyptiens {

// Asked every few milliseconds while a factorisation that may take seconds
// runs: false gives it up.
class Patience {
 public:
  virtual bool patienter() = 0;

 protected:
  ~Patience() = default;
};

enum class Isolement { factorisee, abandonnee, impossible, sans_repertoire };

// f := the factorisation of n, computed by a child process in a scratch
// directory of its own under $TMPDIR (else /tmp, /var/tmp, /dev/shm or the
// current directory), where FLINT's sieve writes its file. Given up by
// `patience`, the child is killed and its directory removed before the
// return; the child removes it itself if its parent ends first, however.
// `impossible` when no child could be had or it died without an answer: the
// caller then factors n itself; `sans_repertoire` when no directory could be
// made anywhere, each place's reason in `pourquoi`.
Isolement factoriser_isolement(fmpz_factor_t f, const fmpz* n, Patience& patience, std::string& pourquoi);

}  // namespace egyptiens
